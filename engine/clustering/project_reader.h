// The clustering project readers: turn a ".zmg" file (project_writer.h
// describes the format) back into engine state.
//
//   readrunparams  the section "KvGGAParam" (run parameters), read by the
//                  dataset reader before it reads the "RawData" section;
//   readproject    everything else, into the population, once the data are
//                  prepared: notes, view settings, cluster names and
//                  visibility, one grouping per population member, the
//                  comparison and colouring-scheme sections.
//
// Damage is refused, never half applied: every count, object number and
// group number is checked (each object of the dataset exactly once, groups
// -1 or below the group capacity) before a member is touched, and a damaged
// project gives "Unable to open Project".  A missing required key is damage
// too; for the run parameters that includes "clusteringtype" ("Missing run
// parameters").
//
// Threads: the run thread.
#pragma once

#include <cstdint>
#include <cstdio>

class chipinstance;
class population;

// Most profile variants a project may declare.
constexpr uint32_t kv_maxvariants = 16;

// Run settings a project carries that no other layer keeps yet.
struct projectrunparams {
    double noisep = 1e30;        // noise density read (1e30: recompute)
    double singletonp = 1e30;    // singleton density read (1e30: recompute)
    uint32_t variants = 0;       // profile variants of the instance
    uint8_t variantinv[kv_maxvariants] = {};
    int32_t varianttshift[kv_maxvariants] = {};
    int32_t clusteringtype = 0;  // 0 classic, 1 Gaussian, 2 correlated Gaussian
};
extern projectrunparams projectparams;

// Reads a project's first section when it is "ProjectNotes" (from the file
// start) and, when the notes window exists, makes its unquoted text the
// notes; without it "Project Notes not found...\n" in grey.  Shared by the
// clustering and the class-marker project.
void readprojectnotes(FILE* f);

// Reads the run parameters of the project at `path` into the run settings.
// False on success; true (after "Missing run parameters", or "Can't open %s
// for reading.") on failure.
bool readrunparams(chipinstance* inst, const char* path);

// Reads the project at `path` into the members of `pop` (the best copy then
// copies member 0).  False when the project was applied or the file could
// not be opened (shown); true when its content could not be used ("Unable to
// open Project" shown; members filled before the damage keep their
// groupings).
bool readproject(chipinstance* inst, const char* path, population* pop);

// Position records of `readproject`: by group number, then position.
struct positionrecord {
    uint32_t object;
    uint32_t group;     // the grouping's phantom number for unassigned objects
    uint32_t position;  // the item's index in the file
    uint8_t variant;
};
int compareposition(const void* a, const void* b);

// Installs `readrunparams` as the instance's project-parameter reader and
// the best-solution services of chip_services.h.
void installprojectservices();
