// The exchange members of `ColorScheme`: clipboard gene lists, ".zmc" and
// GeneSpring classification files, and the project sections.
#include "engine/stats/classification_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/line_readers.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/tagged_section_file.h"
#include "engine/core/text_cells.h"
#include "engine/stats/color_scheme.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/instance_tools.h"

namespace {

// Includes the terminating zero. A text that reaches the last usable position is refused, because
// it may have been cut.
constexpr int32_t clipboardcapacity = 1000000;
// With more groups than this a scheme is passed on without any names, not with a partial list.
constexpr int32_t maxnamedgroups = 255;     // groups that keep their names
constexpr long zmcmaxgroupnumber = 200000;  // larger numbers in a file are ignored
constexpr size_t groupnamemax = 254;        // characters of a group name in a project
constexpr size_t promptsize = 256;          // the host's text prompt holds 255 characters
constexpr size_t pathsize = 1024;

// Gene name -> gene index of the first `n` genes of the dataset.
std::unordered_map<std::string, int32_t> genesbyname(uint32_t n) {
    // The smaller of both counts keeps every index below n, so callers can use a hit directly in a
    // table of n groups. emplace keeps the first gene of a repeated name; later ones cannot be
    // found by name.
    std::unordered_map<std::string, int32_t> index;
    const uint32_t count = std::min<uint32_t>(n, static_cast<uint32_t>(curmatrix.objdata.size()));
    index.reserve(count);
    for (uint32_t g = 0; g < count; ++g)
        if (curmatrix.objdata[g] && curmatrix.objdata[g]->name)
            index.emplace(curmatrix.objdata[g]->name, static_cast<int32_t>(g));
    return index;
}

// Gives an empty string for an index outside the dataset or a gene without a name, so the writers
// can append the result unchecked. The pointer is borrowed from the dataset.
const char* genename(uint32_t g) {
    return g < curmatrix.objdata.size() && curmatrix.objdata[g] && curmatrix.objdata[g]->name
               ? curmatrix.objdata[g]->name
               : "";
}

// Asks for a scheme name, preset "Clipboard".  False when cancelled; an
// empty answer keeps the preset.
bool askschemename(std::string& name) {
    char answer[promptsize] = "Clipboard";
    if (!hostcb.gettext("Name of the coloring scheme :", answer)) return false;
    // The host writes into the buffer, so the end is set here before it is read as a string.
    answer[promptsize - 1] = '\0';
    name = answer[0] ? answer : "Clipboard";
    return true;
}

// A whole decimal integer (blanks around it allowed).
bool parseint(const char* text, long& value) {
    // Accepts "12 \r\n" as 12 and refuses "12a", an empty text and a number too large for long.
    // The value may be overwritten even on failure, so use it only after true.
    if (!text) return false;
    // strtol sets errno on overflow but does not clear it on success; a stale ERANGE would refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    return *end == '\0' || *end == '\n';
}

// The value of a key up to its line end.
bool keytext(const char* key, const KvString& text, std::string& out) {
    // The pointer leads into the section text, which runs on after the value, hence the cut at the
    // line end. When the key is missing, out stays as it was.
    const char* v = secgetkey(key, text);
    if (!v) return false;
    out.assign(v, std::strcspn(v, "\r\n"));
    return true;
}

// A missing key and a malformed number both give false; the caller cannot tell them apart.
bool keyint(const char* key, const KvString& text, long& value) {
    std::string v;
    return keytext(key, text, v) && parseint(v.c_str(), value);
}

// The file name of a path without its folder.
std::string filenameof(const char* path) {
    const std::string p = path ? path : "";
    // Accepts both separators, whatever the platform: "a/b\c.zmc" gives "c.zmc".
    const size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The (gene, group) pairs of a scheme sorted by group; genes keep their
// order inside a group.
std::vector<genegrouppair> sortedpairs(const colorschemetype& s) {
    std::vector<genegrouppair> pairs(s.groups.size());
    // The pairs start in gene order, which the stable sort keeps among equals: groups 1, 0, 1
    // become the pairs (1,0), (0,1), (2,1).
    for (size_t g = 0; g < s.groups.size(); ++g) pairs[g] = {static_cast<int32_t>(g), s.groups[g]};
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const genegrouppair& a, const genegrouppair& b) { return comparegroup(&a, &b) < 0; });
    return pairs;
}

}  // namespace

