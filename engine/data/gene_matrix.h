// The gene matrix: the loaded dataset as every part of the engine sees it.
//
// Shape: rows are genes (one `objdatatype` record each: name, description
// and one value per experiment), columns are experiments (`nbrmeasures` of
// them, at most 511).  Each experiment has a header text whose '|' parts are
// the values of the experiment attributes (at most 32).  An optional
// imported classification names a class for genes (`gsclassif`).
//
// There is one dataset at a time: `curmatrix` is the process's matrix.  The
// type can be instantiated on its own so that a reader can fill a matrix of
// its own (tests, tools) without touching the process's one.
//
// Missing values.  One rule everywhere: a value that is absent, empty or not
// a number is the float 1e30 (`kv_missing`), and every computation over
// values skips such entries.  Test values with `ismissing` / `ispresent`
// (and the counting helpers below), never by comparing with a literal.
//
// Lifecycle: `allocate` makes the tables empty (the instance does it once);
// the dataset readers fill them; data preparation completes them; `release`
// empties them before the next load.  Entries of `objdata` at and above the
// object count are null or hold genes dropped by a data reduction until the
// next `release`.
//
// Ownership: the matrix owns every record in `objdata`, every text and every
// record of `gsclassif`.  A record owns its arrays and texts: they are
// allocated with `allocvalues` / `alloccounts` / `copytext` (std::malloc) and
// freed by the record's destructor with std::free.  A layer that adds an
// array to a record (the class-marker filter, the Gaussian-mixture layer)
// allocates it with `allocvalues` so that the record can free it.
//
// Threads: filled and released on the run thread only; while a run is
// active the matrix is read-only and any thread may read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/groupinstance.h"  // kv_maxnbrobj

// ---- sizes ----------------------------------------------------------------

// Genes at most: the capacity of `objdata`.
constexpr uint32_t kv_maxgenes = kv_maxnbrobj;
// Experiments (value columns) at most.
constexpr uint32_t kv_maxmeasures = 511;
// Experiment attributes at most.
constexpr uint32_t kv_maxattributes = 32;
// Characters kept of a gene name and of a gene description.
constexpr size_t kv_maxnamelength = 250;

// ---- the missing-value rule ------------------------------------------------

constexpr float kv_missing = 1e30f;

inline bool ismissing(float v) { return v == kv_missing; }
inline bool ispresent(float v) { return v != kv_missing; }
// Present entries among the first n.
uint32_t countpresent(const float* values, uint32_t n);
// Whether any of the first n entries is present.
bool anypresent(const float* values, uint32_t n);
// Sets the first n entries to missing.
void setallmissing(float* values, uint32_t n);

// ---- owned storage of records -----------------------------------------------

// n floats / n 32-bit counts, zeroed; null when memory is short (or n is 0).
float* allocvalues(uint32_t n);
int32_t* alloccounts(uint32_t n);
// A copy of the first `max` characters of `text` (null taken as empty); null
// when memory is short.
char* copytext(const char* text, size_t max = static_cast<size_t>(-1));

// ---- records ------------------------------------------------------------------

// One gene.  Every array has `nbrmeasures` entries; a null array is absent.
struct objdatatype {
    objdatatype() = default;
    ~objdatatype();  // frees every array and text
    objdatatype(const objdatatype&) = delete;
    objdatatype& operator=(const objdatatype&) = delete;

    char* name = nullptr;         // gene name (ORF), at most 250 characters
    char* description = nullptr;  // at most 250 characters
    float* origdata = nullptr;    // values as read; missing entries 1e30
    float* control = nullptr;     // per-value weight; 1.0 after reading
    float* data = nullptr;        // working values after log transform and normalisation
    float* gaussdata = nullptr;   // Gaussian-space values (mixture layer)
    float* asindata = nullptr;    // asin of the working values (mixture layer)
    float* squares = nullptr;     // data squared; 0 for missing
    int32_t* count = nullptr;     // 1 present, 0 missing
    double ratiosum = 0.0;        // count-data mode: the sum that divided the values
    float* pcadata = nullptr;     // coordinates on the principal axes
    float* markerdata = nullptr;  // class-marker analysis values
    float* markerview = nullptr;  // class-marker view values
    float spread = 0.0f;          // key of the variance and max-min reductions
    float weight = 0.0f;          // gene weight; 1.0 after preparation
    uint32_t dupcount = 0;        // later genes found with the same name
    uint8_t hasmissing = 0;       // set by the principal component analysis
    uint8_t filterstatus = 0;     // class-marker filter: 0 used, else the reason
};

