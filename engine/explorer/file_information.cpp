/*
 * Builds a report on one file as a list of coloured lines and paints such a list as a two-column
 * table. Each info function opens the file, takes values from its named sections or its header
 * line, and appends to the caller's vector without clearing it. Problems become red lines in the
 * same list, so there is no error result to test. Every path that opens a file also closes it,
 * either directly or inside report::section. ProjectInfoTable borrows the vector, so SplitLines
 * has to run again when its length changes.
 */
#include "engine/explorer/file_information.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/tagged_section_file.h"
#include "engine/graphics/grenv.h"

namespace {

// The report of one file, line by line.
struct report {
    std::vector<infoline>& out;

    void heading(uint32_t colour, std::string text) { out.push_back({true, colour, std::move(text), 0, {}}); }
    void item(std::string label, std::string value, uint32_t valuecolour = 0) {
        out.push_back({false, 0, std::move(label), valuecolour, std::move(value)});
    }
    // A missing key still gives its line, with a red N/A in place of the value, so the reader sees
    // which count is absent.
    void number(const char* label, const char* key, const KvString& section) {
        if (const char* v = secgetkey(key, section))
            item(label, std::to_string(readint(v)), infonumber);
        else
            item(label, "N/A", infored);
    }
    void missingsection(const char* name) { heading(infored, std::string("Can't extract ") + name + " section."); }
    void missingkey(const char* name) { heading(infored, std::string("Can't extract ") + name + " value."); }
    // Reads the section `name` of the open file `f`; when it is missing, says
    // so and closes the file (the report stops there).
    bool section(FILE* f, const char* name, KvString& s) {
        if (secread(f, name, s, false, false) == 0) return true;
        missingsection(name);
        std::fclose(f);
        return false;
    }
    // The name that the number under `key` stands for, or a red line naming
    // the unknown number; a missing key says so.
    void choice(const char* label, const char* key, const KvString& s, const char* const* names, int32_t count,
                const char* what) {
        const char* v = secgetkey(key, s);
        if (!v) return missingkey(key);
        const int32_t n = readint(v);
        // names must hold count entries. With three names, 1 shows names[1], while 3 gives a red
        // line ending in "unknown (3)".
        if (n >= 0 && n < count)
            item(label, names[n]);
        else
            heading(infored, std::string(what) + " unknown (" + std::to_string(n) + ")");
    }
    void notes(uint32_t colour, const std::string& text) {
        heading(colour, "Project Notes");
        size_t start = 0;
        while (start < text.size()) {
            // Each line of the notes becomes its own row and blank lines are kept: "a", an empty
            // line and "b" give three rows. A line end at the very end of the text adds no further
            // row here.
            const size_t end = text.find('\n', start);
            heading(0, text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // A closing empty row, added even when the notes are empty.
        heading(0, std::string());
    }

    // A decimal number: leading digits with an optional sign, 0 when none.
    static int32_t readint(const char* v) {
        // strtol stops at the first character that is no digit, so the value need not be cut at
        // its line end first.
        const long n = std::strtol(v, nullptr, 10);
        // Where long has 64 bits, larger numbers are clamped: 3000000000 becomes 2147483647
        // instead of changing its sign in the cast.
        return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
    }
    // The value up to its line end; false when no line end follows it.
    static bool lineof(const char* v, std::string* text) {
        const char* end = std::strchr(v, '\n');
        if (!end) return false;
        text->assign(v, static_cast<size_t>(end - v));
        return true;
    }
};

// The null result tells the caller to stop; the report then holds its heading and the red line
// added here.
FILE* openorsay(const std::string& path, report& r) {
    FILE* f = openinputfile(path.c_str());
    if (!f) r.heading(infored, "Can't open " + path + " for reading.");
    return f;
}

}  // namespace

void treefileinfo(const std::string& path, std::vector<infoline>& out) {
    report r{out};
    r.heading(infored, "Tree File");
    FILE* f = openorsay(path, r);
    if (!f) return;
    KvString s;
    if (secread(f, "ExperimentTree", s, false, false) != 0) {
        r.missingsection("ExperimentTree");
    } else {
        r.number("Genes", "tnofgenes", s);
        r.number("Number of nodes", "tnofmeasures", s);
        if (const char* v = secgetkey("distancemeasure", s)) {
            // The order belongs to this section alone: 0 is Euclidean here but Pearson in the
            // clustering projects' "disttype", so the two lists cannot be shared.
            static const char* const names[3] = {"Euclidean", "Pearson", "Correlation"};
            const int32_t d = report::readint(v);
            if (d >= 0 && d < 3) r.item("Distance measure", names[d], infonumber);
        } else {
            r.item("Distance measure", "N/A", infored);
        }
        r.item("File Path", path);
    }
    std::fclose(f);
}

void clusteringprojectinfo(const std::string& path, const std::string& notes, bool hasnotes,
                           std::vector<infoline>& out) {
    report r{out};
    r.heading(infoblue, "Clustering Project");
    FILE* f = openorsay(path, r);
    if (!f) return;
    KvString s;
    // On false the file is already closed, so the caller just returns; a second fclose would be
    // undefined behaviour.
    if (!r.section(f, "FileParam", s)) return;
    r.number("Genes", "NBROBJ", s);
    r.number("Rejected genes", "rejecttotal", s);
    r.number("Experiments", "nbrmeasures", s);
    std::string text;
    if (const char* v = secgetkey("algversion", s)) {
        if (report::lineof(v, &text)) r.item("Algorithm version", text);
    } else {
        r.missingkey("algversion");
    }
    for (const char* key : {"generation", "bestcopyage"}) {
        // The first letter of the key picks the label, so a third key in this list would need a
        // choice of its own.
        if (const char* v = secgetkey(key, s))
            r.item(key[0] == 'g' ? "Generation" : "Solution age", std::to_string(report::readint(v)));
        else
            r.missingkey(key);
    }
    // s is reused for the new section, so the values of "FileParam" have to be taken before this
    // read.
    if (!r.section(f, "KvGGAParam", s)) return;
    // What follows is looked up in s, so the file is no longer needed.
    std::fclose(f);
    static const char* const types[3] = {"Classic clustering", "Gaussian clustering", "Corelated Gaussian clustering"};
    r.choice("Clustering type", "clusteringtype", s, types, 3, "Clustering type");
    if (const char* v = secgetkey("nbrofkmeans", s))
        r.item("Number of clusters", std::to_string(report::readint(v)));
    else
        r.missingkey("nbrofkmeans");
    // The clustering's distance names, by the projects' "disttype".
    static const char* const names[3] = {"Pearson Coefficient", "Correlation (standard)", "Euclidean distance"};
    r.choice("Distance Type", "disttype", s, names, 3, "Distance type");
    if (const char* v = secgetkey("logfirst", s)) {
        if (report::readint(v) != 0)
            r.item("Apply log", "Yes", infogreen);
        else
            r.item("Apply log", "No", infono);
    } else {
        r.missingkey("logfirst");
    }
    r.item("File Path", path);
    if (hasnotes) r.notes(infoblue, notes);
}

void classmarkingprojectinfo(const std::string& path, const std::string& notes, bool hasnotes,
                             std::vector<infoline>& out) {
    report r{out};
    r.heading(infogreen, "ClassMarking Project");
    FILE* f = openorsay(path, r);
    if (!f) return;
    KvString s;
    if (!r.section(f, "FileParam", s)) return;
    r.number("Genes", "NBROBJ", s);
    r.number("Experiments", "nbrmeasures", s);
    int32_t tabs = 0;
    if (const char* v = secgetkey("curnbroftab", s)) {
        // The stored number is one more than the count of result tabs: 4 means 3 tabs. Without the
        // key, tabs stays 0 and both loops below are skipped.
        tabs = report::readint(v) - 1;
        r.item("Number of result tabs", std::to_string(tabs));
    } else {
        r.missingkey("curnbroftab");
    }
    for (int32_t i = 1; i <= tabs; ++i) {
        // The names are numbered from 1 and come from "FileParam", so they are listed together
        // before the details of the first tab.
        if (const char* name = secgetarrayitem("TabName", i, s, nullptr, nullptr, false))
            r.item("Result " + std::to_string(i) + " name ", name);
        else
            r.heading(infored, "Can't extract TabName " + std::to_string(i) + " value.");
    }
    KvString tab;
    for (int32_t j = 1; j <= tabs; ++j) {
        r.heading(infotab, "RESULT TAB " + std::to_string(j));
        const std::string section = "Tab" + std::to_string(j);
        // The tab sections follow "FileParam" in order: each is searched
        // from where the last one ended.
        if (secread(f, section.c_str(), tab, false, true) != 0) {
            r.heading(infored, "N/A");
            // A missing tab section costs only its own details; the file stays open and the next
            // tab is still tried.
            continue;
        }
        std::string text;
        // An absent version adds no line here, whereas the clustering report adds a red one.
        if (const char* v = secgetkey("algversion", tab); v && report::lineof(v, &text))
            r.item("Algorithm version", text);
        r.number("Valid Genes", "validgenes", tab);
        if (const char* v = secgetkey("tcTask", tab))
            r.item("Analysis", report::readint(v) != 0 ? "Train and Test" : "Cross-Validation", infonumber);
        else
            r.item("Analysis", "N/A", infored);
        r.number("Markers per class", "maxmarks", tab);
        r.number("Additional markers per class", "minmarks", tab);
    }
    std::fclose(f);
    r.item("File Path", path);
    if (hasnotes) r.notes(infogreen, notes);
}

// Takes one field per turn and leaves i on the comma after it. The line "a,b",c, with its first
// field quoted gives three fields: a,b without the quotes, then c, then an empty one for the last
// comma. An empty line gives one empty field, so the result is never empty.
std::vector<std::string> headerfields(const std::string& line) {
    std::vector<std::string> fields;
    size_t i = 0;
    for (;;) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            // Runs to a quote followed by a comma or the end.
            size_t j = i + 1;
            // A quote that neither a comma nor the line's end follows is kept as part of the text.
            // Without a closing quote, j stops at the line's end and the field takes all the rest.
            for (; j < line.size(); ++j)
                if (line[j] == '"' && (j + 1 == line.size() || line[j + 1] == ',')) break;
            field = line.substr(i + 1, j - i - 1);
            i = j + 1;  // on the comma, or past the end
        } else {
            const size_t comma = line.find(',', i);
            const size_t end = comma == std::string::npos ? line.size() : comma;
            field = line.substr(i, end - i);
            i = end;
        }
        fields.push_back(std::move(field));
        // After an unclosed quote i lies one past the end, hence the test for at least the size
        // and not for equality.
        if (i >= line.size()) break;
        ++i;  // the comma
        // A comma that ends the line still separates two fields, the second of them empty.
        if (i == line.size()) {
            fields.emplace_back();
            break;
        }
    }
    return fields;
}

