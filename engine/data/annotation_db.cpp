/*
 * Gives the current dataset's genes their descriptions and accessions, and keeps the list of web
 * queries that can be opened for a gene. Construction loads the queries, merges a waiting update
 * into the stored files and then reads the annotations. Edits to the queries raise a shared
 * modified flag, which a successful write clears and the destructor checks. The table class shows
 * and edits that same list through a borrowed pointer, using its row numbers as query indexes.
 */
#include "engine/data/annotation_db.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/line_readers.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/tagged_section_file.h"
#include "engine/graphics/grenv.h"
#include "engine/data/gene_matrix.h"

namespace {

constexpr size_t annotlinemax = 10240;   // characters kept of an annotation line
constexpr size_t annotkeymax = 1023;     // characters of an annotation key
constexpr size_t descriptionmax = 199;   // characters of a description taken from the file
constexpr size_t prompttextmax = 255;    // the host's text prompt holds this much

double secondssince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The tab-separated fields of a line.
std::vector<std::string> splitfields(const std::string& line) {
    // A line with n tabs gives n + 1 fields, and empty ones are kept so that positions stay fixed:
    // "a", tab, tab, "b" gives "a", "" and "b". An empty line gives one empty field, so the result
    // has at least one entry.
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// Every non-comment line of a file, each cut to `max` characters; damaged
// lines are left out and said in the log with the file `path`.
std::vector<std::string> readlines(FILE* f, size_t max, const char* path) {
    std::vector<std::string> lines;
    KvString line;
    int got;
    uint32_t damaged = 0;
    while ((got = fgetwholeline(line, f)) == wholelineok || got == wholelinedamaged) {
        // A line holding a NUL is passed over whole, never joined up.
        if (got == wholelinedamaged) {
            ++damaged;
            continue;
        }
        std::string s(line.text(), static_cast<size_t>(line.length()));
        if (s.size() > max) s.resize(max);
        lines.push_back(std::move(s));
    }
    if (damaged) txtprintf(0xFF, "%u lines of %s holding a NUL character passed over.\n", damaged, path);
    // The loop ends on the first status that is neither a good nor a damaged line. That status is
    // handed on here, and the lines gathered before it are still returned.
    reportlinefault(got, path);
    return lines;
}

// The lines of a section text (each ends in a line feed).
std::vector<std::string> sectionlines(const KvString& text) {
    // Blank lines stay in the result as empty strings, a last line without its line feed is kept
    // too, and empty text gives no lines.
    std::vector<std::string> lines;
    const char* p = text.text();
    while (*p) {
        const char* e = std::strchr(p, '\n');
        if (!e) {
            lines.emplace_back(p);
            break;
        }
        lines.emplace_back(p, e);
        p = e + 1;
    }
    // Files with CR LF line ends would otherwise carry the '\r' into the last field of each line.
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    return lines;
}

// "data\run1\set.txt" gives "data/run1/", while a bare "set.txt" or a null path gives an empty
// string, which the constructor takes as no folder.
std::string folderof(const char* path) {
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

}  // namespace

KvAnnotDB::KvAnnotDB(const char* path, uint32_t count) : folder(folderof(path)), genecount(count) {
    // One entry per gene from the start, so accessions can be stored by gene index even if no
    // annotation file is found.
    accessions.resize(genecount);
    txtprintf(0x7f00, "App path %s\n", folder.c_str());
    // Without a folder there are no files to read (and none to write into
    // whatever the current folder happens to be).
    if (folder.empty()) return;
    // The order matters. The update is merged against the queries already held, so the list must
    // be read first, and the annotations come last so that they are read from the file the update
    // may just have replaced.
    ReadQueryList((folder + "ZMSearchDB.tsv").c_str());
    ApplyUpdate((folder + "GSComTMPAnnot1.ann").c_str(), (folder + "ZMAnnotDB.tsv").c_str(),
                (folder + "ZMSearchDB.tsv").c_str());
    ReadAnnotations((folder + "ZMAnnotDB.tsv").c_str());
}

KvAnnotDB::~KvAnnotDB() {
    if (!modified) return;
    if (askyesno(-1, "You modified your Internet queries.\nUpdate the query database ?")) {
        txtprintf(0x1007f00, "Updating search engine DB...\n");
        WriteQueryList();
    } else {
        txtprintf(0x100007f, "Discarding search engine DB updates...\n");
    }
}

void KvAnnotDB::ReadAnnotations(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    txtprintf(0x17f7f00, "Opening database :%s.\n", path ? path : "");
    FILE* f = openinputfile(path);
    if (!f) {
        txtprintf(0x1007f00, "No database found.\n");
        return;
    }
    const std::vector<std::string> lines = readlines(f, annotlinemax, path);
    std::fclose(f);
    linecount = static_cast<int32_t>(lines.size());
    txtprintf(0x7f7f00, "Max possible records  %d\n", linecount);

    // Both sides sorted by plain byte order, then merged.
    struct record {
        std::string key;
        uint32_t line;
    };
    std::vector<record> records;
    records.reserve(lines.size());
    for (uint32_t i = 0; i < lines.size(); ++i) {
        // Without a tab, find gives npos and the whole line becomes the key.
        std::string key = lines[i].substr(0, lines[i].find('\t'));
        if (key.size() > annotkeymax) key.resize(annotkeymax);
        records.push_back({std::move(key), i});
    }
    // Stable, so that of several lines with one name the first one matches.
    std::stable_sort(records.begin(), records.end(),
                     [](const record& a, const record& b) { return std::strcmp(a.key.c_str(), b.key.c_str()) < 0; });
    // A gene index is used on both the matrix and `accessions`, so it must stay below the smaller
    // of the two counts.
    const uint32_t genes = std::min<uint32_t>(genecount, static_cast<uint32_t>(curmatrix.objdata.size()));
    std::vector<uint32_t> order;
    for (uint32_t g = 0; g < genes; ++g)
        if (curmatrix.objdata[g] && curmatrix.objdata[g]->name) order.push_back(g);
    auto nameof = [](uint32_t g) { return curmatrix.objdata[g]->name; };
    // Must order by the same strcmp as the records above, since the merge steps past whichever
    // side is smaller and would miss matches if the two orders differed.
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return std::strcmp(nameof(a), nameof(b)) < 0; });

