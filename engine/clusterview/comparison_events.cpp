// The comparison's pointer, key, hint and popup events (window 4).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/curves_inspector.h"
#include "engine/app/gene_texts.h"
#include "engine/app/list_inspector.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/graph_comperator.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/fitness.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"
#include "engine/graphics/grenv.h"
#include "engine/clusterview/view_parts.h"

namespace {

constexpr const char* busymessage =
    "The algorithm is currently running,\nit must be stopped before activating\nthis command.";

// Shows the message itself when a run is active, so callers test it last, after the conditions
// that should fail silently.
bool busy() {
    if (hostcb.ggastate() == 0) return false;
    showmsg(-1, "%s", busymessage);
    return true;
}

struct popupentry {
    const char* code;
    int32_t item[4];  // item number in popup kinds 1, 2, 3, 4; -1 not offered
};
// Item numbers count the separators too: in the cluster menu "-" is item 2, so incorporating is
// item 3. The numbers must be changed together with the menu arrays in `PopupMenu`.
constexpr popupentry popupcommands[] = {
    {"GNAM", {0, -1, -1, -1}},  {"CNAM", {1, 0, -1, -1}},  {"INCO", {3, 2, -1, -1}}, {"ALIG", {4, -1, -1, -1}},
    {"TIDY", {5, 3, -1, -1}},   {"EVAL", {7, 5, -1, -1}},  {"GSCF", {8, 6, -1, -1}}, {"INSP", {10, -1, -1, -1}},
    {"PINS", {11, -1, -1, -1}}, {"DISP", {13, 8, -1, -1}}, {"AREA", {15, 10, 0, 3}}, {"LINK", {-1, -1, -1, 0}},
    {"CLIN", {-1, -1, -1, 1}},
};

}  // namespace

// The command code of a popup choice, or null.
const char* comparisonpopupcode(int32_t kind, int32_t choice) {
    // Kind 0, which `PopupMenu` leaves behind over the toolbar, gives null here, and so does the
    // number of a separator.
    if (kind < 1 || kind > 4) return nullptr;
    for (const popupentry& e : popupcommands)
        if (e.item[kind - 1] == choice) return e.code;
    return nullptr;
}

// ---- hits ---------------------------------------------------------------------------------

const char* GraphComperator::HitCluster(int32_t x, int32_t y, bool testonly) {
    // With `testonly` the selection and the picture stay untouched, so hovering can use the same
    // test as a press. The text in `detail` is rewritten by either use, and the returned pointer
    // holds only until the next change to it.
    if (!testonly) {
        grabbed = 0;
        selectedslot = noslot;
        selectedcluster = -1;
    }
    if (!displayed || y < 64) return nullptr;
    // Distance between column starts, from a left margin of 20. At width 1000 with four columns of
    // 100 it is 860 / 3 = 286. Then x = 600 falls to column 2, which starts at 592; x = 700 also
    // gives column 2 but lies right of its boxes, so nothing is hit.
    const int32_t s = displayed > 1 ? (width - columnwidth - 40) / (displayed - 1) : 0;
    const int32_t p = s > 0 ? std::min<int32_t>(x / s, displayed - 1) : 0;
    const classstr& c = At(p);
    const int32_t cx = 20 + p * s;
    const comparecluster* hit = nullptr;
    int32_t hitindex = -1;
    if (x >= cx && x <= cx + columnwidth) {
        // The column is selected even where no box is hit, which is how the popup comes to offer
        // the classification menu.
        if (!testonly) selectedslot = order[size_t(p)];
        const int32_t u = ScreenToUnits(y);
        // Boxes are stored in units, so their height of 20 pixels is converted before the
        // comparison.
        const int32_t box = HeightToUnits(20);
        for (int32_t k = 0; k < int32_t(c.clusters.size()); ++k) {
            const comparecluster& cl = c.clusters[size_t(k)];
            if (cl.y < u && u < cl.y + box) {
                hit = &cl;
                hitindex = k;
                break;
            }
        }
        // Only a press on a box arms dragging; `MouseOk4Drag` answers from `grabbed`.
        if (hit && !testonly) {
            selectedcluster = hitindex;
            grabbed = 1;
        }
    }
    if (!testonly) Redraw();
    if (!hit || (!testonly && !grabbed)) return nullptr;
    char line[400];
    detail = "Classification : " + c.name + "\n";
    // The outlier cluster, when there is one, is last and is included in `clustercount`. It is
    // therefore taken off and named separately: 8 clusters print as 7 +1.
    const bool lastoutlier = !c.clusters.empty() && c.clusters.back().outlier;
    if (lastoutlier)
        std::snprintf(line, sizeof line, "Number of clusters : %d +1 outliers cluster\n", int32_t(c.clustercount) - 1);
    else
        std::snprintf(line, sizeof line, "Number of clusters : %d\n", int32_t(c.clustercount));
    detail += line;
    if (c.qualityknown()) {
        std::snprintf(line, sizeof line, "Fit value : %.2f\n", c.quality);
        detail += line;
    }
    if (!c.clusternames[size_t(hitindex)].empty()) detail += "Cluster name : " + c.clusternames[size_t(hitindex)] + "\n";
    std::snprintf(line, sizeof line, "Cluster size : %d", hit->size);
    detail += line;
    return detail.c_str();
}

