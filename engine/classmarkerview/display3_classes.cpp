// The sample groups of a page: split, join, links, class lists and labels,
// the task buttons, the start of a run, its outcome and the copy of the
// master pane's settings into a new result page (display3.h).
#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/render3d.h"
#include "engine/graphics/scroll_bar.h"

namespace {
// The class label; shared by all pages, valid until the next call.  GUI
// thread only.
char classlabelbuffer[300];
}  // namespace

// Fills c2class with the indexes of the groups assigned to class n, in page order, and returns
// their number, also kept in nofc2class. The next call overwrites both, so callers use the list at
// once.
int32_t Display3::GroupsOfClass(int32_t n) {
    nofc2class = 0;
    for (int32_t g = 0; g < classes.nbrclass; ++g)
        if (classes.classes2c[g] == n) c2class[size_t(nofc2class++)] = g;
    // For task 3 with a linked first group whose state is not 1, the first group in state 1 is
    // swapped to the front. Groups {2, 5, 6} with states 0, 0, 1 become {6, 5, 2}. ClassLabel
    // takes its name from that front entry.
    if (run.tcTask == 3 && nofc2class > 1 && classes.islinked[c2class[0]] && classes.curstate[c2class[0]] != 1)
        for (int32_t i = 1; i < nofc2class; ++i)
            if (classes.curstate[c2class[size_t(i)]] == 1) {
                std::swap(c2class[0], c2class[size_t(i)]);
                break;
            }
    return nofc2class;
}

// One group gives its plain name; several give the count and the first name, such as "[*3] Name".
// A class without groups gives "[*0] " and no name. The call also refills c2class through
// GroupsOfClass.
const char* Display3::ClassLabel(int32_t n) {
    const int32_t count = GroupsOfClass(n);
    const char* first = count ? classes.classname[size_t(c2class[0])].c_str() : "";
    if (count == 1) std::snprintf(classlabelbuffer, sizeof classlabelbuffer, "%s", first);
    else std::snprintf(classlabelbuffer, sizeof classlabelbuffer, "[*%d] %s", count, first);
    return classlabelbuffer;
}

// Copies sizes, names and the group of each sample into the instance. The sample entries are
// written only if sampleclass already holds enough of them; it is not resized here. The statistics
// are rebuilt last, once list, count and sample entries agree.
void cmsamplegroups::syncinstance(zm3instance& inst, int32_t samples) const {
    inst.classlist.resize(size_t(nbrclass));
    for (int32_t g = 0; g < nbrclass; ++g) {
        inst.classlist[size_t(g)].samples = uint32_t(groupsize(g));
        inst.classlist[size_t(g)].name = classname[size_t(g)];
    }
    inst.nbrclasses = uint32_t(nbrclass);
    if (inst.sampleclass.size() >= size_t(samples))
        for (int32_t g = 0; g < nbrclass; ++g)
            for (int32_t s = begclass[g]; s < begclass[g + 1]; ++s) inst.sampleclass[size_t(s)] = g;
    inst.rebuildclassstats();
}

// Cuts group g at its middle and puts the right half in a new slot g + 1. Bounds 10 and 17 give
// the cut 10 + 7 / 2 = 13, so 3 samples stay and 4 move. The split is refused when the page is
// full, the index is invalid or the group has fewer than two samples.
bool cmsamplegroups::split(int32_t g) {
    if (nbrclass >= kv_maxpagegroups || g < 0 || g >= nbrclass || groupsize(g) < 2) return false;
    const int32_t c = begclass[g] + groupsize(g) / 2;
    txtprintf(0x7F0000, "Split [%d,%d] ,center %d\n", begclass[g], begclass[g + 1], c);
    // There is one more bound than there are groups. The closing bound has to move first, because
    // the loop's first pass overwrites its old slot.
    begclass[nbrclass + 1] = begclass[nbrclass];
    // Runs from the top down so that no slot is overwritten before it has been copied. Slot g + 1
    // is filled separately below.
    for (int32_t k = nbrclass; k > g + 1; --k) {
        begclass[k] = begclass[k - 1];
        islinked[k] = islinked[k - 1];
        classname[k] = classname[k - 1];
        classes2c[k] = classes2c[k - 1];
        isused[k] = isused[k - 1];
        curstate[k] = curstate[k - 1];
    }
    ++nbrclass;
    begclass[g + 1] = c;
    classname[g + 1] = "Split class";
    classes2c[g + 1] = classes2c[g];
    isused[g + 1] = isused[g];
    curstate[g + 1] = curstate[g];
    // The new half inherits the link as well, so both halves of a linked group still count as one
    // class.
    islinked[g + 1] = islinked[g];
    return true;
}

