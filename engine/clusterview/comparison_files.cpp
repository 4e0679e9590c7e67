// How classifications enter and leave the comparison: the project sections
// "ClassCompare" / "ClassComp%d", ".zmc" and ".gsc" files, GeneSpring XML
// classification files and the clipboard group lists.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "engine/app/choice_dialogs.h"
#include "engine/app/col_scheme_to_clip.h"
#include "engine/app/gene_texts.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/graph_comperator.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/line_readers.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/tagged_section_file.h"
#include "engine/core/text_cells.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/instance_tools.h"
#include "engine/data/own_output_kind.h"
#include "engine/stats/classification_file.h"
#include "engine/stats/color_scheme.h"

namespace {

constexpr int32_t clipboardcapacity = 1000000;
// Bounds the numbers accepted from .zmc lines, so that they fit a uint32_t and the highest number
// plus one cannot overflow in unclassifiedvalue.
constexpr long zmcmaxgroupnumber = 200000;
constexpr size_t promptsize = 256;
constexpr size_t pathsize = 1024;

// Name -> the first gene of that name among the first n genes.
std::unordered_map<std::string, int32_t> genesbyname(uint32_t n) {
    std::unordered_map<std::string, int32_t> index;
    // Clamped so that a larger n cannot index past objdata. Genes without an object or a name get
    // no entry, so nothing read from a file or the clipboard can match them.
    const uint32_t count = std::min<uint32_t>(n, uint32_t(curmatrix.objdata.size()));
    index.reserve(count);
    for (uint32_t g = 0; g < count; ++g)
        if (curmatrix.objdata[g] && curmatrix.objdata[g]->name) index.emplace(curmatrix.objdata[g]->name, int32_t(g));
    return index;
}

// Accepts text that merely starts with a number, so "12abc" gives 12, while empty text and
// out-of-range numbers fail. The value is written even on failure, so callers must test the result
// before using it.
bool parselong(const std::string& text, long& value) {
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && errno != ERANGE;
}

// The solution's unclassified group number (its phantom), or one above the
// given highest number when there is no solution or the phantom's number is
// not above it.
uint32_t unclassifiedvalue(chipindi* solution, uint32_t highest) {
    const uint32_t phantom = solution ? solution->groupcapacity : 0;
    // The result stays above the real group numbers, so unclassified genes cannot merge with a
    // group. With highest 7, a phantom of 50 gives 50, while a phantom of 5 or no solution at all
    // gives 8.
    return std::max(phantom, highest + 1);
}

// Asks a name, preset with `preset`; false when cancelled.
bool askname(const char* prompt, const char* preset, std::string& name) {
    char answer[promptsize] = {};
    std::snprintf(answer, sizeof answer, "%s", preset);
    if (!hostcb.gettext(prompt, answer)) return false;
    // The host fills the buffer, so the last byte is forced to a terminator before the text is
    // copied. On cancel the function has already returned and the caller's name is unchanged.
    answer[promptsize - 1] = '\0';
    name = answer;
    return true;
}

}  // namespace

// ---- project sections --------------------------------------------------------------------

