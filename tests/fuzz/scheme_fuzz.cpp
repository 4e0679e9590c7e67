// Colouring schemes: ".zmc" classification files, GeneSpring's XML
// classification files and clipboard gene lists, matched against the genes
// of a loaded dataset (G0 .. G35).  The first byte picks the reader.
#include <memory>

#include "engine/core/instance.h"
#include "engine/core/population.h"
#include "engine/data/chipinstance.h"
#include "engine/korvexa.h"
#include "engine/stats/classification_file.h"
#include "engine/stats/color_scheme.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::startengine();
    readinstance(ZM_TEST_DATA "/three_clusters_36x4.csv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto* inst = dynamic_cast<chipinstance*>(curinstance);
    if (!inst) return 0;
    ColorScheme scheme(inst, curpopulation);
    const uint8_t kind = data[0] % 3;
    ++data, --size;
    if (kind == 0) {
        scheme.ReadSchemeFile(zm_fuzz::inputfile("groups.zmc", data, size).c_str());
    } else if (kind == 1) {
        scheme.ReadSchemeFile(zm_fuzz::inputfile("classification.xml", data, size).c_str());
    } else {
        const std::string text = zm_fuzz::text(data, size);
        genelistentries(text.c_str());
        scheme.AddFromGeneList(text.c_str(), "Clipboard", false);
    }
    return 0;
}