void datasetfileinfo(const std::string& path, std::vector<infoline>& out) {
    report r{out};
    r.heading(infobrown, "Input File");
    FILE* f = openorsay(path, r);
    if (!f) return;
    std::string line;
    // c is an int so that EOF stays distinct from the byte 0xFF. Either line end character stops
    // the loop, so the data rows are not read, however large the file is.
    for (int c; (c = std::fgetc(f)) != EOF && c != '\n' && c != '\r';) line += static_cast<char>(c);
    std::fclose(f);
    const std::vector<std::string> fields = headerfields(line);
    // The first two fields head the attribute and description columns: ID,Text,A,B has 4 fields
    // and so 2 experiments, with A labelled "Exp Name (1)".
    r.item("Experiments ", std::to_string(static_cast<int32_t>(fields.size()) - 2), infonumber);
    for (size_t k = 0; k < fields.size(); ++k) {
        const std::string label =
            k == 0 ? "Attributes " : k == 1 ? "Description " : "Exp Name (" + std::to_string(k - 1) + ")";
        if (fields[k].empty())
            r.item(label, "N/A", infored);
        else
            r.item(label, fields[k]);
    }
    r.item("File Path", path);
}

// ---- ProjectInfoTable -----------------------------------------------------------

ProjectInfoTable::ProjectInfoTable(int32_t left_, int32_t top_, int32_t width_, int32_t height_,
                                   const std::vector<infoline>* lines_)
    : KvTable(2, left_, top_, width_, height_), lines(lines_) {
    SplitLines();
    SetColumns({{"Content", 0.6f}, {"Value", 0.405f}});
    selectionmode = 0;
}

