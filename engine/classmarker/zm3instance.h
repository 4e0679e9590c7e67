// `zm3instance`: the expression-data instance extended by the class-marker
// analysis (`chipinstance` -> `zm2instance` -> `zm3instance`).
//
// A loaded dataset is analysed either by clustering, for which every
// operation passes through to the mixture layer unchanged, or by class
// marking, chosen in the host's analysis choice when the parameters are
// read.  In class-marker mode the instance filters and normalises the genes
// (analysis values `markerdata`, view values `markerview` of every gene
// record), groups the samples into classes by the text before the first '|'
// of their names and keeps the class-marker matrix (`instcmdta`, rows =
// samples, columns = genes), the class list, the per-gene class statistics
// and the marker set of the last run.
//
// Files: zm3instance.cpp (life cycle, reading), zm3instance_params.cpp
// (parameter rows, checks, parameter file), zm3instance_prepare.cpp (gene
// filter, normalisation, sample classes); the marker search, the vote and
// the cross-validation work on it (marker_search.h, marker_vote.h,
// cross_validation.h).
//
// Threads: the run thread; the parameter entries run on the GUI thread
// while the run thread waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/classmarker/cmdata.h"
#include "engine/mixture/zm2instance.h"

// The class-marker settings of an instance (`zm3instance::cmparams`): the
// parameter rows, the master pane's filter and the tasks read and change them.
struct cmsettings {
    // General rows of this layer.
    uint8_t logtransform = 1;      // 21 "PARlogfirstZM3"
    uint8_t allownas = 1;          // 24 "PARnoNAsZM3" (its text is the opposite)
    float valceiling = 16000.0f;   // 25
    float valfloor = 20.0f;        // 26
    float valmindiff = 100.0f;     // 27
    float valminratio = 2.0f;      // 28
    uint8_t norm4view = 1;         // 29
    // Class-marker rows.
    uint32_t marksperclass = 20;   // 30
    uint32_t markspercouple = 1;   // 31
    uint32_t min2ord = 0;          // 32
    uint8_t stoprefineonok = 1;    // 33
    uint8_t allownegs = 0;         // 34
    uint8_t multiclass = 1;        // 35
    uint8_t normvote = 0;          // 36
    float normcut = 0.0f;          // 37
    uint8_t recreatemarkers = 1;   // 38
    uint8_t imposeok = 0;          // 39
    uint8_t knn = 0;               // 40
};

// One row of the class-marker parameter tables.
struct cmparamrow {
    uint32_t code;
    const char* key;
    const char* defaultval;
    const char* label;
    const char* help;
    uint8_t shown;
    uint8_t read;
};
// Rows 21, 24 to 29 and the class-marker rows 30 to 40; each table ends
// with a row whose key is null.
extern cmparamrow zm3generaltable[];
extern cmparamrow zm3markertable[];

// The views the class-marker layer above this one installs: the tab
// control made at the end of data preparation, which also lets the master
// tab drop samples without variance.  Defaults do nothing (headless).
struct zm3viewhooks {
    bool (*createview)(zm3instance& inst, population* pop) = nullptr;
    void (*releaseview)(zm3instance& inst) = nullptr;
    // The master tab takes the sample classes (GUI thread).
    void (*setsampleclasses)(zm3instance& inst, const int32_t* classes) = nullptr;
    // A class-marker project into the view and from it; non-zero / true on
    // success.
    intptr_t (*loadproject)(zm3instance& inst, const char* path) = nullptr;
    bool (*saveproject)(zm3instance& inst, const char* path) = nullptr;
    // The class selected in the master tab, -1 none.
    int32_t (*selectedclass)(zm3instance& inst) = nullptr;
};
extern zm3viewhooks zm3views;

struct cmtaskpage;
class individual;

class zm3instance : public zm2instance {
public:
    zm3instance();
    ~zm3instance() override;

