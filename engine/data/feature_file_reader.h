// The binary feature-file reader: frames of feature vectors as genes.
//
// File layout:
//   "STRUT_1A"                      first line
//   NAME<4 separator chars>VALUE    header lines, one field each (CR, LF or
//                                   CR LF; ';' lines skipped; unknown lines
//                                   ignored; a missing field counts as 0)
//   "end_head"                      end of the header (or the end of the file)
//   frames at byte `data_offset`:   `frame_count` frames, each
//                                   `feature_dimension` IEEE floats, most
//                                   significant byte first
// Fields: utterance_start_offset, utterance_count, data_size (printed only),
// data_offset, frame_count, feature_dimension.
//
// Each frame becomes a gene named (and described) by its number, "%7u";
// each dimension an experiment "Dim%u".  `origdata` keeps the values as
// read; `data` divides each dimension by its root mean square over all frames
// read (kept or not); a dimension whose root mean square is 0 stays
// unscaled.  A value that is not a finite number, or equals the missing
// mark, is stored as missing (1e30).  No attribute tables are filled.
//
// Refused with a message: a dimension or frame count of 0 ("No data in
// file."), a dimension above 511, and a header whose frames would reach
// behind the end of the file.  A read that still comes up short stops at the
// last whole frame.  More frames than the maximum profiles: a user menu
// offers a random sample or the first frames.
//
// Threads: the run thread (the random sample draws from the engine's global
// random state).
#pragma once

#include "engine/data/dataset_reader.h"

// Reads the feature file at `path` into `matrix` (expected empty).  The
// settings give the maximum profiles (0 or above the capacity: the
// capacity).  Sets result.objcount, result.kept; true when frames were read.
bool readfeaturefile(const char* path, const datareadsettings& settings, genematrix& matrix, datareadresult& result);
