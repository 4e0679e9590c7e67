// The records of the class-marker analysis: the sample-by-column value
// matrix (`cmdtatype`), one class marker (`markertype`), the per-gene class
// statistics and the class list of the loaded samples.
//
// Shape of `cmdtatype`: rows are samples (at most 511), columns are genes
// (at most 200000); `cols[k]` names the gene of column k.  Two row sets:
// `srcrows` hold the values as loaded or copied, `rows` the working copy
// that row normalisation writes and that the column fetch, the scores and
// the votes read.  Missing values are 1e30 (`kv_missing`) as in the gene
// matrix.
//
// Ownership: a matrix owns its rows, both row arrays, the column list and
// its column-fetch buffer.  The fetch buffer belongs to the matrix, so two
// threads working on two matrices never share it; one matrix is used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class zm3instance;

// Sample classes at most in the class list, in the marker search and in a
// vote.
constexpr uint32_t kv_maxclasslist = 128;
constexpr uint32_t kv_maxsearchclasses = 511;
constexpr uint32_t kv_maxvoteclasses = 512;

class cmdtatype {
public:
    cmdtatype() = default;
    ~cmdtatype();
    cmdtatype(const cmdtatype&) = delete;
    cmdtatype& operator=(const cmdtatype&) = delete;

    // Copies `src` (both row sets, the column list with -1 behind it, the
    // modified flag).  The target is made anew when its capacity is below
    // the source's column count or its sample count differs; an empty
    // source shows "Invalid cmdtatype assignment (0)." and leaves the target
    // empty; a failed allocation shows the same message with its number
    // (1 column list, 2 working row array, 3 source row array, 4 a source
    // row, 5 a working row).  False on failure.
    bool assign(const cmdtatype& src);
    // Loads every valid gene's class-marker analysis values (`markerdata`)
    // of `genes` genes of the process's gene matrix for `samples` samples;
    // columns are 0..genes-1; cells of rejected genes stay 0.  False when a
    // count is 0 or memory is short (the matrix is then empty).
    bool loaddata(uint32_t genes, uint32_t samples);
    // Shifts and scales the masked part of every working row to mean 0 and
    // length 1 (missing cells stay missing; a row of length 0 stays merely
    // centred).  "No mask in normalize." and false without a mask.
    bool normalize(const uint8_t* mask);
    // Keeps the columns of the ascending gene list (a gene asked for k times
    // gives k adjacent columns; genes not present are skipped).  When none
    // is present: "Emptied cmdta." and the matrix stays as it was.
    bool keepcolumns(const uint32_t* genes, uint32_t n);
    // The same selection taken from `src` (which may be this matrix): this
    // matrix becomes the reduced copy and `src` is left as it is.
    bool keepcolumnsof(const cmdtatype& src, const uint32_t* genes, uint32_t n);
    // The working values of the gene's column for every sample, in the
    // matrix's fetch buffer (valid until the next fetch); position -1 finds
    // the gene by binary search.  Null when the gene is not present.
    const float* column(uint32_t gene, int32_t position = -1);
    // The column of the gene by binary search, or -1.
    int32_t findcolumn(uint32_t gene) const;
    void release();

    float** srcrows = nullptr;
    float** rows = nullptr;
    int32_t* cols = nullptr;  // nbrcols + 1 entries, -1 behind the last
    uint32_t nbrcols = 0;
    uint32_t capacity = 0;
    uint32_t nbrsamples = 0;
    uint8_t modified = 1;

private:
    bool allocate(uint32_t columns, uint32_t samples, bool report);
    std::vector<float> fetch_;
};

// One class marker.  `cls`, `cls2`, `cls3`, `cls4`: its class set (0-based,
// -1 none); for a couple marker (`couple` 1) `cls2` is the class it is
// opposed to.  A negative `score` keeps the marker out of every vote.
struct markertype {
    uint32_t gene = 0;
    int32_t cls = -1, cls2 = -1, cls3 = -1, cls4 = -1;
    double score = 0.0;
    uint32_t presentin = 0, presentout = 0;
    double sumin = 0.0, sumout = 0.0;
    double sqin = 0.0, sqout = 0.0;
    double meanin = 0.0, meanout = 0.0;
    double varin = 0.0, varout = 0.0;
    double scalein = 0.0, scaleout = 0.0;  // sd times sqrt(2 pi)
    double rightweight = 0.0;              // sum of the weights given toward true classes
    double predictedweight = 0.0;          // sum of the weights given to wrong predictions
    int32_t hits = 0;
    uint16_t couple = 0;
    uint8_t excluded = 0;
    uint8_t negative = 0;
    std::vector<float> rightw, wrongw, sparew;  // per sample; empty when not made

    // Whether c is one of the marker's classes.
    bool hasclass(int32_t c) const { return c >= 0 && (c == cls || c == cls2 || c == cls3 || c == cls4); }
    // Gives the three per-sample arrays n zeroed entries.
    void makeweights(uint32_t n) {
        rightw.assign(n, 0.0f);
        wrongw.assign(n, 0.0f);
        sparew.assign(n, 0.0f);
    }
};

// The marker order: by gene, then class, second class, couple flag.
bool markerless(const markertype& a, const markertype& b);

// The statistics of one gene over the samples of one class.
struct classstat {
    double sum = 0.0;
    double squares = 0.0;
    uint16_t samples = 0;
    uint16_t present = 0;
};

// One entry of the class list: a run of consecutive samples of one class.
struct classentry {
    uint32_t samples = 0;
    std::string name;
};
