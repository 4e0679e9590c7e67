// The information tabs of window 7 (`KvZMTabControl`): the General page
// (data and parameters) and the Advanced page (annotation database and the
// genetic algorithm's state with its operation bar), their buttons, hints
// and keys.
#include <cstdio>
#include <memory>

#include "engine/clustering/chipindi.h"
#include "engine/clusterview/pca_axis_window.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/startup_settings.h"
#include "engine/data/annotation_db.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "engine/data/run_settings.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/korvexa.h"
#include "engine/stats/chipindi_data.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/profile_distance.h"

namespace {

// Draws a label box with its text one pixel below the top edge. With twice set the text is drawn
// again one pixel to the right, which makes it look bold.
void labelcell(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t textx, const char* label, bool twice = true) {
    grsetcolor(0x000000);
    grsetfill(grfillsolid, 0xB3A190);
    grrectangle(x1, y1, x2, y2);
    grouttext(textx, y1 + 1, label);
    if (twice) grouttext(textx + 1, y1 + 1, label);
}

// Draws the empty box alone; the text is added by valuetext, which must come afterwards or the
// fill would cover it.
void valuecell(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    grsetcolor(0x101010);
    grsetfill(grfillsolid, 0xF0F0F0);
    grrectangle(x1, y1, x2, y2);
}

// Takes the top of the cell, not of the text, and adds the same one pixel as labelcell, so label
// and value stand on one line.
void valuetext(int32_t x, int32_t top, const char* text, uint32_t colour = 0x000000) {
    grsetcolor(colour);
    grouttext(x, top + 1, text);
}

// The requested number of clusters of the parameters in force.
int32_t requestedclusters() { return int32_t(runsettings.nbrclusters); }

// The correlated flag matters just in Gaussian mode; without that mode the criterion is the
// minimum variance whatever the flag says.
const char* criterionname(chipinstance* inst) {
    (void)inst;
    if (gaussianmode.load()) {
        return gmixcorrelated ? "Max corelated Gaussian probability with outlier detection"
                              : "Maximum Gaussian probability with outlier detection";
    }
    return "Minimum variance";
}

}  // namespace

void KvZMTabControl::DrawYesNoBadge(int32_t x, int32_t y, bool state) {
    grsetcolor(state ? 0x003F00 : 0x00007F);
    grsetfill(grfillsolid, state ? 0x007F00 : 0x0000FF);
    grrectangle(x, y, x + 40, y + 16);
    grhalotext(x + 12, y + 4, state ? "YES" : "NO", false);
}

// Compares the number of clusters asked for now with the one last written on the General page, and
// requests a redraw when they differ. DrawPage stores the written number in paintedclusters, so
// the two methods have to stay in step.
void KvZMTabControl::Draw(bool pageflag) {
    if (requestedclusters() != paintedclusters) redrawpending = 1;
    KvTabControl::Draw(pageflag);
}

