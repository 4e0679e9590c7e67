// The tools of the expression-data instance (instance_tools.h).
#include "engine/data/instance_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/input_file.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/replacing_file.h"
#include "engine/core/startup_settings.h"
#include "engine/data/chip_services.h"
#include "engine/data/chipinstance.h"
#include "engine/data/genespring_exchange.h"

namespace {

constexpr uint32_t colred = 0xFF;
// The size covers the closing NUL, so at most 10239 bytes of clipboard text are used.
constexpr size_t clipboardsize = 10240;
constexpr size_t firstlinemax = 10000;
// The leading space is part of the suffix, so a cell holding just "normalized" does not match it.
constexpr std::string_view suffix = " normalized";

// The label of GeneSpring column j from the shown attributes:
// "name value[ units]", joined by ", " after an attribute with units and by
// " , " after one without (or always by " , " with `plain`).
std::string columnlabel(const genematrix& m, uint32_t j, bool plain) {
    std::string label;
    bool first = true, lastunits = false;
    for (size_t a = 0; a < m.attrnames.size() && a < kv_maxattributes; ++a) {
        if (!m.attrshown[a]) continue;
        // The separator depends on the attribute before it, not on the one being added. With "Time
        // 5 h" (units) followed by "Dose 2" the label is "Time 5 h, Dose 2"; the other way round
        // it is "Dose 2 , Time 5 h". Labels are later compared character for character, so these
        // spaces matter.
        if (!first) label += plain || !lastunits ? " , " : ", ";
        first = false;
        label += m.attrnames[a];
        label += ' ';
        if (a < m.attrvalues.size() && j < m.attrvalues[a].size()) label += m.attrvalues[a][j];
        lastunits = a < m.attrunits.size() && !m.attrunits[a].empty();
        if (lastunits) {
            label += ' ';
            label += m.attrunits[a];
        }
    }
    return label;
}

}  // namespace

// Works on the matrix in place: the shown attributes are chosen from the first name, labels are
// built from them, and each data column whose label equals a clipboard name gets that name's
// position. The result 1 concerns the column order alone; the newly chosen shown attributes stay
// in place even then.
int32_t takecolumnorder(const char* clipboard, uint32_t ncolumns, genematrix& m) {
    if (ncolumns > kv_maxmeasures) ncolumns = kv_maxmeasures;
    // The copy serves twice: to undo a failed attempt and, at the end, to tell a new order from
    // the one in force.
    const auto savedorder = m.colorder;
    const auto savedshown = m.attrshown;
    // Every failure leaves the order and the shown attributes as they were.
    auto failure = [&]() {
        m.colorder = savedorder;
        m.attrshown = savedshown;
        return -1;
    };
    // Entries from ncolumns upwards keep their old values, and neither the matching nor the final
    // comparison looks at them.
    for (uint32_t j = 0; j < ncolumns; ++j) m.colorder[j] = kv_gsdropped;

    std::string_view text(clipboard ? clipboard : "");
    // A null or empty clipboard gives an empty line, which has no tab and is refused below.
    std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    line = line.substr(0, firstlinemax);
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        txtprintf(colred, "Bad clipboard: \"%s\"\n", std::string(line).c_str());
        return failure();
    }

    // The column names, without quotes and without the suffix.
    std::vector<std::string> names;
    size_t start = tab + 1;
    for (;;) {
        const size_t next = line.find('\t', start);
        std::string_view name =
            line.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
        // Only the opening quote is tested, and the last character goes with it. If the closing
        // quote is missing, the final "d" of the suffix is lost and the cell is refused by the
        // next test. A lone quote becomes an empty name and is refused too.
        if (!name.empty() && name.front() == '"')
            name = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string_view();
        // One unsuitable cell refuses the whole list, including the empty cell that a tab at the
        // end of the line produces.
        if (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return failure();
        name.remove_suffix(suffix.size());
        if (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        names.emplace_back(name);
        if (next == std::string_view::npos) break;
        start = next + 1;
    }

    // The attributes named in the first column are the ones shown.
    m.attrshown.fill(0);
    bool any = false;
    // names[0] exists here, because the loop above stores a name before it can end.
    for (size_t a = 0; a < m.attrnames.size() && a < kv_maxattributes; ++a)
        if (names[0].find(m.attrnames[a]) != std::string::npos) m.attrshown[a] = 1, any = true;
    // With no attribute shown every label would be empty and the columns could not be told apart.
    if (!any) return failure();

    std::vector<std::string> labels(ncolumns);
    // The labels depend on attrshown, so they can be built only after the flags have been set.
    for (uint32_t j = 0; j < ncolumns; ++j) labels[j] = columnlabel(m, j, false);
    // The value stored is the position in the clipboard list, indexed by data column. For
    // clipboard names A, B and data columns B, A, C the order becomes 1, 0, dropped. Data columns
    // with equal labels share a position, and of a name listed twice the later position wins.
    for (uint32_t c = 0; c < names.size(); ++c)
        for (uint32_t j = 0; j < ncolumns; ++j)
            if (labels[j] == names[c]) m.colorder[j] = c;

    uint32_t assigned = 0;
    for (uint32_t j = 0; j < ncolumns; ++j) {
        if (m.colorder[j] != kv_gsdropped) {
            ++assigned;
            continue;
        }
        txtprintf(colred, "No match found for column '%s'. Discarded.\n", columnlabel(m, j, true).c_str());
    }
    if (assigned < 2) {
        txtprintf(colred, "Fewer than two columns after interpretation.\n");
        return failure();
    }
    txtprintf(0x7F00, "Data assignment:");
    for (uint32_t j = 0; j < ncolumns; ++j) txtprintf(0x7F00, " %d", static_cast<int32_t>(m.colorder[j]));
    txtprintf(0x7F00, "\n");
    return std::equal(m.colorder.begin(), m.colorder.begin() + ncolumns, savedorder.begin()) ? 1 : 0;
}

// Each sequence is counted once, under its longest form. CR CR LF is tested first, since it would
// otherwise count as a lone CR plus a CR LF. For "a CR CR LF b CR LF LF" the counts are rrn 1, rn
// 1, r 0, n 1.
lineendcounts countlineends(const std::string& s) {
    lineendcounts c;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '\r') {
            if (i + 2 < n && s[i + 1] == '\r' && s[i + 2] == '\n') {
                ++c.rrn;
                i += 2;
            } else if (i + 1 < n && s[i + 1] == '\n') {
                ++c.rn;
                ++i;
            } else {
                ++c.r;
            }
        } else if (s[i] == '\n') {
            ++c.n;
        }
    }
    return c;
}

