// makedirpath: creates every missing folder of an absolute path.
//
// Shared by the engine (the explorer, the browsers, publishing, add-ons) and
// the setup program, which compiles make_dir_path.cpp into itself: the file
// depends on nothing but the C and POSIX libraries.
//
// Paths are POSIX paths, '/' the separator; a trailing '/' is allowed.  The
// folders are made with mode 0777 less the process's umask.
#pragma once

// Creates the missing folders of `path`, from the root down.
// Returns 0 when every folder of the path exists afterwards; 1 when the path
// is null, empty or relative (nothing is done); otherwise minus the number of
// '/' that the prefix which could not be made holds (the whole path counts
// all of them).  A prefix that exists but is not a folder is such a failure.
// Folders made before a failure stay.  The text is changed while the routine
// runs and is the same again when it returns.
int makedirpath(char* path);
