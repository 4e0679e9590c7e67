// The run settings of the expression-data application: the values behind
// the parameter rows of `chipinstance` (number of clusters, normalisation,
// distance measure ...) and the switches of the Gaussian-mixture layer that
// the chip layer reads or sets.
//
// They are process-wide, like the dataset they describe: the parameter file
// and the parameter editor write them through `chipinstance`, the dataset
// readers, data preparation and the distance code read them.  Initial values
// are those before any parameter file was read.
//
// Threads: written on the run thread (the parameter editor on the GUI thread
// while the run thread waits) while no run is active; read-only, and then
// read by every thread, while generations run.
#pragma once

#include <cstdint>
#include <string>

struct chiprunsettings {
    uint32_t nbrclusters = 0;   // number of clusters; 0 until set
    uint8_t logfirst = 0;       // natural log of every value before anything else
    uint8_t zeromean = 1;       // profiles slid to mean 0
    uint8_t unitnorm = 1;       // profiles scaled to length 1
    uint8_t forceeuclid = 0;    // Euclidean distance forced
    uint8_t acceptmissing = 1;  // the inverse of "Reject data with N/A values"
    uint8_t doeisen = 0;        // compute the Eisen dendrogram
    uint8_t colmean0 = 0;       // zero-mean columns
    uint8_t farthestseeds = 0;  // seed clusters by farthest points
    uint32_t maxprof = 200000;  // genes to use at most (1..200000)
    float mindiff = 0.0f;       // min distance for group difference
    float maxsimil = 10000.0f;  // max distance for membership
    uint32_t g2obuffsize = 256;
    uint32_t kmeantrials = 0;
    std::string kmeanfile;  // k-means results to load, at most 255 characters
    uint8_t disttype = 0;   // index into the distance measures (0..2)
};

extern chiprunsettings runsettings;

// The "ArcCos on Correlation" setting: switched on by the two correlation
// distance types, off by the Euclidean one.  Read by the profile distance.
extern uint8_t arccosmode;
// Set by a thread for its own distance computations only (the mixture's
// distance pre-pass on arcsine values): the profile distance then maps
// correlations through the arc-cosine whatever `arccosmode` says, without
// touching the setting other threads read.  Returns the previous value.
bool forcearccos(bool on);
// Whether the calling thread maps correlations through the arc-cosine.
bool arccosactive();
// The count-data clustering type (set only by the class-marker layer):
// profiles are divided by their sum instead of being centred.
extern uint8_t sagemode;

// Switches of the Gaussian-mixture layer that the chip layer reads or sets.
extern uint8_t gmixnoisemode;         // 0 no noise component, 1 uniform noise component
extern uint8_t gmixcorrelated;        // Gaussians with full covariance
extern uint8_t gmixasin;              // profiles mapped through the arcsine
extern uint8_t gmixfast;              // the fast mixture algorithm
extern uint8_t noisedetectavailable;  // the noise model may be offered / used

// A re-run with the same log, zero-mean and unit-norm settings as the last
// preparation: the run statistics then write no new header block.
extern uint8_t samesettings;