// Reads the whole file into memory, picks one conversion from the counts and writes the result in
// one go. A return of 0 with `ok` false means that the line ends were ambiguous and the file was
// left alone, by rule or by the user's answer.
int32_t convertlineends(const char* path, bool& ok) {
    ok = false;
    std::string text;
    {
        FILE* f = openinputfile(path);
        if (!f) {
            showmsg(-1, "Can't open '%s' on reading.", path);
            return -1;
        }
        try {
            char buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        } catch (const std::bad_alloc&) {
            std::fclose(f);
            showmsg(-1, "'%s' is too long.", path);
            return -1;
        }
        // The error state has to be read before fclose, after which the stream may no longer be
        // used.
        const bool bad = std::ferror(f) != 0;
        std::fclose(f);
        if (bad) {
            showmsg(-1, "Can't open '%s' on reading.", path);
            return -1;
        }
    }
    const lineendcounts c = countlineends(text);
    auto ambiguous = [&]() {
        txtprintf(colred, "%s: %u rrn, %u rn, %u r, %u n  (ambiguous)\n", path, c.rrn, c.rn, c.r, c.n);
    };
    // What becomes a line feed: CR CR LF, CR LF and lone CR (0); CR LF and
    // lone CR (1); every CR (2).
    int mode;
    if (c.rrn) {
        // CR CR LF mixed with any other kind is left alone without a question.
        if (c.rn || c.r || c.n) {
            ambiguous();
            return 0;
        }
        txtprintf(0x1000000, "%s: converting %u rrn to n\n", path, c.rrn);
        mode = 0;
    } else if (c.rn) {
        if (c.r || c.n) {
            ambiguous();
            // The user is asked only when CR LF is more than twice as frequent as lone CR and as
            // lone LF. With 5 lone CRs, 10 CR LFs leave the file alone and 11 bring up the
            // question.
            if (c.rn <= 2 * c.r || c.rn <= 2 * c.n) return 0;
            if (!askyesno(-1, "%s\nappears to have \\r\\n endlines.\nConvert all \\r\\n to \\n?", path)) return 0;
        }
        txtprintf(0x1000000, "%s: converting %u rn to n\n", path, c.rn);
        mode = 1;
    } else if (c.r) {
        if (c.n) {
            ambiguous();
            if (!askyesno(-1, "%s\nappears to have \\r endlines.\nConvert all \\r to \\n?", path)) return 0;
        }
        txtprintf(0x1000000, "%s: converting %u r to n\n", path, c.r);
        mode = 2;
    } else {
        // Reached only with no CR in the text, so an empty file or one with a single line counts
        // as fine too.
        ok = true;
        return 0;
    }

    std::string out;
    // A conversion never lengthens the text, so this reservation is enough.
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char ch = text[i];
        if (ch != '\r') {
            out += ch;
            continue;
        }
        // The index skips the rest of the sequence so that one LF comes out for the whole of it.
        // In mode 1, "a CR LF b CR c" becomes "a LF b LF c". Mode 2 needs no skipping, because it
        // is chosen only when no CR stands before an LF.
        if (mode == 0 && i + 2 < n && text[i + 1] == '\r' && text[i + 2] == '\n')
            i += 2;
        else if (mode != 2 && i + 1 < n && text[i + 1] == '\n')
            ++i;
        out += '\n';
    }
    // The user's file is replaced only by a complete converted copy.
    if (!replacefilecontent(path, out.data(), out.size())) {
        showmsg(-1, "Can't open '%s' on writing.", path);
        return -1;
    }
    return 1;
}