// Searches column by column and answers the first link hit. Distances are in pixels across and in
// units down, since box positions are stored in units. Only a hit on an ordinary link is
// remembered, with `linkstate` set to "NORM"; links touching an outlier cluster give a text but no
// popup target. The text lives in `detail`.
const char* GraphComperator::HitLink(int32_t x, int32_t y, chipindi*) {
    // Cleared before the search, so that a miss cannot leave an earlier link open to the popup
    // commands.
    std::strcpy(linkstate, "NONE");
    const int32_t halfbox = HeightToUnits(10);
    const int32_t u = ScreenToUnits(y);
    const int32_t eight = HeightToUnits(8);
    for (int32_t p = 0; p + 1 < displayed; ++p) {
        const classstr& c = At(p);
        const classstr& next = At(p + 1);
        for (int32_t k = 0; k < int32_t(c.clusters.size()); ++k) {
            const comparecluster& cl = c.clusters[size_t(k)];
            for (int32_t l = 0; l < cl.linkcount(); ++l) {
                const int32_t t = cl.linktargets[size_t(l)];
                const int32_t g = cl.linkcounts[size_t(l)];
                const comparecluster& tc = next.clusters[size_t(t)];
                const int32_t x1 = cl.x + columnwidth, x2 = tc.x;
                const int32_t y1 = cl.y + halfbox, y2 = tc.y + halfbox;
                // Writes one gene per line, at most 32, then dots when more exist. The fits come
                // from the left classification and are printed as percentages, so 0.25 becomes
                // 25.00. A fit of 1e29 or more counts as unknown and is left out.
                auto listtext = [&](bool fits) {
                    detail.clear();
                    char line[400];
                    const int32_t shown = std::min(g, 32);
                    for (int32_t i = 0; i < shown; ++i) {
                        int32_t place = -1;
                        const int32_t gene = CommonMember(order[size_t(p)], k, order[size_t(p) + 1], t, i, &place);
                        if (gene < 0) {
                            txtprintf(0, "Internal error \n");
                            continue;
                        }
                        // `positions` leads from a gene number to its place in `genes`, which is
                        // ordered otherwise.
                        const float fit = c.genes[c.positions[size_t(gene)]].fit;
                        if (fits && fit < 1e29f)
                            std::snprintf(line, sizeof line, "%2d %s    %.2f", i + 1, genename(uint32_t(gene)),
                                          double(fit) * 100.0);
                        else if (fits)
                            std::snprintf(line, sizeof line, "%2d %s ", i + 1, genename(uint32_t(gene)));
                        else
                            std::snprintf(line, sizeof line, "%2d %s", i + 1, genename(uint32_t(gene)));
                        if (!detail.empty()) detail += '\n';
                        detail += line;
                    }
                    if (g > 32) detail += "\n...";
                    return detail.c_str();
                };
                if (cl.outlier || tc.outlier) {
                    // The same quarter points as in `DrawLink`, here with the heights in units.
                    const int32_t xa = (x2 + 3 * x1) / 4, ya = (y2 + 3 * y1) / 4;
                    const int32_t xb = (x1 + 3 * x2) / 4, yb = (y1 + 3 * y2) / 4;
                    if (g > 4) {
                        const bool near = (std::abs(x - xa) <= 4 && std::abs(u - ya) <= eight) ||
                                          (std::abs(x - xb) <= 4 && std::abs(u - yb) <= eight);
                        if (near && showoutliers) return listtext(false);
                    } else {
                        // With few genes each mark stands for one gene, so the answer is that
                        // gene's name instead of a list.
                        for (int32_t i = 0; i < g; ++i) {
                            const int32_t off = 5 * (g / 2) - 5 * i;
                            const bool near = (std::abs(x - xa) <= 4 && std::abs(u - (ya - off)) <= eight) ||
                                              (std::abs(x - xb) <= 4 && std::abs(u - (yb - off)) <= eight);
                            if (!near) continue;
                            const int32_t gene = CommonMember(order[size_t(p)], k, order[size_t(p) + 1], t, i, nullptr);
                            if (gene < 0) continue;
                            detail = std::string("ORF ") + genename(uint32_t(gene));
                            return detail.c_str();
                        }
                    }
                    // An outlier link has no box in its middle, so the test below does not apply.
                    continue;
                }
                const int32_t mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
                // The 15 pixels to either side match the half width of the number box that
                // `DrawLink` paints.
                if (std::abs(x - mx) <= 15 && std::abs(u - my) <= eight) {
                    // `PopupCommand` reads these later to collect the link's genes, so they must
                    // describe the link shown as long as `linkstate` is "NORM".
                    linkleft = p;
                    linkright = p + 1;
                    linkcluster = k;
                    linktarget = t;
                    linkindex = l;
                    std::strcpy(linkstate, "NORM");
                    return listtext(true);
                }
            }
        }
    }
    return nullptr;
}