std::vector<std::string> genelistentries(const char* text) {
    std::vector<std::string> entries;
    if (!text) return entries;
    const char* p = text;
    while (*p) {
        // Runs of separators are skipped, so blank lines and Windows line ends give no empty
        // entries. Spaces are not separators: "a\r\n\tb c" gives "a" and "b c".
        p += std::strspn(p, "\t\r\n");
        const size_t n = std::strcspn(p, "\t\r\n");
        if (n) entries.emplace_back(p, n);
        p += n;
    }
    return entries;
}

// ---- clipboard -----------------------------------------------------------------------

bool ColorScheme::PasteFromClipboard() {
    const int32_t answer = askcolschemetoclip();
    // Answer 1 marks the listed genes against all others, answer 2 reads a list with group
    // headings; anything else ends the paste.
    if (answer != 1 && answer != 2) return false;
    std::vector<char> buffer(clipboardcapacity, '\0');
    const int32_t n = hostcb.clipboard2txt(buffer.data(), clipboardcapacity);
    if (n >= clipboardcapacity - 1) {
        showmsg(-1, "Too many or no data in clipboard");
        return false;
    }
    // A negative count from the host becomes an empty text, which the checks below then refuse
    // with a message.
    buffer[static_cast<size_t>(std::max(n, 0))] = '\0';
    if (answer == 2) return AddFromGeneList(buffer.data(), nullptr, true);

    const std::unordered_map<std::string, int32_t> genes = genesbyname(objcount);
    // Group 0 is the rest and 1 the listed genes. The table also shows which genes were already
    // seen, so marked counts distinct genes and can be compared with objcount below.
    std::vector<int32_t> groups(objcount, 0);
    int32_t marked = 0;
    for (const std::string& e : genelistentries(buffer.data())) {
        const auto it = genes.find(e);
        if (it == genes.end() || groups[static_cast<size_t>(it->second)]) continue;
        groups[static_cast<size_t>(it->second)] = 1;
        ++marked;
    }
    if (marked == 0) {
        showmsg(-1, "No valid data in clipboard.");
        return false;
    }
    // With every gene marked, group 0 would be empty and the scheme would separate nothing.
    if (static_cast<uint32_t>(marked) == objcount) {
        showmsg(-1, "All genes present in clipboard.\nNo work done.");
        return false;
    }
    txtprintf(0x1000000, "Compatible genes in clipboard : %d\n", marked);
    std::string name;
    if (!askschemename(name)) return false;
    // ReadSection recognises a two-group scheme of this kind by the second name, so that text must
    // stay the same in both places.
    const std::vector<std::string> names = {"Other genes", "Marked genes"};
    return AddScheme(groups.data(), name.c_str(), &names, true);
}