// Merges the adjacent groups that share g's link into the leftmost of them, which keeps its own
// name, state and used flag. It also keeps the link id; JoinLinkedClasses prunes that afterwards.
// An unlinked g is refused.
bool cmsamplegroups::joinlinked(int32_t g, int32_t samples) {
    const int32_t l = islinked[g];
    int32_t i = 0;
    while (i < nbrclass && (l == 0 || islinked[i] != l)) ++i;
    if (i == nbrclass) {
        txtprintf(0x0000FF, "Join class error (0).\n");
        return false;
    }
    int32_t k = i + 1;
    while (k < nbrclass && islinked[k] == l) ++k;
    // A carrier beyond the adjacent run makes the join impossible. This is checked before anything
    // is moved, so a refused join leaves the groups as they were.
    for (int32_t j = k; j < nbrclass; ++j)
        if (islinked[j] == l) {
            showmsg(-1, "Can't join non-adjacent classes.");
            return false;
        }
    const int32_t n = k - i - 1;
    txtprintf(0xFF0000, "Join %d -> %d shift %d\n", i, k, n);
    // With groups 1 to 3 of five linked, i is 1, k is 4 and n is 2: slot 4 moves to slot 2 and the
    // closing bound from 5 to 3, leaving three groups. The loop includes nbrclass because of that
    // closing bound, which has no group data.
    for (int32_t j = k; j <= nbrclass; ++j) {
        begclass[j - n] = begclass[j];
        if (j == nbrclass) break;
        classname[j - n] = classname[j];
        islinked[j - n] = islinked[j];
        isused[j - n] = isused[j];
        curstate[j - n] = curstate[j];
    }
    nbrclass -= n;
    if (selclass >= nbrclass) selclass = nbrclass - 1;
    begclass[nbrclass] = samples;
    return true;
}

// Restores the rule that link ids run from 1 to noflinklines without gaps and that each is carried
// by at least two groups. Links {1, 2, 2, 3, 3} become {0, 1, 1, 2, 2}. After a removal m stays
// put, since the next id has just moved down to it.
void cmsamplegroups::prunelinks() {
    for (int32_t m = 1; m <= noflinklines;) {
        int32_t carriers = 0;
        for (int32_t g = 0; g < nbrclass; ++g) carriers += islinked[g] == m;
        if (carriers >= 2) {
            ++m;
            continue;
        }
        for (int32_t g = 0; g < nbrclass; ++g) {
            if (islinked[g] == m) islinked[g] = 0;
            else if (islinked[g] > m) --islinked[g];
        }
        --noflinklines;
    }
}

// An existing link of from is extended to the second group; otherwise both get a fresh id, the
// next after noflinklines. The result is true only for a fresh id. A link that to had before is
// overwritten.
bool cmsamplegroups::link(int32_t from, int32_t to) {
    if (islinked[size_t(from)]) {
        islinked[size_t(to)] = islinked[size_t(from)];
        return false;
    }
    islinked[size_t(from)] = islinked[size_t(to)] = noflinklines + 1;
    ++noflinklines;
    return true;
}

// Changes the first sample of g, which is also the end of the group before it. The range is not
// checked, so the caller must keep sample between the neighbouring bounds. False means that
// nothing changed.
bool cmsamplegroups::moveboundary(int32_t g, int32_t sample) {
    if (sample == begclass[size_t(g)]) return false;
    begclass[size_t(g)] = sample;
    return true;
}

