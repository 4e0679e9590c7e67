/*
 * Scans one folder in two passes and builds file copying on top of that scan. Construction counts
 * the raw directory entries; Explore then makes that many empty members, fills them by position
 * from a second pass, drops those left without a name and logs the result. The lookups walk
 * `members` as it stands, so they find nothing until a read has run. The folder copy drives a
 * silent explorer through the same steps and hands its visible files to the single-file copy,
 * which replaces a target on commit.
 */
#include "engine/explorer/dir_explorer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"

namespace {

constexpr uint32_t darkblue = 8388608, darkgreen = 32768, red = 255, darkred = 128;

// What a directory entry is, by the status of what it names.
enum class entrykind { folder, file, other };

// stat follows symbolic links, so a link takes the kind of its target and a dangling one fails and
// becomes `other`. `*st` holds nothing usable after a failed stat; read it for folder and file
// results.
entrykind kindof(const std::string& path, struct stat* st) {
    if (stat(path.c_str(), st) != 0) return entrykind::other;
    if (S_ISDIR(st->st_mode)) return entrykind::folder;
    if (S_ISREG(st->st_mode)) return entrykind::file;
    return entrykind::other;
}

// An empty path stays empty, because adding '/' would turn "no folder given" into the root folder.
std::string withslash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

}  // namespace

// ---- DirMember ------------------------------------------------------------------

std::string DirMember::GetExtension() const {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 >= name.size()) return std::string();
    return name.substr(dot + 1);
}

std::string DirMember::GetDateText() const {
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    if (month >= 0 && month < 12)
        std::snprintf(text, sizeof text, "%d %s %d", day, months[month], year);
    else
        std::snprintf(text, sizeof text, "%d %d %d", day, month, year);
    return text;
}

std::string DirMember::GetSizeText() const {
    char text[64];
    // The unit is picked from the exact byte count before rounding, so 999999 prints as "1000.0
    // KB" and 1000000 as "1.0 MB".
    if (size < 1000)
        std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(size));
    else if (size < 1000000)
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(size) * 0.001);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(size) * 0.000001);
    return text;
}

// ---- KvDirExplorer --------------------------------------------------------------

KvDirExplorer::KvDirExplorer(const std::string& path_, KvString* log_) : log(log_), path(withslash(path_)) {
    depth = static_cast<int32_t>(std::count(path.begin(), path.end(), '/'));
    // Reading waits for Explore: during base construction a virtual AllocMember call would not
    // reach a derived explorer's override.
    CountEntries();
}

KvDirExplorer::~KvDirExplorer() { FreeMembers(); }

void KvDirExplorer::logf(const char* fmt, ...) {
    if (!log) return;
    va_list ap;
    va_start(ap, fmt);
    log->VPrintf(fmt, ap);
    va_end(ap);
}

// Adds to `maximum` instead of setting it, so the field must be 0 on entry, as it is during
// construction and after FreeMembers.
void KvDirExplorer::CountEntries() {
    if (path.empty()) {
        logf("#255#Error no directory sent\n");
        return;
    }
    logf("Exploring %s\n", path.c_str());
    if (CheckAccess(path)) {
        logf("#255#Error directory non accessible\n");
        maximum = 0;
        return;
    }
    logf("Directory OK\n");
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    while (readdir(dir)) ++maximum;
    closedir(dir);
}

int32_t KvDirExplorer::CheckAccess(const std::string& path) { return access(path.c_str(), R_OK) != 0 ? 1 : 0; }

// Order matters: ReadMembers fills places that AllocMembers has made. `readcount` is not reset
// here, so the sequence is meant for one run per explorer.
void KvDirExplorer::Explore() {
    AllocMembers();
    ReadMembers();
    LogListing();
}

std::unique_ptr<DirMember> KvDirExplorer::AllocMember() const { return std::make_unique<DirMember>(); }

void KvDirExplorer::AllocMembers() {
    members.clear();
    for (int32_t i = 0; i < maximum; ++i) members.push_back(AllocMember());
}

void KvDirExplorer::ReadMembers() {
    DIR* dir = path.empty() ? nullptr : opendir(path.c_str());
    if (!dir) {
        logf("#255#Unable to open directory\n");
        members.clear();
        return;
    }
    // No more entries are read than were counted: one that appeared since
    // the construction waits for a new explorer.
    while (readcount < maximum && readcount < static_cast<int32_t>(members.size())) {
        const dirent* entry = readdir(dir);
        if (!entry) break;
        DirMember& m = *members[static_cast<size_t>(readcount)];
        // Must be set before GetFullPath, which returns an empty path for a member without a name.
        m.name = entry->d_name;
        struct stat st;
        const std::string full = GetFullPath(&m);
        const entrykind kind = kindof(full, &st);
        if (kind == entrykind::other) {
            // Not a member; its place in the counted array stays unused.
            m.name.clear();
            // `readcount` is the index of the next place, so it counts entries read, not members
            // kept: five entries with one socket among them leave it at 5 with 4 members.
            ++readcount;
            continue;
        }
        if (kind == entrykind::folder) {
            m.directory = 1;
            ++directoriesread;
        }
        if (m.name[0] == '.') {
            m.visible = 0;
        } else {
            m.visible = 1;
            if (!m.directory) {
                logf("#%d#Ask size for %s\n", darkred, full.c_str());
                m.size = static_cast<int64_t>(st.st_size);
                struct tm parts;
                const time_t when = st.st_mtime;
                // If the time cannot be converted, the date fields stay 0, which GetDateText
                // prints as "0 Jan 0".
                if (gmtime_r(&when, &parts)) {
                    m.year = parts.tm_year + 1900;
                    m.month = parts.tm_mon;
                    m.day = parts.tm_mday;
                }
            }
        }
        ++readcount;
    }
    closedir(dir);
    // Places of entries that were no members, or were never read, go.
    members.erase(std::remove_if(members.begin(), members.end(), [](const auto& m) { return !m->HasName(); }),
                  members.end());
    CountVisible();
}