bool ColorScheme::AddFromGeneList(const char* text, const char* name, bool ask) {
    if (!text || std::strncmp(text, ">>", 2) != 0) {
        showmsg(-1,
                "Error : The first line of the data in clipboard must be '>>NAMEOFTHEGROUP' followed by a list "
                "genes (One ORF per line).");
        return false;
    }
    const std::unordered_map<std::string, int32_t> genes = genesbyname(objcount);
    // -1 means not yet in a group. It must differ from 0, which is the first heading's group here.
    std::vector<int32_t> groups(objcount, -1);
    std::vector<std::string> names;
    int32_t current = -1;
    int32_t valid = 0;
    for (const std::string& e : genelistentries(text)) {
        const auto it = genes.find(e);
        // Gene names are looked up before headings are tested, and the first group to list a gene
        // keeps it. Entries that are neither a free gene nor a heading are passed over.
        if (it != genes.end() && groups[static_cast<size_t>(it->second)] == -1 && current >= 0) {
            groups[static_cast<size_t>(it->second)] = current;
            ++valid;
        } else if (e.compare(0, 2, ">>") == 0) {
            // Counting goes on after names stop being collected, so current + 1 remains the true
            // number of groups.
            ++current;
            if (current < maxnamedgroups) names.push_back(e.size() > 2 ? e.substr(2) : "No Name");
        }
    }
    if (valid == 0) {
        showmsg(-1, "No valid data in clipboard.");
        return false;
    }
    txtprintf(0x1000000, "Valid genes in clipboard : %d\n", valid);
    std::string schemename = name ? name : "Clipboard";
    // Asked only once valid genes were found, so the user never names a scheme that is then
    // refused for lack of data.
    if (ask && !askschemename(schemename)) return false;
    // The genes without a group form one more group after the last.
    const bool unassigned = std::find(groups.begin(), groups.end(), -1) != groups.end();
    // With two headings current is 1, so the remaining genes get group 2 and the third name,
    // "Unclassified", belongs to them.
    if (unassigned)
        for (int32_t& g : groups)
            if (g == -1) g = current + 1;
    // Beyond the limit the names list is shorter than the number of groups, so it is withheld
    // altogether.
    const bool named = current + 1 <= maxnamedgroups;
    if (named && unassigned) names.push_back("Unclassified");
    return AddScheme(groups.data(), schemename.c_str(), named ? &names : nullptr, false);
}

// ---- classification files --------------------------------------------------------------

int32_t ColorScheme::OpenSchemeFiles() {
    if (curnbrofschemes >= kv_maxschemes) {
        showmsg(-1, "Delete a previous classification first");
        return 0;
    }
    const int32_t room = kv_maxschemes - curnbrofschemes;
    char title[64];
    std::snprintf(title, sizeof title, "Select up to %u color scheme files.", static_cast<uint32_t>(room));
    std::vector<std::string> files;
    if (!askfilestoread(room, title, "", files)) return 0;
    int32_t added = 0;
    // The count is tested again for each file, because every successful read uses up a place.
    for (size_t i = 0; i < files.size() && curnbrofschemes < kv_maxschemes; ++i) {
        const char* slot = files[i].c_str();
        const int32_t r = ReadSchemeFile(slot);
        // A file that cannot be opened ends the whole batch. A result of 0 does not: that file was
        // already reported as invalid, and the next one is tried.
        if (r < 0) {
            showmsg(-1, "Can't open %s for reading.", slot);
            break;
        }
        added += r;
    }
    return added;
}

