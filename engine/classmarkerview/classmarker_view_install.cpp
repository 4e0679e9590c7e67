// Fills the seams through which lower layers reach the class-marker view:
// the instance's view hooks (creation at data preparation, release with the
// data), the main window's class-marker hooks and the application layer's
// view seam (classmarker_view_install.h).
#include "engine/classmarkerview/classmarker_view_install.h"

#include <new>

#include "engine/app/application_seams.h"
#include "engine/app/classmarker_view_seam.h"
#include "engine/classmarker/cm_task.h"
#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/cm_graph_footer.h"
#include "engine/classmarkerview/cm_tables.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"

namespace {

// The control of the loaded class-marker data, or null.
KvMainControl* loadedcontrol = nullptr;

// Replaces the instance's control. A false return makes prepareclassmarker drop the whole load, so
// both pointers are cleared before the new allocation and neither dangles if it fails.
bool createview(zm3instance& inst, population* pop) {
    if (inst.view) {
        delete static_cast<KvMainControl*>(inst.view);
        inst.view = nullptr;
        loadedcontrol = nullptr;
    }
    auto* ctl = new (std::nothrow) KvMainControl(0, KvMainControl::pagecount, 0, 0, 599, 799, &inst, pop);
    if (!ctl) return false;
    inst.view = ctl;
    loadedcontrol = ctl;
    Display3& master = *ctl->page(0);
    // The classes come straight from the instance, so sampleclass must be filled before this hook
    // runs.
    master.SetSampleClasses(inst.sampleclass.data());
    master.RejectFlatSamples();
    return true;
}

void releaseview(zm3instance& inst) {
    auto* ctl = static_cast<KvMainControl*>(inst.view);
    // Only the control that is currently loaded clears the shared pointer; releasing another
    // instance leaves it alone. It is cleared before the delete, so hooks that check it no longer
    // find the dying control. A null view passes through harmlessly.
    if (ctl == loadedcontrol) loadedcontrol = nullptr;
    delete ctl;
    inst.view = nullptr;
}

// Views cross the seams as integers; 0 turns into null, and nothing here checks that another value
// still names a living page.
Display3* asview(intptr_t v) { return reinterpret_cast<Display3*>(v); }

}  // namespace

// Ends a run in one of two ways: the result tab is released, or the page is filled from cmresult
// and added as a tab.
void showcmresult(int32_t job, Display3* page) {
    KvMainControl* ctl = loadedcontrol;
    if (!ctl || !page) return;
    // An abort counts as no result even if cmresult holds one.
    if (cmresult.noresult || abortflag.load()) {
        ctl->ReleaseResultTab(page);
        grselectdevice(0);
        grenv.pencolor = grnocolor;
        // Releasing the tab may leave no current page, hence the test before drawing its header.
        if (ctl->curpage) ctl->curpage->DrawHeader();
        hostcb.repaint();
        return;
    }
    page->SetResult();
    page->classes.classes2c = page->runclassofgroup;
    cmrunoutcome o;
    // The first three fields point into the buffers of cmresult, so these must not be resized or
    // freed while the outcome is in use. The rest are the run's settings and figures, taken from
    // cmresult and not from the present parameters, which may have changed since.
    o.tags = cmresult.right.data();
    o.values = cmresult.confidence.data();
    o.assigned = cmresult.predicted.data();
    o.task = job;
    o.quality = cmresult.precision;
    // The field names differ on the two sides: the marks per couple become the minimum, the marks
    // per class the maximum.
    o.minmarks = cmresult.markspercouple;
    o.maxmarks = cmresult.marksperclass;
    o.allownegs = cmresult.allownegs;
    o.allowmultis = cmresult.multiclass;
    o.stoprefineonok = cmresult.stoprefineonok;
    o.refined = cmresult.refined;
    o.logused = cmresult.logtransform;
    o.allowna = cmresult.allownas;
    o.upper = cmresult.valceiling;
    o.lower = cmresult.valfloor;
    o.minabsolute = cmresult.valmindiff;
    o.minrelative = cmresult.valminratio;
    o.knn = cmresult.knn;
    // The outcome is set before the tab is added and drawn, so that the first drawing already has
    // the result.
    page->SetRunOutcome(o);
    grselectdevice(0);
    grenv.pencolor = grnocolor;
    ctl->AddResultTab(page);
    ctl->Draw(false);
    hostcb.repaint();
}

KvMainControl* classmarkercontrol() { return loadedcontrol; }

