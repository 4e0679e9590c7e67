/*
 * Keeps the storage of a dataset: counting and marking missing values, allocating arrays and
 * texts, and freeing them again. Arrays and texts come from malloc or calloc and are released with
 * std::free, while gene records themselves are deleted. A matrix starts with empty tables, gets
 * them from allocate, is filled by others and emptied by release, which the destructor calls too.
 * curmatrix is the instance shared by the process.
 */
#include "engine/data/gene_matrix.h"

#include <cstdlib>
#include <cstring>
#include <new>

genematrix curmatrix;

uint32_t countpresent(const float* values, uint32_t n) {
    if (!values) return 0;
    uint32_t c = 0;
    for (uint32_t i = 0; i < n; ++i) c += ispresent(values[i]) ? 1u : 0u;
    return c;
}

bool anypresent(const float* values, uint32_t n) {
    if (!values) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (ispresent(values[i])) return true;
    return false;
}

void setallmissing(float* values, uint32_t n) {
    if (!values) return;
    for (uint32_t i = 0; i < n; ++i) values[i] = kv_missing;
}

float* allocvalues(uint32_t n) {
    if (n == 0) return nullptr;
    return static_cast<float*>(std::calloc(n, sizeof(float)));
}

int32_t* alloccounts(uint32_t n) {
    if (n == 0) return nullptr;
    return static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
}

char* copytext(const char* text, size_t max) {
    if (!text) text = "";
    // The length stops at max, so a text of 300 characters with max 250 takes 251 bytes with its
    // terminator.
    const size_t n = strnlen(text, max);
    char* c = static_cast<char*>(std::malloc(n + 1));
    if (!c) return nullptr;
    std::memcpy(c, text, n);
    c[n] = '\0';
    return c;
}

objdatatype::~objdatatype() {
    std::free(markerdata);
    std::free(markerview);
    std::free(count);
    std::free(squares);
    std::free(gaussdata);
    std::free(asindata);
    std::free(data);
    std::free(control);
    std::free(origdata);
    std::free(pcadata);
    std::free(description);
    std::free(name);
}

void freeextdata(extdatatype* ext) {
    if (!ext) return;
    for (uint32_t i = 0; i < ext->capacity; ++i) {
        // Each table is tested for null, so a record whose tables were only partly allocated can
        // be freed too.
        if (ext->values) std::free(ext->values[i]);
        if (ext->names) std::free(ext->names[i]);
        if (ext->descriptions) std::free(ext->descriptions[i]);
    }
    std::free(ext->values);
    std::free(ext->groupnumbers);
    std::free(ext->names);
    std::free(ext->descriptions);
    delete ext;
}

genematrix::genematrix() {
    for (uint32_t i = 0; i < kv_maxmeasures; ++i) colorder[i] = i;
}

genematrix::~genematrix() { release(); }

bool genematrix::allocate() {
    try {
        // Tables that already have their full size are left alone; assigning again would lose the
        // pointers they own.
        if (objdata.size() != kv_maxgenes) objdata.assign(kv_maxgenes, nullptr);
        if (gsclassif.size() != kv_maxgenes) gsclassif.assign(kv_maxgenes, gsclassiftype{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void genematrix::releasegsclassif() {
    for (gsclassiftype& g : gsclassif) {
        std::free(g.genename);
        std::free(g.classname);
        // Clearing the record drops the freed pointers, so a later release does not free them
        // twice.
        g = gsclassiftype{};
    }
    nbrgsclassif = 0;
}

void genematrix::release() {
    expnames.clear();
    attrnames.clear();
    attrunits.clear();
    attrvalues.clear();
    attrshown.fill(0);
    for (objdatatype*& rec : objdata) {
        delete rec;
        rec = nullptr;
    }
    releasegsclassif();
    gsclassnames.clear();
    nbrgsclasses = 0;
    nbrmeasures = 0;
    unitnormactive = 0;
}
