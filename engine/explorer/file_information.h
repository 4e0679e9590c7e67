// What the project explorer shows about the selected file: a short report
// by the file's kind, read from the file itself, one line per table row.
//
// A line is a heading (shown bold across the row) or a label and a value,
// each with its own colour (COLORREF).  The texts read from a file (header
// fields, notes, tab names, paths) are kept as they are in these fields:
// they are never taken for colour markup, and never used as a format.
//
//   clustering project   heading "Clustering Project", counts and versions
//                        of "FileParam", the run settings of "KvGGAParam",
//                        the path and the notes;
//   class-marker project heading "ClassMarking Project", counts, result tab
//                        names and each "Tab<i>" section's settings;
//   experiment tree      heading "Tree File", "ExperimentTree"'s counts and
//                        distance measure;
//   dataset              heading "Input File", the experiments of the
//                        header line.
// A file that cannot be opened, a missing section (which ends the report)
// or a missing key (the report goes on) gives a red line.
//
// `ProjectInfoTable` shows the lines: a "Content" and a "Value" column on a
// base colour that tells the kind, odd rows on it, even rows 0x101010 darker.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/kv_table.h"

struct infoline {
    bool heading = false;
    uint32_t labelcolour = 0;  // the heading's colour for a heading
    std::string label;         // the heading's text for a heading
    uint32_t valuecolour = 0;
    std::string value;
};

// Colours of the report (COLORREF).
constexpr uint32_t infored = 255, infonumber = 127, infono = 128, infogreen = 32768, infotab = 32512,
                   infoblue = 8388608, infobrown = 16512;

void treefileinfo(const std::string& path, std::vector<infoline>& out);
// `notes`: the project's notes (empty: none).
void clusteringprojectinfo(const std::string& path, const std::string& notes, bool hasnotes,
                           std::vector<infoline>& out);
void classmarkingprojectinfo(const std::string& path, const std::string& notes, bool hasnotes,
                             std::vector<infoline>& out);
void datasetfileinfo(const std::string& path, std::vector<infoline>& out);

// The fields of a dataset header line: split at commas; a field that begins
// with a double quote runs, without it, to a double quote followed by a
// comma or the line's end (which is dropped too).
std::vector<std::string> headerfields(const std::string& line);

class ProjectInfoTable : public KvTable {
public:
    static constexpr int32_t maxshown = 200;  // characters drawn of a text

    // `lines` is the owner's and outlives the table.
    ProjectInfoTable(int32_t left, int32_t top, int32_t width, int32_t height, const std::vector<infoline>* lines);

    // One row per line.
    void SplitLines();
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

    const std::vector<infoline>* lines;
    uint32_t basecolour = 0xF0F0F0;
};