// order[k] names the old index of the group that goes to position k. The arrays are read from
// copies, since writing in place would destroy entries still needed. Sizes 3, 2, 4 with order {2,
// 0, 1} give the bounds 0, 4, 7, 9.
void cmsamplegroups::reorder(const std::array<int32_t, kv_maxpagegroups>& order, int32_t samples) {
    const auto oldbeg = begclass;
    const auto oldstate = curstate;
    const auto oldlinks = islinked;
    const auto oldused = isused;
    const auto oldnames = classname;
    int32_t at = 0;
    for (int32_t k = 0; k < nbrclass; ++k) {
        const int32_t g = order[size_t(k)];
        begclass[size_t(k)] = at;
        at += oldbeg[size_t(g + 1)] - oldbeg[size_t(g)];
        curstate[size_t(k)] = oldstate[size_t(g)];
        islinked[size_t(k)] = oldlinks[size_t(g)];
        isused[size_t(k)] = oldused[size_t(g)];
        classname[size_t(k)] = oldnames[size_t(g)];
    }
    begclass[size_t(nbrclass)] = samples;
}

void cmsamplegroups::restore(const cmsavedgroups& saved) {
    nbrclass = saved.nbrclass;
    selclass = saved.selclass;
    noflinklines = saved.noflinklines;
    copyinto(begclass, saved.begclass);
    copyinto(islinked, saved.islinked);
    copyinto(curstate, saved.curstate);
    copyinto(isused, saved.isused);
    copyinto(classes2c, saved.classes2c);
    // The saved state may hold fewer names than there are slots, so old names are cleared first
    // and cannot survive behind the restored ones.
    for (auto& n : classname) n.clear();
    for (size_t g = 0; g < saved.classname.size() && g < classname.size(); ++g) classname[g] = saved.classname[g];
}

void Display3::syncclasslist() {
    if (instance) classes.syncinstance(*instance, samplecount());
}

// A refused split changes nothing and skips the follow-up work. After a successful one the
// instance is brought up to date before the rows are laid out, and the task buttons come last.
bool Display3::SplitClass(int32_t g) {
    if (!classes.split(g)) return true;
    syncclasslist();
    LayoutRows();
    UpdateTaskButtons(true);
    return true;
}

bool Display3::JoinLinkedClasses(int32_t g) {
    if (!classes.joinlinked(g, samplecount())) return false;
    syncclasslist();
    // The merged group is now the sole carrier of its link id, so pruning dissolves that link and
    // renumbers the higher ones.
    PruneClassLinks();
    LayoutRows();
    return true;
}

void Display3::PruneClassLinks() {
    classes.prunelinks();
    UpdateHeaderHeight();
}

namespace {

// Classes among the given groups, groups of one link id counting once.
int32_t countclasses(const Display3& p, bool testonly) {
    // The set remembers links already counted. Four used groups with links 0, 1, 1, 0 make three
    // classes. With testonly a link counts as soon as one of its used groups has state 1.
    std::set<int32_t> links;
    int32_t n = 0;
    for (int32_t g = 0; g < p.classes.nbrclass; ++g) {
        if (!p.classes.isused[g] || (testonly && p.classes.curstate[g] != 1)) continue;
        if (p.classes.islinked[g] == 0) ++n;
        else if (links.insert(p.classes.islinked[g]).second) ++n;
    }
    return n;
}

}  // namespace

void Display3::UpdateTaskButtons(bool repaint) {
    // Fewer than 10 valid genes rule out both tasks, as does the master pane while reordering or
    // in mode 1. This exit does not redraw the header.
    if (validgenes < 10 || (ID == 0 && (reordermode || dispmode == 1))) {
        controls.cancompute = controls.cantrain = 0;
        return;
    }
    const uint8_t oldcompute = controls.cancompute, oldtrain = controls.cantrain;
    // Each task needs at least two classes: any used ones for cancompute, ones with a used group
    // in state 1 for cantrain. The header is redrawn only if one of the two flags changed.
    controls.cancompute = countclasses(*this, false) > 1;
    controls.cantrain = countclasses(*this, true) > 1;
    if (repaint && (oldcompute != controls.cancompute || oldtrain != controls.cantrain)) DrawHeader();
}