    // Holds the gene for each line, or -1 for no match. The signed 64-bit type leaves room for -1
    // beside every possible gene index.
    std::vector<int64_t> geneofline(lines.size(), -1);
    size_t r = 0, o = 0;
    while (r < records.size() && o < order.size()) {
        const int c = std::strcmp(records[r].key.c_str(), nameof(order[o]));
        // Both sides move on after a match, so a second line with the same key meets the next gene
        // name, compares smaller and is passed over. With keys A, A, B and genes A, B, the first A
        // and the B match, and the second A stays at -1.
        if (c == 0) {
            geneofline[records[r].line] = order[o];
            ++r;
            ++o;
        } else if (c < 0) {
            ++r;
        } else {
            ++o;
        }
    }

    int32_t mismatches = 0;
    matchcount = 0;
    // Runs in file order, not key order, so `geneofline` links each line back to its gene.
    for (uint32_t i = 0; i < lines.size(); ++i) {
        if (geneofline[i] < 0) {
            ++mismatches;
            continue;
        }
        ++matchcount;
        const uint32_t g = static_cast<uint32_t>(geneofline[i]);
        const std::vector<std::string> fields = splitfields(lines[i]);
        objdatatype* gene = curmatrix.objdata[g];
        // The new text is made before the old one is freed, so a gene keeps its former description
        // if the copy gives null. The gene owns the text and it is released with free, so whatever
        // replaces it must come from the matching allocator.
        char* description = copytext(fields.size() >= 3 ? fields[2].c_str() : "No description", descriptionmax);
        if (description) {
            std::free(gene->description);
            gene->description = description;
        }
        // A matched line with fewer than four fields clears the gene's accession, while genes
        // without a matching line keep what they had.
        accessions[g] = fields.size() >= 4 ? fields[3] : std::string();
    }
    txtprintf(0x7f7f00, "DB data mismatches    %d / %d\n", mismatches, linecount);
    txtprintf(0x7f7f00, "DB data matches       %d / %d\n", matchcount, static_cast<int32_t>(genecount));
    txtprintf(0x7f7f00, "DB Search             %.1f secs\n", secondssince(start));
}

