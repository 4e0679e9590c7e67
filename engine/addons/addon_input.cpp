/*
 * Writes the data an add-on asks for into an open file, as sections framed by <NAME> and </NAME>
 * lines. writeaddoninput takes the current clustering, limits the gene count to what the matrix
 * holds, and puts both into a context that the section helpers share. It then tests one key after
 * another, so the order of the sections is set by this code and not by the order of the keys.
 * Sections of the class marker are slotted in by separate calls that write to the same file.
 * Per-gene sections write a line even for a gene without data, which keeps line numbers and gene
 * numbers in step.
 */
#include "engine/addons/addon_input.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "engine/addons/addon_input_classmarker.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/cm_tables.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/messages.h"
#include "engine/core/text_cells.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/clusterview/view_parts.h"

// The position in this table is the row in the add-on editor, which also builds its key strings
// from these texts. A key must be spelled exactly as in the haskey calls below, and changing one
// would orphan it in the strings already stored with add-ons.
const addoninputkey addonclusteringkeys[20] = {
    {"CLORGDATA", "Add a table with all the original data"},
    {"CLNORMDATA", "Add a table with all the normalized data"},
    {"CLORF", "Add an ORF table"},
    {"CLDESCR", "Add a description table"},
    {"CLATTRIBUTES", "Add the attributes table"},
    {"CLRESULTID", "Add a cluster ID table"},
    {"CLCOLOR", "Add the Zelmarinth color table"},
    {"CLNAME", "Add the Zelmarinth cluster name table"},
    {"CLSELECTEDCLUSTER", "Add the currently selected cluster name"},
    {"CLSELECTEDCLUSTERID", "Add the currently selected cluster ID"},
    {"CLSELECTEDCLUSTERGENEORF", "Add the ORFs ot the selected cluster"},
    {"CLSELECTEDCLUSTERGENEID", "Add the IDs ot the selected cluster"},
    {"CLSELECTEDGENENAME", "Add the currently selected gene ORF"},
    {"CLSELECTEDGENEID", "Add the currently selected gene ID"},
    {"CLALLCLUSTERAVERAGES", "Add all cluster means table"},
    {"CLALLGENESINFO", "Add for each gene, the In, Out and Fit values"},
    {"CLRUNPARAMETERS", "Add the global clustering parameters"},
    {"CLPROJECTNOTES", "Add the project notes"},
    {"CLCSVFILE", "Add the original csv file"},
    {"CLALGVERS", "Add the algo version"},
};

// The counterpart for the class-marking context. Several keys pair with one of the table above and
// lead to the same section: CLORF and CMORF both write ORFS.
const addoninputkey addonclassmarkingkeys[20] = {
    {"CMORGDATA", "Add a table with all the original data"},
    {"CMVIEWDATA", "Add a table with all the view data"},
    {"CMUSEDDATA", "Add a table with all the used data"},
    {"CMORF", "Add an ORF table"},
    {"CMREJECTORF", "Add an ORF/ Reject table"},
    {"CMDESCR", "Add a description table"},
    {"CMATTRIBUTES", "Add the original attribute table"},
    {"CMSELECTEDGENENAME", "Add the currently selected gene ORF"},
    {"CMSELECTEDGENEID", "Add the currently selected gene ID"},
    {"CMCOLOR", "Add the Zelmarinth color table"},
    {"CMMASTERFILTER", "Add the master filter values"},
    {"CMMASTERATTRIBUTES", "Add the master experiment attributes"},
    {"CMSELECTATTRIBUTES", "Add the selected tab experiment attributes and classes"},
    {"CMPROJECTNOTES", "Add the project notes"},
    {"CMCSVFILE", "Add the original csv file"},
    {"CMSELECTEDTAB", "Add the selected tab name"},
    {"CMSELTABMARKERS", "Add the selected tab markers"},
    {"CMSELTABPARAMETERS", "Add the selected tab parameters"},
    {"CMSELTABVALUES", "Add the selected markers original data"},
    {"CMALGVERS", "Add the algo version"},
};