// ---- presses ---------------------------------------------------------------------------------

const char* GraphComperator::MouseDown(int32_t x, int32_t y, chipindi* solution) {
    grselectdevice(4);
    // The chain below stops at the first control that takes the press. Its result is a text to
    // show for a cluster or link, and null for everything else.
    auto click = [&](int32_t b) { return buttons[size_t(b)]->Click(x, y); };
    if (click(bspreadvert)) {
        if (selectedslot != noslot) SpreadColumn(selectedslot);
        Redraw();
    } else if (click(bspreadall)) {
        for (int32_t p = 0; p < displayed; ++p) SpreadColumn(order[size_t(p)]);
        Redraw();
    } else if (click(bpaste)) {
        if (!busy()) {
            // After a successful paste the columns are spread and coloured before the one redraw.
            // Otherwise only the button is painted again, as the rest has not changed.
            if (PasteFromClipboard(solution)) {
                SpreadAll();
                MatchColors(solution);
                Redraw();
            } else {
                buttons[bpaste]->Draw();
                hostcb.repaint();
            }
        }
    } else if (click(bcopy)) {
        CopyToClipboard();
    } else if (slider->HitValueBox(x, y)) {
        char answer[256];
        std::snprintf(answer, sizeof answer, "%.2f", double(slider->value));
        // The host edits the buffer in place, so it is filled with the current value first and
        // terminated again afterwards.
        if (hostcb.gettext("Minimum fit (0..100%) to show items:", answer)) {
            answer[sizeof answer - 1] = '\0';
            char* end = nullptr;
            const double v = std::strtod(answer, &end);
            // Written as a negated range test, so that "nan", which `strtod` accepts, is refused
            // too. `end == answer` catches input without a number.
            if (end == answer || !(v >= 0.0 && v <= 100.0)) {
                showmsg(-1, "Not a valid value");
            } else {
                // The slider and `lowfitfilter` must stay equal while at rest, because `MouseDrop`
                // takes a difference as a change still to be applied.
                slider->value = float(v);
                lowfitfilter = float(v);
                Redraw();
            }
        }
    } else if (outlierbox->Click(x, y)) {
        showoutliers = outlierbox->checked;
        Redraw();
    } else if (click(baddcurrent)) {
        if (!busy() && solution) {
            char name[64];
            const int32_t generation = solution->pop ? solution->pop->generation : 0;
            const uint32_t age = solution->pop ? solution->pop->age : 0;
            std::snprintf(name, sizeof name, "Gen %d Age %d", generation, int32_t(age));
            const int32_t slot = AddClassification(solution->groupof.get(), solution->groupcapacity, solution->nbrobj,
                                                   false, name, true, noslot, solution, unknownquality, nullptr);
            // A negative slot means that nothing was added; names, spreading and colours are then
            // left alone.
            if (slot >= 0) {
                CopyClusterNames(solution, slot);
                SpreadAll();
                MatchColors(solution);
            }
            Redraw();
        }
    } else if (click(bupdatecurrent)) {
        // Replaces the selected classification in its own slot and under its old name, where
        // adding takes a new slot and builds a name from generation and age.
        if (!busy() && solution && selectedslot != noslot) {
            const int32_t slot = AddClassification(solution->groupof.get(), solution->groupcapacity, solution->nbrobj,
                                                   false, slots[selectedslot].name.c_str(), false, selectedslot,
                                                   solution, unknownquality, nullptr);
            if (slot >= 0) {
                CopyClusterNames(solution, slot);
                const int32_t p = PositionOf(slot);
                // The new grouping can upset the order of its own boxes and those of both
                // neighbours. Each pass changes what the next column is measured against, so the
                // three are improved in turn, five times.
                for (int32_t round = 0; round < 5; ++round)
                    for (int32_t q : {p - 1, p, p + 1})
                        if (q >= 0 && q < displayed) ImproveColumnOrder(q, false);
                SpreadAll();
                MatchColors(solution);
            }
            Redraw();
        }
    } else if (click(bremoveselected)) {
        RemoveSelected();
        Redraw();
    } else if (click(bremoveall)) {
        if (askyesno(0, "This will remove all classifications\nProceed ?")) {
            RemoveAll();
            Redraw();
        } else {
            // Declining leaves everything in place, so painting the button again is enough.
            buttons[bremoveall]->Draw();
            hostcb.repaint();
        }
    } else if (click(bopenscheme)) {
        if (displayed < maxcolumns && !busy()) {
            OpenSchemes(solution);
            SpreadAll();
            Redraw();
        }
    } else if (click(bsavescheme)) {
        SaveScheme();
        DrawToolbar();
        hostcb.repaint();
    } else if (click(bspreadsheet) || click(bgraphics)) {
        // One branch serves both buttons and tells them apart by x, which works because the
        // spreadsheet button lies to the right: at width 1000 they start at 925 and 850.
        spreadsheet = x >= buttons[bspreadsheet]->x ? 1 : 0;
        DrawToolbar();
        Draw();
        hostcb.repaint();
    } else if (click(bmatchcolors)) {
        MatchColors(solution);
        Redraw();
    } else if (y > 63) {
        if (!spreadsheet) {
            // Boxes come before links. `HitCluster` has by then already updated the selection and
            // redrawn, even when the press turns out to be on a link.
            const char* text = HitCluster(x, y, false);
            return text ? text : HitLink(x, y, solution);
        }
        int32_t row = -1;
        const int32_t r = table->MouseDown(x, y, &row);
        // On 1 the table is drawn again before the repaint; on 3 the repaint alone follows.
        if (r == 1) {
            tablechanged();
        } else if (r == 3) {
            hostcb.repaint();
        }
    }
    return nullptr;
}

