// Life cycle and reading of the class-marker instance (zm3instance.h).
#include "engine/classmarker/zm3instance.h"

#include <cmath>
#include <new>

#include "engine/core/fitness.h"
#include "engine/data/chip_services.h"
#include "engine/data/dataset_reader.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/data/gene_matrix.h"

zm3viewhooks zm3views;

zm3instance::zm3instance() {
    objsize = sizeof(zm3instance);
    sqrt2pi = std::sqrt(2.0 * M_PI);
    chosensample = -1;
    heldoutscoring = true;
    cmparams.knn = 0;
}

zm3instance::~zm3instance() {
    freedata();
    chosenmarkers.clear();
}

instance* zm3instance::newobject() {
    auto* inst = new (std::nothrow) zm3instance();
    if (inst) inst->objsize = sizeof(zm3instance);
    return inst;
}

void zm3instance::destroy() { delete this; }

void zm3instance::releaseclassmarkerdata() {
    genebuffer.clear();
    classlist.clear();
    nbrclasses = 0;
    classstats.clear();
    markers.clear();
    if (zm3views.releaseview) zm3views.releaseview(*this);
    view = nullptr;
    instcmdta.reset();
}

void zm3instance::freedata() {
    storepreferences();
    releaseclassmarkerdata();
    sampleclass.clear();
    sampleincluded.clear();
    zm2instance::freedata();
}

bool zm3instance::readytooptimize(population* pop) {
    // A class-marker analysis starts no genetic-algorithm run, so it asks
    // nothing of the clustering ("Clustering parameters", the number of
    // clusters) either.
    if (classmarkermode) return false;
    return zm2instance::readytooptimize(pop);
}

bool zm3instance::readfile(const char* path, int32_t flag, population* pop, int32_t mode) {
    if (!path) path = "";
    if (chipservices.loadpreferences) chipservices.loadpreferences(false);
    classmarkerprojectpath.clear();
    if (haszmpext(path)) {
        classmarkerprojectpath = path;
        // A class-marker project, like a classed dataset, is shown at once:
        // its members are initialised in the preparation, which is where
        // the view and the project's tabs are made.  Left to the first run
        // it would wait for a Run the class-marker analysis never offers.
        if (readexprdata(path, nullptr, datasetproject)) {
            autoinitpop = 1;
            return true;
        }
        // The reader has said why.
        freedata();
        return false;
    }
    return zm2instance::readfile(path, flag, pop, mode);
}
