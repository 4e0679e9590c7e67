// The class-marker page as the tree's intake sees it (classmarker_tab_source.h).
#include "engine/tree/classmarker_tab_source.h"

#include <algorithm>

#include "engine/classmarkerview/display3.h"

// The record is reset before the null test, so a false return leaves `out` at its defaults and not
// with the data of an earlier page.
bool readclassmarkertab(const Display3* page, treeclassmarkertab& out) {
    out = treeclassmarkertab{};
    if (!page) return false;
    const Display3& p = *page;
    const int32_t m = p.samplecount();
    out.resulttab = p.ID > 0;
    out.resultnumber = p.ID;
    // Groups are the tree's classes; a link number is the class group.
    for (int32_t g = 0; g < p.classes.nbrclass; ++g) {
        treeclassmarkertab::sampleclass c;
        // The end is clamped from `c.first` upwards, so bounds that run backwards give an empty
        // class: with 10 samples, bounds 8 and 5 become first 8 and end 8.
        c.first = std::clamp(p.classes.begclass[size_t(g)], 0, m);
        c.end = std::clamp(p.classes.begclass[size_t(g + 1)], c.first, m);
        c.name = p.classes.classname[size_t(g)];
        c.enabled = p.classes.isused[size_t(g)] != 0;
        // Without a result tab, or with a negative entry, the group's own position serves as its
        // colour.
        c.colour = out.resulttab && p.classes.classes2c[size_t(g)] >= 0 ? p.classes.classes2c[size_t(g)] : g;
        c.classgroup = p.classes.islinked[size_t(g)];
        out.classes.push_back(std::move(c));
    }
    out.groupcount = p.classes.noflinklines;
    out.sampleenabled.resize(size_t(m));
    out.samplenames.resize(size_t(m));
    for (int32_t s = 0; s < m; ++s) {
        out.sampleenabled[size_t(s)] = p.ispersonvisible[size_t(s)];
        out.samplenames[size_t(s)] = p.tabattribname[size_t(s)];
    }
    // Other pages end here with groups and samples filled and the marker lists empty, which still
    // counts as success.
    if (!out.resulttab) return true;
    for (size_t k = 0; k < p.markers.marks.size(); ++k) {
        const markertype& mk = p.markers.marks[k];
        treeclassmarkertab::marker r;
        r.gene = int32_t(mk.gene);
        r.cls = mk.cls;
        r.addcls = mk.cls2;
        r.multiclass = mk.couple != 0;
        // `marksdata` may be shorter than `marks`; a marker beyond its end keeps default values.
        if (k < p.markers.marksdata.size()) r.values = p.markers.marksdata[k];
        out.markers.push_back(std::move(r));
    }
    // One marker list per class block, one range per sub-block.
    for (const cmclassblock& b : p.markers.clagrp) {
        // A block without sub-blocks still adds an empty list, which keeps list positions equal to
        // block positions.
        std::vector<std::pair<int32_t, int32_t>> list;
        for (const cmsubblock& sb : b.subs) list.emplace_back(sb.first, sb.last);
        out.markerlists.push_back(std::move(list));
    }
    return true;
}
