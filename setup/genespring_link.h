// What links an installation with GeneSpring: the three keys the setup
// program reads from GeneSpring's preferences file, the check of the
// GeneSpring program folder, and the texts of ZMPath.txt (how GeneSpring
// finds the program) and intr.txt (the proxy the update check uses).
//
// The preferences file ("GeneSpring Preferences" in GeneSpring's data
// folder) is read as text; each key is found as the first occurrence of its
// name anywhere in the file and its value runs to the end of its line (CR or
// LF):
//   DataDirectory     the value after the second blank behind the key
//                     ("DataDirectory = ../data");
//   ProxyAddress      the value two characters after the first ":" behind
//                     the key;
//   UseProxyFireWall  the character two places after the first ":" behind
//                     the key: "T"/"t" used, anything else not.
//
// Threads: plain functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pellisto {

struct genespringprefs {
    std::optional<std::string> datadirectory;
    std::optional<std::string> proxyaddress;
    bool useproxy = false;
};

genespringprefs readgenespringprefs(const std::string& content);

// A GeneSpring program folder ends with the components "GeneSpring",
// "data", "Programs" (case-sensitive); a trailing separator is refused.
bool isgenespringprograms(const std::string& path);

// GeneSpring's data directory: `value` (a path as GeneSpring wrote it; '\'
// and a drive letter are mapped) taken relative to `datafolder` unless it
// is absolute, in its canonical form where it exists.
std::string resolvedatadirectory(const std::string& datafolder, const std::string& value);

// A proxy address as "[scheme://][user[:password]@]host[:port]": the host
// alone (no user or password) and the port, 8080 when none is given.
struct proxyhost {
    std::string host;
    int32_t port = 8080;
};
proxyhost splitproxyaddress(const std::string& value);

// intr.txt: three lines ended by CR alone: host, port, "Y" or "N".
std::string intrtext(const proxyhost& proxy, bool used);
// ZMPath.txt: the installed program's path and CR LF.
std::string zmpathtext(const std::string& program);

}  // namespace pellisto
