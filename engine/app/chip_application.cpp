/*
 * Implements three application classes, each built on the one before, and connects them to the
 * rest of the program through function tables. Constructing an application makes it the current
 * one and points the preference hooks at its preferences; destroying it puts the default hooks
 * back if it is still current. The classes override names, help topics and thread jobs, while
 * add-on output passes through runaddon or threadcallend into addonoutput, which chooses between a
 * file to load, the text log and the notes. Version checks share one results object that the
 * application and a running check can both hold.
 */
#include "engine/app/chip_application.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>

#include "engine/app/application_seams.h"
#include "engine/app/update_version.h"
#include "engine/app/version_check.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/startup_settings.h"
#include "engine/core/user_paths.h"
#include "engine/data/chip_services.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/result_window_parts.h"

namespace {

// Colours keep red in the lowest byte and blue in the third.
constexpr uint32_t red = 0x000000FF;
constexpr uint32_t darkblue = 0x00800000;
constexpr int32_t hourglass = 1, arrow = 0;

// Borrowed pointers to the current application and its preferences, both null when there is none.
// The hooks below test them on each call.
ZMPreferences* installedpreferences = nullptr;
chipapplication* installedapplication = nullptr;

// The expression-data instance's preference services, served by the
// current application's preferences.
void installpreferenceservices() {
    // The lambdas capture nothing and look the pointer up when called, so they follow whichever
    // application is current and never hold on to a destroyed one.
    chipservices.loadpreferences = [](bool force) {
        return installedpreferences ? installedpreferences->Load(force) : false;
    };
    chipservices.savepreferences = [] {
        if (installedpreferences) installedpreferences->Save();
    };
    // Without preferences the answers are 5 clusters here and 0 for the parameter rows.
    chipservices.preferredclusters = [] { return installedpreferences ? installedpreferences->prclnbrofkmeans : 5; };
    chipservices.parameterrows = [] {
        return installedpreferences ? installedpreferences->prclnonoiseallowed : static_cast<uint8_t>(0);
    };
    chipservices.storesplitpositions = [] {
        if (!installedpreferences) return;
        int32_t width = 0, height = 0;
        hostcb.getwinhw(0, &width, &height);
        // Split positions are kept as fractions of the size of window 0, so a split at 300 in a
        // width of 1200 is stored as 0.25. A width or height of zero leaves the old fraction alone
        // instead of dividing by it.
        if (width > 0) installedpreferences->prclhorzsep = static_cast<float>(resultlayout.splitx) / width;
        if (height > 0) installedpreferences->prclvertsep = static_cast<float>(resultlayout.splity) / height;
    };
    preparationservices.shownewversion = [] {
        if (installedapplication) installedapplication->shownewversion();
    };
    preparationservices.splitfractions = [](float* genelist, float* split) {
        // On false neither output is written, so the caller has to keep values of its own.
        if (!installedpreferences) return false;
        *genelist = installedpreferences->prclhorzsep;
        *split = installedpreferences->prclvertsep;
        return true;
    };
}

// Restores each of the seven hooks set by installpreferenceservices. A hook added there needs its
// counterpart here, or it stays installed after the application is gone.
void removepreferenceservices() {
    const chipservicestable& defaults = defaultchipservices();
    chipservices.loadpreferences = defaults.loadpreferences;
    chipservices.savepreferences = defaults.savepreferences;
    chipservices.preferredclusters = defaults.preferredclusters;
    chipservices.parameterrows = defaults.parameterrows;
    chipservices.storesplitpositions = defaults.storesplitpositions;
    preparationservices.splitfractions = defaultpreparationservices().splitfractions;
    preparationservices.shownewversion = defaultpreparationservices().shownewversion;
}

// Writes an add-on's output into its intermediate file, created afresh in
// the process's private folder (never beside the program).
int32_t writeintermediate(const char* name, const std::string& text) {
    const std::string folder = privatetempfolder();
    const std::string path = folder.empty() ? std::string() : folder + "/" + name;
    // A missing private folder gives an empty path, which is reported as a failed save. The result
    // is -1 on failure and 1 once the file has been handed to the host for loading.
    if (path.empty() || !replacefilecontent(path.c_str(), text.data(), text.size())) {
        showmsg(-1, "Could not save intermediate file\n%s\nThe drive is probably locked.", path.c_str());
        return -1;
    }
    hostcb.setfile2load(path.c_str());
    return 1;
}

// A text add-on's output goes to the text log line by line.
void printaddontext(std::string text) {
    // With carriage returns turned into newlines, one search finds the end of a line in either
    // form.
    for (char& c : text)
        if (c == '\r') c = '\n';
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t length = (end == std::string::npos ? text.size() : end) - start;
        // An overlong line is replaced by a message and the lines after it are still printed.
        if (length > 1023)
            txtprintf(red, "Line too long.\n");
        else if (end != std::string::npos || length > 0)
            txtprintf(0, "%.*s\n", static_cast<int>(length), text.c_str() + start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace

bool hostsavebrowser(std::string* path, const char* extension, const char*, const char*) {
    // The host's save-file prompt, started at the proposed name, stands in
    // for the save browser over the data folder.
    constexpr size_t capacity = 4096;
    // The host writes into this fixed buffer, so a proposed name is cut to 4095 characters. The
    // last byte is set to zero before the call and again after it, so the name ends inside the
    // buffer whatever the host wrote.
    std::string buffer = path ? *path : std::string();
    buffer.resize(capacity, '\0');
    buffer[capacity - 1] = '\0';
    // When the prompt is refused, the caller's path stays as it was.
    if (!hostcb.fname2write(buffer.data(), extension)) return false;
    buffer[capacity - 1] = '\0';
    // Assigning through c_str stops at the first zero byte; copying the string itself would keep
    // all 4096 characters.
    if (path) *path = buffer.c_str();
    return true;
}

void installapplicationservices() { chipviewhooks.runsavebrowser = hostsavebrowser; }

ZMPreferences* currentpreferences() { return installedpreferences; }

// ---- chipapplication ----------------------------------------------------------

chipapplication::chipapplication(const std::string& preferencesfolder)
    : preferences_(std::make_unique<ZMPreferences>(preferencesfolder)),
      versionresults_(std::make_shared<versionresults>()) {
    objsize = sizeof(chipapplication);
    // The newest application takes over from an earlier one, and the hooks serve its preferences
    // from here on.
    installedpreferences = preferences_.get();
    installedapplication = this;
    installpreferenceservices();
}

chipapplication::~chipapplication() {
    // A version check still running may read the preferences.
    waitforworkers();
    // The silent check ends with its application (and before the library
    // could be closed under it).
    stopsilentversioncheck();
    if (installedapplication == this) installedapplication = nullptr;
    // If a newer application has taken over, its pointers and hooks must survive the end of this
    // one.
    if (installedpreferences == preferences_.get()) {
        installedpreferences = nullptr;
        removepreferenceservices();
    }
}

// Returns null when there is no memory for the object.
Kvapplication* chipapplication::newobject() { return new (std::nothrow) chipapplication(); }

intptr_t chipapplication::threadcall(int32_t job, intptr_t) { return job; }

intptr_t chipapplication::threadcallend(int32_t job, intptr_t) {
    // A positive job only counts down, 3 giving 2, and reads no output. At 0 or below the selected
    // add-on's output is fetched and handled.
    if (job > 0) return job - 1;
    addonchoice chosen;
    std::string text;
    if (!addonseam.selected(&chosen) || addonseam.readoutput(&text) != 0) return 0;
    return addonoutput(text);
}

const char* chipapplication::softwarename() { return "Zelmarinth"; }
const char* chipapplication::releasename() { return "1.9"; }
const char* chipapplication::globalreleasename() { return "5.3.4"; }
const char* chipapplication::buildnumber() { return "163"; }
bool chipapplication::netversionavailable() { return versionserviceconfigured(); }

const char* chipapplication::netversion(const char** version, const char* proxyhost, const char* proxyport,
                                        const char* systemproxyhost, const char* systemproxyport, int8_t mode) {
    // Everything the exchange needs is copied first: the object may go
    // while the exchange waits on the network.
    const versionidentity id{releasename() ? releasename() : "", globalreleasename() ? globalreleasename() : ""};
    const std::shared_ptr<versionresults> results = versionresults_;
    versionconnection c = currentversionconnection();
    c.userhost = proxyhost ? proxyhost : "";
    c.userport = leadinginteger(proxyport);
    c.systemhost = systemproxyhost ? systemproxyhost : "";
    c.systemport = leadinginteger(systemproxyport);
    // A negative mode carries the proxy order in its complement: -1 stores 0 and -2 stores 1.
    if (mode < 0) c.proxyfirst = static_cast<uint8_t>(~mode);
    setversionconnection(c);
    // The returned pointers refer to these strings, so they hold until the next call on the same
    // thread, and calls on other threads do not disturb them.
    thread_local std::string versiontext, buildtext;
    // A negative mode only stores the connection settings; nothing is requested and both results
    // are null.
    if (mode < 0) {
        if (version) *version = nullptr;
        return nullptr;
    }
    // This text remains the version if the request fails, paired with a null build number.
    versiontext = "Error";
    if (version) *version = versiontext.c_str();
    // The user's proxy is passed on only for a nonzero mode and when both host and port were
    // given.
    if (mode != 0 && !c.userhost.empty() && proxyport && *proxyport)
        VersionRequest(results, id, c.userhost.c_str(), c.userport, false);
    else
        VersionRequest(results, id, nullptr, 0, false);
    const versionsnapshot r = results->snapshot();
    txtprintf(0x01007F00, "cgiversionok %d cgiversionstring %s cgibuild %d\n", r.status, r.version.c_str(), r.build);
    if (r.status != 1) return nullptr;
    versiontext = "Zelmarinth  " + r.version;
    buildtext = std::to_string(r.build);
    if (version) *version = versiontext.c_str();
    return buildtext.c_str();
}

// Acts only for flag 0. The check writes to the results object that shownewversion reads later.
// Both the slot's result and the return value are 1 even if no version service is configured, and
// a slot outside the worker table is ignored.
intptr_t chipapplication::checkversion(int32_t flag, int32_t slot) {
    if (flag != 0) return 0;
    if (versionserviceconfigured()) {
        const versionidentity id{releasename() ? releasename() : "", globalreleasename() ? globalreleasename() : ""};
        startsilentversioncheck(versionresults_, id);
    }
    if (slot >= 0 && slot < workerslots) workers[slot].result = 1;
    return 1;
}

void chipapplication::shownewversion() {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    // Fills a local structure, where localtime would use storage shared between threads.
    localtime_r(&now, &today);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    remindnewversion(*preferences_, versionresults_, globalreleasename(), buildnumber(), today.tm_year + 1900,
                     today.tm_mon + 1, today.tm_mday);
}
const char* chipapplication::runoptionname() { return "Run clust&ering|Start or resume the clustering process"; }
const char* chipapplication::stopoptionname() { return "Stop clus&tering|Stop the clustering process"; }

const char* chipapplication::importdata() {
    std::string path;
    if (!explorerseam.importdata(&path)) return nullptr;
    // Kept in a member because the caller receives a pointer into it; the pointer holds until the
    // next successful import. A failed import leaves the stored path unchanged.
    importpath_ = path;
    return importpath_.c_str();
}

// True only if the add-on's output gave something to load. An add-on that writes to the log or the
// notes therefore ends with false even when it worked.
bool chipapplication::runaddon() {
    addonchoice chosen;
    if (!addonseam.showlauncher(&chosen)) return false;
    if (!addonseam.registry()) {
        txtprintf(red, "Unable to GetAddOns.\n");
        return false;
    }
    std::string commandline;
    if (addonseam.commandline(&commandline) != 0) return false;

    // The returns above come before the hourglass is set. From here on every branch has to reach
    // the end of the method, where the arrow is restored.
    hostcb.setcursor(hourglass);
    txtprintf(darkblue, "Starting %s\n", commandline.c_str());
    // The output path stays empty for an add-on that returns nothing, as does the input path below
    // for one that takes none.
    const std::string output = chosen.returnsresults ? addonseam.outputpath() : std::string();
    const int32_t started =
        addonseam.spawn(commandline, chosen.takesinput ? chosen.inputpath : std::string(), output);
    bool result = false;
    // spawn reports 0 for success, 1 for too many running tasks and 2 for abandoned results; other
    // values count as a failed start.
    if (started == 1) {
        showmsg(-1, "Too many running Add-on tasks.\n\nPlease stop a running Add-on\nbefore starting a new one.");
        if (!chosen.inputpath.empty()) std::remove(chosen.inputpath.c_str());
    } else if (started == 2) {
        txtprintf(red, "Add-on results abandoned.\n");
    } else if (started != 0) {
        showmsg(-1, "Failed to run the add-on.\n\nIf it is already running,\nplease shut it down first.");
    } else if (chosen.returnsresults) {
        std::string text;
        if (addonseam.readoutput(&text) != 0)
            showmsg(-1, "Error, unable to get output (2).");
        else
            result = addonoutput(text) > 0;
    }
    hostcb.setcursor(arrow);
    return result;
}

// Looks up the selected add-on itself, so runaddon and threadcallend can both call it with just
// the text. Returns 1 when a file is ready to load, -1 when it could not be written and 0 when
// there is nothing to load.
int32_t chipapplication::addonoutput(const std::string& text) {
    addonchoice chosen;
    if (!addonseam.selected(&chosen) || !chosen.returnsresults || text.empty()) return 0;
    switch (chosen.resultkind) {
    case 0:
        return writeintermediate("Tmpaddon.csv", text);
    case 1:
    // The tag must be followed directly by a newline or a carriage return, so files with either
    // line ending pass. The test comes before writing, so refused text never reaches the host as a
    // file to load.
    case 2:
        // A project, of either analysis, holds its raw data section.
        if (text.find("<RawData>\n") == std::string::npos && text.find("<RawData>\r") == std::string::npos) {
            showmsg(-1, "The add-on's output is no project: it holds no line \"<RawData>\".\nNothing is loaded.");
            return 0;
        }
        return writeintermediate(chosen.resultkind == 1 ? "Tmpaddon.zmg" : "Tmpaddon.zmp", text);
    case 3:
        printaddontext(text);
        return 0;
    case 4:
        // The notes window shows the add-on's text as the project's notes.
        if (chipviewhooks.noteswindowexists()) {
            chipviewhooks.setnotestext(text);
            if (chipprepared.notes) hostcb.RepaintDialogWindow(chipprepared.notes->window);
        }
        return 0;
    default:
        return 0;
    }
}

// ---- zm2application -----------------------------------------------------------

Kvapplication* zm2application::newobject() { return new (std::nothrow) zm2application(); }
const char* zm2application::softwarename() { return "Zelmarinth2"; }

const char* zm2application::releasename() {
    // Gives "2.13/1.9". The qualified call is needed, as a plain call would be dispatched back to
    // the most derived override and recurse. The text lives in a member so that the returned
    // pointer outlasts the call.
    release_ = std::string("2.13/") + chipapplication::releasename();
    return release_.c_str();
}

const char* zm2application::grwinhelp(int32_t window, intptr_t, intptr_t, individual* master) {
    if (window == 0) {
        // No topic is offered here while the class marker is active; zm3application answers for
        // that case before it falls back to this method.
        if (classmarkerseam.active() || !master) return nullptr;
        static const char* const views[3] = {"Interface/InterMainWinxD.htm", "Interface/InterMainWin2D.htm",
                                             "Interface/InterMainWin3D.htm"};
        const int32_t mode = chipview.mode2d;
        // The range test protects the array, and an unknown mode gets no topic.
        return mode >= 0 && mode <= 2 ? views[mode] : nullptr;
    }
    if (window == 7) {
        const int32_t tab = resultwindow.currenttab(7);
        return tab == 0 ? "Interface/InterInfoWinGeneral.htm" : tab == 1 ? "Interface/InterInfoWinAdvanced.htm" : nullptr;
    }
    if (window == 8) {
        const int32_t tab = resultwindow.currenttab(8);
        return tab == 0 ? "Interface/SearchWin.htm" : tab == 1 ? "Interface/SearchWinSimilarity.htm" : nullptr;
    }
    return nullptr;
}

// True means the error was handled and a replacement value stored, if the caller gave a place for
// it. Other types return false and leave the result untouched.
bool zm2application::matherr(int32_t type, const char*, double, double, double* result) {
    switch (type) {
    case 2:  // singularity
    case 3:  // overflow: the single-precision value nearest 5e29, widened
    {
        // The high word holds sign, exponent and 20 mantissa bits, and the low word adds only its
        // top three. That makes the 23 bits of a float, so narrowing the value loses nothing.
        const uint64_t bits = (uint64_t{0x46193e59} << 32) | 0x40000000u;
        double v;
        // Copying the bytes avoids reading an integer through a double pointer, which the aliasing
        // rules forbid.
        std::memcpy(&v, &bits, sizeof v);
        if (result) *result = v;
        return true;
    }
    case 4:  // underflow
        if (result) *result = 0.0;
        return true;
    default:
        return false;
    }
}

// ---- zm3application -----------------------------------------------------------

Kvapplication* zm3application::newobject() { return new (std::nothrow) zm3application(); }
const char* zm3application::softwarename() { return "Zelmarinth"; }

const char* zm3application::releasename() {
    // Extends the base name once more, to "4.1/2.13/1.9".
    release_ = std::string("4.1/") + zm2application::releasename();
    return release_.c_str();
}

intptr_t zm3application::threadcall(int32_t job, intptr_t object) { return classmarkerseam.runtask(job, object); }

// Replaces the add-on handling of the base class: the job's result is shown and 0 returned, with
// no counting down.
intptr_t zm3application::threadcallend(int32_t job, intptr_t object) {
    classmarkerseam.showcmresult(job, object);
    return 0;
}

const char* zm3application::grwinhelp(int32_t window, intptr_t a, intptr_t b, individual* master) {
    if (window == 0 && classmarkerseam.active()) {
        // The first match wins, so the result tab takes precedence over reorder mode, and that
        // over the filter view.
        if (classmarkerseam.resulttabselected()) return "Interface/CMInterMainWinResult.htm";
        if (classmarkerseam.reordermode()) return "Interface/CMReorder.htm";
        if (classmarkerseam.filterview()) return "Interface/CMFilter.htm";
        return "Interface/CMInterMainWinMaster.htm";
    }
    return zm2application::grwinhelp(window, a, b, master);
}

// ---- toolbar and explorer -------------------------------------------------------

void classmarkerrunningtoolbar() {
    // Compared with the ready state below, entries 0 and 3 are off during a run; the other four
    // are the same in both.
    static const uint8_t flags[6] = {0, 0, 0, 0, 1, 1};
    hostcb.settoolbarstate(flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void classmarkerreadytoolbar() {
    static const uint8_t flags[6] = {1, 0, 0, 1, 1, 1};
    hostcb.settoolbarstate(flags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Returns the chosen path, or an empty string if the user cancels the explorer or declines the
// question about linked data. The explorer starts in the preferred folder when one is set,
// otherwise in the user's data folder.
std::string openprojectexplorer() {
    std::string root;
    if (installedpreferences && !installedpreferences->proexppathname.empty())
        root = installedpreferences->proexppathname;
    else
        root = userdatafolder() + "/Data/";
    std::string chosen;
    if (!explorerseam.run(root, &chosen) || chosen.empty()) return std::string();
    // Asked only after a dataset has been chosen, so cancelling the explorer raises no question.
    if (gslinkmode.load() != 0) {
        if (!askyesnohelp("GenInfo/NewDataInGS.htm",
                          "You are about to load a dataset while running\nZelmarinth on data sent from GeneSpring.\n\n"
                          "Your current results will be discarded and will\nNOT be sent back to GeneSpring "
                          "automatically.\n\nO.k. to load the selected dataset?"))
            return std::string();
        // Cleared only after consent; a refusal keeps the link and the current results.
        gslinkmode = 0;
    }
    return chosen;
}
