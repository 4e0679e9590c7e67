/*
 * Lists a folder's project files, sorting them into kinds by extension and loading the notes of
 * the two project kinds. Explore allocates and reads the members first, since Classify works on
 * the filled array. AllocMember makes each entry a DirProjectMember, which is what permits the
 * static casts in Classify and GetProjectFile.
 */
#include "engine/explorer/project_explorer.h"

#include <cstdio>
#include <cstring>

#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/tagged_section_file.h"
#include "engine/data/project_notes_win.h"
#include "engine/explorer/root_explorer.h"

filekind filekindof(const std::string& extension) {
    if (extension == "zmg") return filekind::clustering;
    if (extension == "zmp") return filekind::classmarking;
    if (extension == "csv") return filekind::dataset;
    if (extension == "zmc") return filekind::classification;
    if (extension == "zmt") return filekind::tree;
    return filekind::unknown;
}

// Old notes are dropped first, so a file that cannot be opened or has no section ends up with none
// instead of stale ones.
void DirProjectMember::ReadNotes(const std::string& folder) {
    notes.clear();
    hasnotes = 0;
    const std::string file = folder + name;
    FILE* f = openinputfile(file.c_str());
    if (!f) {
        showmsg(-1, "Can't open %s for reading.", file.c_str());
        return;
    }
    KvString text;
    const bool found = secreadnext(f, "ProjectNotes", text, true, false) == 0;
    std::fclose(f);
    if (!found) return;
    std::string body = ProjectNotesWin::NotesOfSection(text);
    if (body.empty()) return;
    notes = std::move(body);
    hasnotes = 1;
}

std::string DirProjectMember::GetNotesLine() const {
    // The cut comes before the replacement, which swaps one character for another, so the line
    // never exceeds 100.
    std::string line = notes.substr(0, 100);
    for (char& c : line)
        if (c == '\n') c = '_';
    return line;
}

KvDirProjectExplorer::KvDirProjectExplorer(const std::string& folder, KvString* log_) : KvDirExplorer(folder, log_) {}

KvDirProjectExplorer::~KvDirProjectExplorer() = default;

void KvDirProjectExplorer::Explore() {
    AllocMembers();
    ReadMembers();
    Classify();
}

std::unique_ptr<DirMember> KvDirProjectExplorer::AllocMember() const { return std::make_unique<DirProjectMember>(); }

void KvDirProjectExplorer::Classify() {
    for (auto& owned : members) {
        auto* m = static_cast<DirProjectMember*>(owned.get());
        if (m->directory || !m->visible) continue;
        const std::string extension = m->GetExtension();
        if (extension.empty()) continue;
        m->kind = filekindof(extension);
        if (m->kind == filekind::clustering || m->kind == filekind::classmarking) m->ReadNotes(path);
        if (extension == "txt" && m->name == kvcommentsfile) {
            // The file count drops together with the flag, so that it keeps matching the files
            // still shown.
            m->visible = 0;
            --visiblefiles;
        }
    }
}
