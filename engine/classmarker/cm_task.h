// The class-marker task run on the host's run thread: cross-validation
// (kind 2) or train-and-test (kind 3) of the marker set found for the
// classes of one view page, and the result block it leaves for the
// hand-over on the GUI thread.
//
// The task reads the page's per-sample arrays through `cmtaskpage` (the
// view layer fills it; the page is reserved for the run and its arrays are
// not touched by the GUI thread meanwhile), writes the page's run classes
// (unused samples become -1), the instance's marker set and `cmresult`.
// The hand-over is the only reader of `cmresult` afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/classmarker/cmdata.h"

class zm3instance;

// The page arrays the task reads (nbrmeasures entries each).
struct cmtaskpage {
    int32_t* runclass = nullptr;         // per sample its class, -1 left out; written
    const uint8_t* sampleused = nullptr; // 1 used and visible
    const uint8_t* sampletest = nullptr; // non-zero (not 255): a training sample
};

// What the task leaves for the hand-over.
struct cmresultblock {
    bool noresult = true;
    int32_t task = 0;
    std::unique_ptr<cmdtatype> matrix;  // the task matrix, reduced to the markers
    std::vector<uint8_t> right;
    std::vector<double> confidence;
    std::vector<int32_t> predicted;
    double precision = 0.0;
    uint32_t markspercouple = 0, marksperclass = 0;
    uint8_t allownegs = 0, multiclass = 0, stoprefineonok = 0, refined = 0, logtransform = 0, allownas = 0;
    float valceiling = 0, valfloor = 0, valmindiff = 0, valminratio = 0;
    uint8_t knn = 0;
};
extern cmresultblock cmresult;

// The toolbar while a class-marker task runs ("Running...", "Please
// wait...") and when it is done ("Ready.", "Issue a command, please...").
void settoolbarrunning();
void settoolbarready();
