// ExtDatasetInterpreter: one product csv dataset file loaded as the matrix
// the dataset filters work on (rows = genes in file order, columns =
// experiments), and FilterStep: one step of a filtering scenario with the
// arithmetic of every built-in filter.
//
// Values are 32-bit floats; a missing value is the float nearest 1e30
// (`kv_missing`).  A field is missing when nothing in it converts as a
// decimal number (empty, "NA", words, a number in double quotes) or when it
// does not fit a finite float; "-0", "-0.0000" and " 0" are 0, so a dataset
// this tool wrote reads back as written.
//
// Every gene keeps the values as read and the working values the filters
// change; `kept` goes false when a step rejects the gene, and no step sets it
// back.  A preview starts every run from the values as read (`Reset`).
//
// Ownership: the matrix owns its records and both value arrays; the lines
// and keys stay the interpreter's.  One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/data/dataset_interpreter.h"
#include "engine/explorer/filter_class.h"

class FilterDataset;

struct filtergene {
    const datasetline* line = nullptr;  // text and name (key, null when none)
    std::vector<float> read;            // experiment count values as read
    std::vector<float> work;            // the values the filters change
    uint8_t validatload = 0;            // at least one read value present
    uint8_t kept = 0;
};

class ExtDatasetInterpreter : public DatasetInterpreter {
public:
    // Builds the gene records from the loaded lines (trailing empty lines
    // dropped; experiments: the header's columns that the widest data row
    // reaches, minus 2).  True on
    // failure: fewer than two non-empty lines, the matrix then has no genes.
    bool BuildMatrix();
    // Every gene back to its state as read: kept = valid at load, working
    // values = read values; the rejected total = rejected at load.
    void Reset();

    int32_t genecount = 0;
    int32_t experiments = 0;
    std::vector<filtergene> genes;
    int32_t rejectedatload = 0;
    int32_t rejectedtotal = -1;  // -1: no valid result
};

// Parses `fields` (each field followed by one ',', as `copycsvfields` writes
// them) into n values; fields missing at the end are missing values.
void parsefiltervalues(const char* fields, float* values, int32_t n);

class FilterStep {
public:
    explicit FilterStep(FilterDataset* owner) : owner(owner) {}
    // Copies the owner and the content, not the count.
    void CopyFrom(const FilterStep& other);

    // Runs this step's filter on the genes still kept; sets `rejected` (0
    // for an id that is none of the built-in filters).  Returns 0.
    int32_t Apply(ExtDatasetInterpreter& matrix);

    FilterDataset* owner;                // not owned
    std::unique_ptr<FilterClass> content = std::make_unique<FilterClass>();
    int32_t rejected = -1;               // -1: not computed
};
