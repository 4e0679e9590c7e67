// chipinstance: the problem instance of the expression-data application
// (`instance` -> `groupinstance` -> `chipinstance` -> `zm2instance` ->
// `zm3instance`).
//
// It owns the dataset (the process's gene matrix `curmatrix`, rows = genes,
// columns = experiments), the run parameters behind its parameter table
// (`runsettings`), the loading of data (dataset files, projects, feature
// files, the clipboard, GeneSpring data, random test data, an outside
// caller's record), the parameter file, the instance's tools and help entry,
// and the per-thread work buffers of the clustering individuals.  Data
// preparation and the result window's objects belong to later layers: the
// operations here call them through `chipservices` (chip_services.h), whose
// defaults keep the instance headless.
//
// Files holding its parts: chipinstance.cpp (construction, life cycle, run
// code and help), chipinstance_params.cpp (parameter table, validation,
// distance types), chipinstance_load.cpp (loading), parameter_file.cpp,
// genespring_exchange.cpp, instance_tools.cpp, instance_data_services.cpp.
//
// One instance exists per process (`curinstance`).  Threads: the host's run
// thread, except the parameter-editor entries (`paramentrytype`,
// `paramentryinput`, GUI thread while the run thread waits) and the thread
// work buffers (see instance_data_services.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/groupinstance.h"
#include "engine/core/host_callbacks.h"

class population;
class TaskCurves;
struct extdatatype;

// One row of a parameter table.  A table ends with a row whose identifier is
// -1 (0xFFFFFFFF) and whose key is null.
struct paramrow {
    uint32_t id;
    const char* key;         // the key in the parameter file ("PARlogfirst")
    const char* defaultval;  // default value text
    const char* label;       // label in the host's parameter editor
    const char* help;        // help text, or null
    uint32_t slot;           // index into `paramvaluetexts`
    uint8_t shown;           // edited in the host's editor and written to the file
    uint8_t read;            // set while the parameter file is read
};

constexpr uint32_t kv_paramslots = 32;
constexpr uint32_t kv_paramend = 0xFFFFFFFFu;

// The value texts of the parameter rows (owned, malloc'ed; null when none),
// indexed by value slot.  They live from a parameter-file read to the next
// `freematrices`.
extern char* paramvaluetexts[kv_paramslots];
// Frees every value text.
void freeparamvaluetexts();

// The parameter table of the chip layer (identifier = value slot).
extern paramrow chipparamtable[];

// Distance measures, indexed by distance type; null after the last.
extern const char* const distancenames[];
extern const char* const distancehelps[];
// Group-assignment criteria; null after the last.
extern const char* const groupassignnames[];
// "Yes", "No", null.
extern const char* const yesnochoices[];

// Colour tables of the heat-map painters (COLORREF): green through black to
// red, and white down to dark grey followed by white.  The heat scale is
// written by the loading thread (the user's preferences) while the GUI
// thread may paint from it: its entries are atomic words, as the engine
// palette's are.
extern kvpalettecolour heatpalette[15];
extern uint32_t greypalette[16];
// Profile line width and point size of the cluster views.
extern int32_t profilelinewidth;
extern int32_t profilepointsize;

// Number of distance measures.
constexpr uint32_t kv_nbrdisttypes = 3;
// Groups at most.
constexpr uint32_t kv_maxgroups = 255;
// A number of clusters the run parameters accept.
constexpr bool validclustercount(uint32_t n) { return n >= 2 && n <= kv_maxgroups; }

class chipinstance : public groupinstance {
public:
    chipinstance();
    ~chipinstance() override;

    // ---- virtual operations of the instance chain, in slot order ----------

