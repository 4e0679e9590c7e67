// The install routine's last two steps: the link with GeneSpring and the
// shortcuts.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "setup/desktop_entry.h"
#include "setup/genespring_link.h"
#include "setup/install_files.h"
#include "setup/install_routine.h"

namespace pellisto {
namespace {

const char* const kdescription = "Gene-expression analysis: clustering and class markers";

std::string currentfolder() {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

// The documents a full medium may ship, with their shortcuts in the menu's
// Doc folders; those the medium does not ship get none.
struct docshortcut {
    // Relative to the medium and to the install folder alike; it has to equal an entry of the
    // medium's file list exactly, or the shortcut is left out.
    const char* file;
    // Appended directly to the menu path, hence the leading slash.
    const char* folder;
    // Serves both as the entry's name and, with ".desktop" added, as its file name.
    const char* link;
    const char* label;
    const char* second;  // the report's second line, before the folder
};
const docshortcut kdocs[] = {
    {"share/zelmarinth/Doc/ZMatMETMBS2001.pdf", "/Doc", "Zelmarinth Conference Paper PDF", "ZMPaper Pdf Icon", "Doc Icon"},
    {"share/zelmarinth/Doc/ZM2whitepaper.pdf", "/Doc", "Zelmarinth 2 white paper", "ZMPaper Pdf Icon", "Doc Icon"},
    {"share/zelmarinth/Doc/CMTutorial.pdf", "/Doc", "ClassMarker tutorial", "CMTutorial Pdf Icon", "Doc Icon"},
    {"share/zelmarinth/Doc/ZM2faqs.rtf", "/Doc", "Zelmarinth2 FAQs", "FAQs ZM2 Icon", "FAQs ZM2"},
    {"share/zelmarinth/Doc/HowToHints/HowToCluster.pdf", "/Doc/HowToHints", "How To Perform A Clustering",
     "How To Perform a clustering Sheet", "How To Perform a clustering Sheet"},
    {"share/zelmarinth/Doc/HowToHints/HowToRunFromGeneSpring(PC).pdf", "/Doc/HowToHints",
     "How To Run Zelmarinth From GeneSpring", "How To Run Zelmarinth From GeneSpring Sheet",
     "How To Run Zelmarinth From GeneSpring Sheet"},
};

}  // namespace

// Nothing here stops the installation: failures go into the report only. Install calls this before
// it copies the wrappers, because their destination, `wrappertarget_`, is decided here.
void installer::linkgenespring(const paths& p, const std::string& installfolder) {
    // A trailing slash would make the parent computed below the program folder itself.
    // "/opt/GeneSpring/data/Programs/" is cut to "/opt/GeneSpring/data/Programs", whose parent is
    // "/opt/GeneSpring/data".
    std::string gs = p.genespring;
    while (gs.size() > 1 && gs.back() == '/') gs.pop_back();
    report_.Printf("- GeneSpring subfolder %s\r\n", gs.c_str());
    // The default destination, set before the early return below so that the wrappers have a place
    // to go even when the preferences can't be read.
    wrappertarget_ = gs + "/Zelmarinth";

    // GeneSpring's data folder is the parent of its program folder.
    const std::string datafolder = gs.substr(0, gs.find_last_of('/'));
    const std::string prefspath = datafolder + "/GeneSpring Preferences";
    report_.Append("- Try to open GeneSpring preferences\r\n");
    report_.Printf("- Path : %s", prefspath.c_str());
    report_.Append("\r\n");
    std::ifstream in(prefspath, std::ios::binary);
    // Without the preferences there is no proxy to take over either, so the whole link step ends
    // here.
    if (!in) {
        report_.Append("- Unable to decode path.");
        report_.Append("\r\n");
        show();
        return;
    }
    std::stringstream content;
    content << in.rdbuf();
    const genespringprefs prefs = readgenespringprefs(content.str());

    // A missing data directory skips ZMPath.txt and keeps the default wrapper folder, but the
    // proxy part further down still runs.
    if (!prefs.datadirectory) {
        report_.Append("- Unable to decode path.");
        report_.Append("\r\n");
    } else {
        report_.Printf("- Target Path : %s", prefs.datadirectory->c_str());
        report_.Append("\r\n");
        report_.Append("- Generating ZMPath.txt\r\n");
        const std::string zmpath = datafolder + "/ZMPath.txt";
        report_.Printf("- ZMPath.txt->%s\r\n", zmpath.c_str());
        // The data directory is resolved against GeneSpring's data folder,
        // without changing the current folder.
        const std::string datadir = resolvedatadirectory(datafolder, *prefs.datadirectory);
        // The folder's permission is tested, not the file's, since writefilesafely creates a
        // temporary file there and renames it.
        if (access(datafolder.c_str(), W_OK) != 0) {
            report_.Append("* Unable to open ZMPath\r\n");
        } else {
            // Read for the report lines only; they speak of changing and restoring folders, while
            // the current folder stays as it is.
            const std::string here = currentfolder();
            const std::string program = installfolder + "/" + kprogrampath;
            report_.Printf("- Saving path %s\r\n", here.c_str());
            report_.Printf("- Change dir to gs root %s\r\n", datafolder.c_str());
            report_.Printf("- Change dir to gs      %s\r\n", prefs.datadirectory->c_str());
            report_.Printf("- Get dir to data %s\r\n", datadir.c_str());
            report_.Printf("- Restoring path %s\r\n", here.c_str());
            report_.Printf("- Writing in ZMPath.txt->%s\r\n", program.c_str());
            if (!writefilesafely(zmpath, zmpathtext(program), 0644)) report_.Append("* Unable to open ZMPath\r\n");
        }
        // Replaces the default even when writing ZMPath.txt failed. A data directory
        // "/opt/GeneSpring/data" gives "/opt/GeneSpring/data/Programs/Zelmarinth"; the root "/"
        // already ends in a slash and gets no second one.
        wrappertarget_ = datadir + (datadir == "/" ? "" : "/") + "Programs/Zelmarinth";
    }
    show();

    if (prefs.proxyaddress) {
        // A value of up to three characters counts as empty. When the key is absent altogether,
        // the report says nothing about a proxy.
        if (prefs.proxyaddress->size() > 3) {
            const proxyhost proxy = splitproxyaddress(*prefs.proxyaddress);
            const std::string intr = p.settingsfolder + "/intr.txt";
            // Only the host is reported, so a user name or password in the preferences stays out
            // of the log.
            report_.Printf("- Proxy IP  ->%s\r\n", proxy.host.c_str());
            // The number is inverted: 0 means the proxy is used, 1 that it is not.
            report_.Printf("- Proxy Di  ->%d\r\n", prefs.useproxy ? 0 : 1);
            report_.Printf("- File path ->%s\r\n", intr.c_str());
            // The proxy's settings are the user's own: only the user reads them.
            if (!p.settingsfolder.empty() && writefilesafely(intr, intrtext(proxy, prefs.useproxy), 0600))
                report_.Append("- Saved\r\n");
            else
                report_.Append("* Unable to generate intr.txt\r\n");
        } else {
            report_.Append("* Proxy empty.\r\n");
        }
    }
    show();
}

// Each shortcut is tried on its own: a failure is noted in the report and the next one follows,
// and the installation still counts as successful.
void installer::shortcuts(const setupmedium& m, const std::string& installfolder) {
    const std::string program = installfolder + "/" + kprogrampath;
    const std::string icon = installfolder + "/" + kiconpath;
    desktopentry zm{"Zelmarinth", kdescription, {program, "-p16", "-t01"}, installfolder, icon};

    // One shortcut: its folder made, its file written, its report entry.
    auto one = [&](const std::string& shellfolder, const std::string& linkfolder, const std::string& file,
                   const desktopentry& e, bool executable, const char* label, const std::string& second,
                   bool leadingblank) {
        if (leadingblank) report_.Append("\r\n");
        // The base folder is tested separately because `linkfolder` is built from it: with an
        // empty base the menu path would become "/Vornhale/Zelmarinth" at the file system's root,
        // and makefolders would try to create it.
        if (shellfolder.empty() || makefolders(linkfolder) != 0) {
            report_.Printf("%s [Failed]\r\n\r\n", label);
            return;
        }
        const int rc = writedesktopentry(linkfolder + "/" + file, e, executable);
        report_.Printf("%s %s\r\n", label, rc == 0 ? "[Ok]" : "[Failed]");
        if (!second.empty()) report_.Printf("%s\r\n", second.c_str());
        report_.Append("\r\n");
    };

    const std::string desktop = desktopfolder();
    one(desktop, desktop, "Zelmarinth.desktop", zm, true, "- Desktop Icon", "- Desktop Path " + desktop, false);
    show();
    const std::string programs = applicationsfolder();
    const std::string menu = programs + "/Vornhale/Zelmarinth";
    one(programs, menu, "Zelmarinth.desktop", zm, false, "- Start Menu Icon", "- Start Menu " + programs, false);
    // xdg-open hands the folder to the user's preferred file manager; the documents below are
    // opened the same way.
    const desktopentry data{"Zelmarinth Data", kdescription, {"xdg-open", installfolder + "/" + kdatapath}, {}, {}};
    one(programs, menu, "Data.desktop", data, false, "- Data folder Icon", {}, true);
    for (const docshortcut& d : kdocs) {
        bool shipped = false;
        for (const std::string& f : m.files) shipped = shipped || f == d.file;
        if (!shipped) continue;
        const desktopentry doc{d.link, kdescription, {"xdg-open", installfolder + "/" + d.file}, installfolder, {}};
        // The label's temporary string lives until the call returns, so passing its c_str() is
        // valid. The FAQ entry, for example, becomes "Doc/Zelmarinth2 FAQs.desktop" under the menu
        // folder.
        one(programs, menu + d.folder, std::string(d.link) + ".desktop", doc, false,
            (std::string("- ") + d.label).c_str(), std::string("- ") + d.second + " " + programs, false);
    }
    show();
}

}  // namespace pellisto