namespace {

// The sink of the sections: printf-style lines onto the file.
class sectionwriter {
public:
    // Borrows the file; it is neither closed nor flushed here.
    explicit sectionwriter(FILE* f) : f_(f) {}
    // The attribute lets the compiler check the arguments against the format. It counts from 2 and
    // 3 because the hidden `this` is argument 1.
    void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        va_list a;
        va_start(a, fmt);
        std::vfprintf(f_, fmt, a);
        va_end(a);
    }
    // Bypasses formatting, so a percent sign in notes or names is written as it stands.
    void text(const std::string& s) { std::fwrite(s.data(), 1, s.size(), f_); }
    void begin(const char* name) { printf("<%s>\n", name); }
    void end(const char* name) { printf("</%s>\n", name); }
    // Pads to at least five characters with up to six significant digits: 1.5 comes out as two
    // spaces and "1.5". A reader splitting on tabs must allow for the leading spaces.
    void value(float v) {
        if (ismissing(v))
            text("NaN");
        else
            printf("%5g", static_cast<double>(v));
    }
    // One row of values separated by `separator`; missing arrays give an
    // empty line.
    void row(const float* values, uint32_t n, char separator) {
        // A null array skips the loop, and the newline below still ends the line.
        for (uint32_t j = 0; values && j < n; ++j) {
            if (j) std::fputc(separator, f_);
            value(values[j]);
        }
        std::fputc('\n', f_);
    }

    // A dataset row's values: the dataset reader's own forms, "%g" and an
    // empty field for a missing value, so that the table loads as a dataset.
    void csvrow(const float* values, uint32_t n) {
        // Each value brings its own comma in front, because the name and description are already
        // on the line. The values 1.5, missing and 2 add ",1.5,,2", so a gap keeps its column.
        for (uint32_t j = 0; values && j < n; ++j) {
            std::fputc(',', f_);
            if (ispresent(values[j])) printf("%g", static_cast<double>(values[j]));
        }
        std::fputc('\n', f_);
    }

private:
    FILE* f_;
};

// A plain substring search: the "+" between keys plays no part in it. The optional second key lets
// one section answer to both contexts.
bool haskey(const std::string& keys, const char* a, const char* b = nullptr) {
    return keys.find(a) != std::string::npos || (b && keys.find(b) != std::string::npos);
}

// Covers a null gene, a null name and an empty name alike, so that no gene line lacks a name.
const char* orf(const objdatatype* g) { return g && g->name && *g->name ? g->name : "No Orf"; }

// What the section helpers share during one call of writeaddoninput. It holds a reference to the
// writer and a pointer to the clustering, so it must not outlive that call.
struct context {
    chipindi* indi;
    uint32_t genes;  // 0 when there is no gene matrix
    uint32_t experiments;
    sectionwriter& out;

    // The index must be below genes. The pointer returned may be null, and the callers that use it
    // test for that.
    const objdatatype* gene(uint32_t i) const { return curmatrix.objdata[i]; }
};

// A section whose lines come from every gene of the matrix.
template <typename Line>
void genesection(context& c, const char* name, Line line) {
    // The callback runs for null genes too and has to write exactly one line itself, newline
    // included; otherwise line i would no longer belong to gene i.
    c.out.begin(name);
    for (uint32_t i = 0; i < c.genes; ++i) line(i, c.gene(i));
    c.out.end(name);
}

// The member pointer picks which array of the gene is written, so the original, normalized, view
// and used data share this code.
void valuesection(context& c, const char* name, float* objdatatype::*member) {
    genesection(c, name, [&](uint32_t, const objdatatype* g) {
        c.out.row(g ? g->*member : nullptr, c.experiments, '\t');
    });
}

