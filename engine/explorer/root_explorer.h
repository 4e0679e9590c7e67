// The data root as the project explorer sees it: one folder per organism.
//
// `KvDirRootExplorer` is the `KvDirExplorer` of the data root; its visible
// folders are the organisms, each a `DirRootMember` that carries a one-line
// comment and a colour read from the organism's comments file
// "<root><organism>/ZMComments.txt":
//
//   <OrganismComments>
//   Comments=<the comment>        only when the organism has one
//   Color=<COLORREF as %d>         always; 16777216 when none was set
//   </OrganismComments>
//
// in the tagged section format with CR LF line ends.  Keys are found only at
// line starts, so a comment that holds "Color=5" sets no colour.  The
// colour 16777216 (outside the COLORREF range) means "no colour".
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/explorer/dir_explorer.h"

constexpr int32_t kvnocolour = 16777216;
inline constexpr const char* kvcommentsfile = "ZMComments.txt";

class DirRootMember : public DirMember {
public:
    // Reads the member's comments file under `root` (ending with '/'):
    // 1 when the member has no name, 2 when the file cannot be opened
    // (comment and colour unchanged), 0 otherwise.
    int32_t ReadComments(const std::string& root);

    std::string comment;          // first line of the comment
    uint8_t hascomment = 0;       // an empty comment still counts
    int32_t colour = kvnocolour;  // COLORREF, or kvnocolour
};

class KvDirRootExplorer : public KvDirExplorer {
public:
    KvDirRootExplorer(const std::string& root, KvString* log);
    ~KvDirRootExplorer() override;

    // AllocMembers, ReadMembers, then ReadAllComments; no listing.
    void Explore() override;
    std::unique_ptr<DirMember> AllocMember() const override;

    // The comments of every organism, from this explorer's own folder.
    void ReadAllComments();
    DirRootMember* GetOrganism(int32_t index) const { return static_cast<DirRootMember*>(GetDirectory(index)); }
};

// The index among the organisms of the first one named `name` (byte for
// byte), or -1.
int32_t findorganism(const KvDirRootExplorer& explorer, const std::string& name);

// Writes the comments file of `member` under `root` (through a temporary
// file renamed over the old one).  False, after "Can't open %s for
// writing.", when it could not be written.  CR and LF inside the comment
// are written as blanks.
bool writeorganismcomments(const std::string& root, const DirRootMember& member);