bool GraphComperator::SaveSection(FILE* file) const {
    // Nonzero results accumulate in r. Once one is set the loops stop and the method returns
    // false, so a failed write ends the job early but leaves what was already written in the file.
    int32_t r = secwritebegin(file, "ClassCompare");
    r |= secwritekey(file, "curnbrofclass", "%d", int32_t(displayed));
    r |= secwriteend(file, "ClassCompare");
    for (int32_t i = 0; i < displayed && r == 0; ++i) {
        const classstr& c = At(i);
        char section[32], table[48], grpy[48], namegrp[48];
        std::snprintf(section, sizeof section, "ClassComp%d", i);
        std::snprintf(table, sizeof table, "ClassComp%dtable", i);
        std::snprintf(grpy, sizeof grpy, "ClassComp%dtabgrpy", i);
        std::snprintf(namegrp, sizeof namegrp, "ClassComp%dnamegrp", i);
        r |= secwritebegin(file, section);
        r |= secwritekey(file, "thename", "%s", flatcell(c.name).c_str());
        r |= secwritekey(file, "diskbased", "%d", int32_t(c.diskbased));
        r |= secwritekey(file, "quality", "%.5f", c.quality);
        r |= secwritearraybegin(file, table, int32_t(c.genes.size()));
        for (size_t k = 0; k < c.genes.size() && r == 0; ++k) {
            const comparegene& g = c.genes[k];
            // Outlier genes are stored with the gene count as their cluster number, a value that
            // LoadSection passes to AddClassification as the unclassified number. With 500 genes
            // an outlier is written as 500. Changing this value here means changing it there too.
            const int32_t cluster = c.clusters[size_t(g.cluster)].outlier ? int32_t(c.genecount) : g.cluster;
            r |= secwriteitemf(file, int32_t(k), "%d %d %d", g.gene, cluster, 0);
        }
        r |= secwritearrayend(file, table);
        // Places and names are written in cluster order without a key of their own, so entry k
        // belongs to cluster k when LoadSection reads them back.
        r |= secwritearraybegin(file, grpy, int32_t(c.clusters.size()));
        for (size_t k = 0; k < c.clusters.size() && r == 0; ++k)
            r |= secwriteitemf(file, int32_t(k), "%d", int32_t(c.clusters[k].y));
        r |= secwritearrayend(file, grpy);
        r |= secwritearraybegin(file, namegrp, int32_t(c.clusters.size()));
        for (size_t k = 0; k < c.clusters.size() && r == 0; ++k)
            r |= secwriteitem(file, int32_t(k), flatcell(c.clusternames[k]).c_str());
        r |= secwritearrayend(file, namegrp);
        r |= secwriteend(file, section);
    }
    return r == 0;
}

// Returns true for damage and false for success, the reverse of SaveSection. The text buffer is
// reused for each section, so whatever is needed from one section has to be copied or parsed
// before the next secread.
bool GraphComperator::LoadSection(FILE* file, KvString& text) {
    // Columns added before the damage was found stay in place; the redraw is requested so that
    // they appear.
    auto fail = [this]() {
        redrawpending = 1;
        showmsg(-1, "Missing classification parameters");
        return true;
    };
    if (secread(file, "ClassCompare", text, false, false) != 0) {
        // A project saved while no comparison existed has no such section:
        // nothing to compare, not damage.  A start without its end is.
        if (text.length() == 0) {
            redrawpending = 1;
            return false;
        }
        return fail();
    }
    const char* v = secgetkey("curnbrofclass", text);
    long count = 0;
    // The value is cut at its line end before parsing. A missing, unreadable or negative count is
    // damage, while a count of zero is valid and loads nothing.
    if (!v || !parselong(std::string(v, std::strcspn(v, "\r\n")), count) || count < 0) return fail();
    // Columns beyond maxcolumns are ignored. A missing section or name further down ends the loop
    // quietly and keeps the columns loaded so far, unlike a bad gene table, which is reported.
    for (long i = 0; i < count && i < maxcolumns; ++i) {
        char section[32], table[48], grpy[48], namegrp[48];
        std::snprintf(section, sizeof section, "ClassComp%ld", i);
        std::snprintf(table, sizeof table, "ClassComp%ldtable", i);
        std::snprintf(grpy, sizeof grpy, "ClassComp%ldtabgrpy", i);
        std::snprintf(namegrp, sizeof namegrp, "ClassComp%ldnamegrp", i);
        if (secread(file, section, text, false, false) != 0) break;
        const char* n = secgetkey("thename", text);
        if (!n) break;
        const std::string name(n, std::strcspn(n, "\r\n"));
        // Every gene once, below the gene count, with a cluster in range;
        // anything else is damage and the column is not added.
        std::vector<uint32_t> values(genecount, genecount);
        // Exactly genecount items are read and each must name an unseen gene in range, so passing
        // the loop proves that every gene got a cluster. With three genes, the items 0, 2, 2 fail
        // at the third.
        std::vector<uint8_t> seen(genecount, 0);
        seccachetype cache;
        for (uint32_t k = 0; k < genecount; ++k) {
            const char* item = secgetarrayitem(table, int32_t(k), text, nullptr, &cache, true);
            long gene = -1, cluster = -1;
            bool parsed = false;
            if (item) {
                // Three integers: gene, cluster and an unused one.
                errno = 0;
                char* end = nullptr;
                const char* p = item;
                gene = std::strtol(p, &end, 10);
                parsed = end != p;
                cluster = std::strtol(p = end, &end, 10);
                parsed = parsed && end != p;
                std::strtol(p = end, &end, 10);
                parsed = parsed && end != p && errno != ERANGE;
            }
            // A cluster equal to genecount passes on purpose, because that is the number
            // SaveSection writes for unclassified genes.
            if (!parsed || gene < 0 || gene >= long(genecount) || seen[size_t(gene)] || cluster < 0 ||
                cluster > long(genecount))
                return fail();
            seen[size_t(gene)] = 1;
            values[size_t(gene)] = uint32_t(cluster);
        }
        const int32_t groups = std::max(secgetarraysize(grpy, text), 0);
        std::vector<int32_t> ys;
        // The cache carries over from one item to the next within an array, so it is reset before
        // another array is walked.
        cache = seccachetype{};
        for (int32_t k = 0; k < groups; ++k) {
            const char* item = secgetarrayitem(grpy, k, text, nullptr, &cache, true);
            if (!item) break;
            // The clamp keeps a damaged place within 0 to 1000, which also makes the later cast to
            // int16_t lossless.
            ys.push_back(std::clamp<int32_t>(std::atoi(item), 0, 1000));
        }
        const int32_t slot = AddClassification(values.data(), genecount, genecount, true, name.c_str(), false, noslot,
                                               nullptr, unknownquality, nullptr);
        // A column that is refused is skipped, and the remaining sections are still tried.
        if (slot < 0) continue;
        classstr& c = slots[size_t(slot)];
        // Clusters without a stored place keep their spread place.
        const int32_t stored = std::min<int32_t>(int32_t(ys.size()), int32_t(c.clusters.size()));
        // Spreading comes first because the stored places then overwrite its result. With five
        // clusters and three stored places, clusters 0 to 2 take the stored ones and 3 and 4 keep
        // the spread ones.
        if (stored < int32_t(c.clusters.size())) SpreadColumn(slot);
        for (int32_t k = 0; k < stored; ++k) c.clusters[size_t(k)].y = int16_t(ys[size_t(k)]);
        const int32_t names = secgetarraysize(namegrp, text);
        cache = seccachetype{};
        for (int32_t k = 0; k < names && k < int32_t(c.clusters.size()); ++k) {
            const char* item = secgetarrayitem(namegrp, k, text, nullptr, &cache, true);
            if (!item) break;
            SetClusterName(slot, k, item);
        }
    }
    redrawpending = 1;
    return false;
}

