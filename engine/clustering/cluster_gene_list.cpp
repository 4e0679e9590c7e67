/*
 * Turns the gene list of one group into tab-separated text and puts it on the clipboard. The copy
 * runs in a fixed order: the user's column choices, the group behind the chip info, the current
 * rows, a check of rows against members, the text, then a message. The text builder takes the rows
 * as arguments but reads experiment names and gene values from the global matrix. Dialog, rows and
 * names are reached through a replaceable function table, whose defaults end a copy at the first
 * step.
 */
#include "engine/clustering/cluster_gene_list.h"

#include <cstdio>

#include "engine/core/groupoide.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/text_cells.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/data/gene_matrix.h"

namespace {

bool nochoice(genecopychoices*) { return false; }
std::vector<genelistrow> nolist() { return {}; }
bool noscheme() { return false; }
std::string noname(uint32_t) { return {}; }
std::string nogroupname(int32_t) { return {}; }

// The format carries the cell's closing tab. The largest float under "%f" needs 48 characters with
// sign and tab, so the buffer holds it uncut.
void appendf(std::string& s, const char* fmt, double v) {
    char b[64];
    std::snprintf(b, sizeof b, fmt, v);
    s += b;
}

// The 64-bit parameter takes both unsigned group numbers and signed nearest-group numbers without
// wrapping.
void appendnumber(std::string& s, int64_t v) { s += std::to_string(v) + "\t"; }

// The gene's values (used or raw), "NA" where missing or absent.
void appendvalues(std::string& s, const float* v, uint32_t m) {
    // A null array still yields m cells, which keeps later columns under their headings.
    for (uint32_t j = 0; j < m; ++j) {
        if (v && ispresent(v[j]))
            appendf(s, "%f\t", v[j]);
        else
            s += "NA\t";
    }
}

// `start` is the text's length before this line, so a line without columns becomes a bare newline.
// Only one tab goes: an empty last cell keeps its column.
void endline(std::string& s, size_t start) {
    if (s.size() > start && s.back() == '\t') s.pop_back();
    s += '\n';
}

}  // namespace

genelistservicestable genelistservices = {nochoice, nolist, noscheme, noname, nogroupname};

void resetgenelistservices() { genelistservices = {nochoice, nolist, noscheme, noname, nogroupname}; }

std::string genelisttext(const genecopychoices& c, const std::vector<genelistrow>& rows, bool phantom,
                         const std::string& clustername, uint32_t groupnumber) {
    const uint32_t m = curmatrix.nbrmeasures;
    // Asked once, so that header and rows agree on whether the column exists.
    const bool scheme = c.colorscheme && genelistservices.schemeactive();
    std::string s;
    if (c.header) {
        const size_t start = s.size();
        if (c.clusterid) s += "ClusterID\t";
        if (c.genename) s += "ORF\t";
        if (c.description) s += "Description\t";
        if (c.closest) s += "ClosestExternID\t";
        if (c.invalue) s += "InDistance\t";
        if (c.outvalue) s += "OutDistance\t";
        if (c.fit) s += "Fit(%)\t";
        if (scheme) s += "Color Scheme\t";
        // A measure without a name is headed just "(Used)"; an unticked box ends the loop at once.
        for (uint32_t j = 0; c.useddata && j < m; ++j) s += (j < curmatrix.expnames.size() ? flatcell(curmatrix.expnames[j]) : "") + "(Used)\t";
        for (uint32_t j = 0; c.rawdata && j < m; ++j) s += (j < curmatrix.expnames.size() ? flatcell(curmatrix.expnames[j]) : "") + "(Raw)\t";
        endline(s, start);
    }
    for (const genelistrow& r : rows) {
        const size_t start = s.size();
        if (c.clusterid) {
            if (phantom)
                s += "Unclassified\t";
            else if (!clustername.empty())
                s += flatcell(clustername) + "\t";
            else
                appendnumber(s, groupnumber);
        }
        if (c.genename) s += flatcell(r.name) + "\t";
        if (c.description) s += flatcell(r.description) + "\t";
        if (c.closest) {
            if (r.nearest < 0) {
                s += "Unclassified\t";
            } else {
                const std::string n = genelistservices.displayedgroupname(r.nearest);
                if (!n.empty())
                    s += flatcell(n) + "\t";
                else
                    appendnumber(s, r.nearest);
            }
        }
        if (c.invalue) appendf(s, "%.4f\t", r.indistance);
        if (c.outvalue) appendf(s, "%.4f\t", r.outdistance);
        // The fraction becomes a percentage: distances in 1 and out 3 give fit 0.5, written
        // "50.00".
        if (c.fit) appendf(s, "%.2f\t", static_cast<double>(r.fit) * 100.0);
        if (scheme) s += flatcell(genelistservices.schemegroupname(r.object)) + "\t";
        // An object number beyond the table gives null, hence "NA" cells.
        const objdatatype* gene = r.object < curmatrix.objdata.size() ? curmatrix.objdata[r.object] : nullptr;
        if (c.useddata) appendvalues(s, gene ? gene->data : nullptr, m);
        if (c.rawdata) appendvalues(s, gene ? gene->origdata : nullptr, m);
        endline(s, start);
    }
    return s;
}

void copyclustergenelist(chipinfo* info) {
    genecopychoices choices;
    if (!info || !genelistservices.choosecopyformat(&choices)) return;
    // Read after the dialog has closed, so the group is the one present then.
    const group* g = info->entry ? info->entry->grp : nullptr;
    if (!g) return;
    const std::vector<genelistrow> rows = genelistservices.currentgenelist();
    // With 12 rows against 11 members the two no longer match, and the clipboard stays untouched.
    if (rows.size() != g->count) {
        showmsg(0, "Solution changed during operation.\nPlease retry.");
        return;
    }
    const bool phantom = g->isphantom();
    // A null name becomes an empty string, which makes the text use the group number.
    const std::string text = genelisttext(choices, rows, phantom, info->name ? info->name : "", g->number);
    txtprintf(0x7F00, "Clipboard size %d bytes.\n", static_cast<int>(text.size()));
    hostcb.txt2clipboard(text.c_str());
    if (phantom)
        showmsg(0, "Unclassified genes copied to Clipboard.");
    else if (info->name)
        showmsg(0, "Genes in cluster %s copied to Clipboard.", info->name);
    else
        showmsg(0, "Genes in cluster %u copied to Clipboard.", g->number);
}
