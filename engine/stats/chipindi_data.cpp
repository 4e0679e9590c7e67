/*
 * Puts one object's nearest-group record back to the unknown state that suits the current distance
 * model, bounded by the linked grouping's object count.
 */
#include "engine/stats/chipindi_data.h"

#include "engine/core/groupoide.h"
#include "engine/data/gene_matrix.h"

void chipindidata::resetnearest(uint32_t o) {
    if (!outgid || o >= objectcount()) return;
    outgid[o].distance = gaussianeval ? 0.0 : static_cast<double>(kv_missing);
    outgid[o].group = -1;
}

uint32_t chipindidata::objectcount() const { return grouping ? grouping->nbrobj : 0; }

chipindidata* chipindidataof(groupoide* g) { return dynamic_cast<chipindidata*>(g); }
