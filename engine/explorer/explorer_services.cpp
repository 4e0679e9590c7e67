/*
 * Connects the explorer and the save browser to the hooks through which the rest of the engine
 * calls them, and settles which data root the explorer opens on. The hooks lead here only after
 * installexplorer has run. An empty or default root goes through defaultdataroot, which may create
 * the folder and fill it with demonstration data.
 */
#include "engine/explorer/explorer_services.h"

#include <sys/stat.h>

#include "engine/app/application_seams.h"
#include "engine/core/startup_settings.h"
#include "engine/core/user_paths.h"
#include "engine/explorer/chip_db.h"
#include "engine/explorer/dir_explorer.h"
#include "engine/explorer/make_dir_path.h"
#include "engine/explorer/root_explorer.h"
#include "engine/explorer/save_browser.h"
#include "engine/stats/chipindi_hooks.h"

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool savebrowserhook(std::string* path, const char* extension, const char* title, const char* label) {
    // Only the low byte of the result counts as the answer.
    return (runsavebrowser(path, extension, title, label) & 0xFF) != 0;
}

bool runexplorer(const std::string& root, std::string* chosen) {
    // The default root is made on first use; a stored root is the user's
    // and is shown as it is.
    const bool isdefault = root.empty() || root == userdatafolder() + "/Data/";
    *chosen = openexplorerwindow(isdefault ? defaultdataroot() : root);
    return !chosen->empty();
}

}  // namespace

std::string demodatasetpath() {
    const std::string shipped = shippedfolder("data");
    if (shipped.empty() || !exists(shipped + "demo.csv")) return std::string();
    return shipped + "demo.csv";
}

std::string defaultdataroot() {
    const std::string data = userdatafolder();
    if (data.empty()) return std::string();
    const std::string root = data + "/Data/";
    // An existing root is returned untouched, so a deleted Demo folder is not made again.
    if (exists(root)) return root;
    std::string made = root;
    if (makedirpath(made.data()) != 0) return root;
    const std::string demo = demodatasetpath();
    if (demo.empty()) return root;
    std::string organism = root + "Demo/";
    if (makedirpath(organism.data()) != 0) return root;
    // The organism's comment is written only after the copy; a nonzero result returns the root
    // without it.
    if (copyfile(organism + "demo.csv", demo)) return root;
    DirRootMember member;
    member.name = "Demo";
    member.comment = "Demonstration data: six profile shapes";
    member.hascomment = 1;
    member.colour = 0x007F00;
    writeorganismcomments(root, member);
    return root;
}

void installexplorer() {
    explorerseam.available = [] { return true; };
    explorerseam.run = runexplorer;
    chipviewhooks.runsavebrowser = savebrowserhook;
}