// ---- files written from a column ----------------------------------------------------------

bool GraphComperator::WriteGeneSpringFile(int32_t slot, const char* path) const {
    // Writes one line per classified gene, the name and a cluster tag separated by a tab. Any
    // failed write returns before commit, so success is reported solely when the whole list was
    // written and committed.
    if (slot < 0 || slot >= maxcolumns || !path) return false;
    const classstr& c = slots[size_t(slot)];
    replacingfile out;
    if (!out.open(path)) return false;
    std::string line;
    char number[16];
    for (const comparegene& g : c.genes) {
        if (c.clusters[size_t(g.cluster)].outlier) continue;
        // The width is a minimum, not a limit: cluster 3 becomes "ZM 03" and cluster 120 becomes
        // "ZM 120". Even a ten-digit number fits in the 16 bytes.
        std::snprintf(number, sizeof number, "ZM %02u", uint32_t(g.cluster));
        line = flatcell(genename(uint32_t(g.gene)));
        line += '\t';
        line += number;
        line += '\n';
        if (!out.write(line)) return false;
    }
    return out.commit();
}

void GraphComperator::WriteGeneSpringFile() {
    if (selectedslot == noslot) {
        showmsg(-1, "Select a classification first.");
        return;
    }
    char path[pathsize] = "*.gsc";
    // The buffer goes in holding the file pattern and comes back holding the chosen path. A
    // refused dialog ends the command without a message.
    if (!hostcb.fname2write(path, "gsc")) return;
    path[pathsize - 1] = '\0';
    if (!WriteGeneSpringFile(selectedslot, path)) showmsg(-1, "Can't open %s for writing.", path);
}

