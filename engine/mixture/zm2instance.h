// `zm2instance`: the Gaussian-mixture layer of the expression-data instance
// (`chipinstance` -> `zm2instance` -> the class-marker instance), its model
// constants and the density of its uniform noise component.
//
// The layer adds four Gaussian distance types ("GP", "GC", "GE", "G2P"), the
// Fast Gauss option, the Gaussian-space values of every gene, the model
// constants the mixture individuals read and the uniform noise component
// that lets the mixture leave genes unclassified.
//
// Files: zm2instance.cpp (the class), zm2instance_prepare.cpp (data
// preparation of the layer), zm2instance_noise.cpp (constants and noise).
//
// The mixture is fitted in a space of d = `curmatrix.nbrmeasures`
// experiments (at most 511).  The constants below are made once per data
// preparation on the run thread and are read-only, by every thread, while
// generations run.
//
// Sizes and logs: every product over experiments (determinants, volumes) is
// kept as a sum of logarithms; the plain products are derived from the logs
// only for display and may underflow to 0 or overflow to infinity, so no
// decision is ever taken on them.
#pragma once

#include <array>
#include <cstdint>

#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"  // kv_maxmeasures
#include "engine/data/instance_data_services.h"

struct gmixconstants {
    double lognormaliser = 0.0;      // d ln(2 pi)
    double halflognormaliser = 0.0;  // 1/2 d ln(2 pi)
    double normaliser = 1.0;         // (2 pi)^(d/2)
    double minvarfactor = 1e-5;      // 0.01 with Gaussian, Fast Gauss and count data
    double scalefactor = 1.0;        // multiplies every difference of values
    // Per experiment, over the values the mixture works on.
    std::array<float, kv_maxmeasures> attrmin{};
    std::array<float, kv_maxmeasures> attrmax{};
    std::array<float, kv_maxmeasures> attrrange{};
    double mindeterminant = 0.0;     // exp(logmindeterminant), display only
    double logmindeterminant = 0.0;  // d ln(0.999 v_min) + 2 sum ln(range_j s)
    double noisedensity = 0.0;       // density of the uniform noise component
    double singletondensity = 0.0;   // density of a singleton cluster
    double savednoisedensity = 0.0;
    double savedsingletondensity = 0.0;
    double noisemultiplier = 1.0;    // applied to the next estimated noise density
    uint32_t maxgaussclassif = 256;  // groups of an imported classification at most
};
extern gmixconstants gmixmodel;

// Sets the three normalisers for d experiments.
void gmixsetnormalisers(uint32_t d);
// Sets the minimum determinant and its logarithm from `attrrange`, the
// scale factor and the minimum variance factor.
void gmixsetmindeterminant(uint32_t d);

// Draws up to 1,000,000 random directions in d dimensions on `randstate`
// from the fixed seed 160705 (the caller's state is restored) and counts
// the unit directions whose every component j lies in [mins[j], maxs[j]].
// Components are draws below 1,000,000 minus 500,000, or, with `zeromean`,
// minus the mean of the direction's draws.  A direction whose length stays
// at or below 1e-8 after 10 tries is skipped.  Stops early on an abort.
uint32_t gmixsamplesphere(uint32_t d, const float* mins, const float* maxs, bool zeromean);

// The log-volume of the noise component's support.
//   Without arcsine: sum over j of ln((maxs[j] - mins[j]) s).
//   With arcsine: ln(unit-sphere area(d) x hits x 1e-6 x 0.5).
double gmixboxlogvolume(uint32_t d, const float* mins, const float* maxs, double scale);
double gmixspherelogvolume(uint32_t d, uint32_t hits);

// The noise density 1 / volume from its log: 1e300 when the volume is below
// 1e-300; never below 1e-300 (a volume too large for a double still gives a
// positive density whose logarithm is finite).
double gmixnoisedensityfromlog(double logvolume);

// What the noise step of data preparation needs to know.
struct gmixnoiseinput {
    uint32_t d = 0;
    bool projectvalue = false;    // a project with a "noisep" value is loaded
    double projectdensity = 0.0;  // that value
    bool asin = false;
    bool classmarker = false;     // class-marker mode: no sampling
    bool zeromean = false;
    bool unitnorm = false;        // the unit-norm run setting
    const float* boxmin = nullptr;  // attribute minima / maxima of the mixture's values
    const float* boxmax = nullptr;
    const float* workmin = nullptr;  // minima / maxima of the working values (sampling)
    const float* workmax = nullptr;
    double scale = 1.0;
    double multiplier = 1.0;
};

// The noise density of the uniform noise component, with the text-log lines
// of data preparation.  In class-marker mode with arcsine and no project
// value the volume is taken as if every sampled direction hit (half the
// unit sphere).
double gmixnoisedensity(const gmixnoiseinput& in);