// The step that makes a new slider value count: the links are filtered by `lowfitfilter`, not by
// the slider.
void GraphComperator::filtermoved() {
    lowfitfilter = slider->value;
    Redraw();
}

void GraphComperator::tablechanged() {
    table->Draw();
    hostcb.repaint();
}

void GraphComperator::DragCluster(int32_t y, bool moving) {
    if (selectedslot == noslot || selectedcluster < 0) return;
    classstr& c = slots[selectedslot];
    if (selectedcluster >= int32_t(c.clusters.size())) return;
    // Keeps the box inside the column area. The inner `max` keeps the upper bound from falling
    // below 84 in a window less than 104 high, since `std::clamp` needs ordered bounds.
    const int32_t u = ScreenToUnits(std::clamp(y, 84, std::max(84, height - 20)));
    comparecluster& cl = c.clusters[size_t(selectedcluster)];
    // Skips redraws while the pointer stays on the same unit. The drop passes false and so always
    // paints the final state.
    if (moving && u == cl.y + 10) return;
    // The pointer holds the box 10 units below its top: at height 580, y = 330 is 500 units and
    // the top becomes 490.
    cl.y = int16_t(u - 10);
    grselectdevice(4);
    Draw();
    hostcb.repaint();
}

bool GraphComperator::MouseOk4Drag(int32_t x, int32_t y) {
    // The slider gets its press here and not in `MouseDown`, which only looks at the slider's
    // value box.
    if (y <= 44) return slider->MouseDown(x, y);
    if (spreadsheet) return table->MouseOk4Drag(x, y);
    return grabbed != 0;
}

