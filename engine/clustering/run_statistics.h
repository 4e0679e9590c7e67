// Run statistics and result files of the clustering individual, written at
// the end of a run (`chipindi::printtermination`) and when the population
// is destroyed (`chipindi::beforepopdestroy`):
//
//   statistics file (engine option -s), comma-separated, appended:
//     unless the run repeats the last preparation's settings, a header block
//       Datafile,"<data file>"            NbrGroups,<k>
//       ZeroMean,<0|1>  UnitSize,<0|1>  EuclidDist,<0|1>
//       "Bestk-MeansValue",Unknown
//       EndStatus,EndCode,EndValue,EndTime(s),h:m:s,EndGeneration,RunSeed
//     then one line per run:
//       <status word>,<code>,<value %.6f>,<s>.<tenths>,<hh:mm:ss.t>,<generation>,<seed>
//     status words by stop code: 1 USRBREAK, 2 MAXAGE, 3 MAXGENS, 4 MAXTIME,
//     5 SUCCESS (none for another code);
//   weighted-results file (option -w), comma-separated, appended: the header
//     "WEIGHTED_DATA,Weight" and the quoted experiment names when the file is
//     empty, then per group in group order "\"<seed> <position>(<size>)\",
//     <size>" and ",%f" per value of its mean profile;
//   GeneSpring result (linked runs), tab-separated, replaced: per group in
//     group order each member "<gene>\t<group name or ZM %02u>", unassigned
//     genes left out; or the items of the classification chosen in the
//     classification comparison, "<gene>\t<label> %02u".
//
// Lines end with CR LF in every file, as the files of the original program
// did (texts are built with LF and converted when written).
//
// Every write is checked.  An appended file that fails part-way is cut back
// to its length before the call (so no half line stays); the GeneSpring
// result is written to a temporary file in the same folder and renamed over
// the target, so a failure leaves the previous file.
//
// Threads: the run thread, at the end of a run.
#pragma once

#include <cstdint>
#include <string>

class chipindi;

// The GeneSpring link's result path; empty: the lines go to the standard
// output (GeneSpring reads them from there).
extern std::string gsresultpath;

// One result line of the statistics file, and what its header needs.
struct runstatsrecord {
    std::string datafile;    // the population's data file
    uint32_t groups = 0;     // k
    uint8_t zeromean = 0, unitsize = 0, eucliddist = 0;
    uint8_t code = 0;        // stop code
    double value = 0.0;      // the criterion value
    uint32_t timeofbestms = 0;
    long generation = 0;
    long seed = 0;           // the instance's run seed
};

// The text that one run appends to the statistics file (with the header
// block when `header`).
std::string runstatisticstext(const runstatsrecord& r, bool header);

// The weighted-results text of the individual's groups (with the header when
// `header`).
std::string weightedresultstext(chipindi* indi, long seed, bool header);

// The GeneSpring result text of the individual (or of the comparison's
// chosen classification).
std::string genespringresulttext(chipindi* indi);

// Appends `text` to the file at `path` (opened in append mode).  With
// `headerwhenempty`, `header` goes first when the file is empty.  A file
// that cannot be opened prints "Can't open %s for append.\n" (colour
// 0x10000FF); a failed write "Can't write %s.\n" in the same colour, the
// file being cut back to its former length.  True when everything was
// written.
bool appendresultfile(const char* path, const std::string& header, const std::string& text, bool headerwhenempty);

// `text` with every LF turned into CR LF.
std::string withcrlf(const std::string& text);