void versionsection(sectionwriter& out) {
    out.begin("VERSION");
    // The version texts are literals and are not read from elsewhere in the program, so they must
    // be kept up to date here.
    out.printf("GLOBALVERSION\t%s\n", "5.3.4");
    out.printf("BUILD\t%s\n", "163");
    out.printf("SUBVERSIONS\t%s\t%s\t%s\n", "4.1", "2.13", "1.9");
    out.printf("OS\tLinux\n");
    out.end("VERSION");
}

void csvsection(context& c) {
    c.out.begin("CSV DATA");
    c.out.text("Name,Description");
    // Without genes the header is just "Name,Description" and no rows follow.
    if (c.genes > 0)
        for (uint32_t j = 0; j < c.experiments; ++j) c.out.text("," + csvcell(curmatrix.expnames[j]));
    c.out.text("\n");
    for (uint32_t i = 0; i < c.genes; ++i) {
        const objdatatype* g = c.gene(i);
        // Leaves the line open; csvrow adds the values and the newline.
        c.out.text(csvcell(orf(g)) + "," + csvcell(g ? g->description : nullptr));
        c.out.csvrow(g ? g->origdata : nullptr, c.experiments);
    }
    c.out.end("CSV DATA");
}


// Gives null for a null group, a group without an entry, and an info that is not a chipinfo, so
// callers need a single test.
chipinfo* infoof(const group* g) {
    return g && g->entry ? dynamic_cast<chipinfo*>(g->entry->info) : nullptr;
}

// The selected cluster of the cluster window, or null.
const group* selectedcluster(chipindi* indi) {
    const int32_t n = clusterwindow.currentcluster;
    // An index equal to groupcapacity is let through, so `groups` must have an element at that
    // place. The noise group can be the selected one, as the comparisons with phantom below show.
    if (n < 0 || static_cast<uint32_t>(n) > indi->groupcapacity) return nullptr;
    const group* g = &indi->groups[static_cast<size_t>(n)];
    // An empty cluster counts as no selection.
    return g->count > 0 ? g : nullptr;
}

void clustersections(context& c, const std::string& keys) {
    chipindi* indi = c.indi;
    sectionwriter& out = c.out;
    const group* phantom = indi->phantom();
    if (haskey(keys, "CLRESULTID")) {
        genesection(c, "CLUSTER TABLE", [&](uint32_t i, const objdatatype*) {
            // Objects that have no assignment are given groupcapacity, the same value that stands
            // for no cluster. With a capacity of 10, an object in group 3 writes 3 and one holding
            // 10 writes -1.
            const uint32_t g = i < indi->nbrobj && indi->groupof ? indi->groupof[i] : indi->groupcapacity;
            if (g >= indi->groupcapacity)
                out.printf("-1\n");
            else
                out.printf("%u\n", g);
        });
    }
    if (haskey(keys, "CLNAME")) {
        out.begin("CLUSTER NAME");
        // Follows the order of groupat, with p counting from 0, so the first cluster without a
        // name becomes "Cluster 1".
        for (uint32_t p = 0; p < indi->groupcount; ++p) {
            const chipinfo* info = infoof(indi->groupat(p));
            if (info && info->name)
                out.printf("%s\n", flatcell(info->name).c_str());
            else
                out.printf("Cluster %u\n", p + 1);
        }
        // The noise line comes after the clusters, and only if that group has members; a reader
        // cannot count on it.
        if (phantom->count > 0) out.printf("Noise\n");
        out.end("CLUSTER NAME");
    }
    const group* sel = selectedcluster(indi);
    if (haskey(keys, "CLSELECTEDCLUSTER")) {
        out.begin("SELECTED CLUSTER");
        // infoof accepts null, so this may come before the test of sel. Below, a name given to the
        // cluster wins over "Noise", and that wins over the number.
        const chipinfo* info = infoof(sel);
        if (!sel)
            out.printf("NONE SELECTED\n");
        else if (info && info->name)
            out.printf("%s\n", flatcell(info->name).c_str());
        else if (sel == phantom)
            out.printf("Noise\n");
        else
            out.printf("Cluster %u\n", sel->number);
        out.end("SELECTED CLUSTER");
    }
    // No selection is -1 here, but the noise group is still written as a word, so the line is not
    // always a number.
    if (haskey(keys, "CLSELECTEDCLUSTERID")) {
        out.begin("SELECTED CLUSTER ID");
        if (!sel)
            out.printf("-1\n");
        else if (sel == phantom)
            out.printf("Noise\n");
        else
            out.printf("%u\n", sel->number);
        out.end("SELECTED CLUSTER ID");
    }
    // Writes the members of the selected cluster as object numbers or as names. Both forms follow
    // the order of the run, so line k of one section matches line k of the other.
    auto members = [&](const char* name, bool ids) {
        out.begin(name);
        if (!sel) out.printf("NONE SELECTED\n");
        // With no selection the loop does not start and only the placeholder is written; a cluster
        // without a run gives an empty section.
        for (uint32_t k = 0; sel && sel->run && k < sel->count; ++k) {
            const uint32_t o = sel->run[k];
            // Numbers are written unchecked, while names need the matrix: an object number at or
            // above the gene count gets "No Orf".
            if (ids)
                out.printf("%u\n", o);
            else
                out.printf("%s\n", o < c.genes ? flatcell(orf(c.gene(o))).c_str() : "No Orf");
        }
        out.end(name);
    };
    if (haskey(keys, "CLSELECTEDCLUSTERGENEORF")) members("SELECTED CLUSTER ORFS", false);
    if (haskey(keys, "CLSELECTEDCLUSTERGENEID")) members("SELECTED CLUSTER IDS", true);
}

