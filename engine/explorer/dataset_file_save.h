// Writing a finished dataset text to its file, for every dataset tool.
//
// The text is built with LF line ends; the file gets CR LF, as the section
// writers write theirs.  The save goes through `replacingfile`: the old file
// stays whole until the new one is complete, and a failed save leaves it.
#pragma once

#include <string>

// True when `path` now holds `text`.  On failure shows "Can't open %s for
// writing." (the file could not be made) or "Can't write data to\n%s." (a
// write, the close or the rename failed) and leaves any old file unchanged.
bool savedatasettext(const std::string& path, const std::string& text);

// Whether a name typed for a new file in an organism folder is acceptable:
// not empty, no '/', '\', ':', '%', no leading '.', no control characters
// (the save browser's rules and messages; an empty name is refused silently).
bool validdatasetname(const std::string& name);