// Paints the page from the current data each time, with positions counted from x0 and y0. Tab 0 is
// the General page and returns from inside its branch; what follows that branch is the Advanced
// page. The instance, the population and the annotation database may each be missing, and the
// fields then fall back to zeros, empty texts or defaults.
void KvZMTabControl::DrawPage(int32_t tab, int32_t x0, int32_t y0, int32_t W, int32_t H, bool) {
    // The host is told about the window once, on the first page drawn, before window 7 is selected
    // for drawing.
    if (!attached) {
        attached = 1;
        hostcb.attachinfo(1, 7);
    }
    grselectdevice(7);
    grenv.pencolor = grnocolor;
    if (tab != 0 && tab != 1) return;
    const int32_t right = x0 + W;
    char text[512];
    grgradientpanel(x0, y0, right - 1, y0 + H - 1);
    if (tab == 0) {
        pcabutton->Draw();
        copybutton->Draw();
        grhalotext(x0 + 156, y0 + 10, "Data information", true);
        // A label in the right half and the box of its value beside it.
        auto rightfield = [&](int32_t y, int32_t labelright, const char* label) {
            labelcell(x0 + 210, y, x0 + labelright, y + 16, x0 + 216, label);
            valuecell(x0 + 300, y, right - 10, y + 16);
        };
        // Read once into a local, so the File and Path fields below agree even if the mode changes
        // while the page is drawn.
        const uint8_t link = gslinkmode.load();
        // File and Path.
        labelcell(x0 + 10, y0 + 25, x0 + 100, y0 + 41, x0 + 14, "File");
        valuecell(x0 + 100, y0 + 25, right - 10, y0 + 41);
        // Stays null for a link mode without a case, and the cell is then left empty.
        const char* file = nullptr;
        switch (link) {
        case 0: file = inst ? inst->datafilename.c_str() : ""; break;
        case 1: file = "GeneSpring external interface [view]"; break;
        case 2: file = "GeneSpring external interface"; break;
        case 3: file = "GeneSpring external interface [on classification]"; break;
        default: break;
        }
        if (file) valuetext(x0 + 106, y0 + 25, file);
        labelcell(x0 + 10, y0 + 45, x0 + 100, y0 + 61, x0 + 14, "Path");
        valuecell(x0 + 100, y0 + 45, right - 10, y0 + 61);
        // Only data read from a file has a folder to show. The path may be longer than its cell,
        // so drawing is clipped to the cell for this one text.
        if (link == 0) {
            savedclip keep;
            hostcb.setgrclipping(x0 + 100, y0 + 45, right - 14, y0 + 61);
            valuetext(x0 + 106, y0 + 45, inst ? inst->datafolder.c_str() : "");
        } else {
            valuetext(x0 + 106, y0 + 45, "Not accessible");
        }
        // Genes used and rejected.
        labelcell(x0 + 10, y0 + 65, x0 + 100, y0 + 81, x0 + 14, "Genes used");
        valuecell(x0 + 100, y0 + 65, x0 + W / 2, y0 + 81);
        std::snprintf(text, sizeof text, "%d", inst ? int32_t(inst->nbrobj) : 0);
        valuetext(x0 + 136, y0 + 65, text);
        rightfield(y0 + 65, 300, "Rejected");
        const uint32_t rejected = inst ? inst->rejectedcount : 0;
        if (rejected != 0) {
            std::snprintf(text, sizeof text, "%u", rejected);
            // A count above zero is written twice, one pixel apart, and in its own colour to stand
            // out; zero is shown as a plain "None".
            valuetext(right - 70, y0 + 65, text, 0x0000FF);
            valuetext(right - 69, y0 + 65, text, 0x0000FF);
        } else {
            valuetext(right - 70, y0 + 65, "None");
        }
        // Missing values and columns.
        labelcell(x0 + 10, y0 + 85, x0 + 100, y0 + 101, x0 + 16, "N/A values");
        // The flag says that the data are complete, so it is turned round here: YES means that
        // values are missing.
        DrawYesNoBadge(x0 + 130, y0 + 85, completedata == 0);
        rightfield(y0 + 85, 300, "Columns");
        std::snprintf(text, sizeof text, "%u", curmatrix.nbrmeasures);
        valuetext(right - 70, y0 + 85, text);

        grhalotext(x0 + 156, y0 + 110, "Parameters used", true);
        labelcell(x0 + 10, y0 + 125, x0 + 100, y0 + 141, x0 + 14, "Analysis");
        // Class marker mode shows the file version and ends the page here, so distance, cluster
        // numbers and normalization are not drawn.
        if (classmarkermode.load()) {
            valuecell(x0 + 100, y0 + 125, x0 + W / 2, y0 + 141);
            valuetext(x0 + 106, y0 + 125, "Class Marker");
            rightfield(y0 + 125, 340, "File Vers.");
            std::snprintf(text, sizeof text, "%.1f", double(clustertabscm.projectrevision()));
            valuetext(right - 70, y0 + 125, text);
            return;
        }
        valuecell(x0 + 100, y0 + 125, right - 10, y0 + 141);
        valuetext(x0 + 106, y0 + 125, criterionname(inst));

        labelcell(x0 + 10, y0 + 145, x0 + 100, y0 + 161, x0 + 14, "Distance");
        valuecell(x0 + 100, y0 + 145, right - 10, y0 + 161);
        // A distance type outside the table is shown as entry 0, which keeps the index within
        // distancenames.
        const uint8_t dt = runsettings.disttype < kv_nbrdisttypes ? runsettings.disttype : 0;
        valuetext(x0 + 106, y0 + 145, distancenames[dt]);
        labelcell(x0 + 10, y0 + 165, x0 + 100, y0 + 181, x0 + 14, "Clusters asked");
        valuecell(x0 + 100, y0 + 165, (x0 + W) / 2, y0 + 181);
        // Remembers the number about to be written, for the comparison in Draw.
        paintedclusters = requestedclusters();
        std::snprintf(text, sizeof text, "%d", paintedclusters);
        valuetext(x0 + 126, y0 + 165, text);
        rightfield(y0 + 165, 340, "Max genes");
        std::snprintf(text, sizeof text, "%u", runsettings.maxprof);
        valuetext(right - 70, y0 + 165, text);

        grhalotext(x0 + 166, y0 + 190, "Normalization", true);
        labelcell(x0 + 10, y0 + 205, x0 + 150, y0 + 221, x0 + 14, "Logarithm");
        DrawYesNoBadge(x0 + W / 2 - 40, y0 + 205, runsettings.logfirst != 0);
        labelcell(x0 + 210, y0 + 205, x0 + 340, y0 + 221, x0 + 216, "Length one norm.");
        DrawYesNoBadge(right - 50, y0 + 205, runsettings.unitnorm != 0);
        labelcell(x0 + 10, y0 + 225, x0 + 150, y0 + 241, x0 + 14, "Zero-mean norm.");
        DrawYesNoBadge(x0 + W / 2 - 40, y0 + 225, runsettings.zeromean != 0);
        return;
    }

    // Advanced page.
    grhalotext(x0 + 156, y0 + 10, "Database information", true);
    const KvAnnotDB* db = chipprepared.annotdb.get();
    labelcell(x0 + 10, y0 + 25, x0 + 150, y0 + 41, x0 + 16, "Database size");
    valuecell(x0 + 150, y0 + 25, right - 10, y0 + 41);
    // Reads as lines, then matched genes out of all genes. Without a database the total comes from
    // the loaded data, so 6000 genes give "0 genes (0/6000)".
    std::snprintf(text, sizeof text, "%d genes (%d/%u)", db ? db->linecount : 0, db ? db->matchcount : 0,
                  db ? db->genecount : (inst ? inst->nbrobj : 0));
    valuetext(x0 + 186, y0 + 25, text);
    labelcell(x0 + 10, y0 + 45, x0 + 150, y0 + 61, x0 + 16, "WWW search engines");
    valuecell(x0 + 150, y0 + 45, right - 10, y0 + 61);
    std::snprintf(text, sizeof text, "%d", db ? db->QueryCount() : 0);
    valuetext(x0 + 186, y0 + 45, text);

    grhalotext(x0 + 146, y0 + 70, "Genetic Algorithm Status", true);
    // A missing population and generation -1 both count as initializing. The age below uses the
    // same flag, so it shows 0 until the first generation exists.
    const bool initialising = !pop || pop->generation == -1;
    labelcell(x0 + 10, y0 + 85, x0 + 150, y0 + 101, x0 + 16, "Generation");
    valuecell(x0 + 150, y0 + 85, right - 10, y0 + 101);
    if (initialising)
        std::snprintf(text, sizeof text, "Initializing");
    else
        std::snprintf(text, sizeof text, "%d", pop->generation);
    valuetext(x0 + 186, y0 + 85, text);
    labelcell(x0 + 10, y0 + 105, x0 + 150, y0 + 121, x0 + 16, "Age / Max Age");
    valuecell(x0 + 150, y0 + 105, right - 10, y0 + 121);
    // The maximum the run goes to now: an automatic continuation doubles it.
    std::snprintf(text, sizeof text, "%u / %u", initialising ? 0u : pop->age, pop ? pop->workmaxage : getmaxage());
    valuetext(x0 + 186, y0 + 105, text);
    labelcell(x0 + 10, y0 + 125, x0 + 150, y0 + 141, x0 + 16, "Evaluations done");
    valuecell(x0 + 150, y0 + 125, right - 10, y0 + 141);
    std::snprintf(text, sizeof text, "%u", pop ? pop->evaluations.load() : 0u);
    valuetext(x0 + 186, y0 + 125, text);

    // Three zeros stand in for a missing instance, so the loop and the bar can read the counters
    // without a test.
    const uint32_t zero[3] = {0, 0, 0};
    const uint32_t* counts = inst ? inst->counters : zero;
    static const char* const oplabels[3] = {"Initializations done", "Mutations done", "Crossovers done"};
    // The counters are in the order of the labels: initializations, mutations, crossovers. The
    // rows are 30 pixels apart, and drawoperationbar aims its connectors at their middles, so both
    // must be moved together.
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t top = y0 + 155 + 30 * k;
        labelcell(x0 + 210, top, x0 + 330, top + 16, x0 + 216, oplabels[k]);
        valuecell(x0 + 330, top, right - 10, top + 16);
        std::snprintf(text, sizeof text, "%u", counts[k]);
        valuetext(right - 60, top, text);
    }
    drawoperationbar(y0, counts);
}

