// The data import wizard's decoding of its intake text: lines, cells by
// either delimiter and text quote, the numerical block, the experiments,
// the decimal separator, and the dataset written from it.
#include "engine/explorer/import_model.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const std::string text = zm_fuzz::text(data + 1, size - 1);
    DataImportModel model;
    const char guessed = model.SetIntake(text);
    const char delimiter = choice & 1 ? guessed : (choice & 2 ? ',' : '\t');
    model.SplitCells(delimiter, choice & 4 ? '"' : DataImportModel::notextdelimiter);
    if (model.AutoGuessBlock(false) && model.BuildExperimentList()) {
        model.GuessDecimalSeparator();
        std::string out;
        model.WriteDataset(out, choice & 8 ? '\t' : ',', (choice & 16) != 0);
    }
    return 0;
}
