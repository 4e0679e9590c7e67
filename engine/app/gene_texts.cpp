/*
 * Every lookup goes through one bounds check on `curmatrix.objdata`, so the two text getters
 * return an empty string rather than null.
 */
#include "engine/app/gene_texts.h"

#include "engine/data/gene_matrix.h"

const objdatatype* generecord(uint32_t g) { return g < curmatrix.objdata.size() ? curmatrix.objdata[g] : nullptr; }

const char* genename(uint32_t g) {
    const objdatatype* r = generecord(g);
    return r && r->name ? r->name : "";
}

const char* genedescription(uint32_t g) {
    const objdatatype* r = generecord(g);
    return r && r->description ? r->description : "";
}