// The lambdas capture nothing and look up loadedcontrol or inst.view when called, so installing
// once is enough, even before data are loaded, and a reload needs no new installation.
void installclassmarkerview() {
    // The raw-data window shows class-marker values only at the samples the
    // current page uses ("Set unused" takes one out).
    resultwindow.experimentinuse = [](uint32_t e) {
        const KvMainControl* ctl = classmarkercontrol();
        const Display3* page = ctl ? ctl->curpage : nullptr;
        // With no page every sample counts as used, so the raw-data window hides nothing. With a
        // page, an index beyond its list counts as unused: for 10 samples, index 10 gives false.
        return !page || (e < page->ispersonvisible.size() && page->ispersonvisible[e] != 0);
    };
    // prepareclassmarker tests this hook for null and then runs without a view, so data loaded
    // before the installation get none.
    zm3views.createview = createview;
    zm3views.releaseview = releaseview;
    zm3views.setsampleclasses = [](zm3instance& inst, const int32_t* classes) {
        auto* ctl = static_cast<KvMainControl*>(inst.view);
        if (ctl && classes) ctl->page(0)->SetSampleClasses(classes);
    };
    // The sense is that of an error code: 1 for a failed load, 0 for success or when there is no
    // control. saveproject below reports the opposite way, with true for success.
    zm3views.loadproject = [](zm3instance& inst, const char* path) -> intptr_t {
        auto* ctl = static_cast<KvMainControl*>(inst.view);
        return ctl && !ctl->LoadProject(path) ? 1 : 0;
    };
    zm3views.saveproject = [](zm3instance& inst, const char* path) {
        auto* ctl = static_cast<KvMainControl*>(inst.view);
        return ctl && ctl->SaveProject(path);
    };
    zm3views.selectedclass = [](zm3instance& inst) -> int32_t {
        auto* ctl = static_cast<KvMainControl*>(inst.view);
        // -1 stands for no view, since 0 is a valid class index.
        return ctl ? ctl->page(0)->classes.selclass : -1;
    };
    clusterwindowhooks.mainctrlresize = [](int32_t w, int32_t h, bool interim) {
        if (loadedcontrol) loadedcontrol->ResizeAll(w, h, interim);
    };
    clusterwindowhooks.mainctrldraw = [] {
        if (!loadedcontrol) return;
        // Set before the call, so that Draw finds the request for a redraw.
        loadedcontrol->redrawpending = 1;
        loadedcontrol->Draw(false);
    };
    // These four have named functions at the end of the file, while the hooks below are short
    // enough to stand here.
    clusterwindowhooks.cmmousedown = classmarkermousedown;
    clusterwindowhooks.cmkeydown = classmarkerkeydown;
    clusterwindowhooks.cmmousehint = classmarkermousehint;
    clusterwindowhooks.cmmousewheel = classmarkermousewheel;
    clusterwindowhooks.cmpopup = [](int32_t x, int32_t y, std::vector<std::string>& texts) {
        // A control may exist without a current page, so both pointers are tested, here and in the
        // mouse hooks that follow.
        return loadedcontrol && loadedcontrol->curpage && loadedcontrol->curpage->PopupMenu(x, y, texts);
    };
    clusterwindowhooks.cmpopupcommand = [](int32_t x, int32_t y, int32_t option) {
        if (loadedcontrol && loadedcontrol->curpage) loadedcontrol->curpage->PopupCommand(x, y, option);
    };
    clusterwindowhooks.cmmouseok4drag = [](int32_t x, int32_t y) {
        return loadedcontrol && loadedcontrol->curpage && loadedcontrol->curpage->MouseOk4Drag(x, y);
    };
    clusterwindowhooks.cmmousedrag = [](int32_t x0, int32_t y0, int32_t x, int32_t y) {
        if (loadedcontrol && loadedcontrol->curpage) loadedcontrol->curpage->MouseDrag(x0, y0, x, y);
    };
    clusterwindowhooks.cmmousedrop = [](int32_t x0, int32_t y0, int32_t x, int32_t y) {
        if (loadedcontrol && loadedcontrol->curpage) loadedcontrol->curpage->MouseDrop(x0, y0, x, y);
    };
    clusterwindowhooks.cmspendtime = [] {
        Display3* p = loadedcontrol ? loadedcontrol->curpage : nullptr;
        // Without a footer there is nothing to animate, and false is returned; otherwise the
        // footer advances first and is then drawn in its new state.
        if (!p || !p->footer) return false;
        p->footer->Tick();
        return p->footer->DrawState(true);
    };
    classmarkerseam.runtask = [](int32_t job, intptr_t argument) -> intptr_t {
        Display3* page = asview(argument);
        if (!page || !page->instance) return 0;
        // Only pointers to the page's own arrays are handed over, so the page must stay alive and
        // its arrays keep their size while the task uses them.
        cmtaskpage arrays;
        arrays.runclass = page->runclass.data();
        arrays.sampleused = page->sampleused.data();
        arrays.sampletest = page->sampletest.data();
        return page->instance->runtask(job, arrays);
    };
    classmarkerseam.showcmresult = [](int32_t job, intptr_t view) { showcmresult(job, asview(view)); };
    classmarkerseam.active = [] { return loadedcontrol != nullptr; };
    // Page 0 is the master page, so result tabs start at index 1.
    classmarkerseam.resulttabselected = [] { return loadedcontrol && loadedcontrol->current > 0; };
    classmarkerseam.reordermode = [] { return loadedcontrol && loadedcontrol->page(0)->reordermode != 0; };
    classmarkerseam.filterview = [] {
        // Two conditions must hold together: the current page is the one with ID 0, and it is in
        // display mode 1.
        return loadedcontrol && loadedcontrol->curpage && loadedcontrol->curpage->ID == 0 &&
               loadedcontrol->curpage->dispmode == 1;
    };
    // Unlike the hooks above, the display3seam calls that take a view use it without a null test,
    // so callers must pass the handle of an existing page, such as a nonzero one from currentview
    // or masterview.
    display3seam.CopyExperimentTable = [](intptr_t v) { asview(v)->exptable->CopyToClipboard(); };
    display3seam.CopyMarkerTable = [](intptr_t v) { asview(v)->marktable->CopyToClipboard(); };
    display3seam.CopyGeneTable = [](intptr_t v) { asview(v)->genetable->CopyToClipboard(); };
    display3seam.SaveHeatMapImage = [](intptr_t v) { asview(v)->SaveHeatMapImage(); };
    display3seam.SaveCurvesImage = [](intptr_t v) { asview(v)->SaveCurvesImage(); };
    display3seam.Generate3D = [](intptr_t v) { asview(v)->Generate3D(); };
    display3seam.SaveClassification = [](intptr_t v, bool additional) { asview(v)->SaveClassification(additional); };
    display3seam.SaveProject = [](const char* path) { return loadedcontrol && loadedcontrol->SaveProject(path); };
    // Returns 0 when no data are loaded, which callers must test before passing the handle on.
    display3seam.currentview = [] { return loadedcontrol ? reinterpret_cast<intptr_t>(loadedcontrol->curpage) : 0; };
    display3seam.masterview = [] { return loadedcontrol ? reinterpret_cast<intptr_t>(loadedcontrol->page(0)) : 0; };
    display3seam.viewmode = [](intptr_t v) { return int32_t(asview(v)->dispmode); };
    display3seam.resultnumber = [](intptr_t v) { return asview(v)->ID; };
    display3seam.tabname = [](intptr_t v) {
        // The ID serves as index into the tab names. The returned text belongs to the control and
        // is valid only while that name is unchanged.
        return loadedcontrol ? loadedcontrol->names[size_t(asview(v)->ID)].c_str() : "";
    };
    display3seam.classcount = [](intptr_t v) { return asview(v)->classes.nbrclass; };
    display3seam.classblock = [](intptr_t v, int32_t c) {
        const Display3* p = asview(v);
        // An index out of range yields 0, which a caller cannot tell from a real block 0; it
        // should keep c below classcount.
        return c >= 0 && c < p->classes.nbrclass ? p->classes.begclass[c] : 0;
    };
    display3seam.classname = [](intptr_t v, int32_t c) {
        const Display3* p = asview(v);
        // The pointer refers to the page's own string, so copy it if it must outlive a change of
        // the classes.
        return c >= 0 && c < p->classes.nbrclass ? p->classes.classname[c].c_str() : "";
    };
    display3seam.classenabled = [](intptr_t v, int32_t c) {
        const Display3* p = asview(v);
        return c >= 0 && c < p->classes.nbrclass && p->classes.isused[c] != 0;
    };
    display3seam.experimentcount = [](intptr_t v) { return asview(v)->samplecount(); };
    display3seam.experimentname = [](intptr_t v, int32_t s) {
        const Display3* p = asview(v);
        // Takes s as a direct index into the names, without going through sampleorder.
        return s >= 0 && s < p->samplecount() ? p->tabattribname[size_t(s)].c_str() : "";
    };
    display3seam.experimentat = [](intptr_t v, int32_t s) {
        const Display3* p = asview(v);
        // Translates a display position into a sample index: with sampleorder 2, 0, 1, position 0
        // gives 2. Out of range gives 0, also a valid sample, so check against experimentcount
        // first.
        return s >= 0 && s < p->samplecount() ? uint32_t(p->sampleorder[size_t(s)]) : uint32_t(0);
    };
}

intptr_t classmarkermousedown(int32_t x, int32_t y) {
    // Goes to the control rather than the page; with no data loaded, 0 is returned.
    return loadedcontrol ? loadedcontrol->MouseDownWithRename(x, y) : 0;
}

int32_t classmarkerkeydown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    return loadedcontrol ? loadedcontrol->KeyDown(key, modifiers, x, y) : 0;
}

const char* classmarkermousehint(int32_t x, int32_t y) {
    // Null means that there is no control to give a hint.
    return loadedcontrol ? loadedcontrol->MouseHint(x, y) : nullptr;
}

bool classmarkermousewheel(int32_t x, int32_t y, int32_t delta) {
    // The wheel goes to the current page, so unlike the three functions above it needs a page as
    // well as a control.
    return loadedcontrol && loadedcontrol->curpage && loadedcontrol->curpage->MouseWheel(x, y, delta);
}
