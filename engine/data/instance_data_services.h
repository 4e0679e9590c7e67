// Services of the expression-data instance once its data are loaded
// (members of `chipinstance`, defined in instance_data_services.cpp):
//   - the save-data menu (`saveinstance`): all data or raw data as comma- or
//     tab-delimited text, or the group averages of the best solution;
//   - a binary image of the dataset (`savebinary`, `loadbinary`);
//   - data for an outside caller (`randinstance4ext`, `readinstance4ext`,
//     `setdata4ext`, `freedata4ext`; the record is `extdatatype`,
//     gene_matrix.h);
//   - the thread-data record `chipthdata` and its work buffers.
//
// Binary image (little-endian): object count (u32, written by the grouping
// layer), experiment count (u32), maximal deviation, average distance,
// smallest and largest normalised distance (f32 each), origdata flag (u8),
// control flag (u8), then per gene: name length (u32) and bytes, description
// length (u32) and bytes, `origdata` (flag 1), `control` (flag 1), `data`
// (experiment-count f32 each; 1e30 missing).  Lengths above 250 and counts
// outside their ranges are refused as damage.
//
// Thread work: one `chipthdata` per engine thread, made when the population
// is built; its buffers are sized for the object count at that moment and
// belong to the individual that holds the record (`holder`).
#pragma once

#include <cstdint>

#include "engine/core/groupinstance.h"

class chipinstance;
class G2Obuff;    // group-to-object distance cache
struct meantype;  // mean-profile record

// The per-thread data of the expression-data layer.  Sizes per object
// count N (at the time `allocthreadwork` ran); every buffer is malloc'ed
// and zeroed, null until made.  Byte buffers hold records whose layout
// belongs to the layers that use them (distance entries, scores, 3D labels
// and points).
struct chipthdata : groupthreaddata {
    uint32_t objcount = 0;          // N
    void** objtable = nullptr;      // N per-object buffers made on demand (malloc); freed here
    G2Obuff* g2obuff = nullptr;     // the thread's distance cache (allocated for N)
    G2Obuff* g2obuff2 = nullptr;    // a further cache an individual may attach; freed here
    int32_t* objbuff1 = nullptr;    // N + 1
    int32_t* objbuff2 = nullptr;    // N
    uint32_t* sizid = nullptr;      // N size/identity pairs (2 x u32)
    uint8_t* charbuff1 = nullptr;   // N
    uint8_t* charbuff2 = nullptr;   // N
    uint8_t* charbuff3 = nullptr;   // N
    meantype* meanbuff1 = nullptr;  // mean-profile work records
    meantype* meanbuff2 = nullptr;
    uint8_t* odstbuff1 = nullptr;      // 28 bytes per object
    uint8_t* objscore = nullptr;       // 24 bytes per object
    uint8_t* zbufferlabels = nullptr;  // 255 entries of 28 bytes
    uint8_t* zbuff = nullptr;          // 8 bytes per object
    uint8_t* zbuffpts = nullptr;       // 24 bytes per object
    uint8_t* zbuffpts2 = nullptr;      // 24 bytes per object + 24
};

// Makers of the buffers whose classes belong to the clustering layer (the
// distance cache and the mean-profile record).  That layer installs its
// own; the defaults make nothing and succeed.
struct threadworkmakers {
    // A mean-profile work record for `nbrmeasures` experiments (its mean,
    // sums, squares and counts allocated); false when memory is short.
    bool (*makemean)(meantype** out, uint32_t nbrmeasures);
    void (*freemean)(meantype* record);
    // The thread's distance cache, allocated for N objects; false when it
    // could not be allocated.
    bool (*makecache)(G2Obuff** out, uint32_t nbrobj, chipinstance* inst);
    void (*freecache)(G2Obuff* cache);
};
extern threadworkmakers threadworkmaker;
void resetthreadworkmakers();
