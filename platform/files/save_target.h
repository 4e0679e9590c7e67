// Where a save goes and whether it may go there, for every writer of the
// programs and the engine (the engine's `replacingfile`, the front end's own
// saves): one rule, so that a file saved from a menu and one saved by the
// engine behave alike.
//
// - A path that is a symbolic link saves into the file the link names: the
//   link stays a link and the file it shows gets the new content, as a
//   shell's `>` does.  A chain of links is followed to its end; the last one
//   may name a file that does not exist yet.
// - An existing file the user may not write is refused, as the shell
//   refuses it: no write permission for the user (for the superuser, whom
//   the system lets write anything, no write bit at all), a read-only file
//   system, an access control list that denies it.
// - The temporary file of a save lies in the target's own folder (so that
//   the rename is atomic) and its name stays within the file system's name
//   limit, whatever the length of the target's name.
//
// Threads: any thread; nothing is kept between calls.
#pragma once

#include <string>

namespace plat::files {

// The file a save to `path` replaces: `path` itself, or the end of the chain
// of symbolic links it starts.  Empty, with errno set (ELOOP, ENAMETOOLONG,
// ...), when the chain cannot be followed.
std::string savetarget(const std::string& path);

// Whether the user may replace `target` (a path savetarget gave): true when
// no file is there yet; false, with errno EACCES or EROFS, when an existing
// file may not be written.
bool mayreplace(const std::string& target);

// The name of a temporary file beside `target`: the target's folder, its
// file name cut where needed so that the name with `suffix` fits within
// NAME_MAX bytes.
std::string tempbeside(const std::string& target, const std::string& suffix);

}  // namespace plat::files