// Numbers the classes of the run from 0 without gaps, in the order of their first groups; linked
// groups share a number. Used groups with links 1, 0, 1 get the classes 0, 1, 0. Groups and
// samples outside a class keep -1.
bool Display3::StartRun(int32_t task) {
    runclass.fill(-1);
    runclassofgroup.fill(-1);
    int32_t n = 0;
    std::array<uint8_t, kv_maxpagegroups> handled{};
    for (int32_t g = 0; g < classes.nbrclass; ++g) {
        if (handled[g]) continue;
        const int32_t l = classes.islinked[g];
        if (l) {
            bool anyused = false;
            for (int32_t h = 0; h < classes.nbrclass; ++h) anyused |= classes.islinked[h] == l && classes.isused[h];
            // A link without a used group must not take a number, or the numbering would have a
            // gap. Its other groups are not marked handled and simply end here again.
            if (!anyused) continue;
            for (int32_t h = 0; h < classes.nbrclass; ++h) {
                if (classes.islinked[h] != l) continue;
                // Marked before the used test, so that an unused member of the link is not looked
                // at again; it keeps -1.
                handled[h] = 1;
                if (!classes.isused[h]) continue;
                runclassofgroup[h] = n;
                for (int32_t s = classes.begclass[h]; s < classes.begclass[h + 1]; ++s) runclass[s] = n;
            }
            ++n;
        } else if (classes.isused[g]) {
            runclassofgroup[g] = n;
            for (int32_t s = classes.begclass[g]; s < classes.begclass[g + 1]; ++s) runclass[s] = n;
            ++n;
        }
    }
    for (int32_t g = 0; g < classes.nbrclass; ++g)
        for (int32_t s = classes.begclass[g]; s < classes.begclass[g + 1]; ++s) {
            // Hidden samples are left out here although runclass still gives them their group's
            // number. The test mark is 255 for a sample left out, 1 for a group in state 1 and 0
            // for the rest.
            const bool out = !classes.isused[g] || !ispersonvisible[s];
            sampletest[s] = out ? 255 : classes.curstate[g] == 1 ? 1 : 0;
            sampleused[s] = out ? 0 : 1;
        }
    run.tcTask = task;
    // The page travels as an integer, so it must stay alive for as long as the receiver uses it.
    hostcb.runthreadcall(2, task, reinterpret_cast<intptr_t>(this));
    return true;
}

void cmrunstate::takesettings(const cmrunoutcome& o) {
    usekNN = o.knn;
    uppervalthres = o.upper;
    lowervalthres = o.lower;
    minabsolutevar = o.minabsolute;
    minrelativevar = o.minrelative;
    loghasbeenused = int8_t(o.logused);
    // The sense is reversed here: the outcome says whether missing data is allowed, the page
    // stores whether it is rejected.
    rejectNAData = o.allowna ? 0 : 1;
    tcTask = o.task;
    quality = o.quality;
    minmarks = o.minmarks;
    maxmarks = o.maxmarks;
    allownegs = o.allownegs;
    allowmultis = o.allowmultis;
    stoprefineonok = o.stoprefineonok;
    didrefine = o.refined;
}

// The tags are read unconditionally, so SetRunOutcome turns away an outcome without them first.
// Assigned classes and values are optional, and without them the page's earlier entries stay.
void cmrunstate::takesamples(const cmrunoutcome& o, int32_t samples) {
    for (int32_t s = 0; s < samples; ++s) {
        if (o.assigned) assignedclass[s] = o.assigned[s];
        validationtag[s] = o.tags[s];
    }
    if (!o.values) return;
    // Both extremes start from zero, so the maximum cannot fall below 0 nor the minimum rise above
    // it.
    maxvalidation = minvalidation = 0.0f;
    for (int32_t s = 0; s < samples; ++s) {
        validationval[s] = o.values[s];
        maxvalidation = std::max(maxvalidation, float(o.values[s]));
        minvalidation = std::min(minvalidation, float(o.values[s]));
    }
}

void Display3::SetRunOutcome(const cmrunoutcome& o) {
    if (!o.tags) return;
    run.takesettings(o);
    run.takesamples(o, samplecount());
    if (o.values) {
        // Adds up the values of visible samples in used groups whose tag is 1. The sum is stored
        // undivided.
        run.avgvalidation = 0.0f;
        for (int32_t g = 0; g < classes.nbrclass; ++g)
            for (int32_t s = classes.begclass[g]; s < classes.begclass[g + 1]; ++s)
                if (classes.isused[g] && ispersonvisible[s] && run.validationtag[s] == 1)
                    run.avgvalidation += float(run.validationval[s]);
    }
    run.hasvalidationtag = 1;
    UpdateHeaderHeight();
    if (owner && owner->page(0)) validgenes = owner->page(0)->validgenes;
    // Markers whose gene index lies beyond the table are skipped. If a gene occurs more than once,
    // the class of its last marker stays.
    for (const markertype& mk : markers.marks)
        if (mk.gene < markers.geneclass.size()) markers.geneclass[mk.gene] = mk.cls;
    // Set after the results are in place, because this flag opens the further view tabs and the
    // two boxes in the class bar.
    iscomputed = 1;
}