void KvAnnotDB::ReadQueryList(const char* path) {
    // Remembered before the file is opened, so a list that does not exist yet can still be written
    // there later.
    querylistpath = path ? path : "";
    txtprintf(0x17f7f00, "Opening search engine list :%s.\n", querylistpath.c_str());
    queries.clear();
    selected = 0;
    FILE* f = openinputfile(path);
    if (!f) {
        txtprintf(0x1007f00, "No database found.\n");
        return;
    }
    for (const std::string& line : readlines(f, annotlinemax, path)) {
        const std::vector<std::string> fields = splitfields(line);
        if (fields.size() < 2) continue;
        querytype q;
        // A non-null result is a complaint about the template, and the line is then skipped
        // without a message. Otherwise q now holds the template's parts and only the name is left
        // to fill in.
        if (checkquerytemplate(fields[1].c_str(), &q)) continue;
        q.name = fields[0];
        queries.push_back(std::move(q));
    }
    std::fclose(f);
}

bool KvAnnotDB::WriteQueryList() {
    txtprintf(0x1007f00, "Path %s\n", querylistpath.c_str());
    replacingfile out;
    bool ok = out.open(querylistpath.c_str());
    // Stops at the first failed write, and commit is tried only if all before it went well.
    for (const querytype& q : queries) {
        if (!ok) break;
        ok = out.write(q.name + "\t" + q.templatetext() + "\n");
    }
    if (!ok || !out.commit()) {
        txtprintf(0x10000ff, "Unable to open search engine list for writing.\n");
        return false;
    }
    // Reached only after the commit, so a failed write leaves the flag set and the destructor will
    // ask again.
    modified = 0;
    return true;
}

void KvAnnotDB::ApplyUpdate(const char* updatepath, const char* annotpath, const char* querypath) {
    const auto start = std::chrono::steady_clock::now();
    txtprintf(0x7f00, "Checking DB update %s\n", updatepath ? updatepath : "");
    FILE* f = openinputfile(updatepath);
    if (!f) {
        txtprintf(0x1007f00, "No synchs necessary.\n");
        return;
    }
    txtprintf(0x100007f, "Update found.\n");

    KvString text;
    if (secread(f, "GENEHYPERLINKS", text, false, false) != 0) {
        txtprintf(0x7f, "HYPERLINKS section not found.\n");
    } else {
        // This count serves the log and the call below; MergeQueries splits the section again for
        // itself.
        const int32_t n = static_cast<int32_t>(sectionlines(text).size());
        txtprintf(0x17f0000, "HYPERLINKS section\n");
        txtprintf(0x17f0000, "Possible engines   %d.\n", n);
        MergeQueries(n, querypath, text);
    }

    if (secread(f, "MAPPED_FILE", text, false, false) != 0) {
        txtprintf(0, "MAPPED_FILE section not found.\n");
    } else {
        txtprintf(0x17f0000, "MAPPED_FILE section\n");
        replacingfile out;
        // Opened only once the section has been found, so an update that carries queries alone
        // leaves the annotation file as it is.
        if (!annotpath || !out.open(annotpath)) {
            txtprintf(0x1007f00, "Unable to open database for writing.\n");
            std::fclose(f);
            return;
        }
        const std::vector<std::string> lines = sectionlines(text);
        txtprintf(0x1007f00, "Max lines in update : %d\n", static_cast<int32_t>(lines.size()));
        for (const std::string& line : lines) {
            const std::vector<std::string> fields = splitfields(line);
            std::string row;
            // Positions count from 0. A line with fields a to j gives a, b, e and j, each followed
            // by a tab. Missing fields become empty, so the columns never shift, and the last tab
            // only adds an empty fifth field that ReadAnnotations does not use.
            for (size_t k : {0u, 1u, 4u, 9u}) {
                if (k < fields.size()) row += fields[k];
                row += '\t';
            }
            row += '\n';
            out.write(row);
        }
        // A failed write leaves the old annotation file and the update,
        // which is then applied at the next load.
        if (!out.commit()) {
            txtprintf(0x1007f00, "Unable to open database for writing.\n");
            std::fclose(f);
            return;
        }
    }

    // The file is closed before it is removed, as some systems refuse to delete an open file. Both
    // failure paths above return before this point, so the update is deleted only after its
    // annotations, if it had them, were committed.
    std::fclose(f);
    if (std::remove(updatepath) == 0)
        txtprintf(0x1007f00, "Update file deleted.\n");
    else
        txtprintf(0x1007f00, "Unable to unlink update file.\n");
    txtprintf(0x1007f00, "DB Update           : %.1f secs\n", secondssince(start));
}