    instance* newobject() override;
    void destroy() override;
    bool readfile(const char* path, int32_t flag, population* pop, int32_t mode) override;
    intptr_t paramentrytype(intptr_t n, intptr_t choices, intptr_t helps) override;
    intptr_t paramentryinput(intptr_t n, intptr_t text, int32_t unchecked) override;
    const char* paramfullcheck(int32_t flag) override;
    void preparedata(population* pop, int32_t mode) override;
    bool readytooptimize(population* pop) override;
    void freedata() override;
    void setparamvalue(uint32_t id, const char* text) override;
    bool paramstotext(char** cursor, const char* limit) override;
    int32_t readparamfile(int32_t flag) override;

    // Gene filter and normalisation (zm3instance_prepare.cpp).  False only
    // when memory is short or the matrix cannot be made.
    virtual bool filterandnormalize();
    // The class-marker part of data preparation on the loaded gene matrix:
    // filter, normalisation, sample classes, class statistics and the view.
    // False (load failed) after its message.
    bool prepareclassmarker(population* pop);

    // Checks and applies a typed value of the row with this code; null when
    // accepted, else the message.  `unchecked` skips the range checks of
    // codes 30 to 32.
    const char* cmentryinput(uint32_t code, const char* text, bool unchecked);
    // Refreshes the value texts of the shown class-marker rows and writes
    // the parameter file.
    void storeparams();
    // The value text of a row (code 21 to 40), or null.
    const char* cmvaluetext(uint32_t code) const;

    // The class-marker task of kind 2 (cross-validation) or 3
    // (train-and-test) for a view page's classes, on the run thread
    // (cm_task.cpp); 1 with a result in `cmresult`, 0 without.
    int32_t runtask(int32_t kind, const cmtaskpage& page);

    // Frees the class-marker data of the loaded dataset.
    void releaseclassmarkerdata();
    // With a class-marker project path: reads the project's tabs into the
    // view made by the preparation, on the GUI thread through the
    // synchronisation of `owner` (the population's master individual).  A project that cannot be read whole is
    // refused: false after the reader's one message, with the path
    // forgotten and the class-marker data freed.  True without a path or
    // without a view layer (nothing to read into).
    bool readprojecttabs(individual* owner);

    // ---- state ----------------------------------------------------------------
    cmsettings cmparams;
    bool loadfailed = false;
    bool projecttabsread = false;  // the view holds the tabs of `classmarkerprojectpath`
    bool cmpage = false;        // the class-marker parameter dialog is running
    bool heldoutscoring = true;
    int32_t chosensample = -1;  // sample whose markers are kept for display
    double sqrt2pi = 0.0;
    float contrast = 0.0f, contrastscale = 0.0f;
    int32_t show3dclustersize = 0, showcenters = 0;
    // The user's colours and view settings at each data preparation: the
    // cluster and heat-map colours the preferences file holds (each array
    // only when it was read), and "prclshow3dclustersize" and
    // "prclshowcenters".  Nothing without preferences.
    void takepreferences();
    // Stores the show-centres setting back into "prclshowcenters"; only
    // once data was prepared, so an instance freed before any preparation
    // never overwrites the user's setting with its own start value.
    void storepreferences();
    bool preferencestaken = false;

    std::unique_ptr<cmdtatype> instcmdta;
    std::vector<float> genebuffer;          // one value per gene
    std::vector<classentry> classlist;      // runs of consecutive samples
    uint32_t nbrclasses = 0;
    std::vector<int32_t> sampleclass;       // per sample, -1 none
    std::vector<uint8_t> sampleincluded;    // per sample, 0 without variance
    std::vector<classstat> classstats;      // genes x nbrclasses
    std::vector<markertype> markers;        // the last run's marker set
    std::vector<markertype> chosenmarkers;  // markers of `chosensample`
    void* view = nullptr;                   // the tab control (owned by the view layer)

    // Builds `classstats` again from the present classes (`nbrclasses`,
    // `sampleclass`) and normalised values (`markerdata`); empty while no
    // classes are known.  Every change of either calls it: the data
    // preparation, each filter run, and the view's changes of the classes
    // (split, join, separator moves, renames, reordering).
    void rebuildclassstats();
    // The statistics record of gene g and class c.
    classstat& stat(uint32_t g, uint32_t c) { return classstats[size_t(g) * nbrclasses + c]; }

private:
    std::string cmtexts[64];  // value texts by code
};