void Display3::CopySettingsFrom(const Display3& p) {
    controls.cancompute = p.controls.cancompute;
    controls.cantrain = p.controls.cantrain;
    // A master pane starts in mode 0 whatever its source showed. A result page takes over the
    // mode, but a table mode above 1 falls back to 0.
    dispmode = ID == 0 ? 0 : p.dispmode;
    tablemode = ID > 0 && p.tablemode > 1 ? 0 : p.tablemode;
    input.curshownclagrp = p.input.curshownclagrp;
    classes.noflinklines = p.classes.noflinklines;
    classes.nbrclass = p.classes.nbrclass;
    classes.selclass = p.classes.selclass;
    classes.classes2c = p.classes.classes2c;
    c2class = p.c2class;
    nofc2class = p.nofc2class;
    classes.islinked = p.classes.islinked;
    classes.isused = p.classes.isused;
    classes.curstate = p.classes.curstate;
    classes.begclass = p.classes.begclass;
    layout.classx = p.layout.classx;
    ispersonvisible = p.ispersonvisible;
    layout.samplex = p.layout.samplex;
    layout.vframepos0 = p.layout.vframepos0;
    layout.vframepos1 = p.layout.vframepos1;
    layout.headh = p.layout.headh;
    layout.width = p.layout.width;
    layout.height = p.layout.height;
    layout.heatsizey = p.layout.heatsizey;
    sampleused = p.sampleused;
    view3d.teta1 = p.view3d.teta1, view3d.teta2 = p.view3d.teta2, view3d.teta3 = p.view3d.teta3;
    view3d.dscreen = p.view3d.dscreen;
    view3d.selectx = p.view3d.selectx, view3d.selecty = p.view3d.selecty, view3d.selectz = p.view3d.selectz;
    if (ID > 0) {
        view3d.inithulls = p.view3d.inithulls, view3d.initpca = p.view3d.initpca;
        view3d.initlegend = p.view3d.initlegend, view3d.initpoints = p.view3d.initpoints;
        // The check boxes are set from the flags just copied, so that boxes and 3D view start out
        // in agreement.
        controls.showpcaaxiscb->checked = view3d.initpca;
        controls.showhullscb->checked = view3d.inithulls;
        controls.showpointscb->checked = view3d.initpoints;
        controls.showlegendcb->checked = view3d.initlegend;
        controls.showassigned->checked = p.controls.showassigned->checked;
        controls.showunusedcb->checked = p.controls.showunusedcb->checked;
        controls.showaddmarkerscb->checked = p.controls.showaddmarkerscb->checked;
    }
    layout.maxminstate = p.layout.maxminstate;
    layout.oldvertpos = p.layout.oldvertpos;
    layout.cellwidth = p.layout.cellwidth;
    layout.cellsizex = p.layout.cellsizex;
    classes.classname = p.classes.classname;
    tabattribname = p.tabattribname;
    controls.xslider->value = p.controls.xslider->value;
    controls.yslider->value = p.controls.yslider->value;
    controls.zoomslider->value = p.controls.zoomslider->value;
    run.uppervalthres = p.run.uppervalthres, run.lowervalthres = p.run.lowervalthres;
    run.minabsolutevar = p.run.minabsolutevar, run.minrelativevar = p.run.minrelativevar;
    run.rejectNAData = p.run.rejectNAData;
    run.loghasbeenused = p.run.loghasbeenused;
    validgenes = p.validgenes;
    // A fresh result page: nothing of an earlier run is shown until the
    // new one is handed over.
    iscomputed = 0;
    run.hasvalidationtag = 0;
    // Comes last because it works on the layout that has just been copied.
    layout.clampsplitter();
}