bool GraphComperator::MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    grselectdevice(4);
    if (slider->dragging) {
        const float before = slider->value;
        slider->MouseDrag(x0, y0, x, y);
        // During the drag only the slider changes. The links keep the old filter until the drop,
        // which avoids a full redraw at each step.
        if (slider->value != before) hostcb.repaint();
        return true;
    }
    if (spreadsheet) {
        if (table->MouseDrag(x0, y0, x, y)) hostcb.repaint();
        return true;
    }
    if (grabbed) DragCluster(y, true);
    return true;
}

bool GraphComperator::MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    grselectdevice(4);
    if (slider->dragging) {
        slider->MouseUp();
        // Dropping the slider where it started costs no redraw.
        if (slider->value != lowfitfilter) filtermoved();
        return true;
    }
    if (spreadsheet) {
        if (table->MouseDrop(x0, y0, x, y)) tablechanged();
        return true;
    }
    if (grabbed) DragCluster(y, false);
    return true;
}

void GraphComperator::MouseWheel(int32_t x, int32_t y, int32_t delta) {
    grselectdevice(4);
    // Over the toolbar the wheel moves the filter; below it only the table scrolls, as the graphic
    // view has nothing to scroll.
    if (y < 65) {
        if (slider->MouseWheel(x, y, delta)) filtermoved();
        return;
    }
    if (!spreadsheet) return;
    table->MouseWheel(delta);
    hostcb.repaint();
}

// The pointer's height decides who gets the key: the slider above 64, then the table, then the
// graphic view. The answer is false only after key 8 has removed the selected classification.
bool GraphComperator::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    grselectdevice(4);
    if (y < 64) {
        if (slider->KeyDown(key, modifiers, x, y)) filtermoved();
        return true;
    }
    if (spreadsheet) {
        if (table->KeyDown(key, modifiers, x, y)) tablechanged();
        return true;
    }
    if (key == 8) {
        if (selectedslot == noslot) return true;
        RemoveSelected();
        Redraw();
        return false;
    }
    if (key == 'A' || key == 'a') {
        for (int32_t p = 0; p < displayed; ++p) SpreadColumn(order[size_t(p)]);
        Redraw();
    } else if ((key == 'I' || key == 'i') && selectedslot != noslot) {
        // All columns are spread evenly before the paths are arranged to the right of the selected
        // one, so the result does not depend on boxes dragged earlier. The popup's "INCO" takes
        // the same two steps.
        for (int32_t p = 0; p < displayed; ++p) SpreadColumn(order[size_t(p)]);
        ArrangeRight(selectedslot, true);
        Redraw();
    }
    return true;
}