void KvAnnotDB::MergeQueries(int32_t, const char* querypath, const KvString& section) {
    txtprintf(0x17f0000, "Search engine path %s.\n", querypath ? querypath : "");
    // The question is asked only when there are queries to protect; an empty list is filled
    // without asking. After a no, ApplyUpdate still goes on and removes the update file, so these
    // queries are not offered again.
    if (!queries.empty() &&
        !askyesnohelp("GenInfo/GenInfoAnnotations.htm",
                      "Your gene annotations have been updated.\nThe update also contains Internet queries.\n\n"
                      "Update your Zelmarinth Internet queries ?")) {
        txtprintf(0x100007f, "Skipping engine database update.\n");
        return;
    }
    txtprintf(0x17f0000, "Synchronizing.\n");
    int32_t valid = 0;
    for (const std::string& line : sectionlines(section)) {
        const std::string field = line.substr(0, line.find('\t'));
        // The first colon ends the name, so the template may contain colons of its own:
        // "One:two:three" gives the name "One" and the template "two:three".
        const size_t colon = field.find(':');
        if (colon == std::string::npos) continue;
        // Counts every line with a colon, including those already held, refused or without a
        // template, so it can exceed the number of queries added.
        ++valid;
        const std::string name = field.substr(0, colon);
        const std::string text = field.substr(colon + 1);
        if (text.empty()) continue;
        bool held = false;
        // Name and template must both match for a query to count as held. The same name with
        // another template is added as a further entry, and a query added earlier in this loop
        // also counts, so repeated lines go in once.
        for (const querytype& q : queries) held = held || q.name + ":" + q.templatetext() == field;
        if (!held) AddQuery(name.c_str(), text.c_str());
    }
    txtprintf(0x17f0000, "Valid engines      %d.\n", valid);
    querylistpath = querypath ? querypath : "";
    WriteQueryList();
}

void KvAnnotDB::ChooseQuery() {
    if (queries.empty()) {
        showmsg(-1, "No database query defined\n");
        return;
    }
    if (queries.size() == 1) {
        selected = 0;
        return;
    }
    // The extra place is for "Cancel", which comes after the queries. With three queries it has
    // index 3, fails the range check below and leaves the selection unchanged.
    menutype menu = menucreatesized("Choose the database to query", "", QueryCount() + 1);
    if (!menu) return;
    int32_t i = 0;
    for (const querytype& q : queries) menusetoption(menu, i++, q.name.c_str());
    menusetoption(menu, i, "Cancel");
    const int32_t choice = menuchoose(menu);
    menufree(menu);
    if (choice >= 0 && choice < QueryCount()) selected = choice;
}

