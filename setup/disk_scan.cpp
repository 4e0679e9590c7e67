/*
 * Lists the places to search and walks the chosen tree depth first, reporting progress and matches
 * through optional hooks. run() resets the counters, notes the starting device and hands over to
 * walk(), whose recursive calls share the counters and the stop flag. run() does not clear stop,
 * so a caller that reuses the object clears it first. A folder that cannot be listed is skipped
 * without failing the scan.
 */
#include "setup/disk_scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pellisto {
namespace {

bool isfolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isfile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names in a folder but "." and "..", in name order; false when it
// cannot be read.
bool listfolder(const std::string& path, std::vector<std::string>& names) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return true;
}

// Octal escapes of the mounts table ("\040" for a blank).
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // For \040 the three digits read in base 8 give 32, a blank, and i skips past them. A
        // backslash with fewer than three characters after it is copied as it is.
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::vector<scanroot> scanrootsof(const std::string& mounts, const std::string& home) {
    std::vector<scanroot> out;
    std::istringstream in(mounts);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string device, point;
        if (!(f >> device >> point)) continue;
        if (device.compare(0, 5, "/dev/") != 0) continue;
        // Decoded only after the split, since a decoded blank would have cut the path in two.
        point = unescape(point);
        if (std::any_of(out.begin(), out.end(), [&](const scanroot& r) { return r.path == point; })) continue;
        out.push_back({point, point});
    }
    if (!home.empty()) out.push_back({"Home folder (" + home + ")", home});
    return out;
}

std::vector<scanroot> scanroots() {
    std::ifstream in("/proc/self/mounts");
    std::stringstream s;
    s << in.rdbuf();
    const char* home = std::getenv("HOME");
    return scanrootsof(s.str(), home && home[0] == '/' ? home : "");
}

bool genespringscan::run(const std::string& root, const hooks& h) {
    found = deepest = foldercount = filecount = 0;
    struct stat st {};
    // stat follows a link, so the root itself may be one, unlike the entries below it.
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::string r = root;
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    // The root folder becomes an empty prefix, so that adding a slash and a name gives /usr and
    // not //usr.
    walk(r == "/" ? std::string() : r, 0, st.st_dev, h);
    return true;
}

void genespringscan::walk(const std::string& folder, int32_t depth, unsigned long device, const hooks& h) {
    if (stop.load()) return;
    std::vector<std::string> names;
    if (!listfolder(folder.empty() ? "/" : folder, names)) return;
    for (const std::string& n : names) {
        if (stop.load()) return;
        if (n[0] == '.') continue;
        const std::string path = folder + "/" + n;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        // lstat does not follow links, so a link to a folder lands here and is counted as a file.
        if (!S_ISDIR(st.st_mode)) {
            ++filecount;
            if (filecount % 100 == 0 && h.files) h.files(filecount);
            continue;
        }
        if (h.folder) h.folder(n);
        // The match comes before the device test, so a copy at a mount point is still reported
        // although its folder is not walked.
        if (n == "GeneSpring" && isfolder(path + "/data") && isfile(path + "/data/GeneSpring.exe") &&
            isfolder(path + "/data/Programs")) {
            ++found;
            if (h.found) h.found(path + "/data/Programs");
            if (stop.load()) return;
        }
        // Another file system mounted here is not walked.
        if (st.st_dev != device) continue;
        ++foldercount;
        if (h.folders) h.folders(foldercount);
        // depth belongs to the folder being listed: an entry directly under the root, listed at
        // depth 0, counts as 1.
        if (depth + 1 > deepest) {
            deepest = depth + 1;
            if (h.deepest) h.deepest(deepest);
        }
        walk(path, depth + 1, device, h);
    }
}

}  // namespace pellisto