// Leaves the text empty when nothing is under the pointer. Toolbar, table and graphic view are
// told apart first, so a hint comes only from what is on show.
void GraphComperator::MouseHint(int32_t x, int32_t y, std::string& text) {
    text.clear();
    if (y < 64) {
        for (const auto& b : buttons)
            if (const char* h = b->HintAt(x, y)) {
                text = h;
                return;
            }
        if (slider->HitTest(x, y)) {
            text = "Drag to change\nlow-fit filter value";
            return;
        }
        if (const char* h = outlierbox->HintAt(x, y)) text = h;
        return;
    }
    if (spreadsheet) {
        // Zeroed, so that the hint is empty if the table writes nothing.
        char hint[KvTable::titlesize + 32] = {};
        table->HeaderHint(x, y, hint);
        text = hint;
        return;
    }
    // The test-only form is needed here: a plain hit test would move the selection as the pointer
    // passes.
    if (HitCluster(x, y, true)) {
        text = "Drag this cluster or press 'I'\nto incorporate path(s)\nKeep mouse down for details\non this cluster";
        return;
    }
    for (int32_t p = 0; p < displayed; ++p) {
        const classstr& c = At(p);
        const int32_t cx = c.clusters.empty() ? 20 : c.clusters[0].x;
        if (c.diskbased && x > cx - 15 && x < cx - 3 && y >= 70 && y <= 80) {
            text = "Classification loaded from disk";
            return;
        }
    }
}

// ---- popup -----------------------------------------------------------------------------------

int32_t GraphComperator::PopupMenu(int32_t x, int32_t y, const char** items, chipindi* solution) {
    // Stays 0 over the toolbar, so a choice arriving later finds no command.
    popupkind = 0;
    if (y < 64) return 0;
    HitCluster(x, y, false);
    // The hit test above also arms dragging, which must not follow from opening a menu.
    grabbed = 0;
    static const char* const clustermenu[] = {
        "Rename cell", "Rename classification", "-", "Incorporate Path on the right", "Align path on the right",
        "Tidy all on the right", "-", "Evaluate by current Clustering Criterion", "Save classification as GeneSpring File",
        "-", "Inspect gene list", "View profiles", "-", "Display in graphical windows", "-", "Save Image Area", nullptr};
    static const char* const columnmenu[] = {
        "Rename classification", "-", "Incorporate Path on the right", "Tidy all on the right", "-",
        "Evaluate by current Clustering Criterion", "Save classification as GeneSpring File", "-",
        "Display in graphical windows", "-", "Save Image Area", nullptr};
    static const char* const linkmenu[] = {"Inspect link gene list", "View profiles", "-", "Save Image Area", nullptr};
    static const char* const areamenu[] = {"Save Image Area", nullptr};
    const char* const* menu = areamenu;
    // From the most specific target to the least: box, column, link, empty area. A link is looked
    // for only when no column is selected, and only an ordinary link gets the link menu.
    if (selectedslot != noslot && selectedcluster >= 0) {
        popupkind = 1;
        menu = clustermenu;
    } else if (selectedslot != noslot) {
        popupkind = 2;
        menu = columnmenu;
    } else if (HitLink(x, y, solution) && std::strcmp(linkstate, "NORM") == 0) {
        popupkind = 4;
        menu = linkmenu;
    } else {
        popupkind = 3;
    }
    int32_t n = 0;
    // Copies pointers to static texts, so they stay valid after the return. The caller's array
    // needs room for 17 entries: the cluster menu has 16 and the closing null follows.
    for (; menu[n]; ++n) items[n] = menu[n];
    items[n] = nullptr;
    return 1;
}

