/*
 * Turns a finished clustering into one project file, section by section. The save routine opens a
 * replacing file, wraps its handle in a small writer object and passes that to one function per
 * section, in file order. The writer object remembers any failure, so the section functions carry
 * on without testing each call and the result is judged once, just before the commit. Content
 * comes from the best individual, the other population members and the global settings and data
 * matrix; hooks supply or write the parts owned by other layers. The notes and raw data functions
 * also work alone on a plain FILE and report success as a bool.
 */
#include "engine/clustering/project_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/replacing_file.h"
#include "engine/core/tagged_section_file.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/text_cells.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/project_notes_win.h"
#include "engine/data/run_settings.h"

const char* shortfloattext(double value) {
    // 400 bytes hold the longest "%.5f" text of a double: a sign, 309 integer digits, the point
    // and five decimals make 316 characters plus the terminator.
    thread_local char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.5f", value);
    char* point = std::strchr(buffer, '.');
    // Text without a point, such as "inf" or "nan", is returned as printed. Trimming zeros without
    // this test would also eat those of a whole number.
    if (point) {
        char* end = buffer + std::strlen(buffer);
        while (end > point + 1 && end[-1] == '0') *--end = '\0';
        // The loop stops right behind the point, so the point goes only when no decimal survived:
        // 0.000001 prints as "0.00000", shrinks to "0." and ends as "0".
        if (end == point + 1) *point = '\0';
    }
    return buffer;
}

// Works in three passes: unify line ends, put a blank into empty lines, quote. For example "a", CR
// LF, CR LF, "b" becomes "a", LF, LF, "b" and then "a", LF, blank, LF, "b" before the quoting.
std::string quotenotes(const std::string& notes) {
    // One line-end convention first, so that "newline followed by newline"
    // means an empty line whatever the editor wrote.
    std::string text;
    text.reserve(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        if (notes[i] == '\r') {
            text += '\n';
            // Skips the LF of a CR LF pair so that it counts as one line end; a lone CR becomes
            // one LF as well.
            if (i + 1 < notes.size() && notes[i + 1] == '\n') ++i;
        } else {
            text += notes[i];
        }
    }
    std::string blanked;
    for (size_t i = 0; i < text.size(); ++i) {
        blanked += text[i];
        // The test reads `text`, not the growing `blanked`, so inserted blanks cannot hide a
        // following LF. Three LFs in a row come out as LF, blank, LF, blank, LF; a final LF gets
        // no blank.
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\n') blanked += ' ';
    }
    KvString lines;
    lines.Append(blanked.c_str());
    ProjectNotesWin::QuoteLines(lines);
    std::string quoted(lines.text(), static_cast<size_t>(lines.length()));
    // The closing tag always stands on a line of its own; the reader takes
    // the line end in front of it away again.
    quoted += '\n';
    return quoted;
}

