// The library's composition root: the deepest class of each analysis chain
// the engine holds, and the services the layers above the core install at
// start-up.  This file may include every folder; no folder includes or
// links it: loading the library puts its factories into the core's
// `startupservices`, and start-up calls them from there.
#include <cstdint>
#include <new>

#include "engine/korvexa.h"

#include "engine/addons/addon_install.h"
#include "engine/app/application_seams.h"
#include "engine/app/chip_application.h"
#include "engine/app/choice_dialogs.h"
#include "engine/app/choose_contrast.h"
#include "engine/app/colour_preferences_window.h"
#include "engine/classmarker/zm3indi.h"
#include "engine/classmarker/zm3info.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/classmarker_view_install.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/clustering/cluster_gene_list.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/clustering/project_reader.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/gene_table_rows.h"
#include "engine/clusterview/graph_comperator.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/startup.h"
#include "engine/clusterview/view_parts.h"
#include "engine/explorer/attribute_editor.h"
#include "engine/explorer/chip_db.h"
#include "engine/explorer/data_import.h"
#include "engine/explorer/dataset_merger.h"
#include "engine/explorer/exclude_exp.h"
#include "engine/explorer/explorer_services.h"
#include "engine/explorer/filter_dataset.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"
#include "engine/publish/choose_publish.h"
#include "engine/publish/publish_entry.h"
#include "engine/publish/publish_html_3d.h"
#include "engine/classmarkerview/cm_pictures.h"
#include "engine/classmarkerview/display3.h"
#include "engine/stats/cluster_thread_work.h"
#include "engine/stats/data_preparation.h"
#include "engine/tree/tree_layer.h"

namespace {

Kvapplication* newapplicationobject() { return new (std::nothrow) zm3application(); }
groupinfo* newinfoprototype() { return new (std::nothrow) zm3info(); }
individual* newmasterindividual() { return new (std::nothrow) zm3indi(); }
instance* newinstanceobject() { return new (std::nothrow) zm3instance(); }

void installanalysislayers() {
    // The host's synchronisation service runs the graphics layer's export.
    kv::setgrsynchronizework(grsynchronizecall);
    // The mixture layer's parameter rows that repeat the chip layer's take
    // its labels and help texts, before any editor shows them.
    zm2takechiplabels();
    // The expression-data layer's thread work, project services and the
    // clustering window's painters.
    installdatapreparation();
    installclusterthreadwork();
    // A cluster's statistics copy its gene list by the clustering layer.
    chipinfoservices.copytoclipboard = copyclustergenelist;
    installprojectservices();
    installclusterview();
    installcomparison();
    resultwindow.filldistancetable = resultfilldistancetable;
    resultwindow.releaserows = releasegenetablerows;
    installapplicationservices();
    // The application's import command runs the data import wizard.
    explorerseam.importdata = rundataimport;
    installchoicedialogs();
    installclassmarkerview();
    // The contrast dialog's value reaches the heat colours of the
    // clustering window.
    contrastservices.setheatcontrast = [](float contrast, float factor) {
        clusterwindow.contrast = contrast;
        clusterwindow.contrastfactor = factor;
    };
    // The project-notes pane takes the size of its window; the colour
    // preferences edit the class-marker instance's cluster-size flag.
    clusterwindowhooks.notesresize = [](int32_t w, int32_t h, bool interim) {
        if (chipprepared.notes) chipprepared.notes->Resize(w, h, interim);
    };
    preferencesizeflag = [](chipinstance* inst) -> int32_t* {
        auto* zm3 = dynamic_cast<zm3instance*>(inst);
        return zm3 ? &zm3->show3dclustersize : nullptr;
    };
    // The search and information tabs read the current class-marker page:
    // its title, the class of each gene's marker and the class labels, and
    // the project's revision number; choosing a result row selects the gene
    // on that page.
    clustertabscm.currentpage = [](std::string* title) -> Display3* {
        KvMainControl* ctl = classmarkercontrol();
        if (!ctl || !ctl->curpage) return nullptr;
        if (title) *title = ctl->TabName(ctl->current);
        return ctl->curpage;
    };
    clustertabscm.geneclass = [](Display3* page, int32_t gene) {
        if (!page || gene < 0 || size_t(gene) >= page->markers.geneclass.size()) return -1;
        return page->markers.geneclass[size_t(gene)];
    };
    clustertabscm.classlabel = [](Display3* page, int32_t cls) { return page ? page->ClassLabel(cls) : ""; };
    clustertabscm.selectgene = [](int32_t gene) {
        KvMainControl* ctl = classmarkercontrol();
        if (ctl && ctl->curpage) ctl->curpage->SelectGene(gene, true);
    };
    clustertabscm.projectrevision = [] {
        KvMainControl* ctl = classmarkercontrol();
        return ctl ? ctl->personalversion : 1.0f;
    };
    installexperimenttree();
    installpublishing();
    // "Generate 3D" of a class-marker result tab runs the publishing dialog
    // on the page, which takes the page's scene text and camera.
    cm3dpublish.publish = [](const char*, int32_t, int32_t, Display3* page) {
        return publish3dcm(reinterpret_cast<intptr_t>(page));
    };
    cm3dservices.scenetext = [](intptr_t v, KvString* text, bool names) {
        reinterpret_cast<Display3*>(v)->Draw3DView(false, true, text, names);
    };
    cm3dservices.redraw = [](intptr_t v) { reinterpret_cast<Display3*>(v)->Draw3DView(false, false, nullptr, false); };
    cm3dservices.showhulls = [](intptr_t v) { return reinterpret_cast<Display3*>(v)->view3d.inithulls != 0; };
    cm3dservices.dscreen = [](intptr_t v) { return reinterpret_cast<Display3*>(v)->view3d.dscreen; };
    cm3dservices.teta1 = [](intptr_t v) { return reinterpret_cast<Display3*>(v)->view3d.teta1; };
    cm3dservices.teta2 = [](intptr_t v) { return reinterpret_cast<Display3*>(v)->view3d.teta2; };
    // The footer's publish chooser and the heat-map image publisher.
    installheatmappublishing();
    // The explorer's save browser replaces the host's save prompt.
    installexplorer();
    // The Projects page's dataset tools: import into the open folder, merge
    // its datasets (the merge log joins the explorer's), edit attributes.
    datasettools.importdataset = [](ChipDB*, const std::string& file, const std::string& folder) {
        return importdatasetinfolder(file, folder);
    };
    datasettools.mergedatasets = [](ChipDB* db) {
        std::string log;
        const bool saved = runexpmerger(db->FolderPath(), &log);
        db->log.Append(log.c_str());
        return saved;
    };
    datasettools.editattributes = [](ChipDB*, const std::string& path, const std::string& name) {
        runeditattributes(path, name);
    };
    // Tool 1 runs the add-on launcher; add-ons run without a shell.
    installaddons();
    datasettools.filterdataset = runfilterdataset;
    datasettools.excludeexperiments = [](ChipDB* db, const std::string& path, const std::string& name) {
        runexcludeexp(db, path, name);
    };
}

// Before any export can be called, start-up is given the deepest classes
// and this file's installer.
const struct layersinstaller {
    layersinstaller() {
        startupservices = {newapplicationobject, newinfoprototype, newmasterindividual, newinstanceobject,
                           installanalysislayers};
    }
} installer;

}  // namespace

// A program that links the engine's static archive names this symbol as
// undefined (engine/CMakeLists.txt), so that the archive's member holding
// the composition root is linked in: nothing else refers to it.
extern const int32_t zmanalysislayersroot = 1;
