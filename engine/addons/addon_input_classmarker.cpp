/*
 * Writes the class-marker sections of the add-on input file as tagged, tab-separated text. The
 * exported function first settles which pane counts as the current result, then writes the
 * sections of one place whose key occurs in the key list, so the caller decides where each group
 * lands in the file. Sections about the result tab go through one wrapper, which prints the tags
 * and a fixed line when no result tab is current. The master attributes are read from page 0
 * instead. Both attribute tables take their leading cells from one helper, so those columns agree.
 */
#include "engine/addons/addon_input_classmarker.h"

#include "engine/classmarkerview/classmarker_view_install.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/text_cells.h"
#include "engine/data/gene_matrix.h"

namespace {

constexpr const char* noresult = "No Result Tab selected...\n";

bool haskey(const std::string& keys, const char* key) { return keys.find(key) != std::string::npos; }

// The sample group holding display position s, or -1.
int32_t groupof(const Display3& p, int32_t s) {
    // A group covers begclass[g] up to but not including begclass[g + 1]. With two groups and
    // begclass 0, 4, 9, position 4 falls in group 1 and position 9 in none. The second limit holds
    // the search to kv_maxpagegroups even if nbrclass is larger.
    for (int32_t g = 0; g < p.classes.nbrclass && g < kv_maxpagegroups; ++g)
        if (s >= p.classes.begclass[g] && s < p.classes.begclass[g + 1]) return g;
    return -1;
}

// A position past the end of the name list gives an empty cell, so the row keeps its columns.
std::string samplename(const Display3& p, int32_t s) {
    return static_cast<size_t>(s) < p.tabattribname.size() ? flatcell(p.tabattribname[static_cast<size_t>(s)])
                                                           : std::string();
}

const char* yesno(bool v) { return v ? "Yes" : "No"; }

// The link number and a tab, or "No\t".
void link(FILE* out, int32_t value) {
    if (value > 0)
        std::fprintf(out, "%d\t", value);
    else
        std::fputs("No\t", out);
}

// Handed back by samplecells so that the callers need not search for the group again.
struct samplerow {
    int32_t group;  // the experiment's class group, -1 for none
    bool used;
};

// The experiment's first cells: its name, whether it is used, its link and
// whether it trains.
samplerow samplecells(FILE* out, const Display3& p, int32_t s) {
    const int32_t g = groupof(p, s);
    // The group must exist, be switched on, and the experiment itself be visible. The test of g
    // comes first because g indexes the class arrays.
    const bool used = g >= 0 && p.classes.isused[g] && p.ispersonvisible[s];
    std::fprintf(out, "%s\t%s\t", samplename(p, s).c_str(), yesno(used));
    // An experiment without a group passes 0, which prints as "No".
    link(out, g >= 0 ? p.classes.islinked[g] : 0);
    std::fprintf(out, "%s\t", yesno(g >= 0 && p.classes.curstate[g] == 1));
    return {g, used};
}

void masterattributes(FILE* out, const Display3& p) {
    std::fputs("Experiment\tUsed\tLink\tTrain\tClass\n", out);
    // Rows stop at kv_maxpagesamples even when the page counts more experiments.
    for (int32_t s = 0; s < p.samplecount() && s < kv_maxpagesamples; ++s) {
        const int32_t g = samplecells(out, p, s).group;
        // Without a group the row ends after the tab that samplecells wrote, which leaves an empty
        // Class cell.
        if (g >= 0) std::fputs(flatcell(p.classes.classname[static_cast<size_t>(g)]).c_str(), out);
        std::fputc('\n', out);
    }
}

void resultattributes(FILE* out, Display3& p) {
    // Without a computed result the assigned class and the confidence stay empty and CrossVal
    // reads "No"; the tabs are still written, so every row has eight columns.
    const bool prediction = p.ID != 0 && p.iscomputed;
    std::fputs("Experiment\tUsed\tLink\tTrain\tClass\tAssigned Class\tConfidence\tCrossVal\n", out);
    for (int32_t s = 0; s < p.samplecount() && s < kv_maxpagesamples; ++s) {
        const auto [g, used] = samplecells(out, p, s);
        // The class when the experiment took part in the result.
        if (g >= 0 && p.sampleused[s]) std::fputs(flatcell(p.classes.classname[static_cast<size_t>(g)]).c_str(), out);
        std::fputc('\t', out);
        // A negative assigned class means that none was given, and it must not reach ClassLabel.
        if (prediction && p.run.assignedclass[s] >= 0)
            std::fputs(flatcell(p.ClassLabel(p.run.assignedclass[s])).c_str(), out);
        std::fputc('\t', out);
        // The stored value is a fraction: 0.875 prints as "87.500 %". This cell also asks for a
        // used experiment, which the assigned class does not, so a row can show a class without a
        // confidence.
        if (prediction && used) std::fprintf(out, "%.3f %%", p.run.validationval[s] * 100.0);
        std::fputc('\t', out);
        // A cross-validation run validates every experiment that took part.
        std::fprintf(out, "%s\n", yesno(p.run.tcTask == 0 && prediction && p.sampleused[s]));
    }
}

void markers(FILE* out, Display3& p) {
    std::fputs("Marker\tClass\tAdditional CLass\tSignal Noise\tNegative\tMulti-Class\n", out);
    for (const markertype& m : p.markers.marks) {
        // Markers hold an index into the gene matrix. An index beyond the matrix, a null entry and
        // an empty name all end up as "No Orf" below.
        const objdatatype* gene = m.gene < curmatrix.objdata.size() ? curmatrix.objdata[m.gene] : nullptr;
        // The temporary string made by flatcell lives until the fprintf call is complete, so its
        // c_str() stays valid here; it must not be kept in a pointer for later.
        std::fprintf(out, "%s\t", gene && gene->name && *gene->name ? flatcell(gene->name).c_str() : "No Orf");
        std::fprintf(out, "%s\t", flatcell(p.ClassLabel(m.cls)).c_str());
        // A negative cls2 means no second class. The cell's closing tab comes from the next format
        // string, so it is written either way.
        if (m.cls2 >= 0) std::fputs(flatcell(p.ClassLabel(m.cls2)).c_str(), out);
        std::fprintf(out, "\t%.3f\t%s\t%s\n", m.score, yesno(m.negative), yesno(m.couple > 0));
    }
}

void parameters(FILE* out, const Display3& p) {
    // Task 0 is the same value that the CrossVal column of the attributes tests.
    if (p.run.tcTask == 0)
        std::fputs("Analysis\tCross-val\n", out);
    else if (p.run.tcTask == 1)
        std::fputs("Analysis\tTrain / Test\n", out);
    else
        std::fprintf(out, "Analysis\tUnknown %d\n", p.run.tcTask);
    std::fprintf(out, "Fitness\t%.3f\n", p.run.quality);
    std::fprintf(out, "Markers\t%u\n", p.run.maxmarks);
    std::fprintf(out, "Additional Markers\t%u\n", p.run.minmarks);
    std::fprintf(out, "Use KNN\t%s\n", yesno(p.run.usekNN));
    std::fprintf(out, "Additional Markers\t%s\n", yesno(p.run.allowmultis));
    // Three states: negative prints "N/A", 0 prints "No" and a positive value prints "Yes". The NA
    // setting below follows the same rule.
    if (p.run.loghasbeenused < 0)
        std::fputs("Log Used\tN/A\n", out);
    else
        std::fprintf(out, "Log Used\t%s\n", yesno(p.run.loghasbeenused));
    if (p.run.rejectNAData < 0)
        std::fputs("Reject NAs\tN/A\n", out);
    else
        std::fprintf(out, "Reject NAs\t%s\n", yesno(p.run.rejectNAData));
    // The thresholds keep five significant digits, not five decimals: 1234.567 prints as 1234.6.
    std::fprintf(out, "Upper Value Threshold\t%.5g\n", static_cast<double>(p.run.uppervalthres));
    std::fprintf(out, "Lower Value Threshold\t%.5g\n", static_cast<double>(p.run.lowervalthres));
    std::fprintf(out, "Minimum Absolut Variation\t%.5g\n", static_cast<double>(p.run.minabsolutevar));
    std::fprintf(out, "Minimum Relative Variation\t%.5g\n", static_cast<double>(p.run.minrelativevar));
    std::fprintf(out, "Version\t%s\n", flatcell(p.algversion).c_str());
    std::fprintf(out, "Valid Genes\t%d\n", p.validgenes);
    std::fprintf(out, "Total Genes\t%d\n", p.GetGeneCount());
}

// A section of the current result tab, or its one line on the master pane.
template <typename Body>
void tabsection(FILE* out, const char* name, Display3* result, Body body) {
    // The opening and closing tags are written whether or not there is a result, so a requested
    // section is present in both cases.
    std::fprintf(out, "<%s>\n", name);
    if (result)
        body(*result);
    else
        std::fputs(noresult, out);
    std::fprintf(out, "</%s>\n", name);
}

}  // namespace