    instance* newobject() override;
    void destroy() override;
    // With the flag set, paints the empty background of graphics windows 0
    // to 4 at 2000 x 2000; true.
    bool MMIreset(int32_t flag, population* pop) override;
    // Data preparation (`chipservices.preparedata`, the statistics layer's
    // data_preparation.h): completes the gene matrix and builds what the
    // clustering result needs.
    void preparedata(population* pop, int32_t mode) override;
    // 2500 random genes of 2 experiments: 500 noise points and 25 round
    // clusters of 80 (chipinstance_load.cpp).
    bool randinstance(int32_t flag, population* pop) override;
    // Loads a dataset by file kind: ".zms" and ".zmg" projects, any other
    // file as a dataset (or, in a GeneSpring link mode, GeneSpring data).
    // A failure has shown its message and released what was read.
    bool readfile(const char* path, int32_t flag, population* pop, int32_t mode) override;
    // The clipboard import: the path (a text that stays valid until the next
    // call) of the dataset written from the clipboard, or 0.
    intptr_t getdatafromclipboard() override;
    void beforeload(int32_t rerun) override;
    // n: the n-th shown row; choices, helps: `const char* const**` out
    // (null-terminated lists).  0 free text or number, 1 a list, 2 yes/no.
    intptr_t paramentrytype(intptr_t n, intptr_t choices, intptr_t helps) override;
    // n: the n-th shown row; text: `const char*`; unchecked: skip the range
    // checks (parameter file).  0 on success, else a `const char*` error
    // text in a static buffer.
    intptr_t paramentryinput(intptr_t n, intptr_t text, int32_t unchecked) override;
    const char* paramfullcheck(int32_t flag) override;
    // Tools: 0 GeneSpring column order, 1 add-ons, 2 line-end converter
    // (instance_tools.cpp).
    intptr_t runtool(int32_t n) override;
    // 0: the documentation folder.
    void runhelp(int32_t n) override;
    bool bindpopulation(population* pop) override;
    void rerun(population* pop) override;
    bool readytooptimize(population* pop) override;
    // Questions before new data replace the current ones, and the GeneSpring
    // hand-back at quit: 1 go on, 0 stop, -1 let the population ask
    // (genespring_exchange.cpp).
    int32_t confirmdiscard(population* pop) override;
    // Releases the dataset and everything made from it; a second call does
    // nothing.
    void freedata() override;
    // The save-data menu (instance_data_services.cpp).  argument: the path.
    bool saveinstance(intptr_t argument, population* pop) override;
    intptr_t randinstance4ext() override;
    // handle: the path (`const char*`); returns an `extdatatype*` or 0.
    intptr_t readinstance4ext(intptr_t handle) override;
    void freedata4ext(intptr_t word) override;
    bool setdata4ext(intptr_t data) override;
    bool savebinary(FILE* file) override;
    bool loadbinary(FILE* file) override;
    bool allocthreaddata(threaddatatype** out) override;
    void freethreaddata(threaddatatype* record) override;
    bool allocthreadwork(threaddatatype* record) override;
    void freethreadwork(threaddatatype* record) override;
    // The run code ("Pa5").
    const char* runtitle() override;

    // The requested group count when set, else the number of clusters.
    uint32_t groupcount() override;
    // The number of objects, at most 255.
    uint32_t maxgroupcount() override;

    // ---- operations added by the chip layer ----------------------------------

    // Called by the population when it is initialised or prepared; false.
    virtual bool populationnotice(population* pop);
    // The run settings on the console (not in class-marker mode).
    virtual void printparams();
    // Frees the distance rows, the neighbour array, the value texts, the
    // run-progress charts and the per-gene work array.
    virtual void freematrices();
    // Normalisation flags and run code of distance type t.
    virtual void setdisttype(uint32_t t);
    // Applies a value without checks (parameter file).
    virtual void setparamvalue(uint32_t id, const char* text);
    // The editor's check of a value of row `id` alone, storing nothing: its
    // refusal text ("Minimum is 2."), or null when the editor accepts it.
    const char* checkparamvalue(uint32_t id, const char* text) const;
    // The parameter-file body of the shown rows, appended at *cursor (which
    // runs up to `limit`).  True when it fitted.
    virtual bool paramstotext(char** cursor, const char* limit);
    // Writes the parameter file; false when it could not be written.
    virtual bool writeparamfile();
    // Reads the parameter file, applies it, runs the host's editor (flag
    // passed on) and writes the file back.  The editor's last answer: 2 when
    // the user cancelled; 1 in a batch run.
    virtual int32_t readparamfile(int32_t flag);

protected:
    // How the parameter dialog is run by `readparamfile`: its title (null:
    // the file's path), whether a quit answer is confirmed first, and
    // whether the dialog was shown at all (batch runs show none).
    struct paramdialogstyle {
        const char* title = nullptr;
        bool confirmquit = true;
        bool shown = false;
    };
    // The reader itself, shared by the layers that only style its dialog.
    int32_t readparamfilestyled(int32_t flag, paramdialogstyle& style);

public:

