// The setup medium: the tree `cmake --install` makes (bin/, lib/, share/),
// with a manifest of what the setup program installs from it.
//
// The manifest, share/zelmarinth/setup-manifest.txt, written at install
// time, holds one item a line: "file <path>" (a file copied to the same
// path under the install folder), "folder <path>" (a folder copied whole)
// or "wrappers <path>" (the folder copied into GeneSpring's program
// folder).  Paths are relative to the medium's root; an absolute path or a
// ".." part is refused, so the manifest cannot make the installer write
// outside the install folder.
//
// Threads: plain values.
#pragma once

#include <string>
#include <vector>

namespace pellisto {

constexpr const char* kmanifestpath = "share/zelmarinth/setup-manifest.txt";
// Where the installed tree keeps its pieces.
constexpr const char* kprogrampath = "bin/zelmarinth";
constexpr const char* kiconpath = "share/zelmarinth/zelmarinth.svg";
constexpr const char* kdatapath = "share/zelmarinth/Data";

struct setupmedium {
    std::string root;  // absolute, no trailing '/'
    bool manifestread = false;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string wrappers;  // empty: none shipped
    std::vector<std::string> refused;  // manifest lines not taken
};

// Reads the manifest of the medium at `root`.
setupmedium readmedium(const std::string& root);

// Whether `relative` is a plain relative path that stays below its base.
bool isinsidepath(const std::string& relative);

}  // namespace pellisto