namespace {

// The genes of a list sorted by ascending fit, with the fits when all are known.
struct inspectlist {
    // `genes` and `fits` run in parallel and must be filled in pairs.
    std::vector<uint32_t> genes;
    std::vector<float> fits;
    bool allknown = true;
    // Sorts an index list and then applies it to both vectors, which keeps each fit with its gene.
    // Equal fits fall back to the gene number. `allknown` is settled on the way: a single fit of
    // 1e29 or more clears it.
    void sort() {
        std::vector<size_t> idx(genes.size());
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
        std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            return fits[a] != fits[b] ? fits[a] < fits[b] : genes[a] < genes[b];
        });
        std::vector<uint32_t> g(idx.size());
        std::vector<float> f(idx.size());
        for (size_t i = 0; i < idx.size(); ++i) {
            g[i] = genes[idx[i]];
            f[i] = fits[idx[i]];
            allknown &= f[i] < 1e29f;
        }
        genes.swap(g);
        fits.swap(f);
    }
    // Sorted, in the list inspector (its fits when all are known, in the
    // cluster's colour) or, for `profiles`, as profiles in the curves
    // inspector.
    void show(bool profiles, const char* label, const comparecluster& cluster) {
        // Must come first, because `allknown`, which decides below whether the fits are passed on,
        // is only settled by sorting.
        sort();
        if (!profiles) {
            ListInspector inspector("Inspect Gene List", 500, 260, genes.data(), int32_t(genes.size()), label,
                                    cluster.outlier ? 0x0000FF : cluster.colour, allknown ? fits.data() : nullptr);
            inspector.Show();
            return;
        }
        txtprintf(0x10000FF, "Inspect profiles\n");
        opencurvesinspector("Profiles Inspector", genes.data(), int32_t(genes.size()), label);
    }
};

}  // namespace

// Acts on what `PopupMenu` left behind: the popup kind, the selection and the remembered link. The
// choice is first turned into a code, so that one branch serves the same command in different
// menus. Each branch checks its own target again, and a choice without a code does nothing.
void GraphComperator::PopupCommand(int32_t choice, chipindi* solution) {
    const char* code = comparisonpopupcode(popupkind, choice);
    if (!code) return;
    const std::string c = code;
    classstr* col = selectedslot != noslot ? &slots[selectedslot] : nullptr;
    // The index is checked against the present cluster count, so a selection from before a change
    // cannot reach past the end.
    const bool cluster = col && selectedcluster >= 0 && selectedcluster < int32_t(col->clusters.size());
    if (c == "GNAM" && cluster) {
        char answer[256];
        const std::string& now = col->clusternames[size_t(selectedcluster)];
        std::snprintf(answer, sizeof answer, "%s", now.empty() ? "Name" : now.c_str());
        if (hostcb.gettext("New name for this cluster :", answer)) {
            answer[sizeof answer - 1] = '\0';
            SetClusterName(selectedslot, selectedcluster, answer);
            Redraw();
        }
    } else if (c == "CNAM" && col) {
        char answer[256];
        std::snprintf(answer, sizeof answer, "%s", col->name.c_str());
        // An empty classification name is refused, while the cluster rename above accepts one.
        if (hostcb.gettext("New name for this classification :", answer) && answer[0]) {
            answer[sizeof answer - 1] = '\0';
            col->name = answer;
            // The table's column titles are set from the names, so they have to be written again.
            SetupTableColumns();
            grselectdevice(4);
            Draw();
            hostcb.repaint();
        }
    } else if (c == "INCO" && col) {
        for (int32_t p = 0; p < displayed; ++p) SpreadColumn(order[size_t(p)]);
        ArrangeRight(selectedslot, true);
        hostcb.repaint();
    } else if (c == "ALIG" && cluster) {
        AlignPathRight(selectedslot, selectedcluster);
        hostcb.repaint();
    } else if (c == "TIDY" && col) {
        ArrangeRight(selectedslot, false);
        hostcb.repaint();
    } else if (c == "EVAL" && col) {
        // In Gaussian mode without the correlated variant there is only a message and no
        // evaluation.
        if (gaussianmode.load() && !gmixcorrelated)
            showmsg(-1, "Sorry, cannot evaluate in standard Gaussians.");
        else
            EvaluateColumn(selectedslot, solution, true);
    } else if (c == "GSCF") {
        WriteGeneSpringFile();
    } else if ((c == "INSP" || c == "PINS") && cluster) {
        const comparecluster& cl = col->clusters[size_t(selectedcluster)];
        inspectlist list;
        // A cluster's genes lie together in `genes`, from `first` on: first 40 and size 3 cover
        // entries 40, 41 and 42.
        for (int32_t r = cl.first; r < cl.first + cl.size; ++r) {
            list.genes.push_back(uint32_t(col->genes[size_t(r)].gene));
            list.fits.push_back(col->genes[size_t(r)].fit);
        }
        const std::string& name = col->clusternames[size_t(selectedcluster)];
        list.show(c == "PINS", name.empty() ? nullptr : name.c_str(), cl);
    } else if ((c == "LINK" || c == "CLIN") && std::strcmp(linkstate, "NORM") == 0 && linkleft >= 0 &&
               linkright < displayed) {
        const classstr& left = At(linkleft);
        const comparecluster& cl = left.clusters[size_t(linkcluster)];
        const int32_t g = cl.linkcounts[size_t(linkindex)];
        inspectlist list;
        // Runs over the full count of the link, so genes hidden by the low-fit filter are listed
        // as well.
        for (int32_t i = 0; i < g; ++i) {
            const int32_t gene = CommonMember(order[size_t(linkleft)], linkcluster, order[size_t(linkright)], linktarget,
                                              i, nullptr);
            if (gene < 0) {
                txtprintf(0, "Internal error\n");
                list.genes.push_back(0);
                list.fits.push_back(12345.0f);
                continue;
            }
            list.genes.push_back(uint32_t(gene));
            list.fits.push_back(left.genes[left.positions[size_t(gene)]].fit);
        }
        list.show(c == "CLIN", "List created from a classification link", cl);
    } else if (c == "DISP" && col && solution && solution->pop) {
        if (resultparts.header && resultparts.header->strip) resultparts.header->strip->position = 0;
        // Both arrays are indexed by gene number and so need an entry for each of the `genecount`
        // genes, whatever the order in the column.
        std::vector<uint32_t> classof(genecount, 0);
        std::vector<uint8_t> unclassified(genecount, 0);
        std::vector<const char*> names(col->clusters.size(), nullptr);
        for (const comparegene& r : col->genes) {
            classof[size_t(r.gene)] = uint32_t(r.cluster);
            unclassified[size_t(r.gene)] = r.outlier;
        }
        // Unnamed clusters keep a null pointer instead of an empty text.
        for (size_t k = 0; k < names.size(); ++k)
            if (!col->clusternames[k].empty()) names[k] = col->clusternames[k].c_str();
        // Only borrows: it points into the local vectors and the column's name strings, which
        // therefore have to stay unchanged until `restartfrom` returns.
        chipclassification cls;
        cls.nbrobj = genecount;
        cls.classof = classof.data();
        cls.unclassified = unclassified.data();
        cls.classcount = col->clustercount;
        cls.hasunclassifiedclass = col->hasoutliers;
        cls.names = names.data();
        solution->pop->restartfrom(&cls, 0);
    } else if (c == "AREA") {
        SaveImageArea();
    }
}