    // ---- loading (chipinstance_load.cpp) -------------------------------------

    // The instance's side of reading a dataset: noise mode, rejected count,
    // file name and folder, the run parameters (project, parameter file or
    // `autoinitpop`), then the dataset reader with the run settings, whose
    // result it applies.  kind: see `datasetkind`.  With `ext` the genes go
    // into a new outside-caller record (*ext).
    bool readexprdata(const char* path, extdatatype** ext, int32_t kind);

    // The row of the n-th shown row (from 0), or null.
    paramrow* shownrow(uint32_t n);
    // The path of the parameter file.
    std::string paramfilepath() const;

    // ---- members --------------------------------------------------------------

    uint8_t namesasked = 0;  // the named-clusters question was answered yes
    // The host's question before the next dataset load (`confirmdiscard`)
    // has read the parameter file for it; the load itself then does not.
    uint8_t paramsreadforload = 0;
    // The first value of the last parameter file read that the editor's
    // checks refuse and that the editor left in place ("<file>: PARnbrgroups
    // 0. Minimum is 2."); empty when every value passed.  A load refuses
    // with it before any run.
    std::string paramfault;
    uint32_t paramfaultrow = 0xFFFFFFFFu;  // the row of `paramfault`
    paramrow* paramtable = chipparamtable;
    char runcode[16] = "";  // "Pa", "Ca", "E", "2Pa" + number of clusters
    const char* const* grpassignnames = groupassignnames;
    uint8_t viewflags[8] = {};           // settings of the cluster views (data preparation)
    uint8_t displayswitches[2] = {};     // two display switches of the result window
    uint8_t randominstance = 0;          // the data were made by `randinstance`
    std::string classmarkerprojectpath;  // set by the class-marker layer
    std::string clusteringprojectpath;   // the ".zmg" project being loaded
    // Display scales of the 580-pixel plotting range (data preparation).
    float datascale = 0.0f, dataoffset = 0.0f, pcascale = 0.0f, pcaoffset = 0.0f;
    float datamin = 0.0f, datamax = 0.0f, pcamin = 0.0f, pcamax = 0.0f;
    float profilerange = 0.0f;
    float profilescale[3] = {};
    int32_t* objwork = nullptr;    // per-gene work array (owned; malloc)
    int32_t dataseed = 0;          // generator state when `randinstance` made the data
    int32_t prepseed = 0;          // generator state when data preparation ran
    std::string datafilename;      // the loaded dataset's name without its folder
    std::string datafolder;        // its folder
    uint32_t rejectedcount = 0;    // genes the last read rejected
    uint32_t counters[3] = {};     // reset by data preparation
    int32_t requestedgroups = -1;  // while >= 0 `groupcount` returns it
    uint8_t viewbyte = 0;

    // Settings data preparation last ran with (255: none yet), for
    // `beforeload` and `rerun`.
    uint8_t preplogfirst = 255, prepzeromean = 255, prepunitnorm = 255;

    // Distance statistics of the prepared data (binary image).
    float maxdeviation = 0.0f, averagedistance = 0.0f, minnormdistance = 0.0f, maxnormdistance = 0.0f;

    // Objects of data preparation that `freematrices` releases.
    float** distancerows = nullptr;  // per gene i a row of i distances (malloc), or null
    uint32_t distancerowcount = 0;   // rows of `distancerows`
    int32_t* neighbours = nullptr;   // per-gene neighbour array (malloc)
    TaskCurves* taskcurves[3] = {nullptr, nullptr, nullptr};

    // Ten texts of 256 characters for the comparison view's file names.
    std::array<char*, 10> comparenames{};

    // ---- GeneSpring link (genespring_exchange.cpp) ------------------------------

    uint8_t gscolumnorderstate = 0;  // 0 start, 1 translation found, 2 order from the clipboard
    uint32_t gscolumncount = 0;      // GeneSpring columns of the data read
    std::string gsexperimentname;    // experiment name of the GeneSpring data
    std::string gsdatapath;          // full path of the GeneSpring data file
};
