// User filter files: a filtering scenario kept under a name, a description
// and a colour, so that its steps can be appended to the scenario of any
// later dataset.
//
// One file per user filter, "Filter<N>.fil" (N = 0 .. 999) in the filter
// folder, in the tagged section format, lines ending with CR LF:
//
//   <FilterParameter>
//   Name=...              (a tab, CR or LF in it written as a blank)
//   Description=...
//   Color=<COLORREF, signed decimal>
//   Steps=<count>
//   </FilterParameter>
//   <FilterStep0>         one per step, in scenario order
//   filterID=<the four letters as a little-endian integer, signed decimal>
//   Param0=<%.3f>
//   Param1=<%.3f>
//   </FilterStep0>
//   <FilterStep0KvStr>    MATC, MARE, STRI and STRO steps that have a text
//   <the text exactly as held>
//   </FilterStep0KvStr>
//
// The text section's body is the text followed by one CR LF; it is read
// back as the bytes between the two tag lines without that final line
// break, so a gene list keeps its own line breaks and a listed name that
// begins with ';' survives (the section reader would skip it as a comment).
//
// GUI thread (messages go through showmsg).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/explorer/dir_explorer.h"

class FilterStep;

class FilterDirProjectMember : public DirMember {
public:
    std::string filtername, filterdescription;
    int32_t colour = 0xB0B0B0;
    int32_t steps = 0;
};

// The filter folder's readable user filter files: after Explore the visible
// file members are the files named "*.fil" (case-sensitive) that open and
// hold a FilterParameter section, in the folder listing's order.
class FilterKvDirProjectExplorer : public KvDirExplorer {
public:
    explicit FilterKvDirProjectExplorer(const std::string& folder) : KvDirExplorer(folder, nullptr) {}
    void Explore() override;
    std::unique_ptr<DirMember> AllocMember() const override;
    void ReadFilterFiles();
    FilterDirProjectMember* Filter(int32_t index) const;
};

// Writes a new user filter file of `count` steps at the smallest free
// number: created exclusively, so a file that appears meanwhile is never
// overwritten.  True on failure, reported: "No more filters available"
// when Filter0 .. Filter999 all exist, "Can't open %s for writing." or
// "Can't write %s." (the half-written file removed).  `written` gets the
// file's path.
bool writeuserfilterfile(const std::string& folder, const char* name, const char* description, int32_t colour,
                         const FilterStep* const* steps, int32_t count, std::string* written);

// Replaces the FilterParameter section of the file at `path` and keeps the
// rest byte for byte (plus one line break at the end).  The text read is
// checked before anything is written, and the file is replaced whole: on
// "Can't open %s for reading.", "Internal Error (FD-AC0)" (no section end),
// "(FD-AC1)" (nothing after it) or "(FD-AC2)" (only line breaks after it)
// and on a failed write ("Can't open %s for writing.") it stays as it was.
// True on failure.
bool rewriteuserfilterheader(const std::string& path, const char* name, const char* description, int32_t colour,
                             int32_t steps);

// The body of the section `name` of `text` read raw (see above); false when
// the section is missing.
bool readrawsection(const std::string& text, const std::string& name, std::string* body);
