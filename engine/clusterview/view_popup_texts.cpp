// The texts of the cluster view's popups: the scene menus by kind and
// view, and window 2's raw values as clipboard text.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/clusterview/view_events.h"
#include "engine/core/fitness.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"

// Builds two texts from scratch on each call and keeps no state between calls. The menu is a fixed
// list chosen by kind, any other kind taking the default list, and a 3D view adds the three cube
// entries. The clipboard text is a tab-separated table for one gene: its heading rows come from
// curmatrix and its value rows from KvZMRawTable, one column per measure.
std::vector<std::string> scenepopupitems(int32_t kind, bool threed) {
    const std::vector<std::string> cube = {"Copy 3D Cube position", "Paste 3D Cube position", "Reset 3D Cube parameters"};
    std::vector<std::string> items;
    auto add = [&](std::initializer_list<const char*> l) {
        for (const char* s : l) items.push_back(s);
    };
    switch (kind) {
    case 0:
        add({"Select Item", "Hide group (X)", "Best point of view from this cluster",
             "Show this Cluster in Closest Clusters", "-", "Show All (A)", "Invert Selection (I)"});
        if (threed) {
            add({"-"});
            items.insert(items.end(), cube.begin(), cube.end());
        }
        break;
    case 1:
        add({"Show All (A)", "Invert Selection (I)", "-"});
        if (threed) {
            // The cube entries stand before the save entry here, so their separator follows them;
            // in the other kinds they end the list and it precedes them.
            items.insert(items.end(), cube.begin(), cube.end());
            add({"-"});
        }
        add({"Save Image Area"});
        break;
    case 2:
        add({"Hide group (X)", "-", "Show All (A)", "Invert Selection (I)"});
        if (threed) {
            add({"-"});
            items.insert(items.end(), cube.begin(), cube.end());
        }
        break;
    default:
        add({"Select Item", "-", "Show All (A)", "Invert Selection (I)"});
        if (threed) {
            add({"-"});
            items.insert(items.end(), cube.begin(), cube.end());
        }
        break;
    }
    return items;
}

std::string rawvaluestext(chipindi* indi, int32_t gene) {
    std::string out;
    // An index out of range and an empty slot in objdata both end as null, which returns an empty
    // text.
    const objdatatype* rec = gene >= 0 && size_t(gene) < curmatrix.objdata.size() ? curmatrix.objdata[size_t(gene)] : nullptr;
    if (!indi || !rec) return out;
    const uint32_t n = curmatrix.nbrmeasures;
    // The largest float has 39 digits before the point; with sign, point, four decimals, separator
    // and terminator a cell needs 47 bytes.
    char cell[64];
    out += "Name\t";
    out += rec->name ? rec->name : "";
    out += "\nDescription\t";
    out += rec->description ? rec->description : "";
    out += "\nAttributes\t";
    for (uint32_t e = 0; e < n; ++e) {
        // A measure without a name still gets an empty cell, which keeps the columns aligned with
        // the value rows below.
        out += e < curmatrix.expnames.size() ? curmatrix.expnames[e] : "";
        out += e + 1 < n ? "\t" : "\n";
    }
    // The values as the window's table shows them.
    auto line = [&](const char* title, int32_t column) {
        out += title;
        for (uint32_t e = 0; e < n; ++e) {
            const char* end = e + 1 < n ? "\t" : "\n";
            const float v = KvZMRawTable::GeneValue(gene, column, e);
            if (ismissing(v))
                std::snprintf(cell, sizeof cell, "NA%s", end);
            else
                std::snprintf(cell, sizeof cell, "%.4f%s", double(v), end);
            out += cell;
        }
    };
    line("Used\t", KvZMRawTable::usedcolumn);
    line("Normalized\t", KvZMRawTable::normalisedcolumn);
    // Class marker mode leaves the control row out.
    if (!classmarkermode.load()) line("Control\t", KvZMRawTable::controlcolumn);
    return out;
}