// The row count is taken at the time of the call; a null list gives no rows.
void ProjectInfoTable::SplitLines() { SetRowCount(lines ? static_cast<int32_t>(lines->size()) : 0); }

void ProjectInfoTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The subtraction darkens all three colour bytes at once: 0xF0F0F0 becomes 0xE0E0E0. Each byte
    // of basecolour must be at least 0x10, or it would borrow from the byte above.
    const uint32_t colour = row % 2 == 1 ? basecolour : basecolour - 0x101010;
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(x0, y0, x1, y1);
    // This test comes after the background is painted, so a row without a line is still filled.
    if (!lines || row < 0 || row >= static_cast<int32_t>(lines->size())) return;
    const infoline& l = (*lines)[static_cast<size_t>(row)];
    // Shortens only what is drawn; the stored line stays whole. The temporary string lives until
    // the drawing call ends, which keeps its c_str() valid.
    const auto shown = [](const std::string& s) { return s.substr(0, maxshown); };
    if (l.heading) {
        hostcb.fontstyle(1);
        grsetcolor(l.labelcolour);
        grouttext(x0 + 2, y0, shown(l.label).c_str());
        hostcb.fontstyle(0);
        return;
    }
    grsetcolor(l.labelcolour);
    grouttext(x0 + 2, y0, shown(l.label).c_str());
    hostcb.fontstyle(1);
    // Left edge of the value column, by the same reckoning as columnat: a share of 0.6 on a row
    // from 0 to 502 gives 300.
    const int32_t xv = x0 + static_cast<int32_t>(static_cast<double>(x1 - x0 - 1) * columnwidths[0]);
    // A long label may have run into the value column, so this part is filled again before the
    // divider and the value are drawn. Drawing the label later would put it over the value.
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(xv, y0, x1, y1);
    grsetcolor(0xB0B0B0);
    grline(xv, y0, xv, y1);
    grsetcolor(l.valuecolour);
    grouttext(xv + 2, y0, shown(l.value).c_str());
    hostcb.fontstyle(0);
}