namespace {

// Writes the project's lines, remembering the first failure.
class projectout {
public:
    // Borrows the handle: nothing here closes it, so it must stay open as long as this object is
    // used.
    explicit projectout(FILE* f) : f_(f) {}
    bool ok() const { return ok_; }
    // Takes 0 as success, the convention of the section functions. A failure sticks, since nothing
    // sets `ok_` back to true.
    void check(int32_t result) {
        if (result != 0) ok_ = false;
    }
    void text(const std::string& s) {
        if (!s.empty() && std::fwrite(s.data(), 1, s.size(), f_) != s.size()) ok_ = false;
    }
    void begin(const char* name) { check(secwritebegin(f_, name)); }
    void end(const char* name) { check(secwriteend(f_, name)); }
    // The arguments go on together with their format, so the type of each value has to fit the
    // conversion named in `fmt`; callers cast where it matters.
    template <typename... A>
    void key(const char* k, const char* fmt, A... a) {
        check(secwritekey(f_, k, fmt, a...));
    }
    FILE* file() const { return f_; }

private:
    FILE* f_;
    bool ok_ = true;
};

// Without an instance only the first key is written. Without a population the counters become 0
// and POPSIZE 1, which must stay the number of grouping sections that `saveclusteringproject`
// writes by the same rule.
void writefileparam(projectout& out, chipindi* best, chipinstance* ci) {
    out.begin("FileParam");
    out.key("hasclusteringdata", "%d", 1);
    if (ci) {
        population* p = best->pop;
        const chipviewsettings& v = chipview;
        out.key("generation", "%ld", static_cast<long>(p ? p->generation : 0));
        out.key("bestcopyage", "%ld", static_cast<long>(p ? p->age : 0));
        if (const char* release = chipviewhooks.releasename()) out.key("algversion", "%s", release);
        out.key("biggraphmode", "%d", v.biggraphmode);
        out.key("showpoints", "%d", v.showpoints);
        out.key("showhulls", "%d", v.showhulls);
        out.key("translucent3D", "%d", v.translucent3D);
        out.key("drawhulledges", "%d", v.drawhulledges);
        out.key("showpca", "%d", v.showpca);
        out.key("showunass", "%d", v.showunass);
        out.key("showlines", "%d", v.showlines);
        out.key("showcenters", "%d", v.showcenters);
        out.key("showvariances", "%d", v.showvariances);
        out.key("showvalactivities", "%d", v.showvalactivities);
        out.key("index1clo", "%d", v.index1clo);
        out.key("index2clo", "%d", v.index2clo);
        out.key("deltax", "%d", static_cast<int>(v.deltax));
        out.key("deltay", "%d", static_cast<int>(v.deltay));
        out.key("perspec", "%.3f", double(v.perspec));
        out.key("nofshownclo", "%d", v.nofshownclo);
        out.key("selobjclo", "%d", v.selobjclo);
        out.key("selectx", "%d", v.selectx);
        out.key("selecty", "%d", v.selecty);
        out.key("selectz", "%d", v.selectz);
        out.key("mode2d", "%d", v.mode2d);
        out.key("dscreen", "%.3f", double(v.dscreen));
        out.key("teta1", "%.3f", double(v.teta1));
        out.key("teta2", "%.3f", double(v.teta2));
        out.key("teta3", "%.3f", double(v.teta3));
        out.key("simplepoints", "%d", v.simplepoints);
        out.key("stripmovevisible", "%d", v.stripmovevisible);
        out.key("selectedgene", "%d", v.selectedgene);
        out.key("maxvalue", "%.5f", double(v.maxvalue));
        out.key("locmaxvalue", "%.5f", double(v.locmaxvalue));
        out.key("chomaxvalue", "%.5f", double(v.chomaxvalue));
        out.key("listisup", "%d", v.listisup);
        out.key("drawallgenes", "%d", v.drawallgenes);
        out.key("nbrinit", "%d", static_cast<int>(ci->counters[0]));
        out.key("nbrmutate", "%d", static_cast<int>(ci->counters[1]));
        out.key("nbrcross", "%d", static_cast<int>(ci->counters[2]));
        out.key("NBROBJ", "%d", static_cast<int>(best->nbrobj));
        out.key("nbrmeasures", "%d", static_cast<int>(curmatrix.nbrmeasures));
        out.key("rejecttotal", "%d", static_cast<int>(ci->rejectedcount));
        // The same condition decides whether `saveclusteringproject` writes the comparison
        // section, so these two keys and that section appear together.
        if (chipviewhooks.comparisonexists()) {
            out.key("shownoiseval", "%d", chipviewhooks.shownoiseval());
            out.key("filterval", "%.3f", double(chipviewhooks.filterval()));
        }
        out.key("POPSIZE", "%d", static_cast<int>(p ? p->nbrindis : 1));
    }
    out.end("FileParam");
}

void writerunparams(projectout& out, chipindi* best) {
    out.begin("KvGGAParam");
    out.key("instgmixcorr", "%d", int(gmixcorrelated));
    out.key("maxitems2read", "%d", static_cast<int>(runsettings.maxprof));
    // The correlated flag counts only in Gaussian mode: mode off gives 0 even with the flag set,
    // mode on gives 1 without it and 2 with it. The key is written unconditionally because the
    // reader refuses a project that lacks it.
    const int type = gaussianmode.load() ? (gmixcorrelated ? 2 : 1) : 0;
    out.key("clusteringtype", "%d", type);
    int32_t usenoise = 0;
    double noisep = 0.0, singletonp = 0.0;
    // The three mixture keys are written together or not at all, depending on whether the hook
    // delivers values for this individual.
    if (chipviewhooks.mixtureparams(best, &usenoise, &noisep, &singletonp)) {
        out.key("usenoise", "%d", usenoise);
        out.key("noisep", "%g", noisep);
        out.key("singletonp", "%g", singletonp);
    }
    out.key("nbrofkmeans", "%d", static_cast<int>(runsettings.nbrclusters));
    out.key("disttype", "%d", int(runsettings.disttype));
    out.key("logfirst", "%d", int(runsettings.logfirst));
    out.end("KvGGAParam");
}

// In both arrays the item index is the position in group order, while the value starts with the
// group's own number. The two can differ, so a name or visibility flag belongs to the number, not
// to the index. A group without info is written nameless and invisible.
void writeclusters(projectout& out, chipindi* best) {
    const uint32_t k = best->groupcount;
    out.begin("ClustersName");
    out.check(secwritearraybegin(out.file(), "ClustersNameArray", int32_t(k)));
    for (uint32_t p = 0; p < k; ++p) {
        const chipinfo* ci = best->infoat(p);
        const int number = int(best->grouporder[p].number);
        if (ci && ci->name)
            out.check(secwriteitemf(out.file(), int32_t(p), "%d|%s", number, flatcell(ci->name).c_str()));
        else
            out.check(secwriteitemf(out.file(), int32_t(p), "%d|", number));
    }
    out.check(secwritearrayend(out.file(), "ClustersNameArray"));
    out.end("ClustersName");

    out.begin("ClustersVisible");
    out.check(secwritearraybegin(out.file(), "ClustersVisibleArray", int32_t(k)));
    for (uint32_t p = 0; p < k; ++p) {
        const chipinfo* ci = best->infoat(p);
        out.check(secwriteitemf(out.file(), int32_t(p), "%d|%d", int(best->grouporder[p].number),
                                ci && ci->visible ? 1 : 0));
    }
    out.check(secwritearrayend(out.file(), "ClustersVisibleArray"));
    out.end("ClustersVisible");
}

// The array is declared with `nbrobj` items, so the groups and the phantom together must hold each
// object exactly once; the reader checks this. Item indices jump, because objects follow their
// groups: with objects 7 and 4 in group 2, item 7 holds "7 2" and then item 4 holds "4 2".
void writegrouping(projectout& out, groupoide* g, uint32_t i) {
    char section[40], array[48];
    std::snprintf(section, sizeof section, "IndiCluster%u", i);
    std::snprintf(array, sizeof array, "%stable", section);
    out.begin(section);
    out.check(secwritearraybegin(out.file(), array, int32_t(g->nbrobj)));
    for (uint32_t p = 0; p < g->groupcount; ++p) {
        const group* gr = g->grouporder[p].grp;
        for (uint32_t k = 0; k < gr->count; ++k) {
            const uint32_t o = gr->run[k];
            out.check(secwriteitemf(out.file(), int32_t(o), "%d %d", int(o), int(gr->number)));
        }
    }
    // The phantom group collects the unassigned objects. They are stored with -1 instead of the
    // phantom's own number, which has no meaning in the file.
    const group* ph = g->phantom();
    for (uint32_t k = 0; k < ph->count; ++k) {
        const uint32_t o = ph->run[k];
        out.check(secwriteitemf(out.file(), int32_t(o), "%d %d", int(o), -1));
    }
    out.check(secwritearrayend(out.file(), array));
    out.end(section);
}

void writerawdata(projectout& out, uint32_t n) {
    std::string line = "<RawData>\r\nName,Description";
    const uint32_t m = curmatrix.nbrmeasures;
    for (uint32_t j = 0; j < m; ++j)
        line += "," + csvcell(j < curmatrix.expnames.size() ? curmatrix.expnames[j].c_str() : "");
    line += "\r\n";
    out.text(line);
    char number[48];
    // Stops at the first failed write, so a full disk does not cost a pass over the remaining
    // genes.
    for (uint32_t i = 0; i < n && out.ok(); ++i) {
        const objdatatype* gene = i < curmatrix.objdata.size() ? curmatrix.objdata[i] : nullptr;
        if (!gene) continue;
        line = csvcell(gene->name) + "," + csvcell(gene->description);
        // Prefers the values as they were read; the working values serve only when no original
        // copy is kept.
        const float* values = gene->origdata ? gene->origdata : gene->data;
        for (uint32_t j = 0; j < m; ++j) {
            line += ',';
            // The comma is already written, so a missing value leaves an empty field and later
            // columns keep their place: 1.5, missing, 2 gives ",1.5,,2".
            if (values && ispresent(values[j])) {
                // Nine significant digits give back the same float.
                std::snprintf(number, sizeof number, "%.9g", double(values[j]));
                line += number;
            }
        }
        line += "\r\n";
        out.text(line);
    }
}

}  // namespace