void writeclassmarkersections(const std::string& keys, FILE* out, cmsections place, uint32_t genes) {
    KvMainControl* ctl = classmarkercontrol();
    // Only a tab after the first, with a page whose ID is not 0, counts as a result. The control
    // is tested before it is read; in all other cases result is null and the master pane counts as
    // current.
    Display3* result = ctl && ctl->current > 0 && ctl->curpage && ctl->curpage->ID != 0 ? ctl->curpage : nullptr;
    switch (place) {
    case cmsections::tabname:
        if (!haskey(keys, "CMSELECTEDTAB")) return;
        std::fputs("<SELECTED TAB NAME>\n", out);
        // A non-null result implies a non-null control, so the tab name can be read without
        // another test.
        std::fprintf(out, "%s\n", result ? flatcell(ctl->TabName(ctl->current)).c_str() : "Master");
        std::fputs("</SELECTED TAB NAME>\n", out);
        return;
    case cmsections::attributes:
        if (haskey(keys, "CMSELECTATTRIBUTES"))
            tabsection(out, "SELECTED TAB ATTRIBUTES", result, [&](Display3& p) { resultattributes(out, p); });
        if (haskey(keys, "CMMASTERATTRIBUTES")) {
            std::fputs("<MASTER ATTRIBUTES>\n", out);
            // There is no fallback line here: without a page 0 the tags enclose nothing.
            if (ctl && ctl->page(0)) masterattributes(out, *ctl->page(0));
            std::fputs("</MASTER ATTRIBUTES>\n", out);
        }
        return;
    case cmsections::markers:
        if (haskey(keys, "CMSELTABMARKERS"))
            tabsection(out, "SELECTED TAB MARKERS", result, [&](Display3& p) { markers(out, p); });
        if (haskey(keys, "CMSELTABPARAMETERS"))
            tabsection(out, "SELECTED TAB PARAMETERS", result, [&](const Display3& p) { parameters(out, p); });
        return;
    case cmsections::values:
        if (!haskey(keys, "CMSELTABVALUES")) return;
        tabsection(out, "SELECTED TAB MARKERS ORIGINAL VALUES", result, [&](const Display3& p) {
            // Without genes (no matrix, or none in the master individual)
            // the section stays empty.
            for (size_t k = 0; genes > 0 && k < p.markers.marks.size(); ++k) {
                const markertype& m = p.markers.marks[k];
                // The matrix is indexed after a test against `genes` alone, so the caller must not
                // pass more genes than the matrix holds. A marker outside that range, or without
                // original values, still gets its empty line; line n therefore belongs to the nth
                // marker row of the markers section.
                const objdatatype* gene = m.gene < genes ? curmatrix.objdata[m.gene] : nullptr;
                for (uint32_t j = 0; gene && gene->origdata && j < curmatrix.nbrmeasures; ++j) {
                    // The tab goes before each value but the first, so a line has no trailing tab.
                    if (j) std::fputc('\t', out);
                    if (ismissing(gene->origdata[j]))
                        std::fputs("NaN", out);
                    else
                        std::fprintf(out, "%5g", static_cast<double>(gene->origdata[j]));
                }
                std::fputc('\n', out);
            }
        });
        return;
    }
}
