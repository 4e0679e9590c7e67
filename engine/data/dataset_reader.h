// The dataset reader: turns a dataset text into the gene matrix.
//
// Format (the rules this reader accepts):
//   header   attribute names joined by '|', a description title, then one
//            header per experiment (its attribute values joined by '|');
//   lines    gene name, description, one value per experiment.
// Fields are separated by ','; a file whose header line holds more TABs than
// commas (outside quoted fields) is read with TAB as the separator instead.
// A field that begins with '"' runs to the next single '"' (both dropped;
// a doubled quote inside stands for one quote) and the next field begins
// after the first separator behind it; a quoted field without its closing
// quote takes the rest of the line and ends it; an unquoted field is taken
// whole up to the separator.  Lines end at CR, LF or CR LF and are taken
// whole, whatever their length (up to kv_maxlinelength, past which the read
// fails); lines that begin with ';' are comments anywhere in the file.  A
// line holding a NUL character is damaged and rejected ("Bad data format.");
// a header holding one (UTF-16 text), a UTF-16 byte-order mark or a folder
// make the read fail with the reason in `datareadresult::reason`.  An empty value, or
// one that does not start with one of "+-0123456789." or holds no number,
// is missing (1e30, see gene_matrix.h); so is a value outside the float
// range.  Numbers are read in the C locale.
//
// Each gene line is kept or rejected with a reason (`rejectcode`), kept
// genes are normalised for the distance measure in force, and a dataset with
// more genes than the configured maximum is reduced through a user menu.  A
// file whose first line is "STRUT_1A" goes to the binary feature-file reader.
//
// The reader takes its settings in a plain record and reports through the
// message routines (console lines, message boxes, the reduction menu); it
// opens no window.  It expects an empty matrix (`genematrix::release` ran)
// and leaves the data unprepared.
//
// Threads: the run thread (it draws from the engine's global random state
// for the random reduction).
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/gene_matrix.h"

// The settings a read depends on (the instance's run settings).
struct datareadsettings {
    bool logtransform = false;  // replace values by their natural logarithm
    bool zeromean = true;       // slide each profile to mean 0
    bool unitnorm = true;       // scale each profile to length 1
    bool sagemode = false;      // count data: divide by the sum instead of the mean
    bool forceeuclid = false;   // Euclidean distance forced: no unit norm in effect
    bool acceptmissing = true;  // false: lines with an empty value field are rejected
    bool classmarkermode = false;
    // Genes to use at most; 0, or more than the matrix holds, means the
    // matrix's capacity (kv_maxgenes).
    uint32_t maxprof = kv_maxgenes;
    // Requested clusters; lowered to the gene count when fewer genes were read.
    uint32_t nbrclusters = 0;
};

// What a read left behind besides the matrix.
struct datareadresult {
    uint32_t objcount = 0;     // genes in use (the instance's object count); 0 with an outside record
    uint32_t kept = 0;         // genes kept before a reduction
    uint32_t rejected = 0;     // lines rejected
    uint32_t nbrclusters = 0;  // the settings' count, lowered to objcount when that is smaller
    std::string datafilename;  // the file name without its folder
    std::string datafolder;    // the folder ("" for a bare name)
    // A failed read: `reported` when a dialog of the reader said why;
    // otherwise `reason` says why, for the caller's one dialog ("" when the
    // file simply is no dataset).
    bool reported = false;
    std::string reason;
};

// Reasons for rejecting a gene line.
enum rejectcode : uint8_t {
    rejectunknown = 0,
    rejectmissing = 1,       // "Missing value(s).\n"
    rejectlog = 2,           // "Can't get log of value(s)<=0.\n"
    rejectflat = 3,          // "Flat profile.\n"
    rejectunclassified = 4,  // "Unclassified item.\n"
    rejectformat = 5,        // "Bad data format.\n"
    rejectincomplete = 6,    // "Incomplete data.\n"
    rejectmanyNAs = 7,       // "Too many NAs.\n"
};
// The console text of a reason (codes above 7 give the text of 0).
const char* rejecttext(uint32_t code);

// What `readexprdata` reads.
enum datasetkind : int32_t {
    datasetfile = 0,      // the whole file is the dataset
    datasetproject = 1,   // the dataset follows a line "<RawData>" (projects)
    datasetproject2 = 2,  // the same
};

// Reads the dataset at `path` into `matrix` (kind: see `datasetkind`).
// With `ext` non-null the genes go into a new outside-caller record stored
// in *ext instead (values as read, their logarithm with the log transform,
// no normalisation, no reduction: genes beyond the maximum are ignored); the
// matrix then gets only the experiment and attribute tables.
// Returns true when at least one gene was kept; every failure has shown its
// message except a header of fewer than three fields.  After a failure the
// matrix may hold part of the data: the caller releases it.  An allocation
// failure inside the data keeps the genes read so far and is no failure.
bool readexprdata(const char* path, int32_t kind, const datareadsettings& settings, genematrix& matrix,
                  datareadresult& result, extdatatype** ext = nullptr);

// Name tests of the dataset dispatch: a name longer than 4 characters whose
// last four are ".zmg", ".zmp" or ".zms" (or `ext`, lower case, of four
// characters), letters in either case.
bool hasfourcharext(const char* name, const char* ext);
bool haszmgext(const char* name);
bool haszmpext(const char* name);
bool haszmsext(const char* name);
