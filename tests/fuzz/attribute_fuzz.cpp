// The attribute editor: a dataset's attribute lines read into the editor's
// matrix, a cell changed, and the dataset rewritten for a file and for the
// clipboard.
#include "engine/data/dataset_interpreter.h"
#include "engine/explorer/attribute_matrix.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DatasetInterpreter dataset;
    if (dataset.Load(zm_fuzz::inputfile("attributes.csv", data, size).c_str(), 0) != 0) return 0;
    attributematrix matrix;
    matrix.read(dataset);
    if (matrix.columns() > 1) {
        matrix.addline();
        matrix.set(1, matrix.lines() - 1, "value,\"quoted\"\t");
    }
    std::string out;
    rewritedataset(dataset, matrix, false, out);
    out.clear();
    rewritedataset(dataset, matrix, true, out);
    return 0;
}
