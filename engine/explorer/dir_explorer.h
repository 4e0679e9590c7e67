// KvDirExplorer: the engine's view of one folder on disk.
//
// Lists the entries of one folder as `DirMember` records (name, folder flag,
// visible flag, size, modification date) and writes a coloured trace of
// what it does into an optional log text (lines "#<COLORREF in decimal>#...",
// the coloured line markup the explorer's log viewer shows).
//
// The project explorer derives its organism and project explorers from it
// (each with a member type of its own, made by `AllocMember`), the data and
// save browsers list folders with it, and the dataset tools, publishing and
// add-ons copy files with `copydirfiles` and `copyfile`.
//
// Paths are POSIX: '/' the separator, a folder path ends with '/', the depth
// is the number of '/' in it.  A folder is what stat calls a folder (a
// symbolic link to one counts); regular files are files; sockets, FIFOs,
// devices and dangling links are no members.  An entry whose name begins
// with '.' is hidden (the "." and ".." entries too).
//
// Life: constructed (the folder's entries are counted into `maximum`),
// explored once (members read, in the order the system lists them),
// queried, destroyed.  `FreeMembers` sets `maximum` to 0, so a fresh view
// of a folder is a new explorer.  Users may reorder `members` in place
// (the tables sort it); GetFile and GetDirectory follow its current order.
//
// Threads: one thread at a time; no shared state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KvString;

class DirMember {
public:
    DirMember() = default;
    virtual ~DirMember() = default;
    DirMember(const DirMember&) = delete;
    DirMember& operator=(const DirMember&) = delete;

    // The text after the last '.' of the name; empty when the name has no
    // '.' or nothing follows it.
    std::string GetExtension() const;
    // "5 Mar 2003" (day, English month, year); "5 13 2003" for a month
    // outside 0..11.
    std::string GetDateText() const;
    // Decimal units: "999 B", "1.0 KB" (size x 0.001) below 1000000 bytes,
    // else "1.0 MB" (size x 0.000001).
    std::string GetSizeText() const;
    bool HasName() const { return !name.empty(); }

    int64_t size = 0;       // bytes; 0 for folders and hidden entries
    std::string name;       // without the folder; empty: none
    uint8_t directory = 0;
    uint8_t visible = 0;    // 0 when the name begins with '.'
    int32_t year = 0;       // modification date (UTC) of visible files only
    int32_t month = 0;      // 0..11
    int32_t day = 0;        // 1..31
};

class KvDirExplorer {
public:
    // Keeps the path (a '/' is added when missing) and the log (not owned,
    // may be null), counts the '/' into the depth and runs CountEntries.
    KvDirExplorer(const std::string& path, KvString* log);
    virtual ~KvDirExplorer();
    KvDirExplorer(const KvDirExplorer&) = delete;
    KvDirExplorer& operator=(const KvDirExplorer&) = delete;

    // AllocMembers, ReadMembers, then LogListing.  Derived explorers run
    // their own pass instead of the listing.
    virtual void Explore();
    // A new empty member of this explorer's own type.
    virtual std::unique_ptr<DirMember> AllocMember() const;

    // "Exploring %s" (or "#255#Error no directory sent" without a path),
    // then "Directory OK" and the count of entries into `maximum`, or
    // "#255#Error directory non accessible" (maximum 0).
    void CountEntries();
    // Non-zero when `path` cannot be read.
    static int32_t CheckAccess(const std::string& path);
    // One empty member for each counted entry (none when the maximum is 0).
    void AllocMembers();
    // Reads at most `maximum` entries into the members (see the header).
    void ReadMembers();
    // Destroys the members; every count, the maximum included, becomes 0.
    void FreeMembers();
    // The trace of the scan's result; nothing without a log.
    void LogListing();
    void CountVisible();

    // The index-th visible folder / visible file in member order, or null.
    DirMember* GetDirectory(int32_t index) const;
    DirMember* GetFile(int32_t index) const;
    // The path followed by the member's name; empty for no member or no name.
    std::string GetFullPath(const DirMember* member) const;

    KvString* log = nullptr;     // not owned
    std::string path;            // ends with '/'; empty: none given
    int32_t maximum = 0;         // entries counted at construction, "." and ".." included
    int32_t readcount = 0;
    int32_t directoriesread = 0; // members marked as folders, hidden ones included
    int32_t visibledirectories = 0;
    int32_t visiblefiles = 0;
    int32_t depth = 0;           // '/' in the path
    std::vector<std::unique_ptr<DirMember>> members;

protected:
    void logf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// The folder above a folder path: "/a/b/c/" gives "/a/b/"; empty when there
// is none.
std::string parentfolder(const std::string& folder);

// Copies every visible file directly inside `source` into `destination`
// (both folders ending with '/', the destination existing).  0 when all
// were copied; 1 after the first failure ("Error while copying %s to %s"),
// the files copied before it staying.
int32_t copydirfiles(const std::string& destination, const std::string& source);

// Copies one file.  False when the copy was made; true on failure, which is
// reported ("Can't open %s for reading.", "Can't open %s for writing.",
// "Can't write %s.").  The target is replaced only by a complete copy: a
// failed copy leaves the old target (or none) as it was.
bool copyfile(const std::string& destination, const std::string& source);
