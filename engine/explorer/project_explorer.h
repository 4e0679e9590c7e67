// One organism folder (or a folder below it) as the project explorer and
// the browsers list it.
//
// `KvDirProjectExplorer` is a `KvDirExplorer` whose members are
// `DirProjectMember`s: every visible file has one kind, by the text after
// the last '.' of its name compared byte for byte (case matters):
//   "zmg" clustering project, "zmp" class-marker project (both with the
//   notes read from the head of the file), "csv" dataset, "zmc"
//   classification, "zmt" experiment tree; anything else no kind.
// The organism's comments file "ZMComments.txt" is hidden from the listing.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/explorer/dir_explorer.h"

enum class filekind : uint8_t { unknown, clustering, classmarking, dataset, classification, tree };

// The kind of a file name's extension (empty: none).
filekind filekindof(const std::string& extension);

class DirProjectMember : public DirMember {
public:
    // Reads the notes at the head of the member's file in `folder` (ending
    // with '/'): the section "ProjectNotes" on the file's first line, its
    // lines without their leading '>' quote marks, up to the closing line.
    // A file without such a section, or with an empty one, has no notes.
    // "Can't open %s for reading." when the file cannot be opened.
    void ReadNotes(const std::string& folder);
    // The notes as one display line: at most their first 100 characters,
    // each line feed shown as '_'.
    std::string GetNotesLine() const;

    filekind kind = filekind::unknown;
    int32_t sortmark = 0;   // marks the selected file while the table sorts
    std::string notes;
    uint8_t hasnotes = 0;
};

class KvDirProjectExplorer : public KvDirExplorer {
public:
    KvDirProjectExplorer(const std::string& folder, KvString* log);
    ~KvDirProjectExplorer() override;

    // AllocMembers, ReadMembers, then Classify; no listing.
    void Explore() override;
    std::unique_ptr<DirMember> AllocMember() const override;
    // Gives every visible file its kind (and a project its notes) and hides
    // "ZMComments.txt".
    void Classify();

    DirProjectMember* GetProjectFile(int32_t index) const {
        return static_cast<DirProjectMember*>(GetFile(index));
    }
};