// Returns -1 when the file cannot be opened, 0 when it yields no scheme and 1 when one was added.
// Both formats fill the same groups, names and groupcount, and the common end after the branches
// turns them into a scheme.
int32_t ColorScheme::ReadSchemeFile(const char* path) {
    FILE* f = openinputfile(path);
    if (!f) return -1;
    const std::unordered_map<std::string, int32_t> genes = genesbyname(objcount);
    std::vector<int32_t> groups(objcount, -1);
    std::vector<std::string> names;
    std::string schemename = filenameof(path);
    int32_t groupcount = 0;  // groups opened
    int32_t joined = 0;      // lines that put a gene into a group
    bool keepnames = true;

    // The text ".zmc" anywhere in the path, in lower case, selects the tabbed format; all other
    // paths are read as tagged sections.
    if (std::strstr(path, ".zmc")) {
        txtprintf(0x7f007f, "Reading zmc classification in %s.\n", path);
        KvString line;
        long previous = 0;
        int got;
        while ((got = fgetwholeline(line, f)) == wholelineok || got == wholelinedamaged) {
            if (got == wholelinedamaged) {
                reportlinefault(got, path);  // passed over, never joined up
                continue;
            }
            const char* l = line.text();
            const char* tab = std::strchr(l, '\t');
            if (!tab) continue;
            const auto it = genes.find(std::string(l, tab));
            if (it == genes.end()) continue;
            std::vector<std::string> fields;
            // Empty fields are kept so that the column positions hold. A tab was found above, so
            // there are at least two fields and fields[1] exists.
            for (const char* p = l;;) {
                const char* t = std::strchr(p, '\t');
                fields.emplace_back(p, t ? static_cast<size_t>(t - p) : std::strlen(p));
                if (!t) break;
                p = t + 1;
            }
            long number = 0;
            // A row without a number is skipped before previous changes, so it does not break the
            // run of the group around it.
            if (!parseint(fields[1].c_str(), number)) continue;
            // A group is a run of rows with equal numbers, and its index is its place in the file:
            // numbers 5, 5, 9 give groups 0, 0, 1. The test for groupcount 0 is needed for a file
            // that begins with number 0, which equals the initial previous.
            const bool newgroup = groupcount == 0 || number != previous;
            previous = number;
            if (newgroup) ++groupcount;
            const int32_t g = groupcount - 1;
            // Checked after the group was opened, so a number out of range still takes an index,
            // though no gene joins it through this row.
            if (number < 0 || number > zmcmaxgroupnumber) continue;
            // A later row for the same gene replaces its group, unlike in the clipboard list.
            // joined therefore counts rows, not genes, and serves only for the test against zero.
            groups[static_cast<size_t>(it->second)] = g;
            ++joined;
            // Only the row that opens a group can name it. With four fields, or an empty fifth,
            // group index 2 becomes "Cluster 3"; with fewer fields the name stays empty.
            if (newgroup && g < maxnamedgroups) {
                names.resize(static_cast<size_t>(g) + 1);
                if (fields.size() >= 4) {
                    if (fields.size() >= 5 && !fields[4].empty()) {
                        names[static_cast<size_t>(g)] = fields[4];
                    } else {
                        char text[32];
                        std::snprintf(text, sizeof text, "Cluster %d", g + 1);
                        names[static_cast<size_t>(g)] = text;
                    }
                }
            }
        }
        // got now holds the result that ended the loop, neither a good line nor a damaged one.
        reportlinefault(got, path);
        keepnames = groupcount <= maxnamedgroups;
    } else {
        txtprintf(0x7f007f, "Reading xml classification in %s.\n", path);
        KvString text;
        // The header only supplies a better scheme name; without it the file name stays in use.
        if (secread(f, "Header", text, false, false) != 0) {
            txtprintf(0x7f, "Header section not found.\n");
        } else {
            const char* a = std::strstr(text.text(), "<Name>");
            const char* b = a ? std::strstr(a + 6, "</Name>") : nullptr;
            if (a && b) schemename.assign(a + 6, b);
        }
        if (secread(f, "Classes", text, false, false) != 0) {
            txtprintf(0x7f, "Classes section not found.\n");
            // The buffer is shared with the header read, so it is emptied to keep earlier text
            // from being searched for classes. The count below is then 0 and the file is refused.
            text.Clear();
        }
        const char* body = text.text();
        int32_t classes = 0;
        // Only tells whether there is any class at all; the groups themselves are counted in the
        // loop below.
        for (const char* p = std::strstr(body, "s name=\""); p; p = std::strstr(p + 1, "s name=\"")) ++classes;
        if (classes == 0) {
            std::fclose(f);
            showmsg(-1, "File %s is not a valid classification file.", path);
            return 0;
        }
        for (const char* p = std::strstr(body, "name=\""); p; p = std::strstr(p, "name=\"")) {
            const char* value = p + 6;
            const char* close = std::strchr(value, '"');
            if (!close) {
                txtprintf(0x10000ff, "Error while reading classif.\n");
                break;
            }
            const std::string v(value, close);
            // The character two places before the attribute decides: in `s name="A"` it is the s,
            // so A opens a group. Any other name is a gene of the group opened last. The distance
            // test prevents reading before the start of the text.
            if (p - body >= 2 && p[-2] == 's') {
                ++groupcount;
                names.push_back(v);
            } else if (groupcount > 0) {
                const auto it = genes.find(v);
                if (it != genes.end()) {
                    // A gene listed in several classes ends up in the last of them.
                    groups[static_cast<size_t>(it->second)] = groupcount - 1;
                    ++joined;
                }
            }
            p = close + 1;
        }
    }
    std::fclose(f);

    // Groups without a single known gene are not worth a scheme, typically a file made for other
    // data.
    if (joined == 0) {
        showmsg(-1, "File %s is not a valid classification file.", path);
        return 0;
    }
    // The genes without a group form one group after the last one opened.
    const bool unassigned = std::find(groups.begin(), groups.end(), -1) != groups.end();
    if (unassigned)
        for (int32_t& g : groups)
            if (g == -1) g = groupcount;
    if (keepnames) {
        // Fills up missing names first, so that "Unclassified" lands exactly at index groupcount,
        // the group given to the leftover genes. It is appended even when no gene was left over.
        names.resize(static_cast<size_t>(groupcount));
        names.push_back("Unclassified");
    }
    return AddScheme(groups.data(), schemename.c_str(), keepnames ? &names : nullptr, false) ? 1 : 0;
}