// Paints the comparison once at the size chosen for the picture by giving the view that size for a
// moment, then puts the old size back. The off-screen area is allocated before the dialog and
// freed on every path, also when the dialog is cancelled.
void GraphComperator::SaveImageArea() {
    hostcb.GrOffScreenAlloc(4, 2050, 2250);
    int32_t w = width - 2, h = height - 66;
    // The size that comes back is checked against the limits again, because it goes straight into
    // the layout and must fit the off-screen area.
    if (hostcb.getsavegrwinareadata(800, 2000, 400, 2000, &w, &h, "HowTo/HowToSaveImagesPC.htm") && w >= 800 &&
        w <= 2000 && h >= 400 && h <= 2000) {
        const int32_t oldw = width, oldh = height;
        // The margins stand for the toolbar and the border left out of the picture. A choice of
        // 1000 by 600 gives a view of 1002 by 666, of which the area from (1, 65) to (1001, 665)
        // is saved.
        width = w + 2;
        height = h + 66;
        whitebackground = 1;
        // Columns have to be placed for the new width before painting, and again after the old
        // width is back.
        LayoutColumnX();
        Redraw();
        hostcb.savegrwinarea(4, 1, 65, width - 1, height - 1);
        width = oldw;
        height = oldh;
        whitebackground = 0;
        LayoutColumnX();
    }
    hostcb.GrOffScreenFree(4);
}