// Draws a vertical bar divided in proportion to the three counters. It is first filled completely
// in the colour of the initializations; crossovers are then painted over it from the bottom and
// mutations above them, so what stays visible at the top is the share of the initializations. The
// x positions are fixed and just the heights follow y0.
void KvZMTabControl::drawoperationbar(int32_t y0, const uint32_t* counts) {
    const int32_t top = y0 + 155, bottom = y0 + 231;
    grsetcolor(0x000000);
    grsetfill(grfillsolid, 0x007F00);
    grrectangle(100, top, 130, bottom);
    for (int32_t i = 0; i < 10; ++i) {
        // Shades ten columns inward from both sides, darkest at the edge, which gives the bar a
        // rounded look; the two other parts are shaded the same way in their own colours.
        grsetcolor(0x004D00 + uint32_t(i) * 0x000500);
        grline(101 + i, top + 1, 101 + i, bottom - 2);
        grline(129 - i, top + 1, 129 - i, bottom - 2);
    }
    grbuttonface(80, 220, 48, "Refresh", 1, 16, 0x000000, 0);
    // 64-bit sums: three 32-bit counters can pass 2^31 together.
    const int64_t total = int64_t(counts[0]) + int64_t(counts[1]) + int64_t(counts[2]);
    // With nothing counted the plain bar and the button are already drawn, and leaving here avoids
    // the division by zero below.
    if (total == 0) return;
    const int64_t span = bottom - top - 1;
    // For counters 10, 50 and 40 the span is 75: crossovers take 75 * 40 / 100 = 30, so crosstop
    // is y0 + 200, and mutations take 37 (37.5 cut down), so muttop is y0 + 163. The product is
    // formed before the division, as the other order would give 0 for nearly every share.
    const int32_t crosstop = int32_t(bottom - span * int64_t(counts[2]) / total - 1);
    const int32_t muttop = int32_t(crosstop - span * int64_t(counts[1]) / total);
    // A line in three parts from the bar's right side at height "from" to the row of its counter
    // at height "to".
    auto connector = [](int32_t from, int32_t to, uint32_t colour) {
        grsetcolor(colour);
        grline(131, from, 151, from);
        grline(151, from, 180, to);
        grline(180, to, 199, to);
    };
    // Each line starts at the middle of its part and ends 8 pixels below the top of its row, half
    // the row's height: 163, 223 and 193 belong to the rows at 155, 215 and 185.
    connector((top + muttop) / 2, y0 + 163, 0x007F00);
    connector((crosstop + bottom) / 2, y0 + 223, 0xFF0000);
    connector((crosstop + muttop) / 2, y0 + 193, 0x0000FF);
    grfantrianglev(209, y0 + 193, 199, y0 + 193, 11, 0x0000FF);
    grfantrianglev(209, y0 + 223, 199, y0 + 223, 11, 0xFF0000);
    grfantrianglev(209, y0 + 163, 199, y0 + 163, 11, 0x007F00);
    grsetcolor(0xFF0000);
    grsetfill(grfillsolid, 0xFF0000);
    grrectangle(101, crosstop, 129, bottom - 1);
    for (int32_t i = 0; i < 10; ++i) {
        grsetcolor(0xA50000 + uint32_t(i) * 0x090000);
        grline(101 + i, crosstop, 101 + i, bottom - 2);
        grline(129 - i, crosstop, 129 - i, bottom - 2);
    }
    grsetcolor(0x0000FF);
    grsetfill(grfillsolid, 0x0000FF);
    // Painted after the crossovers and down to crosstop, so the mutations cover the row where the
    // two parts meet.
    grrectangle(101, muttop - 1, 129, crosstop);
    for (int32_t i = 0; i < 10; ++i) {
        grsetcolor(0x0000A5 + 9u * uint32_t(i));
        grline(101 + i, muttop - 1, 101 + i, crosstop - 1);
        grline(129 - i, muttop - 1, 129 - i, crosstop - 1);
    }
}