// Writes one row per gene: name, group number, 1.0, a mark for unclassified and the group name.
// ReadSchemeFile takes the number from the second column and the name from the fifth.
bool ColorScheme::WriteSchemeFile(int32_t i, const char* path) const {
    if (i < 0 || i >= curnbrofschemes || !path) return false;
    const colorschemetype& s = schemes[static_cast<size_t>(i)];
    // Stays -1 when no group has that name, which matches no group number; of several such groups
    // the last one is marked.
    int32_t unclassified = -1;
    for (int32_t g = 0; g <= s.highest; ++g)
        if (s.names[static_cast<size_t>(g)] == "Unclassified") unclassified = g;
    replacingfile out;
    if (!out.open(path)) return false;
    std::string line;
    // The order by group is required: the reader opens a new group whenever the number changes, so
    // rows in gene order would split the groups.
    for (const genegrouppair& p : sortedpairs(s)) {
        line = flatcell(genename(static_cast<uint32_t>(p.gene)));
        line += '\t';
        line += std::to_string(p.group);
        line += p.group == unclassified ? "\t1.0\t1\t" : "\t1.0\t0\t";
        line += flatcell(s.names[static_cast<size_t>(p.group)]);
        line += '\n';
        if (!out.write(line)) return false;
    }
    // Success is known only from commit; the earlier returns leave without it.
    return out.commit();
}

bool ColorScheme::SaveSchemeFile(int32_t i) {
    if (i < 0 || i >= curnbrofschemes) return false;
    // The buffer goes both ways: the host gets the file pattern in it and puts the chosen path in
    // its place.
    char path[pathsize] = "*.zmc";
    if (!hostcb.fname2write(path, "zmc")) return false;
    path[pathsize - 1] = '\0';
    if (!WriteSchemeFile(i, path)) {
        showmsg(-1, "Can't open %s for writing.", path);
        return false;
    }
    return true;
}

