#include "engine/core/startup_settings.h"

#include <cctype>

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