// Turns any selection outside the written genes into -1. Without a matrix the gene count is 0, so
// the result is then -1 as well.
int32_t selectedgene(const context& c) {
    const int32_t g = chipview.selectedgene;
    return g >= 0 && static_cast<uint32_t>(g) < c.genes ? g : -1;
}

// Called once with the keys of each context; the section names are the same for both.
void selectedgenesections(context& c, const char* namekey, const char* idkey, const std::string& keys) {
    const int32_t g = selectedgene(c);
    if (haskey(keys, namekey)) {
        c.out.begin("SELECTED GENE");
        if (g < 0)
            c.out.printf("NONE SELECTED\n");
        else
            c.out.printf("%s\n", flatcell(orf(c.gene(static_cast<uint32_t>(g)))).c_str());
        c.out.end("SELECTED GENE");
    }
    if (haskey(keys, idkey)) {
        c.out.begin("SELECTED GENE ID");
        c.out.printf("%d\n", g);
        c.out.end("SELECTED GENE ID");
    }
}

void runparameters(sectionwriter& out) {
    out.begin("RUN PARAMETERS");
    out.printf("Number of Clusters\t%u\n", runsettings.nbrclusters);
    out.printf("Log-transform data first\t%s\n", runsettings.logfirst ? "Yes" : "No");
    // A value above 2 falls back to entry 0, so the index stays within the three that are used: 5
    // is reported as distance 0.
    const uint8_t d = runsettings.disttype <= 2 ? runsettings.disttype : 0;
    out.printf("Distance Measure\t%s%s\n", gmixfast ? "FastGauss " : "", distancenames[d]);
    // This line is present only for correlated models, so readers should go by the label and not
    // by the line number.
    if (gmixcorrelated) out.printf("Gaussian modeling\tCorrelated.\n");
    out.printf("Zero Mean Normalization\t%s\n", runsettings.zeromean ? "Yes" : "No");
    out.printf("Length 1  Normalization\t%s\n", runsettings.unitnorm ? "Yes" : "No");
    out.end("RUN PARAMETERS");
}