bool writeprojectnotes(FILE* f, const std::string& notes) {
    if (notes.empty()) return true;
    projectout out(f);
    out.begin("ProjectNotes");
    std::string q = quotenotes(notes), crlf;
    // `quotenotes` delivers bare LFs, so each one gets its CR here; the notes reach the file
    // through `text`, which writes bytes unchanged.
    for (char c : q) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    out.text(crlf);
    out.end("ProjectNotes");
    return out.ok();
}

bool writeprojectrawdata(FILE* f, uint32_t genes) {
    projectout out(f);
    writerawdata(out, genes);
    return out.ok();
}

// The result is inverted compared with the helpers above: false means saved. A null `best` returns
// true without a message.
bool saveclusteringproject(chipindi* best, const char* path) {
    if (!best) return true;
    std::string target = path ? path : "";
    if (target.empty()) {
        target = "Project.zmg";
        if (!chipviewhooks.runsavebrowser(&target, "zmg", "Save Project", "Project Name")) return true;
    }
    replacingfile file;
    if (!file.open(target.c_str())) {
        showmsg(-1, "Can't open %s for writing.", target.c_str());
        return true;
    }
    projectout out(file.file());
    // Null when the instance is of another type. The save still goes on, with a minimal FileParam
    // section and no project path remembered.
    auto* ci = dynamic_cast<chipinstance*>(best->inst);

    // The helpers return true on success while `check` expects 0, hence the swap here and at the
    // hooks below.
    out.check(writeprojectnotes(out.file(), chipviewhooks.notestext()) ? 0 : 1);
    writefileparam(out, best, ci);
    if (chipviewhooks.comparisonexists()) out.check(chipviewhooks.writecomparison(out.file()) ? 0 : 1);
    out.check(chipviewhooks.writecolorschemes(out.file()) ? 0 : 1);
    writerunparams(out, best);
    writeclusters(out, best);
    population* p = best->pop;
    const uint32_t popsize = p ? p->nbrindis : 1;
    for (uint32_t i = 0; i < popsize && out.ok(); ++i) {
        // Index 0 is written from `best` itself and the population is not asked for it. A member
        // that yields no grouping falls back to `best`, which keeps the number of sections equal
        // to `popsize`.
        groupoide* g = i == 0 || !p ? static_cast<groupoide*>(best) : dynamic_cast<groupoide*>(p->member(i));
        if (!g) g = best;
        writegrouping(out, g, i);
    }
    out.check(chipviewhooks.writeexperimenttree(out.file()) ? 0 : 1);
    // Has to come last: the section has no closing tag and runs to the end of the file, so
    // anything written after it would be read as data.
    out.check(writeprojectrawdata(out.file(), best->nbrobj) ? 0 : 1);

    // The commit is tried only when no write failed; a failed write and a failed commit both end
    // in `abandon`.
    if (!out.ok() || !file.commit()) {
        file.abandon();
        showmsg(-1, "Can't write data to\n%s.", target.c_str());
        return true;
    }
    txtprintf(0x17F0000, "Data saved as Zelmarinth Clustering Project.\n");
    txtprintf(0x17F0000, "File '%s'.\n", target.c_str());
    if (ci) ci->clusteringprojectpath = target;
    // The project holds the population's result now: leaving it loses nothing.
    if (p) p->marksaved();
    hostcb.addonerecentmenu(target.c_str());
    return false;
}