// Produces the form that AddFromGeneList reads, a ">>" heading followed by its genes. Groups
// without genes get no heading and so do not survive a copy and paste.
std::string ColorScheme::GeneListText(int32_t i) const {
    std::string text;
    if (i < 0 || i >= curnbrofschemes) return text;
    const colorschemetype& s = schemes[static_cast<size_t>(i)];
    // No group is -1, so the first pair always writes a heading.
    int32_t group = -1;
    for (const genegrouppair& p : sortedpairs(s)) {
        if (p.group != group) {
            group = p.group;
            text += ">>" + s.names[static_cast<size_t>(group)] + "\n";
        }
        text += genename(static_cast<uint32_t>(p.gene));
        text += '\n';
    }
    return text;
}

void ColorScheme::CopyToClipboard(int32_t i) {
    if (i < 0 || i >= curnbrofschemes) return;
    const std::string text = GeneListText(i);
    txtprintf(0x7f00, "Clipboard size %d bytes.\n", static_cast<int32_t>(text.size()));
    hostcb.txt2clipboard(text.c_str());
}

// ---- project sections ----------------------------------------------------------------

int32_t ColorScheme::WriteSection(FILE* file) const {
    // Results are gathered with OR, so one failed write keeps r nonzero to the end and stops the
    // loops. The caller gets 0 for success and 1 for any failure.
    int32_t r = secwritebegin(file, "ColorScheme");
    r |= secwritekey(file, "isenabled", "%d", enabled);
    r |= secwritekey(file, "stripenabled", "%d", stripenabled);
    r |= secwritekey(file, "curnbrofschemes", "%d", curnbrofschemes);
    r |= secwritekey(file, "curselscheme", "%d", curselscheme);
    r |= secwriteend(file, "ColorScheme");
    for (int32_t i = 0; i < curnbrofschemes && r == 0; ++i) {
        const colorschemetype& s = schemes[static_cast<size_t>(i)];
        char section[32], tablename[48], clusterobj[48];
        std::snprintf(section, sizeof section, "ColorScheme%d", i);
        std::snprintf(tablename, sizeof tablename, "ColorScheme%dtablename", i);
        std::snprintf(clusterobj, sizeof clusterobj, "ColorScheme%dclusterobj", i);
        r |= secwritebegin(file, section);
        r |= secwritekey(file, "colschemename", "%s", flatcell(s.name).c_str());
        // highest is the last group index, so the count is one more; ReadSection checks every
        // group number against this count.
        r |= secwritekey(file, "nofcluster", "%d", s.highest + 1);
        r |= secwritearraybegin(file, tablename, s.highest + 1);
        // Empty groups are written too, so that an item's index in the table is its group number.
        for (int32_t g = 0; g <= s.highest && r == 0; ++g)
            r |= secwriteitem(file, g, flatcell(s.names[static_cast<size_t>(g)]).c_str());
        r |= secwritearrayend(file, tablename);
        r |= secwritearraybegin(file, clusterobj, static_cast<int32_t>(s.groups.size()));
        for (size_t k = 0; k < s.groups.size() && r == 0; ++k)
            r |= secwriteitemf(file, static_cast<int32_t>(k), "%d", s.groups[k]);
        r |= secwritearrayend(file, clusterobj);
        r |= secwriteend(file, section);
    }
    return r ? 1 : 0;
}