namespace {

// Tool 0: the GeneSpring column order from the clipboard.
void gscolumnordertool(chipinstance& inst) {
    if (!askyesnohelp("HowTo/HowToReorderColumnsByGS.htm",
                      "Paste GeneSpring columns from Clipboard?\n\nNote: you may lose your current results\n(see "
                      "Help)."))
        return;
    txtprintf(0, "Getting GeneSpring columns from Clipboard.\n");
    std::vector<char> clip;
    try {
        clip.assign(clipboardsize, '\0');
    } catch (const std::bad_alloc&) {
        showmsg(-1, "Out of memory.");
        return;
    }
    int32_t length = hostcb.clipboard2txt(clip.data(), static_cast<int32_t>(clipboardsize));
    if (length < 0) length = 0;
    // The length comes from the host, so it is held within 0 to 10239 to keep the terminator
    // inside the buffer.
    if (static_cast<size_t>(length) > clipboardsize - 1) length = static_cast<int32_t>(clipboardsize - 1);
    clip[static_cast<size_t>(length)] = '\0';

    const int32_t r = takecolumnorder(clip.data(), inst.gscolumncount, curmatrix);
    if (r < 0) {
        showmsghelp("HowTo/HowToReorderColumnsByGS.htm",
                    "Couldn't import the column order,\nthe Clipboard probably contains wrong data.");
        return;
    }
    if (r == 1) {
        showmsg(-1, "The columns already match those in GeneSpring.");
        return;
    }
    // This is the highest position plus one, so gaps count: positions 0, 1 and 4 give 5.
    uint32_t columns = 0;
    for (uint32_t j = 0; j < inst.gscolumncount && j < kv_maxmeasures; ++j)
        if (curmatrix.colorder[j] != kv_gsdropped) columns = std::max(columns, curmatrix.colorder[j] + 1);
    showmsg(-1, "Your data will now be reloaded\nwith the new columns (%u of them).", columns);
    inst.gscolumnorderstate = 2;
    autoinitpop = (classmarkermode || gslinkmode == 1) ? 1 : 0;
    hostcb.closeallgrwins();
    // Display stays off if there is no population or the reload fails; it is turned on again only
    // after the data have been read and the master updated.
    displayenabled = 0;
    population* pop = curpopulation;
    if (!pop) return;
    // A copy, so that the argument stays valid even if the reload assigns the population's own
    // name.
    const std::string name = pop->instname;
    if (pop->readinstance(name.c_str())) {
        if (pop->master) pop->master->afterinstance();
        displayenabled = 1;
    }
}

// Tool 2: the line-end converter.
void lineendtool() {
    if (!askyesno(-1,
                  "This tool will convert text files you specify\nfrom the Mac format to the DOS/Windows\nformat, "
                  "by converting any \\r into \\n.\nIt is recommended to back up the files first.\nDo you want to "
                  "run the tool?"))
        return;
    std::vector<std::string> files;
    if (!askfilestoread(KV_MULTIFILE_MAX, "Specify up to 32 files", "", files)) return;
    // Files left alone as ambiguous fall under none of the three counts, so the sum can be less
    // than the number of files chosen.
    uint32_t converted = 0, failed = 0, fine = 0;
    for (const std::string& file : files) {
        bool ok = false;
        const int32_t r = convertlineends(file.c_str(), ok);
        if (r > 0) ++converted;
        if (r < 0) ++failed;
        if (ok) ++fine;
    }
    showmsg(-1, "Done.\n%u files converted, %u failed.\n%u were found to be ok.", converted, failed, fine);
}

}  // namespace

intptr_t chipinstance::runtool(int32_t n) {
    // Without a link at start the GeneSpring entry is not in the menu.
    if (!gslinkmodeatstart) ++n;
    switch (n) {
        case 0:
            // The numbering follows the link state at start, while the tool also needs the link
            // mode to be on at the moment of the call.
            if (gslinkmodeatstart && gslinkmode) gscolumnordertool(*this);
            return 0;
        case 1: return chipservices.runaddon();
        case 2: lineendtool(); return 0;
        default: return 0;
    }
}