// Handles the two buttons of the General page and the Refresh button of the Advanced page; the
// result is 0 whether or not something was hit.
int32_t KvZMTabControl::PageMouseDownInRect(int32_t tab, int32_t, int32_t, int32_t, int32_t, int32_t x, int32_t y) {
    if (tab == 0) {
        if (pcabutton->Click(x, y)) {
            pcabutton->Draw();
            hostcb.repaint();
            // Without loaded data the click just redraws the button. The window object is
            // destroyed as soon as Show returns.
            if (inst) {
                auto window = std::make_unique<ShowPCAWindow>("PCA Axis", 600, 400, inst, pop);
                window->Show();
            }
        }
        if (copybutton->Click(x, y)) {
            individual* best = pop ? pop->master : nullptr;
            auto* chip = dynamic_cast<chipindi*>(best);
            // A text needs an initialised best individual that really is a chipindi. The cast
            // gives null for a missing best as well as for another type, and best is tested before
            // its flag is read.
            if (!best || !best->initialised || !chip) {
                showmsg(-1, "There is no clustering solution available yet.\nPlease run the clustering process.");
            } else {
                KvString text;
                if (!chip->writemethodsparagraph(text)) {
                    showmsg(-1, "Cannot create the text.");
                } else {
                    hostcb.txt2clipboard(text.text());
                    showmsg(0, "A textual description of the clustering\nprocess is now available in clipboard,\n"
                               "ready to be pasted into your document.");
                }
            }
            // Reached after success and after both failures, so the button is redrawn in each
            // case.
            copybutton->Draw();
            hostcb.repaint();
        }
    } else if (tab == 1) {
        // Position, size and text must match the grbuttonface call in drawoperationbar, otherwise
        // the click area and the visible button part.
        if (grbuttonpress(80, 220, 48, x, y, "Refresh", 16, 0)) {
            // Draw sets this flag by itself just when the number of clusters has changed, so new
            // counters or a new generation need it set here.
            redrawpending = 1;
            Draw(false);
        }
    }
    return 0;
}

// R in either case does the same as the Refresh button, on the Advanced page alone.
int32_t KvZMTabControl::PageKeyDown(int32_t tab, uint8_t key, uint8_t, int32_t, int32_t) {
    if (tab == 1 && (key == 'r' || key == 'R')) {
        redrawpending = 1;
        Draw(false);
    }
    return 0;
}

const char* KvZMTabControl::TabHint(int32_t tab) {
    if (tab == 0) return "This tab panel gives you information\nabout the currently loaded file";
    if (tab == 1) return "This tab panel gives you information\nabout the algorithm";
    return nullptr;
}

// The copy button is asked first and the answer of the PCA button is returned as it is; the
// Advanced page has no mouse hints.
const char* KvZMTabControl::PageMouseHint(int32_t tab, int32_t x, int32_t y) {
    if (tab != 0) return nullptr;
    if (const char* h = copybutton->HintAt(x, y)) return h;
    return pcabutton->HintAt(x, y);
}
