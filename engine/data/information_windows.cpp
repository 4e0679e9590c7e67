/*
 * Carries the experiment tree of a project as plain text, so that it outlives a load and a save
 * without being understood here. LoadTree empties three strings and refills them from the open
 * file; SaveTree writes them back between their tags in the order they were read. The first
 * section alone decides whether there is a tree: without it the load fails, while the name and
 * description sections may be absent. The factory pointer at the end makes this text holder by
 * default.
 */
#include "engine/data/information_windows.h"

#include <string>

#include "engine/core/messages.h"
#include "engine/core/tagged_section_file.h"
#include "engine/data/annotation_db.h"
#include "engine/core/fitness.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/edit_field.h"
#include "engine/graphics/dialog_toolkit.h"

// ---- experiment tree ----------------------------------------------------------------

namespace {

// The body of a section text as one string (its lines end in line feeds).
std::string body(const KvString& text) { return std::string(text.text(), static_cast<size_t>(text.length())); }

// Writes a kept section body back between its tags; 0 or 1 as the writers.
int32_t writesection(FILE* f, const char* name, const std::string& text) {
    // Lines are held with bare line feeds and get CR LF here. "a\nb" and "a\nb\n" both give two
    // lines, and an empty text gives only the tags.
    if (secwritebegin(f, name)) return 1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start) + "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) return 1;
        start = end + 1;
    }
    return secwriteend(f, name);
}

}  // namespace

int32_t ExpTreeSections::LoadTree(FILE* file) {
    txtprintf(0x17F7F00, "Loading Experiment Tree\n");
    tree.clear();
    orfnames.clear();
    orfdescriptions.clear();
    if (!file) return 1;
    KvString text;
    if (secread(file, "ExperimentTree", text, false, false) != 0) return 1;
    tree = body(text);
    if (secread(file, "ExperimentTreeOrfName", text, false, false) == 0) orfnames = body(text);
    if (secread(file, "ExperimentTreeOrfDescription", text, false, false) == 0) orfdescriptions = body(text);
    return 0;
}

int32_t ExpTreeSections::SaveTree(FILE* file) {
    if (tree.empty()) return 3;
    if (writesection(file, "ExperimentTree", tree)) return 1;
    if (writesection(file, "ExperimentTreeOrfName", orfnames)) return 1;
    return writesection(file, "ExperimentTreeOrfDescription", orfdescriptions);
}

std::unique_ptr<ExpTreeHolder> (*makeexptreewindow)(int32_t window) = [](int32_t window) {
    return std::unique_ptr<ExpTreeHolder>(std::make_unique<ExpTreeSections>(window));
};
