/*
 * Finds the add-on description files, checks who can change them, and carries a run from its input
 * file to the text it put out. The constructor settles the folder and scans it into `entries`. A
 * run then goes through PrepareRun, which makes the run folder and input file and sets `selected`;
 * CommandLine, which builds the arguments from the input path kept in the record; ReadOutput,
 * which needs `selected` and the run's files still in place; and EndRun, which deletes the folder.
 * There is one run folder, one `selected` and one `commandline`, so a new run replaces the state
 * of the one before.
 */
#include "engine/addons/addon_registry.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/addons/addon_input.h"
#include "engine/core/messages.h"
#include "engine/core/user_paths.h"
#include "engine/explorer/dir_explorer.h"
#include "engine/explorer/make_dir_path.h"

namespace {

constexpr uint32_t red = 0x000000FF;
constexpr const char* homemacro = "$ZMEXTHOME";

// The search goes on behind the inserted text, so a replacement that itself contains `what` can't
// loop forever.
void replaceall(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

bool namesmacro(const std::string& parameters) {
    return parameters.find("$ZMEXTAPPTMP") != std::string::npos ||
           parameters.find("$ZMEXTZMTMP") != std::string::npos;
}

// The path as one word of a shell command line.
std::string shellword(const std::string& text) {
    // Inside single quotes the shell takes everything literally except the quote itself, which is
    // closed, escaped and reopened: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// An id without an account entry is shown as its number.
std::string username(uid_t uid) {
    if (const passwd* p = ::getpwuid(uid)) return p->pw_name;
    return std::to_string(uid);
}

std::string groupname(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

}  // namespace

std::string addonpathdoubt(const std::string& path, const char* what) {
    // stat follows symbolic links, so owner and mode are those of the target.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::string(what) + " " + path + " cannot be examined (" + std::strerror(errno) + ").";
    const bool folder = S_ISDIR(st.st_mode);
    const std::string word = shellword(path);
    // The owner is tested before the mode bits because an owner can give himself write permission
    // at any time, whatever the bits say now.
    if (st.st_uid != ::getuid() && st.st_uid != 0) {
        // A copy of one's own replaces it (the folder is the user's).
        if (folder)
            return std::string(what) + " " + path + " can be changed by other users: it belongs to user " +
                   username(st.st_uid) + ".\nMake it your own folder (or remove it to have it made anew).";
        return std::string(what) + " " + path + " can be changed by other users: it belongs to user " +
               username(st.st_uid) + ".\nTo use it, replace it with your own copy:\ninstall -m 644 " + word + " " +
               shellword(path + ".new") + " && mv -f " + shellword(path + ".new") + " " + word;
    }
    // Group-writable is refused even when the group is the owner's own
    // (user-private) group: who else is in a group can change later and is
    // not reliably known here, so only the owner's write bit is trusted.
    if (st.st_mode & S_IWOTH)
        return std::string(what) + " " + path + " can be changed by other users: everyone may write to it.\n" +
               "To use it, run: chmod go-w " + word;
    if (st.st_mode & S_IWGRP)
        return std::string(what) + " " + path + " can be changed by other users: the members of its group " +
               groupname(st.st_gid) + " may write to it.\nTo use it, run: chmod go-w " + word;
    return std::string();
}

bool addonpathtrusted(const std::string& path) { return addonpathdoubt(path, "").empty(); }

// A blank ends a word only outside quotes: a "b c" d gives the three words a, b c and d.
bool splitaddonparameters(const std::string& parameters, const std::string& tempfile,
                          std::vector<std::string>* words) {
    words->clear();
    std::string word;
    bool inword = false, quoted = false;
    for (char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            // Set by the quote itself, so "" yields an empty word instead of vanishing.
            inword = true;
        } else if (c == ' ' && !quoted) {
            // Without this test, a run of blanks would produce empty words.
            if (inword) words->push_back(word);
            word.clear();
            inword = false;
        } else {
            word += c;
            inword = true;
        }
    }
    if (quoted) {
        words->clear();
        showmsg(-1, "Disbalanced double-quotes in parameters.");
        return false;
    }
    if (inword) words->push_back(word);
    // Macros are replaced after the splitting, so blanks or quotes in the temporary path can't
    // break a word apart.
    for (std::string& w : *words) {
        replaceall(w, "$ZMEXTAPPTMP", tempfile);
        replaceall(w, "$ZMEXTZMTMP", tempfile);
    }
    return true;
}

ExtAddOns::ExtAddOns(const std::string& given) {
    if (!given.empty()) {
        folder = given;
    } else {
        // With no user data folder the add-on folder stays empty, and scan then leaves the
        // registry without entries.
        const std::string data = userdatafolder();
        if (!data.empty()) folder = data + "/AddOns";
    }
    // ExpandHome and WorkFolder rely on this closing slash, since they append to the folder or
    // return it as it is.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    scan();
}

ExtAddOns::~ExtAddOns() { EndRun(); }

void ExtAddOns::scan() {
    if (folder.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) {
        std::vector<char> buffer(folder.begin(), folder.end());
        buffer.push_back('\0');
        // A folder made here is the user's alone, whatever the umask says:
        // what it holds decides which programs run.
        if (makedirpath(buffer.data()) == 0) ::chmod(folder.c_str(), 0700);
    }
    if (const std::string doubt = addonpathdoubt(folder, "The add-on folder"); !doubt.empty()) {
        showmsg(-1, "%s\nIts add-ons are not used.", doubt.c_str());
        return;
    }
    KvDirExplorer explorer(folder, nullptr);
    explorer.Explore();
    for (int32_t i = 0;; ++i) {
        const DirMember* m = explorer.GetFile(i);
        if (!m) break;
        if (m->GetExtension() != "zmext") continue;
        // The check comes before the add, so the message appears at the 1025th description file if
        // 1024 were taken. Refused files don't count towards the limit.
        if (Count() >= maxaddons) {
            showmsg(-1, "More than %d add-on description files in %s;\nonly the first %d are listed.", maxaddons,
                    folder.c_str(), maxaddons);
            break;
        }
        const std::string full = explorer.GetFullPath(m);
        if (const std::string doubt = addonpathdoubt(full, "The add-on description"); !doubt.empty()) {
            showmsg(-1, "%s\nUntil then it is not used.", doubt.c_str());
            continue;
        }
        // Records that turn out not valid are kept too. Each has its own allocation, so the
        // `selected` pointer survives growth of the vector.
        entries.push_back(std::make_unique<OneAddOn>(full, m->name));
    }
}

// With the folder "/u/AddOns/", "$ZMEXTHOME/x/run" becomes "/u/AddOns/x/run".
std::string ExtAddOns::ExpandHome(const std::string& text) const {
    const size_t n = std::char_traits<char>::length(homemacro);
    if (text.compare(0, n, homemacro) != 0) return text;
    // The separator right behind the macro goes: the folder ends with one.
    const size_t skip = text.size() > n && (text[n] == '/' || text[n] == '\\') ? n + 1 : n;
    return folder + text.substr(skip);
}

std::string ExtAddOns::WorkFolder(const OneAddOn& addon) const {
    std::string place;
    if (addon.java) {
        place = ExpandHome(addon.classpath);
        // The class path may use either separator. A single entry is taken whole, because substr
        // accepts npos as the length.
        place = place.substr(0, place.find_first_of(";:"));
    } else {
        place = ExpandHome(addon.executable);
        const size_t slash = place.rfind('/');
        // "/opt/t/run" gives "/opt/t/"; a bare program name gives an empty place and so the add-on
        // folder.
        place = slash == std::string::npos ? std::string() : place.substr(0, slash + 1);
    }
    std::error_code ec;
    // A first class path entry that is a jar file is no directory, so it also falls back to the
    // add-on folder.
    if (place.empty() || !std::filesystem::is_directory(place, ec)) return folder;
    return place;
}

bool ExtAddOns::makerunfolder() {
    // The former run's folder goes first; once `runfolder` is overwritten, nothing here would know
    // its path.
    EndRun();
    const std::string base = privatetempfolder();
    if (base.empty()) return false;
    std::string pattern = base + "/addon-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return false;
    runfolder = buffer.data();
    return true;
}

// Can be called repeatedly: an empty `runfolder` means there is nothing to do. Removal errors are
// ignored, and the path is forgotten either way.
void ExtAddOns::EndRun() {
    if (runfolder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(runfolder, ec);
    runfolder.clear();
}

std::string ExtAddOns::OutputPath() const { return runfolder.empty() ? std::string() : runfolder + "/output.txt"; }

// True means failure here, with `commandline` left empty. PrepareRun has to come first for a real
// launch, as it leaves the input path that replaces the macros.
bool ExtAddOns::CommandLine(OneAddOn& addon) {
    commandline.clear();
    if (!addon.valid) return true;
    addon.commandnamesinput = namesmacro(addon.parameters) || (addon.java && namesmacro(addon.javaparameters));
    std::string tempfile = addon.inputfilepath;
    if (tempfile.empty() && addon.commandnamesinput) {
        // No input file kept yet (the editor's "Command to Clipboard"): a
        // fresh name in a fresh run folder shows what a run would pass.
        if (!makerunfolder()) return true;
        // Just a name with its X's still in place; no file is created for it.
        tempfile = runfolder + "/ZM_XXXXXX";
    }
    // Both texts are split before anything is added, so unbalanced quotes can't leave half a
    // command behind.
    std::vector<std::string> words, javawords;
    if (!splitaddonparameters(addon.parameters, tempfile, &words)) return true;
    if (addon.java && !splitaddonparameters(addon.javaparameters, tempfile, &javawords)) return true;
    if (!addon.java) {
        commandline.push_back(ExpandHome(addon.executable));
        commandline.insert(commandline.end(), words.begin(), words.end());
        return false;
    }
    std::string classpath = ExpandHome(addon.classpath);
    for (char& c : classpath)
        if (c == ';') c = ':';
    commandline.push_back("java");
    if (addon.forceuserdir && !classpath.empty()) commandline.push_back("-Duser.dir=" + WorkFolder(addon));
    if (!classpath.empty()) {
        commandline.push_back("-cp");
        commandline.push_back(classpath);
    }
    // The java program takes its own options before the class name and passes on what follows it,
    // so Parameters reach the virtual machine and JavaParameters the add-on.
    commandline.insert(commandline.end(), words.begin(), words.end());
    commandline.push_back(ExpandHome(addon.executable));
    commandline.insert(commandline.end(), javawords.begin(), javawords.end());
    return false;
}

int32_t ExtAddOns::PrepareRun(OneAddOn& addon) {
    // Cleared first, so that after a failed preparation ReadOutput returns 1 instead of reading
    // for an earlier add-on.
    selected = nullptr;
    addon.tasknumber = ++taskcounter;
    // A path left from the last launch would otherwise pass for this run's input file.
    addon.inputfilepath.clear();
    addon.commandnamesinput = namesmacro(addon.parameters) || (addon.java && namesmacro(addon.javaparameters));
    if (!makerunfolder()) {
        showmsg(-1, "Error, unable to create input.");
        return 3;
    }
    if (addon.hasinput || addon.commandnamesinput) {
        // Without input, a command that names the file still gets one (empty)
        // to write its output into; the read-back looks there.
        if (WriteInputFile(addon) != 0) {
            showmsg(-1, "Error, unable to create input.");
            EndRun();
            return 3;
        }
    }
    // Set last, once folder and input file exist. It points to the caller's record, which must
    // live until the read-back.
    selected = &addon;
    return 0;
}

// Needs the folder from makerunfolder; with an empty `runfolder` it reports failure without trying
// to create a file.
int32_t ExtAddOns::WriteInputFile(OneAddOn& addon) {
    std::string pattern = runfolder + "/ZM_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = runfolder.empty() ? -1 : ::mkstemp(buffer.data());
    if (fd < 0) {
        showmsg(-1, "Can't open %s for writing.", pattern.c_str());
        return 2;
    }
    addon.inputfilepath = buffer.data();
    // From here the stream owns the descriptor and closes it on every return; if fdopen fails, the
    // descriptor must be closed by hand.
    std::unique_ptr<FILE, int (*)(FILE*)> f(::fdopen(fd, "wb"), std::fclose);
    if (!f) {
        ::close(fd);
        showmsg(-1, "Can't open %s for writing.", addon.inputfilepath.c_str());
        return 2;
    }
    if (!addon.hasinput) return 0;
    // An input type other than 0 or 1 has no key text, and the file stays empty with result 0.
    const std::string* keys = addon.inputtype == 0 ? &addon.clinputstr : addon.inputtype == 1 ? &addon.cminputstr : nullptr;
    const int32_t result = keys ? writeaddoninput(*keys, f.get()) : 0;
    // Flushed here because the closing fclose runs in the deleter, where a write error, such as a
    // full disk, would go unnoticed.
    if (std::fflush(f.get()) != 0 || std::ferror(f.get())) {
        showmsg(-1, "Can't write %s.", addon.inputfilepath.c_str());
        return 2;
    }
    return result;
}

int32_t ExtAddOns::ReadOutput() {
    if (!selected) return 1;
    // A command that names the input file is expected to write its result back into that same
    // file; otherwise the result is in output.txt.
    const std::string path = selected->commandnamesinput ? selected->inputfilepath : OutputPath();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        txtprintf(red, "Output \"%s\" not found.\n", path.c_str());
        return 2;
    }
    // A regular file of at most the stated size: an output that never ends
    // (a device, a pipe: opened without waiting for a writer) or a runaway
    // one is refused, not read into memory.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::unique_ptr<FILE, int (*)(FILE*)> f(fd >= 0 ? ::fdopen(fd, "rb") : nullptr, std::fclose);
    if (!f) {
        if (fd >= 0) ::close(fd);
        showmsg(-1, "Can't open %s for reading.", path.c_str());
        return 2;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer concerns the very file that is read
    // below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        showmsg(-1, "The add-on's output %s is not a regular file; it is not read.", path.c_str());
        return 2;
    }
    if (uint64_t(st.st_size) > maxoutputbytes) {
        showmsg(-1, "The add-on's output %s holds %llu bytes, more than the %llu MB an output may hold;\nit is not read.",
                path.c_str(), static_cast<unsigned long long>(st.st_size),
                static_cast<unsigned long long>(maxoutputbytes >> 20));
        return 2;
    }
    std::string text;
    char chunk[4096];
    size_t n;
    // The size is tested before each append, so the text passes the limit by at most one 4096-byte
    // chunk, enough for the check below to notice.
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0 && text.size() <= maxoutputbytes)
        text.append(chunk, n);
    if (text.size() > maxoutputbytes) {
        // It grew while being read.
        showmsg(-1, "The add-on's output %s holds more than the %llu MB an output may hold;\nit is not read.",
                path.c_str(), static_cast<unsigned long long>(maxoutputbytes >> 20));
        return 2;
    }
    if (std::ferror(f.get())) {
        showmsg(-1, "Can't open %s for reading.", path.c_str());
        return 2;
    }
    f.reset();
    // Reached only after a complete read; the failure returns above leave the earlier output text
    // as it was.
    outputtext = std::move(text);
    std::remove(path.c_str());
    return 0;
}
