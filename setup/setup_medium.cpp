/*
 * Reads the setup medium's manifest into a setupmedium: lines are split at their first blank, and
 * those with an unknown kind or a path that fails isinsidepath go to refused.
 */
#include "setup/setup_medium.h"

#include <fstream>
#include <sstream>

namespace pellisto {

bool isinsidepath(const std::string& relative) {
    if (relative.empty() || relative[0] == '/') return false;
    std::stringstream parts(relative);
    std::string part;
    // Compares whole parts, so "a/..b" passes while "a/../b" does not.
    while (std::getline(parts, part, '/'))
        if (part == "..") return false;
    return true;
}

setupmedium readmedium(const std::string& root) {
    setupmedium m;
    m.root = root;
    while (m.root.size() > 1 && m.root.back() == '/') m.root.pop_back();
    std::ifstream in(m.root + "/" + kmanifestpath, std::ios::binary);
    // manifestread stays false, which tells a manifest that cannot be opened from an empty one.
    if (!in) return m;
    m.manifestread = true;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t blank = line.find(' ');
        const std::string kind = line.substr(0, blank);
        // A line without a blank gives an empty path and is refused; in "file a b" the path is "a
        // b".
        const std::string path = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (!isinsidepath(path)) {
            m.refused.push_back(line);
        } else if (kind == "file") {
            m.files.push_back(path);
        } else if (kind == "folder") {
            m.folders.push_back(path);
        } else if (kind == "wrappers") {
            m.wrappers = path;
        } else {
            m.refused.push_back(line);
        }
    }
    return m;
}

}  // namespace pellisto