// Writes five tab-separated fields: gene name, cluster number, a constant 1.0, the unclassified
// flag and the group name. ReadSchemeFile picks them up by position, using fields 0, 1, 3 and 4,
// so the order must stay the same in both.
bool GraphComperator::WriteSchemeFile(int32_t slot, const char* path) const {
    if (slot < 0 || slot >= maxcolumns || !path) return false;
    const classstr& c = slots[size_t(slot)];
    replacingfile out;
    if (!out.open(path)) return false;
    std::string line;
    for (const comparegene& g : c.genes) {
        const comparecluster& cl = c.clusters[size_t(g.cluster)];
        line = flatcell(genename(uint32_t(g.gene)));
        line += '\t';
        line += std::to_string(g.cluster);
        line += cl.outlier ? "\t1.0\t1\t" : "\t1.0\t0\t";
        line += cl.outlier ? std::string("Unclassified") : flatcell(c.label(g.cluster));
        line += '\n';
        if (!out.write(line)) return false;
    }
    return out.commit();
}

void GraphComperator::SaveScheme() {
    if (selectedslot == noslot) {
        showmsg(-1, "Select a classification first.");
        return;
    }
    char path[pathsize] = {};
    std::snprintf(path, sizeof path, "%s", lastschemename.empty() ? "*.zmc;*.txt" : lastschemename.c_str());
    if (!hostcb.fname2write(path, "zmc")) return;
    path[pathsize - 1] = '\0';
    // Remembered before the write, so the next dialog starts from this path even when writing
    // fails.
    lastschemename = path;
    if (!WriteSchemeFile(selectedslot, path)) showmsg(-1, "Can't open %s for writing.", path);
}

// Builds the same layout that AddFromGroupList reads: a ">>" line with the group name, then one
// gene per line. An invalid slot gives empty text.
std::string GraphComperator::GroupListText(int32_t slot) const {
    std::string text;
    if (slot < 0 || slot >= maxcolumns) return text;
    const classstr& c = slots[size_t(slot)];
    for (int32_t k = 0; k < int32_t(c.clusters.size()); ++k) {
        const comparecluster& cl = c.clusters[size_t(k)];
        text += ">>";
        text += cl.outlier ? std::string("Unclassified") : flatcell(c.label(k));
        text += '\n';
        // The genes of a column lie grouped by cluster, so first and size describe the whole run
        // belonging to this cluster.
        for (int32_t r = cl.first; r < cl.first + cl.size; ++r) {
            text += flatcell(genename(uint32_t(c.genes[size_t(r)].gene)));
            text += '\n';
        }
    }
    return text;
}

void GraphComperator::CopyToClipboard() {
    if (selectedslot == noslot) {
        showmsg(-1, "Select a classification first.");
        return;
    }
    hostcb.txt2clipboard(GroupListText(selectedslot).c_str());
    showmsg(-1, "Clipboard filled.");
}

// ---- files read into a column --------------------------------------------------------------

bool GraphComperator::OpenSchemes(chipindi* solution) {
    // The free columns limit how many files may be picked, so with none left the dialog is not
    // opened.
    if (displayed >= maxcolumns) return false;
    const int32_t room = maxcolumns - displayed;
    char title[64];
    std::snprintf(title, sizeof title, "Select up to %u classification files.", uint32_t(room));
    std::vector<std::string> files;
    if (!askfilestoread(room, title, "*.zmc;*.xml;*.txt", files)) return false;
    bool added = false;
    for (const std::string& file : files) {
        const int32_t r = ReadSchemeFile(file.c_str(), solution);
        // A negative result, for a file that could not be opened or has no Classes section, ends
        // the batch. Zero means that this file gave no column and the next one is tried. Columns
        // added before the stop still make the method return true.
        if (r < 0) break;
        added |= r > 0;
    }
    return added;
}

// Opens the file again by its path, independently of the caller's handle. If it cannot be opened,
// its first line cannot be read whole or the kind is not recognised, the message just lacks the
// sentence about what the file is.
void GraphComperator::RefuseSchemeFile(const char* path) {
    // What the file is when the program wrote it, from its first line.
    std::string what;
    if (FILE* f = openinputfile(path)) {
        KvString line;
        if (fgetwholeline(line, f) == wholelineok)
            if (const ownoutput k = ownoutputkind(line.text()); k != ownoutput::none)
                what = std::string("It is ") + ownoutputname(k) + ".\n";
        std::fclose(f);
    }
    showmsg(-1,
            "Invalid file %s\n%sOpen Scheme reads Zelmarinth coloring schemes (.zmc) and GeneSpring "
            "classifications in XML (.xml, .txt).",
            path, what.c_str());
}

