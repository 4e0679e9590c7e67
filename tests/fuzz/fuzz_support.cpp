/*
 * Gives the harnesses a temporary folder and a one-time engine start. A namespace constant forces
 * the folder into being during static initialisation, and inputfile then replaces files inside it.
 * A failed folder, file write or checked engine call aborts the process.
 */
#include "tests/fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/korvexa.h"

namespace zm_fuzz {
namespace {

struct privatefolder {
    std::string path;
    privatefolder() {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp writes the final name over the X's, so it needs
        // this writable string.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zm_fuzz_XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
        setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
    }
    ~privatefolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

privatefolder& theFolder() {
    static privatefolder f;
    return f;
}

// Made before main, so that the environment is set before any harness runs.
const bool made = !theFolder().path.empty();

}  // namespace

const std::string& folder() {
    (void)made;
    return theFolder().path;
}

std::string inputfile(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path p = std::filesystem::path(folder()) / name;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    out.close();
    // Tested after close, which flushes, so late write errors count too.
    if (!out) std::abort();
    return p.string();
}

void startengine(const char* linkword) {
    static bool started = false;
    if (started) return;
    started = true;
    setpopulationsize(4);
    setthreadconfig(0);
    if (createapplication("/opt/zelmarinth/bin/zelmarinth") != 1) std::abort();
    // The count must match the setgaparameterstring calls below: path, seed and, if given, link
    // word.
    setnuberofgaparameters(linkword ? 3 : 2);
    setgaparameterstring("/opt/zelmarinth/bin/zelmarinth");
    setgaparameterstring("-r1");
    if (linkword) setgaparameterstring(linkword);
    if (ga_startup() != 0) std::abort();
    initmainthread();
}

}  // namespace zm_fuzz