int32_t ColorScheme::ReadSection(FILE* file, KvString& text) {
    // Every failing exit has to set redrawonadd again, because it is switched off while the
    // schemes are added below.
    auto fail = [this]() {
        redrawonadd = 1;
        showmsg(-1, "Missing classification parameters");
        return 1;
    };
    if (secread(file, "ColorScheme", text, true, false) != 0) return fail();
    long isenabled = 0, strip = 0, count = 0, current = 0;
    if (!keyint("isenabled", text, isenabled) || !keyint("stripenabled", text, strip) ||
        !keyint("curnbrofschemes", text, count) || !keyint("curselscheme", text, current))
        return fail();
    // A count or a selection the object cannot hold is damage, not a value;
    // it is there, so it is said to be out of range, not missing.
    auto outofrange = [this](const char* key, long value, long lo, long hi) {
        redrawonadd = 1;
        showmsg(-1, "Classification parameters out of range\n%s=%ld is not from %ld to %ld.", key, value, lo, hi);
        return 1;
    };
    if (count < 0 || count > kv_maxschemes) return outofrange("curnbrofschemes", count, 0, kv_maxschemes);
    // -1 stands for no selection. With a count of 0 it is the only value that passes.
    if (current < -1 || current >= count) return outofrange("curselscheme", current, -1, count - 1);

    // The present schemes are dropped only after the general section has passed its checks. A
    // failure in a later section returns 1 with the old schemes gone and those already read still
    // in place.
    for (colorschemetype& s : schemes) s = colorschemetype{};
    curnbrofschemes = 0;
    curselscheme = -1;
    updatetable();
    enabled = isenabled ? 1 : 0;
    stripenabled = strip ? 1 : 0;

    redrawonadd = 0;
    for (long i = 0; i < count; ++i) {
        char section[32], tablename[48], clusterobj[48];
        std::snprintf(section, sizeof section, "ColorScheme%ld", i);
        std::snprintf(tablename, sizeof tablename, "ColorScheme%ldtablename", i);
        std::snprintf(clusterobj, sizeof clusterobj, "ColorScheme%ldclusterobj", i);
        if (secread(file, section, text, true, false) != 0) return fail();
        std::string name;
        long groupcount = 0;
        if (!keytext("colschemename", text, name) || !keyint("nofcluster", text, groupcount)) return fail();
        // Checked before the count sizes the names table and bounds the group numbers.
        if (groupcount < 1 || groupcount > kv_maxschemegroups) return fail();
        if (name.size() > kv_schemenamemax) name.resize(kv_schemenamemax);
        // Carries the position from one item to the next within an array, so it is started afresh
        // before the second array is read.
        seccachetype cache;
        std::vector<std::string> names(static_cast<size_t>(groupcount));
        for (long g = 0; g < groupcount; ++g) {
            const char* item = secgetarrayitem(tablename, static_cast<int32_t>(g), text, nullptr, &cache, true);
            if (!item) return fail();
            names[static_cast<size_t>(g)].assign(item, std::min(std::strlen(item), groupnamemax));
        }
        cache = seccachetype{};
        std::vector<int32_t> groups(objcount);
        // The file must hold a group for each of the object's genes; a project with fewer entries
        // fails here.
        for (uint32_t k = 0; k < objcount; ++k) {
            long v = 0;
            const char* item = secgetarrayitem(clusterobj, static_cast<int32_t>(k), text, nullptr, &cache, true);
            // Bounds the number by the names read above, since groups index the scheme's names and
            // sizes.
            if (!item || !parseint(item, v) || v < 0 || v >= groupcount) return fail();
            groups[k] = static_cast<int32_t>(v);
        }
        // The file has no key for this flag, so it is derived from the name that
        // PasteFromClipboard gives the second group.
        const bool binary = groupcount == 2 && names[1] == "Marked genes";
        if (!AddScheme(groups.data(), name.c_str(), &names, binary)) return fail();
        // Empty groups after the last used one are kept as the file says.
        colorschemetype& added = schemes[static_cast<size_t>(curnbrofschemes) - 1];
        // With 5 groups in the file and genes only up to group 2, highest goes from 2 to 4 and
        // sizes gets two zeros. Names are appended from the first one the scheme lacks, so those
        // it has are not repeated.
        if (added.highest + 1 < groupcount) {
            added.highest = static_cast<int32_t>(groupcount) - 1;
            added.sizes.resize(static_cast<size_t>(groupcount), 0);
            for (size_t g = added.names.size(); g < names.size(); ++g)
                added.names.push_back(names[g].empty() ? "Unclassified" : names[g]);
        }
    }
    redrawonadd = 1;
    // Comes last, because the selection refers to a scheme that must already have been added.
    Select(static_cast<int32_t>(current));
    return 0;
}
