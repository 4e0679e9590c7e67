#include "engine/core/startup_settings.h"

#include <dlfcn.h>

#include <cctype>
#include <filesystem>
#include <vector>

std::string startdirectory;
std::atomic<uint8_t> gslinkmode{0};
uint8_t gslinkmodeatstart = 0;
std::string parameterspath;
std::string statisticspath;
std::string kmeanstestpath;
std::string weightedresultspath;
int32_t runseed = 0;
uint8_t runseedgiven = 0;

namespace {

std::string slashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

}  // namespace

std::string programfolder() {
    const size_t cut = startdirectory.find_last_of("/\\");
    if (cut == std::string::npos) return {};
    return slashes(startdirectory.substr(0, cut + 1));
}

std::string inprogramfolder(const std::string& name) {
    // A drive letter names nothing here: the rest of the path is taken.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return slashes(name.substr(2));
    if (name.find_first_of("/\\") != std::string::npos) return slashes(name);
    return programfolder() + name;
}

std::string shippedfolder(const std::string& name) {
    std::vector<std::string> bases;
    // The engine's own file: the shared library, or the program it is
    // linked into.  A program started through the PATH has no folder in
    // its start path, so that path alone cannot find the installation.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&shippedfolder), &info) != 0 && info.dli_fname) {
        const std::string self = info.dli_fname;
        const size_t cut = self.find_last_of('/');
        if (cut != std::string::npos) bases.push_back(self.substr(0, cut + 1));
    }
    if (const std::string program = programfolder(); !program.empty()) bases.push_back(program);
    std::error_code ec;
    for (const std::string& base : bases) {
        const std::string folder = base + "../share/zelmarinth/" + name + "/";
        if (std::filesystem::is_directory(folder, ec)) return folder;
    }
    return std::string();
}
