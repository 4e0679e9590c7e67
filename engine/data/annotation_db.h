// KvAnnotDB: gene annotations and Internet queries of the loaded dataset.
//
// It gives the genes their descriptions and GenBank accessions from an
// annotation file, keeps the user's list of Internet queries (internet_query.h),
// opens a query for a gene in the web browser, and applies an update file
// that GeneSpring can leave for it.  `KvZMSearchTableWWW` is the editable
// table of those queries on the search tab.
//
// Files, all in the folder given at construction:
//   "ZMAnnotDB.tsv"       one line per gene, tab-separated: gene name, a
//                         field not used, description, GenBank accession;
//                         lines beginning with ';' are comments
//   "ZMSearchDB.tsv"      one line per query: name, a tab, the template
//                         "prefix<tag>suffix"
//   "GSComTMPAnnot1.ann"  update file in the tagged section format with the
//                         sections "GENEHYPERLINKS" (queries "name:template")
//                         and "MAPPED_FILE" (annotation lines whose fields
//                         1, 2, 5 and 10 become the annotation file's four
//                         fields); deleted once applied
// The annotation and query files are written through a temporary file that
// replaces the old one only when complete.
//
// Matching: gene names are compared with annotation keys byte for byte
// (case-sensitive, whole name).  Data preparation made the names unique; of
// several annotation lines with one name the first is used and the others
// count as mismatches.
//
// Ownership: data preparation creates one per dataset with the dataset's
// gene count; it changes the descriptions of `curmatrix`'s genes (texts the
// matrix owns).  Threads: construction on the run thread during data
// preparation; the query operations on the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/kv_table.h"
#include "engine/data/internet_query.h"

class KvString;

class KvAnnotDB {
public:
    // folder: the files' folder (the text up to and including its last '/'
    // or '\\' is taken; backslashes become '/').  Prints "App path %s\n",
    // then reads the query list, applies a pending update and reads the
    // annotations; with no folder nothing is read.
    KvAnnotDB(const char* folder, uint32_t genecount);
    // When the query list was modified, asks whether to write it.
    ~KvAnnotDB();
    KvAnnotDB(const KvAnnotDB&) = delete;
    KvAnnotDB& operator=(const KvAnnotDB&) = delete;

    // Reads the annotation file: descriptions and accessions of the genes
    // it names.  A missing file changes nothing.
    void ReadAnnotations(const char* path);
    // Reads the query list (replacing the queries held) and remembers its
    // path for writing.  Lines without an accepted template are skipped.
    void ReadQueryList(const char* path);
    // Writes the queries to the remembered path; clears the modified flag.
    // False when the file could not be written (the old one stays).
    bool WriteQueryList();
    void ApplyUpdate(const char* updatepath, const char* annotpath, const char* querypath);
    // Adds the queries of an update's "GENEHYPERLINKS" section (one
    // "name:template" per line) that are not held yet, then writes the list
    // to `querypath`.
    void MergeQueries(int32_t linecount, const char* querypath, const KvString& section);

    // Selects the query to run: none held shows a message, one is selected,
    // several are offered in a menu.
    void ChooseQuery();
    // Opens the selected query for gene g in the browser.  Problems are
    // shown with `showmsg`; nothing is opened then.
    void RunQuery(uint32_t gene);
    // Checks and stores the template of query i; false (after the
    // complaint) when refused or i is out of range.
    bool SetQuery(int32_t i, const char* text);
    // Appends a query; a template that is refused (complaint shown) adds
    // nothing and gives false.
    bool AddQuery(const char* name, const char* text);
    // Removes query i; nothing for an index out of range.
    void RemoveQuery(int32_t i);
    // Renames query i; an empty name changes nothing.
    void RenameQuery(int32_t i, const char* name);

    int32_t QueryCount() const { return static_cast<int32_t>(queries.size()); }
    // The accession of gene g, or null when it has none.
    const char* Accession(uint32_t g) const;

    std::string folder;          // with its final '/'
    std::string querylistpath;
    uint32_t genecount;
    uint8_t modified = 0;        // the query list changed since read or written
    int32_t selected = 0;        // the query `RunQuery` runs
    std::vector<querytype> queries;
    int32_t linecount = 0;       // lines of the last annotation file read
    int32_t matchcount = 0;      // lines of it matched to a gene
    std::vector<std::string> accessions;  // per gene; empty: none
};

// The table of Internet queries on the search tab: columns "Num", "Name"
// and "Http Description".  A double click on a name or template edits it
// through the host's text prompt.
class KvZMSearchTableWWW : public KvTable {
public:
    KvZMSearchTableWWW(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height);

    int32_t DoubleClick(int32_t x, int32_t y) override;
    void ColumnHint(int32_t column, char* text) override;
    int32_t GetSelectedRow() override;
    void SortByColumn(int32_t column, bool redraw) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

    KvAnnotDB* db = nullptr;  // the dataset's queries (borrowed)
};
