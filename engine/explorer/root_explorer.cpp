/*
 * Reads and writes the comment and colour that each organism folder keeps in its comments file.
 * Explore fills the member array and then visits the organisms one by one, leaving an organism's
 * defaults in place when its file cannot be opened. writeorganismcomments produces the same
 * section and keys that ReadComments looks for, so the two must change together.
 */
#include "engine/explorer/root_explorer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/tagged_section_file.h"

int32_t DirRootMember::ReadComments(const std::string& root) {
    if (!HasName()) return 1;
    const std::string file = root + name + "/" + kvcommentsfile;
    FILE* f = openinputfile(file.c_str());
    if (!f) return 2;
    comment.clear();
    hascomment = 0;
    KvString text;
    if (secread(f, "OrganismComments", text, false, false) == 0) {
        if (const char* value = secgetkey("Comments", text)) {
            const size_t n = std::strcspn(value, "\r\n");
            // The value counts only if a line end follows it. "Comments=" directly before CR LF
            // gives an empty comment with hascomment set.
            if (value[n] != '\0') {
                comment.assign(value, n);
                hascomment = 1;
            }
        }
        // Without this key the colour keeps its earlier value, unlike the comment, which was
        // cleared above.
        if (const char* value = secgetkey("Color", text)) colour = static_cast<int32_t>(std::strtol(value, nullptr, 10));
    }
    std::fclose(f);
    return 0;
}

KvDirRootExplorer::KvDirRootExplorer(const std::string& root, KvString* log_) : KvDirExplorer(root, log_) {}

KvDirRootExplorer::~KvDirRootExplorer() = default;

void KvDirRootExplorer::Explore() {
    AllocMembers();
    ReadMembers();
    ReadAllComments();
}

std::unique_ptr<DirMember> KvDirRootExplorer::AllocMember() const { return std::make_unique<DirRootMember>(); }

void KvDirRootExplorer::ReadAllComments() {
    // With an empty root the paths would become relative and be looked up in the current
    // directory.
    if (path.empty()) return;
    for (int32_t i = 0; DirRootMember* m = GetOrganism(i); ++i) m->ReadComments(path);
}

// The index counts organisms only, so it fits GetOrganism and not the member array.
int32_t findorganism(const KvDirRootExplorer& explorer, const std::string& name) {
    if (name.empty()) return -1;
    for (int32_t i = 0; const DirRootMember* m = explorer.GetOrganism(i); ++i)
        if (m->name == name) return i;
    return -1;
}

bool writeorganismcomments(const std::string& root, const DirRootMember& member) {
    const std::string file = root + member.name + "/" + kvcommentsfile;
    replacingfile out;
    bool ok = out.open(file.c_str());
    if (ok) {
        FILE* f = out.file();
        std::string comment = member.comment;
        // A line break would end the key's line, and the rest could then be read as a key of its
        // own. The cleaning works on a copy, so the member keeps its text.
        for (char& c : comment)
            if (c == '\r' || c == '\n') c = ' ';
        // The chain stops at the first failed write, and commit comes last, so the old file is
        // replaced only by a complete new one.
        ok = secwritebegin(f, "OrganismComments") == 0 &&
             (!member.hascomment || secwritekey(f, "Comments", "%s", comment.c_str()) == 0) &&
             secwritekey(f, "Color", "%d", member.colour) == 0 && secwriteend(f, "OrganismComments") == 0 &&
             out.commit();
    }
    if (!ok) showmsg(-1, "Can't open %s for writing.", file.c_str());
    return ok;
}
