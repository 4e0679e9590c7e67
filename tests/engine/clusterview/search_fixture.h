// Genes for the tests of the search and information tabs: names,
// descriptions and one-value profiles in the process's gene matrix,
// emptied when the set goes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/data/gene_matrix.h"

namespace zm_search_test {

// Genes with the given names and descriptions and one-value profiles.
class geneset {
public:
    geneset(const std::vector<std::pair<std::string, std::string>>& texts, const std::vector<float>& values) {
        curmatrix.release();
        curmatrix.allocate();
        curmatrix.nbrmeasures = 1;
        curmatrix.expnames.push_back("E0");
        for (size_t i = 0; i < texts.size(); ++i) {
            auto* g = new objdatatype;
            g->name = copytext(texts[i].first.c_str());
            g->description = copytext(texts[i].second.c_str());
            g->data = allocvalues(1);
            g->origdata = allocvalues(1);
            g->squares = allocvalues(1);
            g->count = alloccounts(1);
            g->data[0] = g->origdata[0] = i < values.size() ? values[i] : float(i);
            g->squares[0] = g->data[0] * g->data[0];
            g->count[0] = 1;
            curmatrix.objdata[i] = g;
        }
    }
    ~geneset() { curmatrix.release(); }
    geneset(const geneset&) = delete;
    geneset& operator=(const geneset&) = delete;
};

}  // namespace zm_search_test