// ---- the value arrays of a gene as the views name them ----------------------------
// Null record or absent array: null.  Every view that shows a gene's values
// reads them through these, so that two windows never disagree on a gene.

// The used values: what the analysis works on (`data`).
inline const float* usedvaluesof(const objdatatype* r) { return r ? r->data : nullptr; }
// The normalised values of the views: the values as read (`origdata`); a
// reader that kept none leaves the used values in their place.
inline const float* normalisedvaluesof(const objdatatype* r) {
    return r ? (r->origdata ? r->origdata : r->data) : nullptr;
}
// The per-value control weights, absent in the class-marker analysis.
inline const float* controlvaluesof(const objdatatype* r) { return r ? r->control : nullptr; }

// One gene of an imported classification.
struct gsclassiftype {
    char* genename = nullptr;   // owned
    char* classname = nullptr;  // owned
    uint32_t classnr = 0;       // index into `gsclassnames`
    uint32_t row = 0;           // index of the gene in `objdata` (set by the dataset reader)
    int32_t mark = 0;           // work field of the GeneSpring reader
};

// The record handed to and taken from an outside caller.  Every table has
// room for `capacity` objects; entries below `nbrobj` are filled.  Missing
// values are the largest finite float (`kv_extmissing`), the outside
// caller's convention, not 1e30.
constexpr float kv_extmissing = 3.4028235e38f;
struct extdatatype {
    uint32_t nbrmeasures = 0;         // values per object
    uint32_t nbrobj = 0;              // objects
    uint32_t capacity = 0;            // entries of each table
    float** values = nullptr;         // per object, nbrmeasures floats (malloc)
    int32_t* groupnumbers = nullptr;  // per object (room only)
    char** names = nullptr;           // per object (malloc)
    char** descriptions = nullptr;    // per object (malloc)
};
// Frees every value array, name and description, the four tables and the
// record (made with `new`); nothing for null.
void freeextdata(extdatatype* ext);

// ---- the matrix -----------------------------------------------------------------

class genematrix {
public:
    genematrix();
    ~genematrix();  // releases everything
    genematrix(const genematrix&) = delete;
    genematrix& operator=(const genematrix&) = delete;

    // Makes `objdata` (kv_maxgenes null entries) and `gsclassif`
    // (kv_maxgenes zeroed records) when they do not exist yet.  False when
    // memory is short.
    bool allocate();
    // Frees every text of the experiment and attribute tables, every gene
    // record (entries become null), the texts of the imported classification
    // (`nbrgsclassif` becomes 0); resets `nbrmeasures` and `unitnormactive`.
    // The tables themselves stay; a second call does nothing.
    void release();
    // Frees the texts of the imported classification records and sets
    // `nbrgsclassif` to 0 (before a dataset file replaces a GeneSpring one).
    void releasegsclassif();

    // Attribute count: the number of '|' parts of every experiment header.
    uint32_t nbrattributes() const { return static_cast<uint32_t>(attrnames.size()); }

    std::vector<objdatatype*> objdata;                  // kv_maxgenes entries once allocated
    uint32_t nbrmeasures = 0;                           // experiments, 1..511 once read
    std::vector<std::string> expnames;                  // nbrmeasures headers, attribute values joined by '|'
    std::vector<std::string> attrnames;                 // one per attribute (at most 32)
    std::array<uint8_t, kv_maxattributes> attrshown{};  // attribute shown in the views
    std::vector<std::vector<std::string>> attrvalues;   // [attribute][experiment]
    std::vector<std::string> attrunits;                 // one per attribute; empty unless imported
    std::array<uint32_t, kv_maxmeasures> colorder{};    // display order of the experiments
    std::vector<gsclassiftype> gsclassif;               // kv_maxgenes records once allocated
    uint32_t nbrgsclassif = 0;                          // valid `gsclassif` records
    std::vector<std::string> gsclassnames;              // class names of the classification
    uint32_t nbrgsclasses = 0;
    // Unit-norm normalisation is in effect: the unit-norm setting, off with
    // fewer than 3 experiments or when Euclidean distance is forced.
    uint8_t unitnormactive = 0;
};

// The process's dataset.
extern genematrix curmatrix;