// Returns -1 when the file cannot be opened or has no Classes section, 0 when no column came out
// of it and 1 when one was added. OpenSchemes relies on this difference.
int32_t GraphComperator::ReadSchemeFile(const char* path, chipindi* solution) {
    FILE* f = openinputfile(path);
    if (!f) {
        showmsg(-1, "Can't open %s for reading.", path ? path : "");
        return -1;
    }
    const std::unordered_map<std::string, int32_t> genes = genesbyname(genecount);
    // A path containing ".zmc" is read as tab-separated lines, and other paths as XML sections.
    // The test is case-sensitive.
    if (!std::strstr(path, ".zmc")) {
        txtprintf(0x7F007F, "Reading xml classification in %s.\n", path);
        KvString text;
        std::string name;
        bool named = false;
        // The header supplies nothing but the column's name, so its absence is logged and reading
        // goes on. An unclosed Name tag gives "Unknown".
        if (secread(f, "Header", text, false, false) != 0) {
            txtprintf(0x00007F, "Header section not found.\n");
        } else if (const char* a = std::strstr(text.text(), "<Name>")) {
            const char* b = std::strstr(a + 6, "</Name>");
            name = b ? std::string(a + 6, b) : std::string("Unknown");
            named = true;
        }
        if (secread(f, "Classes", text, false, false) != 0) {
            std::fclose(f);
            txtprintf(0x00007F, "Classes section not found.\n");
            RefuseSchemeFile(path);
            return -1;
        }
        std::fclose(f);
        // The XML is rewritten as a ">>" group list so that AddFromGroupList can do the gene
        // matching and grouping for both sources.
        std::string list;
        const char* body = text.text();
        for (const char* p = std::strstr(body, "name=\""); p; p = std::strstr(p, "name=\"")) {
            const char* value = p + 6;
            const char* close = std::strchr(value, '"');
            if (!close) {
                txtprintf(0x10000FF, "Error while reading classif.\n");
                break;
            }
            // Two characters before the attribute is the last letter of the tag when one blank
            // separates them. In <Class name="A"> that letter is 's', so the value becomes the
            // group line ">>A"; values after other tags are listed as genes. The length test keeps
            // p[-2] inside the text.
            if (p - body >= 2 && p[-2] == 's') list += ">>";
            list.append(value, close);
            list += '\n';
            p = close + 1;
        }
        // AddFromGroupList does not tell which slot it used, so a higher column count is the sign
        // of success. The mark then goes to selectedslot, which must be the new column at that
        // point.
        const int32_t before = displayed;
        AddFromGroupList(list.c_str(), named ? name.c_str() : "", false, solution);
        if (displayed > before) {
            slots[selectedslot].diskbased = 1;
            return 1;
        }
        return 0;
    }

    txtprintf(0x7F007F, "Reading zmc classification in %s.\n", path);
    std::vector<uint32_t> values(genecount, 0);
    // Genes start as unclassified, so those the file does not mention get the unclassified number
    // at the end instead of the 0 preset in values.
    std::vector<uint8_t> unclassified(genecount, 1);
    // Group names keyed by group number; the first line of a number names it.
    std::map<uint32_t, std::string> groupnames;
    uint32_t highest = 0;
    int32_t groupsseen = 0;
    long previous = 0;
    bool first = true;
    char line[128];
    while (fgetline(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        std::vector<std::string> fields;
        for (const char* p = line;;) {
            const char* t = std::strchr(p, '\t');
            fields.emplace_back(p, t ? size_t(t - p) : std::strlen(p));
            if (!t) break;
            p = t + 1;
        }
        // Lines with too few fields, an unknown gene or a number out of range are skipped without
        // a message, which also lets heading lines pass. If a gene occurs twice, its last accepted
        // line decides.
        if (fields.size() < 2) continue;
        const auto it = genes.find(fields[0]);
        long number = 0;
        if (it == genes.end() || !parselong(fields[1], number) || number < 0 || number > zmcmaxgroupnumber) continue;
        const size_t g = size_t(it->second);
        values[g] = uint32_t(number);
        unclassified[g] = 0;
        // Flagged lines leave before highest and the run counter are touched. Their numbers
        // therefore do not raise the unclassified value, and such a line between two lines of
        // group 3 does not split that run.
        if (fields.size() >= 4 && std::atoi(fields[3].c_str()) != 0) {
            unclassified[g] = 1;
            continue;
        }
        highest = std::max(highest, uint32_t(number));
        // Counts runs of equal numbers, not distinct ones: 1, 1, 2, 1 gives three. The count also
        // numbers the fallback name, so an empty name on the second run becomes "Cluster 2".
        if (first || number != previous) {
            ++groupsseen;
            if (fields.size() >= 5 && !groupnames.count(uint32_t(number))) {
                char fallback[32];
                std::snprintf(fallback, sizeof fallback, "Cluster %d", groupsseen);
                groupnames[uint32_t(number)] = fields[4].empty() ? std::string(fallback) : fields[4];
            }
        }
        first = false;
        previous = number;
    }
    std::fclose(f);
    // This has to wait until the whole file is read, because the value must lie above the highest
    // group number found.
    const uint32_t unc = unclassifiedvalue(solution, highest);
    for (size_t g = 0; g < values.size(); ++g)
        if (unclassified[g]) values[g] = unc;
    // The column is named after the last part of the path, with both slash styles taken as
    // separators.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    const int32_t slot = AddClassification(values.data(), unc, genecount, true, name, true, noslot, nullptr,
                                           unknownquality, nullptr);
    if (slot < 0) return 0;
    if (groupsseen <= classstr::maxclusters) {
        classstr& c = slots[size_t(slot)];
        for (const comparecluster& cl : c.clusters) {
            if (cl.outlier) continue;
            // Cluster indexes need not equal the file's numbers, so the number is looked up
            // through the cluster's first gene. With groups 10 and 40 in the file, a cluster whose
            // first gene has the value 40 gets the name stored under 40.
            const uint32_t number = values[size_t(c.genes[size_t(cl.first)].gene)];
            const auto n = groupnames.find(number);
            if (n != groupnames.end()) SetClusterName(slot, c.genes[size_t(cl.first)].cluster, n->second.c_str());
        }
    }
    return 1;
}