void KvDirExplorer::FreeMembers() {
    members.clear();
    maximum = readcount = directoriesread = visibledirectories = visiblefiles = 0;
}

void KvDirExplorer::LogListing() {
    if (!log) return;
    int32_t files = 0;
    for (const auto& m : members) files += m->directory ? 0 : 1;
    logf("#%d#Max files %d\n", darkblue, maximum);
    logf("#%d#Files %d (%d)\n", darkblue, visiblefiles, files);
    // The count in parentheses includes hidden entries: "." and ".." are folders, so a folder
    // without subfolders usually shows "Directories 0 (2)".
    logf("#%d#Directories %d (%d)\n", darkblue, visibledirectories, directoriesread);
    logf("#%d#-------------------\n", darkblue);
    int32_t number = 0;
    for (const auto& m : members) {
        ++number;
        if (!m->HasName()) continue;
        if (!m->visible)
            logf("#%d#%d Name %s\n", red, number, m->name.c_str());
        else if (m->directory)
            logf("#%d#%d Directory %s\n", darkgreen, number, m->name.c_str());
        else
            logf("#%d#%d File %s\n", darkblue, number, m->name.c_str());
    }
}

void KvDirExplorer::CountVisible() {
    visiblefiles = visibledirectories = 0;
    for (const auto& m : members) {
        if (!m->visible) continue;
        if (m->directory)
            ++visibledirectories;
        else
            ++visiblefiles;
    }
}

DirMember* KvDirExplorer::GetDirectory(int32_t index) const {
    if (index < 0) return nullptr;
    // `index` drops only when a visible folder is met, because && stops before the decrement
    // otherwise. With index 1 over file, folder A, folder B, the file leaves 1, A lowers it to 0
    // and B is returned.
    for (const auto& m : members)
        if (m->visible && m->directory && index-- == 0) return m.get();
    return nullptr;
}

DirMember* KvDirExplorer::GetFile(int32_t index) const {
    if (index < 0) return nullptr;
    for (const auto& m : members)
        if (m->visible && !m->directory && index-- == 0) return m.get();
    return nullptr;
}

std::string KvDirExplorer::GetFullPath(const DirMember* member) const {
    if (!member || !member->HasName()) return std::string();
    return path + member->name;
}

std::string parentfolder(const std::string& folder) {
    std::string path = folder;
    // The trailing '/' goes first so that rfind finds the one above: "/a/b/" becomes "/a/b", then
    // "/a/". The root "/" is left empty and gives an empty result.
    if (!path.empty() && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

// ---- copying --------------------------------------------------------------------

int32_t copydirfiles(const std::string& destination, const std::string& source) {
    KvDirExplorer explorer(source, nullptr);
    explorer.Explore();
    const std::string to = withslash(destination);
    for (int32_t i = 0; DirMember* m = explorer.GetFile(i); ++i) {
        const std::string from = explorer.GetFullPath(m);
        const std::string target = to + m->name;
        if (copyfile(target, from)) {
            showmsg(-1, "Error while copying %s to %s", from.c_str(), target.c_str());
            return 1;
        }
    }
    return 0;
}

bool copyfile(const std::string& destination, const std::string& source) {
    FILE* in = openinputfile(source.c_str());
    if (!in) {
        showmsg(-1, "Can't open %s for reading.", source.c_str());
        return true;
    }
    replacingfile out;
    if (!out.open(destination.c_str())) {
        std::fclose(in);
        showmsg(-1, "Can't open %s for writing.", destination.c_str());
        return true;
    }
    char block[65536];
    bool readfailed = false;
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, in);
        // A failed write leaves `readfailed` false, so it is commit below that has to report it.
        if (n > 0 && !out.write(block, n)) break;
        // A short block means end of file or a read error, and ferror tells them apart while the
        // stream is still open. A file of exactly 65536 bytes takes a second read that returns 0
        // and writes nothing.
        if (n < sizeof block) {
            readfailed = std::ferror(in) != 0;
            break;
        }
    }
    std::fclose(in);
    if (readfailed) {
        // Without this a partly read source would be committed as if it were complete.
        out.abandon();
        showmsg(-1, "Can't read %s.", source.c_str());
        return true;
    }
    if (!out.commit()) {
        showmsg(-1, "Can't write %s.", destination.c_str());
        return true;
    }
    return false;
}