void KvAnnotDB::RunQuery(uint32_t gene) {
    if (queries.empty() || selected < 0 || selected >= QueryCount()) return;
    // The gene must lie within both the count given at construction and the matrix now loaded, and
    // its entry must exist, before its name is read.
    if (gene >= genecount || gene >= curmatrix.objdata.size() || !curmatrix.objdata[gene]) return;
    std::string url;
    const queryurlresult r =
        buildqueryurl(queries[static_cast<size_t>(selected)], curmatrix.objdata[gene]->name, Accession(gene), url);
    if (r != queryurlresult::ok) {
        showmsg(-1, "%s", queryurlmessage(r));
        return;
    }
    if (openinbrowser(url.c_str()) != 0) txtprintf(0xFF, "Can't start %s.\n", webbrowserprogram());
}

bool KvAnnotDB::SetQuery(int32_t i, const char* text) {
    if (i < 0 || i >= QueryCount()) return false;
    modified = 1;
    // The text is parsed into a temporary, so a refused template leaves the stored parts as they
    // were. Only the three template parts are moved over, which keeps the query's name.
    querytype q;
    if (const char* complaint = checkquerytemplate(text, &q)) {
        showmsg(-1, "%s", complaint);
        return false;
    }
    querytype& target = queries[static_cast<size_t>(i)];
    target.prefix = std::move(q.prefix);
    target.tag = std::move(q.tag);
    target.suffix = std::move(q.suffix);
    return true;
}

bool KvAnnotDB::AddQuery(const char* name, const char* text) {
    // Checked before anything is appended, so a refusal leaves no half-filled query behind.
    // SetQuery then parses the text again to fill the parts of the new last entry.
    if (const char* complaint = checkquerytemplate(text, nullptr)) {
        showmsg(-1, "%s", complaint);
        return false;
    }
    querytype q;
    q.name = name ? name : "";
    queries.push_back(std::move(q));
    modified = 1;
    return SetQuery(QueryCount() - 1, text);
}

void KvAnnotDB::RemoveQuery(int32_t i) {
    if (i < 0 || i >= QueryCount()) return;
    queries.erase(queries.begin() + i);
    modified = 1;
    // Keeps the selection inside the shortened list: with three queries and the last selected,
    // removing one moves it from 2 to 1. An empty list resets it to 0, which RunQuery handles by
    // checking for emptiness first.
    if (selected >= QueryCount()) selected = QueryCount() > 0 ? QueryCount() - 1 : 0;
}

void KvAnnotDB::RenameQuery(int32_t i, const char* name) {
    if (i < 0 || i >= QueryCount() || !name || !*name) return;
    queries[static_cast<size_t>(i)].name = name;
    modified = 1;
}

// The pointer refers to text inside `accessions`, so it must not be kept across a later
// ReadAnnotations, which may replace that text.
const char* KvAnnotDB::Accession(uint32_t g) const {
    return g < accessions.size() && !accessions[g].empty() ? accessions[g].c_str() : nullptr;
}

// ---- the query table -------------------------------------------------------------

namespace {

constexpr float querycolumnwidths[3] = {0.05f, 0.2f, 0.755f};

}  // namespace

KvZMSearchTableWWW::KvZMSearchTableWWW(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height)
    : KvTable(columns, x, y, width, height) {
    static const char* const titles[3] = {"Num", "Name", "Http Description"};
    // Bounded by both the table's own column count and the three titles, so a table made with
    // fewer or more columns stays within the arrays.
    for (int32_t c = 0; c < columncount && c < 3; ++c) {
        SetColumnTitle(c, titles[c]);
        columnwidths[static_cast<size_t>(c)] = querycolumnwidths[c];
    }
}