// ---- clipboard -------------------------------------------------------------------------------

bool GraphComperator::AddFromGroupList(const char* text, const char* name, bool fromclipboard,
                                       chipindi* solution) {
    // Empty text is refused silently, whereas text that does not start with a group line gets a
    // message. ReadSchemeFile and PasteFromClipboard share this method; fromclipboard decides
    // whether the user is asked for a name.
    if (!text || !*text) return false;
    if (std::strncmp(text, ">>", 2) != 0) {
        showmsg(-1,
                "Error : The first line of the data in clipboard must be '>>NAMEOFTHEGROUP' followed by a list "
                "genes (One ORF per line).");
        return false;
    }
    const std::unordered_map<std::string, int32_t> genes = genesbyname(genecount);
    constexpr int32_t unassigned = -1;
    std::vector<int32_t> groupof(genecount, unassigned);
    std::vector<std::string> names;
    int32_t current = -1, currentsize = 0, found = 0;
    for (const std::string& e : genelistentries(text)) {
        const auto it = genes.find(e);
        // The gene test comes before the ">>" test, so an entry that matches a gene name exactly
        // counts as a gene. The first group to list a gene keeps it; a repeat fails this test and
        // is dropped below.
        if (it != genes.end() && groupof[size_t(it->second)] == unassigned && current >= 0) {
            groupof[size_t(it->second)] = current;
            ++currentsize;
            ++found;
            continue;
        }
        if (e.size() >= 2 && e.compare(0, 2, ">>") == 0) {
            const std::string n = e.size() > 2 ? e.substr(2) : std::string("No Name");
            // A new group number is used up only when the current group has genes. Otherwise the
            // new name replaces the old one: ">>A", ">>B", gene1 gives a single group 0 called B.
            // Names stop being collected at maxclusters, although groups are still counted.
            if (current < 0 || currentsize > 0) {
                ++current;
                currentsize = 0;
                if (current < classstr::maxclusters) names.push_back(n);
            } else if (current < classstr::maxclusters) {
                names[size_t(current)] = n;
            }
        }
    }
    if (found == 0) {
        showmsg(-1, "No valid data in clipboard.");
        return false;
    }
    txtprintf(0x1000000, "Valid genes found : %d\n", found);
    std::string colname = name ? name : "";
    if (fromclipboard && !askname("Name of the classification :", "Clipboard", colname)) return false;
    const int32_t groups = current + 1;
    // Group indexes run from 0 to groups - 1, so this value lies clear of them. Three groups
    // without a solution give 4.
    const uint32_t unc = unclassifiedvalue(solution, uint32_t(groups));
    // A last group called "Unclassified" is folded into the unclassified genes instead of becoming
    // a cluster. GroupListText writes that heading for outliers, so a copied list can restore them
    // when it comes last.
    const bool lastunclassified = groups <= classstr::maxclusters && !names.empty() && names.back() == "Unclassified";
    std::vector<uint32_t> values(genecount);
    for (size_t g = 0; g < values.size(); ++g) {
        const int32_t v = groupof[g];
        values[g] = v == unassigned || (lastunclassified && v == groups - 1) ? unc : uint32_t(v);
    }
    const int32_t slot =
        AddClassification(values.data(), unc, genecount, false, colname.c_str(), true, noslot, nullptr,
                          unknownquality, nullptr);
    if (slot < 0) return false;
    if (groups <= classstr::maxclusters) {
        classstr& c = slots[size_t(slot)];
        for (comparecluster& cl : c.clusters) {
            // As in ReadSchemeFile, the group is found through the cluster's first gene, since
            // cluster order need not follow list order. The value also indexes names, because
            // names were collected in group order.
            const uint32_t v = values[size_t(c.genes[size_t(cl.first)].gene)];
            const int32_t k = c.genes[size_t(cl.first)].cluster;
            if (v == unc) {
                if (lastunclassified) SetClusterName(slot, k, "Unclassified");
            } else if (v < names.size()) {
                SetClusterName(slot, k, names[v].c_str());
            }
        }
    }
    return true;
}