// The class-marker filter of the master pane (the settings of the
// class-marker instance).  The second line reports whether missing values
// are rejected.
void masterfilter(sectionwriter& out, const cmsettings& cmparams) {
    out.begin("MASTER FILTER PARAMETERS");
    out.printf("Use Log=%s\n", cmparams.logtransform ? "Yes" : "No");
    out.printf("Reject NAs=%s\n", cmparams.allownas ? "No" : "Yes");
    out.printf("Threshold Max=%g\n", static_cast<double>(cmparams.valceiling));
    out.printf("Threshold Min=%g\n", static_cast<double>(cmparams.valfloor));
    out.printf("Min Fold Change=%g\n", static_cast<double>(cmparams.valminratio));
    out.printf("Min Absolute Change=%g\n", static_cast<double>(cmparams.valmindiff));
    out.end("MASTER FILTER PARAMETERS");
}

void notessection(sectionwriter& out) {
    out.begin("PROJECT NOTES");
    // Without a notes window the section is still written, but empty.
    if (chipviewhooks.noteswindowexists()) {
        const std::string notes = chipviewhooks.notestext();
        out.text(notes);
        // Puts the closing tag on a line of its own when the notes do not end in a newline. Empty
        // notes add no blank line.
        if (!notes.empty() && notes.back() != '\n') out.text("\n");
    }
    out.end("PROJECT NOTES");
}

void allgenesinfo(context& c) {
    // Refreshes the statistics once, before the loop reads them for each gene.
    c.indi->refreshobjectstats();
    genesection(c, "ALL GENES INFO", [&](uint32_t i, const objdatatype*) {
        chipobjectinfo info;
        if (i < c.indi->nbrobj) c.indi->getobjectinfo(&info, i);
        // Fit is written as a percentage: 0.25 becomes 25.0000. In and Out are not scaled.
        c.out.printf("%.4f\t%.4f\t%.4f\n", static_cast<double>(info.in), static_cast<double>(info.out),
                     static_cast<double>(info.fit) * 100.0);
    });
}

}  // namespace