// Returns 0 when the click is not on an editable cell of a query, and 1 once a prompt was offered,
// even if the user cancelled it or the text was refused.
int32_t KvZMSearchTableWWW::DoubleClick(int32_t x, int32_t y) {
    const int32_t row = RowAt(y);
    const int32_t column = ColumnAt(x);
    if (!db || row < 0 || row >= db->QueryCount()) return 0;
    querytype& q = db->queries[static_cast<size_t>(row)];
    char answer[prompttextmax + 1];
    bool changed = false;
    if (column == 1) {
        std::snprintf(answer, sizeof answer, "%s", q.name.c_str());
        if (hostcb.gettext("New search engine name", answer) && answer[0]) {
            db->RenameQuery(row, answer);
            changed = true;
        }
    } else if (column == 2) {
        // The prompt starts with the present template only if it has both a prefix and a tag;
        // otherwise it starts empty.
        if (!q.prefix.empty() && !q.tag.empty())
            std::snprintf(answer, sizeof answer, "%s", q.templatetext().c_str());
        else
            answer[0] = '\0';
        // An empty answer counts as a cancel. SetQuery gives false for a refused template, and the
        // table is then not redrawn.
        if (hostcb.gettext("Edit http request to execute :", answer) && answer[0]) changed = db->SetQuery(row, answer);
    } else {
        return 0;
    }
    if (changed) {
        grselectdevice(8);
        grenv.pencolor = grnocolor;
        Draw();
        hostcb.repaint();
    }
    return 1;
}

// The caller's buffer must hold at least titlesize + 16 characters, the limit given to both
// snprintf calls.
void KvZMSearchTableWWW::ColumnHint(int32_t column, char* text) {
    if (column == 1)
        std::snprintf(text, titlesize + 16, "Name of the search engine\nDouble click to modify");
    else if (column == 2)
        std::snprintf(text, titlesize + 16, "Http request\nDouble click to modify");
    else
        KvTable::ColumnHint(column, text);
}

int32_t KvZMSearchTableWWW::GetSelectedRow() { return selectedrow; }

// Does nothing, so rows stay in list order. DoubleClick and DrawRow depend on that, because they
// use the row number directly as the index into the queries.
void KvZMSearchTableWWW::SortByColumn(int32_t, bool) {}

void KvZMSearchTableWWW::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (!db || row < 0 || row >= db->QueryCount()) return;
    const querytype& q = db->queries[static_cast<size_t>(row)];
    // `rowflags` may be shorter than the query list, so a row beyond its end counts as unmarked.
    const bool marked = row < static_cast<int32_t>(rowflags.size()) && rowflags[static_cast<size_t>(row)];
    uint32_t fill = row & 1 ? 0xE0E0E0 : 0xF0F0F0;
    uint32_t ink = 0x000000;
    // Selection wins over marking, and both replace the alternating greys of plain rows.
    if (row == selectedrow) {
        fill = 0xA06060;
        ink = 0xFFFFFF;
    } else if (marked) {
        fill = 0xA08080;
        ink = 0xFFFFFF;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%2d", row + 1);
    const std::string address = q.templatetext();
    const char* texts[3] = {number, q.name.c_str(), address.c_str()};
    const float span = static_cast<float>(x1 - x0 - 1);
    float cx = static_cast<float>(x0);
    for (int32_t c = 0; c < columncount && c < 3; ++c) {
        const float w = span * columnwidths[static_cast<size_t>(c)];
        const int32_t left = static_cast<int32_t>(cx);
        // Edges are cut to whole pixels from a running float position, so each column begins where
        // the one before it ended and rounding does not add up. With x0 at 0 and a span of 400,
        // the default widths put the first two columns at 0 to 20 and 20 to 100.
        const int32_t right = static_cast<int32_t>(cx + w);
        grsetcolor(fill);
        grsetfill(grfillsolid, fill);
        grrectangle(left, y0, right, y1);
        grsetcolor(0xB0B0B0);
        grline(left, y0, left, y1);
        grsetcolor(ink);
        int32_t tx = left + 3;
        // Only the number is centred, by its measured width on the current device; the other
        // columns start three pixels in from their left edge.
        if (c == 0) tx = left + (right - left - hostcb.getstringwidth(static_cast<int32_t>(grenv.device), number)) / 2;
        grouttext(tx, y0 + 1, texts[c]);
        if (c < 2) grouttext(tx + 1, y0 + 1, texts[c]);  // bold
        cx += w;
    }
}