// Answer 2 reads a ">>" group list and can give many groups. Answer 1 reads a plain gene list and
// splits the genes into two clusters, listed and not listed. Other answers cancel.
bool GraphComperator::PasteFromClipboard(chipindi* solution) {
    // The format dialog in its classification wording; a host without
    // dialog windows gets the answer the colouring schemes' paste gets.
    const int32_t answer = hostshowsdialogs() ? colschemetoclipdialog(1) : askcolschemetoclip();
    if (answer != 1 && answer != 2) return false;
    std::vector<char> buffer(clipboardcapacity, '\0');
    const int32_t n = hostcb.clipboard2txt(buffer.data(), clipboardcapacity);
    // A result that fills the buffer is taken as cut off and refused, so no partial list is used.
    // A negative count becomes an empty string at the terminator below.
    if (n >= clipboardcapacity - 1) {
        showmsg(-1, "Too many or no data in clipboard");
        return false;
    }
    buffer[size_t(std::max(n, 0))] = '\0';
    if (answer == 2) return AddFromGroupList(buffer.data(), nullptr, true, solution);

    const std::unordered_map<std::string, int32_t> genes = genesbyname(genecount);
    std::vector<uint32_t> marks(genecount, 0);
    uint32_t marked = 0;
    for (const std::string& e : genelistentries(buffer.data())) {
        const auto it = genes.find(e);
        // Unknown names and repeats are passed over, so marked counts distinct genes and can be
        // compared with genecount below.
        if (it == genes.end() || marks[size_t(it->second)]) continue;
        marks[size_t(it->second)] = 1;
        ++marked;
    }
    if (marked == 0) {
        showmsg(-1, "No valid data in clipboard.");
        return false;
    }
    // Together with the test for zero, this ensures that both values 0 and 1 occur, so there are
    // two clusters for the two names set at the end.
    if (marked == genecount) {
        showmsg(-1, "All genes present in clipboard.\nNo work done.");
        return false;
    }
    txtprintf(0x1000000, "Compatible genes in clipboard : %d\n", int32_t(marked));
    std::string name;
    if (!askname("Name of the coloring scheme :", "Clipboard", name)) return false;
    // The marks are 0 and 1, so the unclassified number is at least 2 and no gene carries it.
    // Cluster 0 is then the unlisted genes and cluster 1 the listed ones, which the fixed indexes
    // in the two naming calls depend on.
    const int32_t slot = AddClassification(marks.data(), unclassifiedvalue(solution, 1), genecount, false,
                                           name.c_str(), true, noslot, nullptr, unknownquality, nullptr);
    if (slot < 0) return false;
    SetClusterName(slot, 0, "Other genes");
    SetClusterName(slot, 1, "Marked genes");
    return true;
}
