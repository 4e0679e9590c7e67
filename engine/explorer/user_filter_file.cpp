/*
 * Stores user filters as text files of tagged sections and connects them to the filtering window.
 * A file holds a FilterParameter header, then one FilterStep section per step, with a separate raw
 * section for a step's text. The explorer scan reads only the headers to fill the table; the steps
 * are decoded when AddUserFilterSteps appends them to the scenario. Writing, deleting or editing a
 * file is followed by RefreshUserFilters, which builds a new member list. The functions that write
 * files return true on failure, whereas readwhole, writeall and readrawsection return true on
 * success.
 */
#include "engine/explorer/user_filter_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/tagged_section_file.h"
#include "engine/core/text_cells.h"
#include "engine/core/user_paths.h"
#include "engine/explorer/filter_dataset.h"
#include "engine/explorer/filter_matrix.h"
#include "engine/explorer/filter_view.h"
#include "engine/explorer/user_filter_dialogs.h"

namespace {

// Bounds the search for a free name, so the files run from Filter0.fil to Filter999.fil.
constexpr int32_t maxfilterfiles = 1000;

bool readwhole(const std::string& path, std::string* text) {
    FILE* f = openinputfile(path.c_str());
    if (!f) return false;
    char buffer[65536];
    size_t n;
    text->clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
    // A short read may mean end of file or an error, so the stream is asked before it is closed.
    // After a failure the text may hold only the part read so far.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// A key's value up to its line end (the first CR, else the first LF).
std::string keyvalue(const char* key, const KvString& section) {
    const char* v = secgetkey(key, section);
    if (!v) return std::string();
    const char* cr = std::strchr(v, '\r');
    const char* end = cr ? cr : std::strchr(v, '\n');
    return end ? std::string(v, end) : std::string(v);
}

// These filter ids carry a text besides their two numbers. The writer and the reader both ask
// here, so a text section is written and looked for under the same ids.
bool hastext(int32_t id) { return id == MATC || id == MARE || id == STRI || id == STRO; }

// Writes one key per line, as keyvalue cuts a value at its line end. Null texts become empty ones.
// The end tag and its line break belong to the result, so a caller replacing a header must drop
// the old ones.
std::string header(const char* name, const char* description, int32_t colour, int32_t steps) {
    KvString t;
    t.Printf("<FilterParameter>\r\nName=%s\r\nDescription=%s\r\nColor=%d\r\nSteps=%d\r\n</FilterParameter>\r\n",
             flatcell(name ? name : "").c_str(), flatcell(description ? description : "").c_str(), colour, steps);
    return t.text();
}

bool writeall(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // One write may take fewer bytes than asked, so the loop continues from what was accepted.
        // An interrupted call is repeated; a return of zero counts as failure, since repeating it
        // could loop forever.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// ---- the folder scan ----------------------------------------------------------------

void FilterKvDirProjectExplorer::Explore() {
    // The filter pass comes last because it works on the finished member list and lowers the count
    // of visible files.
    AllocMembers();
    ReadMembers();
    ReadFilterFiles();
}

// The casts in ReadFilterFiles and Filter are valid only while the list's entries are of this
// type.
std::unique_ptr<DirMember> FilterKvDirProjectExplorer::AllocMember() const {
    return std::make_unique<FilterDirProjectMember>();
}

// Hides each visible file that lacks the "fil" extension or a readable FilterParameter section,
// and copies the header values of the others into their members. Folders are passed over
// unchanged.
void FilterKvDirProjectExplorer::ReadFilterFiles() {
    KvString section;
    for (auto& m : members) {
        if (!m->visible || m->directory) continue;
        auto* member = static_cast<FilterDirProjectMember*>(m.get());
        bool readable = member->GetExtension() == "fil";
        if (readable) {
            FILE* f = openinputfile(GetFullPath(member).c_str());
            readable = f && secread(f, "FilterParameter", section, false, false) == 0;
            if (readable) {
                member->filtername = keyvalue("Name", section);
                member->filterdescription = keyvalue("Description", section);
                // Without a Steps or Color key the member keeps the value it already had.
                if (const char* v = secgetkey("Steps", section)) member->steps = static_cast<int32_t>(std::strtol(v, nullptr, 10));
                if (const char* v = secgetkey("Color", section)) member->colour = static_cast<int32_t>(std::strtol(v, nullptr, 10));
            }
            if (f) std::fclose(f);
        }
        if (!readable) {
            // The flag and the count must change together, because RefreshUserFilters uses the
            // count as the number of table rows.
            member->visible = 0;
            --visiblefiles;
        }
    }
}

FilterDirProjectMember* FilterKvDirProjectExplorer::Filter(int32_t index) const {
    return static_cast<FilterDirProjectMember*>(GetFile(index));
}

// ---- writing and rewriting ----------------------------------------------------------------

bool writeuserfilterfile(const std::string& folder, const char* name, const char* description, int32_t colour,
                         const FilterStep* const* steps, int32_t count, std::string* written) {
    std::string text = header(name, description, colour, count);
    for (int32_t i = 0; i < count; ++i) {
        const FilterClass& c = *steps[i]->content;
        KvString s;
        // Parameters keep three decimals, so 0.12345 is stored as 0.123 and comes back as that.
        s.Printf("<FilterStep%d>\r\nfilterID=%d\r\nParam0=%.3f\r\nParam1=%.3f\r\n</FilterStep%d>\r\n", i, c.id,
                 static_cast<double>(c.param0), static_cast<double>(c.param1), i);
        text += s.text();
        // The text gets its own section because it may span lines, which a key's value cannot. For
        // step 2 the tag is FilterStep2KvStr, placed right after the FilterStep2 section.
        if (hastext(c.id) && c.text) {
            const std::string tag = "FilterStep" + std::to_string(i) + "KvStr";
            text += "<" + tag + ">\r\n" + c.text->text() + "\r\n</" + tag + ">\r\n";
        }
    }
    std::string path;
    int fd = -1;
    for (int32_t n = 0; n < maxfilterfiles && fd < 0; ++n) {
        path = folder + "Filter" + std::to_string(n) + ".fil";
        // O_EXCL makes creation fail when the name exists, so an existing filter is not
        // overwritten even if it appeared a moment ago. The lowest free number wins: with
        // Filter0.fil and Filter2.fil present, the new file is Filter1.fil.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a name already taken is worth another try; other errors, such as a missing folder,
        // end the search at once.
        if (fd < 0 && errno != EEXIST) {
            showmsg(-1, "Can't open %s for writing.", path.c_str());
            return true;
        }
    }
    if (fd < 0) {
        showmsg(-1, "No more filters available");
        return true;
    }
    const bool ok = writeall(fd, text);
    // The close comes first in the test so that it runs even after a failed write. Its own error
    // also counts, and the incomplete file is removed so that a later scan does not list it.
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        showmsg(-1, "Can't write %s.", path.c_str());
        return true;
    }
    if (written) *written = path;
    return false;
}

bool rewriteuserfilterheader(const std::string& path, const char* name, const char* description, int32_t colour,
                             int32_t steps) {
    std::string text;
    if (!readwhole(path, &text)) {
        showmsg(-1, "Can't open %s for reading.", path.c_str());
        return true;
    }
    // The text ends at its first zero byte, as a text file read.
    text.resize(std::strlen(text.c_str()));
    text += "\r\n";
    const size_t end = text.find("</FilterParameter>");
    if (end == std::string::npos) {
        showmsg(-1, "Internal Error (FD-AC0)");
        return true;
    }
    // Steps over the rest of the end tag's line and then over its line breaks, so that p stands on
    // the first character after the header. For a tag followed by CR LF, p ends 20 characters past
    // the start of the tag.
    size_t p = end;
    while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
    if (p >= text.size()) {
        showmsg(-1, "Internal Error (FD-AC1)");
        return true;
    }
    while (p < text.size() && (text[p] == '\r' || text[p] == '\n')) ++p;
    if (p >= text.size()) {
        showmsg(-1, "Internal Error (FD-AC2)");
        return true;
    }
    // The whole new content is built in memory and the checks above come before the replacement,
    // so a file that fails one of them is left as it was.
    const std::string out = header(name, description, colour, steps) + text.substr(p);
    if (!replacefilecontent(path.c_str(), out.data(), out.size())) {
        showmsg(-1, "Can't open %s for writing.", path.c_str());
        return true;
    }
    return false;
}

bool readrawsection(const std::string& text, const std::string& name, std::string* body) {
    // Finds a tag only at the start of the text or right after a line break, so the same
    // characters in the middle of a line of the filter's text do not open or close the section.
    auto linestartwith = [&](const std::string& tag, size_t from) -> size_t {
        for (size_t at = text.find(tag, from); at != std::string::npos; at = text.find(tag, at + 1)) {
            if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') return at;
        }
        return std::string::npos;
    };
    const size_t open = linestartwith("<" + name + ">", 0);
    if (open == std::string::npos) return false;
    size_t from = text.find_first_of("\r\n", open);
    if (from == std::string::npos) return false;
    // Skips exactly one line break, CR LF or a single character, so blank lines at the start of
    // the text survive.
    from += (text[from] == '\r' && from + 1 < text.size() && text[from + 1] == '\n') ? 2 : 1;
    const size_t close = linestartwith("</" + name + ">", from);
    if (close == std::string::npos) return false;
    // Only one break is removed from the end: a body of "abc" CR LF gives "abc", while a text that
    // itself ended in CR LF keeps its own. A lone CR LF gives an empty text, which still counts as
    // found.
    std::string b = text.substr(from, close - from);
    // The writer's line break before the end tag.
    if (b.size() >= 2 && b.compare(b.size() - 2, 2, "\r\n") == 0) b.resize(b.size() - 2);
    else if (!b.empty() && (b.back() == '\n' || b.back() == '\r')) b.pop_back();
    *body = std::move(b);
    return true;
}

// ---- the window's user filter operations ------------------------------------------------

std::string userfilterfolder() {
    const std::string data = userdatafolder();
    // The final slash matters, since writeuserfilterfile puts the file name straight after the
    // folder it is given.
    return data.empty() ? std::string() : data + "/Filter/";
}

FilterDirProjectMember* FilterDataset::SelectedUserFilter() const {
    const int32_t row = usertable->GetSelectedRow();
    if (!userfilters || row < 0 || row >= usertable->rowcount) return nullptr;
    return userfilters->Filter(row);
}

// Replacing the explorer destroys its members, so a FilterDirProjectMember pointer obtained
// earlier must not be used after this call.
void FilterDataset::RefreshUserFilters() {
    userfilters = std::make_unique<FilterKvDirProjectExplorer>(filterfolder);
    userfilters->Explore();
    usertable->SetRowCount(userfilters->visiblefiles);
}

bool FilterDataset::WriteUserFilter(const char* name, const char* description, int32_t colour) {
    // The list only borrows the steps, which stay owned by the dataset. It has room for maxsteps
    // entries, the limit AddUserFilterSteps checks before it appends.
    const FilterStep* list[maxsteps];
    for (int32_t i = 0; i < stepcount; ++i) list[i] = steps[static_cast<size_t>(i)].get();
    if (writeuserfilterfile(filterfolder, name, description, colour, list, stepcount, nullptr)) return true;
    RefreshUserFilters();
    return false;
}

void FilterDataset::AddUserFilterSteps() {
    const int32_t row = usertable->GetSelectedRow();
    FilterDirProjectMember* member = SelectedUserFilter();
    if (row < 0 || row >= usertable->rowcount || !member) {
        ScenarioChanged();
        showmsg(-1, "Internal Error FD-AOFU");
        return;
    }
    const std::string path = userfilters->GetFullPath(member);
    FILE* f = openinputfile(path.c_str());
    // The file is read in two ways: secread takes the key sections from the open stream, and
    // readrawsection needs the complete text to return a step's text with its line breaks.
    std::string whole;
    if (!f || !readwhole(path, &whole)) {
        if (f) std::fclose(f);
        showmsg(-1, "Can't open %s for reading.", path.c_str());
        return;
    }
    KvString section;
    for (int32_t i = 0; i < member->steps; ++i) {
        const std::string name = "FilterStep" + std::to_string(i);
        if (secread(f, name.c_str(), section, false, false) != 0) {
            showmsg(-1, "Can't open section %s.", name.c_str());
            // Steps appended before a bad section stay in the scenario, and the code after the
            // loop still closes the file and announces the change.
            break;
        }
        const char* idtext = secgetkey("filterID", section);
        const int32_t index = idtext ? builtinfilterindex(static_cast<int32_t>(std::strtol(idtext, nullptr, 10))) : -1;
        if (index < 0) {
            showmsg(-1, "Can't decode section %s.", name.c_str());
            break;
        }
        if (stepcount >= maxsteps) {
            showmsg(-1, "Too many filtering steps");
            continue;
        }
        auto step = std::make_unique<FilterStep>(this);
        // The built-in filter supplies the starting values and must come first. The file's
        // parameters and text then replace them where present, and the step takes the colour of
        // the user filter.
        makebuiltinfilter(index, *step->content);
        FilterClass& c = *step->content;
        c.colour = static_cast<uint32_t>(member->colour);
        if (const char* v = secgetkey("Param0", section)) c.param0 = static_cast<float>(std::strtod(v, nullptr));
        if (const char* v = secgetkey("Param1", section)) c.param1 = static_cast<float>(std::strtod(v, nullptr));
        std::string body;
        if (hastext(c.id) && readrawsection(whole, name + "KvStr", &body)) c.SetText(body.c_str());
        steps[static_cast<size_t>(stepcount++)] = std::move(step);
    }
    std::fclose(f);
    ScenarioChanged();
}

void FilterDataset::DeleteUserFilter() {
    FilterDirProjectMember* member = SelectedUserFilter();
    if (!member) {
        ScenarioChanged();
        showmsg(-1, "Internal Error FD-DUF");
        return;
    }
    ::unlink(userfilters->GetFullPath(member).c_str());
    // The selection is cleared before the list is rebuilt, as the same row number could then mean
    // a different file.
    usertable->SelectRow(-1);
    RefreshUserFilters();
    UpdateButtons(false);
    DrawContents();
}

void FilterDataset::EditUserFilter() {
    FilterDirProjectMember* member = SelectedUserFilter();
    if (!member) {
        ScenarioChanged();
        showmsg(-1, "Internal Error FD-EUF");
        return;
    }
    char title[512];
    std::snprintf(title, sizeof title, "Edit User Filter (%s)", member->name.c_str());
    // The dialog keeps the member pointer and reads it when saving, so the list may be rebuilt
    // only after Show has returned.
    EditUserFilterWin dialog(title, 450, 100, this, -1, member, userfilters->GetFullPath(member));
    if (dialog.Show() == 1) {
        RefreshUserFilters();
        UpdateButtons(false);
        DrawContents();
    }
}