// Returns 1, with a message and nothing written, if the current instance is not a chipindi;
// otherwise 0, even when the keys select nothing. The caller keeps the file and has to close it.
int32_t writeaddoninput(const std::string& keys, FILE* file) {
    chipindi* indi = dynamic_cast<chipindi*>(masterindi);
    if (!indi) {
        showmsg(-1, "NO INDI");
        return 1;
    }
    // The class-marker calls below get the same FILE, so their output and this writer's stay in
    // order.
    sectionwriter out(file);
    // An empty matrix sets the gene count to 0: the per-gene sections then keep their tags but
    // have no lines, while sections that need no matrix are written as usual.
    const bool matrix = !curmatrix.objdata.empty() && curmatrix.nbrmeasures > 0;
    uint32_t genes = matrix ? indi->nbrobj : 0;
    // Keeps gene(i) within objdata: 500 objects and 480 matrix rows give 480 genes.
    if (genes > curmatrix.objdata.size()) genes = static_cast<uint32_t>(curmatrix.objdata.size());
    context c{indi, genes, curmatrix.nbrmeasures, out};

    if (haskey(keys, "CLALGVERS", "CMALGVERS")) versionsection(out);
    if (haskey(keys, "CLORF", "CMORF"))
        genesection(c, "ORFS", [&](uint32_t, const objdatatype* g) { out.printf("%s\n", flatcell(orf(g)).c_str()); });
    if (haskey(keys, "CMREJECTORF"))
        genesection(c, "ORFS REJECT", [&](uint32_t, const objdatatype* g) {
            // Scratch space handed to cmrejectreason; it must live until the printf has used the
            // result. A null gene is reported with status 0.
            char buffer[48];
            out.printf("%s\t%s\n", flatcell(orf(g)).c_str(), cmrejectreason(g ? g->filterstatus : 0, buffer, sizeof buffer));
        });
    if (haskey(keys, "CLDESCR", "CMDESCR"))
        genesection(c, "DESCRIPTIONS", [&](uint32_t, const objdatatype* g) {
            out.printf("%s\n", flatcell(g ? g->description : nullptr).c_str());
        });
    if (haskey(keys, "CLORGDATA")) valuesection(c, "ORIGINAL DATA", &objdatatype::origdata);
    if (haskey(keys, "CLCSVFILE", "CMCSVFILE")) csvsection(c);
    // Tested apart from CLORGDATA, so for this context the table comes after the CSV section and
    // not before it.
    if (haskey(keys, "CMORGDATA")) valuesection(c, "ORIGINAL DATA", &objdatatype::origdata);
    if (haskey(keys, "CLNORMDATA")) valuesection(c, "NORMALIZED DATA", &objdatatype::data);
    if (haskey(keys, "CMVIEWDATA")) valuesection(c, "VIEW DATA", &objdatatype::markerview);
    if (haskey(keys, "CMUSEDDATA")) valuesection(c, "USED DATA", &objdatatype::markerdata);
    if (haskey(keys, "CLATTRIBUTES", "CMATTRIBUTES")) {
        out.begin("ATTRIBUTES");
        // Stops at the shorter of the measure count and the list of names, and writes no names
        // when there are no genes.
        for (uint32_t j = 0; genes > 0 && j < c.experiments && j < curmatrix.expnames.size(); ++j)
            out.printf("%s\n", flatcell(curmatrix.expnames[j]).c_str());
        out.end("ATTRIBUTES");
    }
    if (haskey(keys, "CLCOLOR", "CMCOLOR")) {
        out.begin("COLOR TABLE");
        for (int k = 0; k < 15; ++k) {
            // The lowest byte is red, so the columns are red, green, blue: 0x00C08040 gives 64,
            // 128 and 192.
            const uint32_t v = grpalette[k];  // COLORREF 0x00BBGGRR
            out.printf("%u\t%u\t%u\n", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        }
        out.end("COLOR TABLE");
    }
    clustersections(c, keys);
    selectedgenesections(c, "CLSELECTEDGENENAME", "CLSELECTEDGENEID", keys);
    selectedgenesections(c, "CMSELECTEDGENENAME", "CMSELECTEDGENEID", keys);
    // The last argument picks which class-marker part to write. Splitting the work into four calls
    // is what places those parts between the sections of this function, so moving a call changes
    // the file's layout.
    writeclassmarkersections(keys, file, cmsections::tabname);
    if (haskey(keys, "CLALLCLUSTERAVERAGES")) {
        out.begin("CLUSTER AVERAGES");
        for (uint32_t p = 0; p < indi->groupcount; ++p) {
            const chipinfo* info = infoof(indi->groupat(p));
            // A cluster without a chipinfo writes an empty line, so line p still belongs to line p
            // of CLUSTER NAME. The noise group has no line here.
            out.row(info ? info->mean.mean : nullptr, c.experiments, '\t');
        }
        out.end("CLUSTER AVERAGES");
    }
    if (haskey(keys, "CLALLGENESINFO")) allgenesinfo(c);
    if (haskey(keys, "CMMASTERFILTER")) {
        // If the instance is not a zm3instance, the section reports the default settings.
        const auto* cm = dynamic_cast<const zm3instance*>(indi->inst);
        masterfilter(out, cm ? cm->cmparams : cmsettings{});
    }
    writeclassmarkersections(keys, file, cmsections::attributes);
    if (haskey(keys, "CLRUNPARAMETERS")) runparameters(out);
    if (haskey(keys, "CLPROJECTNOTES", "CMPROJECTNOTES")) notessection(out);
    writeclassmarkersections(keys, file, cmsections::markers);
    // Passes the limited gene count, so that this part works with the same number of genes as the
    // sections above.
    writeclassmarkersections(keys, file, cmsections::values, genes);
    return 0;
}