// ---- the instance layer ----------------------------------------------------

// Groups per vector table of the thread data.
constexpr uint32_t kv_gmixvectors = 257;

// Gaussian distance types.
constexpr uint32_t kv_gausseuclid = 2;
constexpr uint32_t kv_nogausstype = 0xFFFFFFFFu;

// Thread data of the mixture layer.  `vectors` (only under the Gaussian
// criterion, else null) holds `vectorcount` per-object vectors of N doubles
// (malloc); `extra` one more.  Owned by the record, freed by
// `freethreadwork`.
struct zm2thdata : chipthdata {
    double** vectors = nullptr;
    uint32_t vectorcount = 0;
    double* extra = nullptr;
    uint32_t field = 0;  // starts at zero
};

// The parameter table of the layer: the chip rows plus 18 "PARgmixconfidence",
// 19 "PARgmixcover" and 20 "PARgmixfast".
extern paramrow zm2paramtable[];
// Gives the rows "PARnbrgroups", "PARfarthestkmseeds", "PARlogfirst",
// "PARnoNAs", "PARdoeisen" and "PARmaxprof" of `zm2paramtable` the label and
// help text of the chip table's rows of the same keys.  Called once at
// start-up, before the table is shown.
void zm2takechiplabels();

class zm2instance : public chipinstance {
public:
    // The chip layer, this parameter table, the nine window titles, noise
    // multiplier 1.0.
    zm2instance();
    ~zm2instance() override;

    instance* newobject() override;
    void destroy() override;
    // False in class-marker mode and under the Gaussian criterion without
    // Fast Gauss (the duplicate trace cannot see mixture parameters).
    bool usetrace() override;
    // -1 in class-marker mode (initialise as usual); 1 without a project
    // path or when the project was read; 0 after "Error while decoding
    // project".
    int32_t restoresolution(population* pop, const char* name) override;
    // The chip layer's reader with the dialog titled "Zelmarinth Run
    // parameters"; a quit answer ends the program (-3) without asking
    // again; after a dialog that was not cancelled the population
    // initialises at once (`autoinitpop`) only in class-marker mode or when
    // viewing a GeneSpring classification (link mode 1).
    int32_t readparamfile(int32_t flag) override;
    // "PARgmixfast": yes/no (2); identities 18 and 19: free text (0).
    intptr_t paramentrytype(intptr_t n, intptr_t choices, intptr_t helps) override;
    // "PARgmixfast": the text must start with one of "YyNn".
    intptr_t paramentryinput(intptr_t n, intptr_t text, int32_t unchecked) override;
    const char* paramfullcheck(int32_t flag) override;
    // See zm2instance_prepare.cpp.
    void preparedata(population* pop, int32_t mode) override;
    void freedata() override;
    bool allocthreaddata(threaddatatype** out) override;
    void freethreaddata(threaddatatype* record) override;
    bool allocthreadwork(threaddatatype* record) override;
    void freethreadwork(threaddatatype* record) override;
    void printparams() override;
    // Types 0 "GP", 1 "GC", 2 "GE", 3 "G2P" under a Gaussian clustering type
    // of the loaded project settings; the chip layer's types otherwise.
    void setdisttype(uint32_t t) override;
    // The chip layer's lines, then ";Fast Gauss" and ";Group assignment
    // criterion" for those rows when they are shown.
    bool paramstotext(char** cursor, const char* limit) override;
    // The chip layer's setter; "PARgrptype" also chooses the clustering
    // type ("Gaussian mixture": the Gaussian criterion) and applies the
    // distance type again under it.
    void setparamvalue(uint32_t id, const char* text) override;

    // The criterion an analysis page chose (0 classic, 1 Gaussian), which
    // the next parameter read keeps whatever "PARgrptype" the file names
    // (the editor shows it and the user may still change it there); -1
    // lets the file's row choose.
    int32_t imposedgrouptype = -1;

    // out[k] = b[k] - a[k] for every experiment.
    static void subtractprofiles(const float* a, const float* b, float* out);

    // Per gene its Gaussian-space vector (`gaussdata`), object-count entries
    // (malloc; pointers into the gene records); null before preparation.
    float** instauxdata = nullptr;
    // The Gaussian distance type chosen last (0 "GP" .. 3 "G2P"), or
    // kv_nogausstype.
    uint32_t gausstype = kv_nogausstype;

private:
    // 0 "Closest (minimal total variance)": the classic criterion; 1
    // "Gaussian mixture": the Gaussian one (diagonal covariances; correlated
    // Gaussians come only with a project).  Other values change nothing.
    void setgrouptype(int32_t type);

    uint8_t destroying = 0;
};
