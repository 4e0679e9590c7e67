// The tree file: section "ExperimentTree" (counts, node arrays in slot
// order, leaf values per gene) and the optional gene label sections, in a
// ".zmt" file of its own or inside a project.  Version 2 holds the whole
// tree; version 1 only the leaves, recomputed after loading.
//
// The reader checks every count and slot before use; a damaged file gives a
// message naming the array, an empty tree and result 3.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/tagged_section_file.h"
#include "engine/data/instance_tools.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/tree/exptree_window.h"

namespace {

// Largest tree the reader accepts: every node slot (two per measure) holds a
// profile of the gene count, so slots times genes bounds the memory a file
// can ask for: 2^29 floats, 2 GiB.
constexpr int64_t maxtreevalues = int64_t(1) << 29;

// Fewest bytes of section text per item: a node needs one line "i=" plus its
// line feed in every node array; a gene needs "g=" and one character or
// separator per measure in "TreeNodeRaw".
constexpr int64_t minnodeline = 3;

// A lone tab stands for an absent text, since `itemtext` reads a leading tab as none. An empty
// string is also read back as none.
const char* textornone(const std::optional<std::string>& t) { return t ? t->c_str() : "\t"; }

// The text of an item up to its line end; none when it begins with a tab,
// CR or LF.
std::optional<std::string> itemtext(const char* v) {
    if (!v || *v == '\t' || *v == '\r' || *v == '\n' || *v == 0) return std::nullopt;
    size_t n = std::strcspn(v, "\r\n");
    return std::string(v, n);
}

// Reads a decimal integer at p (C locale); 0 when none.
long readlong(const char* p, const char** end = nullptr) {
    // When no digits are found, strtol leaves `e` at `p`; callers that must tell a missing number
    // from a real 0 compare the two.
    char* e = nullptr;
    long v = std::strtol(p, &e, 10);
    if (end) *end = e;
    return v;
}

}  // namespace

// Errors are gathered in `bad` and tested once at the end, so writing goes on after a failed call.
// The slot order of `nodes` is the file's order, and the links and the leaf columns depend on it.
bool ExpTreeWindow::WriteTreeSections(FILE* f) {
    int32_t bad = 0;
    bad |= secwritebegin(f, "ExperimentTree");
    bad |= secwritekey(f, "tnofgenes", "%d", genecount);
    bad |= secwritekey(f, "tnofnodes", "%d", nodecount);
    bad |= secwritekey(f, "tnofmeasures", "%d", measurecount);
    // This number makes `LoadTree` expect heights and links and take the shape from the file
    // instead of rebuilding it.
    bad |= secwritekey(f, "TREEFILEVERSION", "%d", 2);
    bad |= secwritekey(f, "fishselectedexp", "%d", fishselected);
    bad |= secwritekey(f, "fishlastroot", "%d", fishroot);
    bad |= secwritekey(f, "distancemeasure", "%d", distancemeasure);
    bad |= secwritearraybegin(f, "TreeNodeFullDistance", nodecount);
    for (int32_t i = 0; i < nodecount; ++i) bad |= secwriteitemf(f, i, "%.4f", nodes[size_t(i)]->height);
    bad |= secwritearrayend(f, "TreeNodeFullDistance");
    bad |= secwritearraybegin(f, "TreeNodeArrayColor", nodecount);
    for (int32_t i = 0; i < nodecount; ++i)
        bad |= secwriteitemf(f, i, "%d", static_cast<int32_t>(nodes[size_t(i)]->colour));
    bad |= secwritearrayend(f, "TreeNodeArrayColor");
    bad |= secwritearraybegin(f, "TreeNodeArrayBackForward", nodecount);
    for (int32_t i = 0; i < nodecount; ++i) {
        const ExpTreeNode& n = *nodes[size_t(i)];
        // Pointers are stored as slot numbers, in the order parent, first child, second child,
        // index, with -1 for no link. With two measures, leaf 0 under root 2 gives "2 -1 -1 0" if
        // its index is 0.
        bad |= secwriteitemf(f, i, "%d %d %d %d", n.parent ? n.parent->position : -1,
                             n.children[0] ? n.children[0]->position : -1,
                             n.children[1] ? n.children[1]->position : -1, static_cast<int32_t>(n.index));
    }
    bad |= secwritearrayend(f, "TreeNodeArrayBackForward");
    bad |= secwritearraybegin(f, "TreeNodeArrayName", nodecount);
    for (int32_t i = 0; i < nodecount; ++i) bad |= secwriteitem(f, i, textornone(nodes[size_t(i)]->name));
    bad |= secwritearrayend(f, "TreeNodeArrayName");
    bad |= secwritearraybegin(f, "TreeNodeArrayClass", nodecount);
    for (int32_t i = 0; i < nodecount; ++i) bad |= secwriteitem(f, i, textornone(nodes[size_t(i)]->classname));
    bad |= secwritearrayend(f, "TreeNodeArrayClass");
    bad |= secwritearraybegin(f, "TreeNodeRaw", genecount);
    KvString line;
    for (int32_t g = 0; g < genecount; ++g) {
        line.Clear();
        for (int32_t k = 0; k < measurecount; ++k) {
            // The first `measurecount` slots are the leaves. Only their profiles are written; the
            // reader marks those of joined nodes as missing.
            const ExpTreeNode& leaf = *nodes[size_t(k)];
            const float v = size_t(g) < leaf.profile.size() ? leaf.profile[size_t(g)] : 1e30f;
            // 1e30f marks a missing value and is also used where a profile is shorter than the
            // gene count. Values 0.5 and 1e30f give "0.500", tab, "N", tab.
            if (v == 1e30f)
                line.Append("N\t");
            else
                line.Printf("%.3f\t", v);
        }
        bad |= secwriteitem(f, g, line.text());
    }
    bad |= secwritearrayend(f, "TreeNodeRaw");
    bad |= secwriteend(f, "ExperimentTree");
    // The names decide whether both label sections are written. Both arrays are then indexed up to
    // `genecount`, so the descriptions must be filled to the same length as the names.
    if (!genenames.empty()) {
        bad |= secwritebegin(f, "ExperimentTreeOrfName");
        for (int32_t g = 0; g < genecount; ++g)
            bad |= secwriteitem(f, g, genenames[size_t(g)] ? genenames[size_t(g)]->c_str() : "");
        bad |= secwriteend(f, "ExperimentTreeOrfName");
        bad |= secwritebegin(f, "ExperimentTreeOrfDescription");
        for (int32_t g = 0; g < genecount; ++g)
            bad |= secwriteitem(f, g, genedescriptions[size_t(g)] ? genedescriptions[size_t(g)]->c_str() : "");
        bad |= secwriteend(f, "ExperimentTreeOrfDescription");
    }
    return bad == 0;
}

// Returns 0 when saved, 1 when opening or writing fails, 2 when the save browser gives no path and
// 3 for an empty tree. A file passed in is written at its current state and left open for the
// caller, and a failure there shows no message.
int32_t ExpTreeWindow::SaveTree(FILE* file) {
    if (genecount == 0 || measurecount == 0 || nodecount == 0) return 3;
    if (file) {
        txtprintf(0x17F0000, "Saving Tree : %s\n", "");
        return WriteTreeSections(file) ? 0 : 1;
    }
    std::string path = "Tree.zmt";
    if (!chipviewhooks.runsavebrowser(&path, "zmt", "Save tree", nullptr)) return 2;
    replacingfile out;
    if (!out.open(path.c_str())) {
        showmsg(-1, "Can't open %s for writing.", path.c_str());
        return 1;
    }
    txtprintf(0x17F0000, "Saving Tree : %s\n", path.c_str());
    const bool written = WriteTreeSections(out.file());
    // The commit is tried only after every section was written without error; a failure of either
    // step abandons the output.
    if (!written || !out.commit()) {
        out.abandon();
        showmsg(-1, "Can't write %s.", path.c_str());
        return 1;
    }
    return 0;
}

// Needs `genecount` and the label arrays set up first, so `LoadTree` calls it after allocating. It
// returns true once the names section is found, even if the labels then break off early; labels
// read up to that point are kept.
bool ExpTreeWindow::ReadGeneLabels(FILE* file) {
    const int64_t start = treeticks();
    KvString text;
    if (secread(file, "ExperimentTreeOrfName", text, false, false) != 0) {
        txtprintf(0x100007F, "Tree ORF names missing.\n");
        return false;
    }
    auto readlines = [&](std::vector<std::optional<std::string>>& into) {
        const char* p = text.text();
        for (int32_t g = 0; g < genecount; ++g) {
            // Lines are matched to genes by order, and the number before the sign is not looked
            // at. Only the first equals sign splits the line, so "3=a=b" gives the label "a=b".
            const char* eq = std::strchr(p, '=');
            const char* nl = eq ? std::strchr(eq, '\n') : nullptr;
            if (!eq || !nl) return false;
            std::string v(eq + 1, nl);
            if (!v.empty() && v.back() == '\r') v.pop_back();
            // An empty label leaves the entry as it was, which keeps an absent label distinct from
            // an empty text.
            if (!v.empty() && size_t(g) < into.size()) into[size_t(g)] = v;
            p = nl + 1;
        }
        return true;
    };
    bool whole = readlines(genenames);
    if (whole) {
        // The buffer of the names is reused here. That works because `readlines` copies each label
        // and asks for the text pointer anew at each call.
        if (secread(file, "ExperimentTreeOrfDescription", text, false, false) != 0) {
            txtprintf(0x100007F, "Tree ORF descriptions missing.\n");
            whole = false;
        } else {
            whole = readlines(genedescriptions);
        }
    }
    if (whole) txtprintf(0x7F7F00, "Tree orfs     [%.1f secs].\n", (treeticks() - start) / 60.0);
    return true;
}

namespace {

// A failed read: the message, an empty tree, result 3.
int32_t damaged(ExpTreeWindow& tree, const char* array) {
    showmsg(-1, "The experiment tree in this file is damaged (%s).", array);
    tree.ClearTree();
    return 3;
}

}  // namespace

// A null `file` lets the user choose one. Returns 0 when loaded, 1 when no file is chosen, 2 when
// it cannot be opened and 3 when the data are absent, damaged or too large. The header is checked
// first, then nodes are allocated and filled, links are tested as plain numbers before they become
// pointers, and the leaf values and labels come last.
int32_t ExpTreeWindow::LoadTree(FILE* file) {
    txtprintf(0x17F7F00, "Loading Experiment Tree\n");
    const bool own = file == nullptr;
    FILE* f = file;
    if (own) {
        std::vector<std::string> files;
        if (!askfilestoread(1, "Load a tree file (*.zmt,*.zmg,*.zmp)", "*.zmt", files)) return 1;
        const char* path = files[0].c_str();
        txtprintf(0x7F7F00, "File     : %s\n", path);
        f = openinputfile(path);
        if (!f) {
            showmsg(-1, "Could not open %s for reading", path);
            return 2;
        }
    }
    // Closes the file on every return path, but only if it was opened here; a caller's file stays
    // open.
    struct closer {
        FILE* f;
        bool own;
        ~closer() {
            if (own && f) std::fclose(f);
        }
    } close{f, own};
    const int64_t start = treeticks();
    KvString text;
    if (secread(f, "ExperimentTree", text, false, false) != 0) {
        // A caller's file without the section gives result 3 silently, and the tree in memory is
        // not cleared.
        if (own) showmsg(-1, "There are no experiment tree data present in file.");
        return 3;
    }
    txtprintf(0x7F7F00, "Tree loaded   [%.1f secs].\n", (treeticks() - start) / 60.0);
    const char* km = secgetkey("tnofmeasures", text);
    if (!km) return 3;
    const long measures = readlong(km);
    const char* kd = secgetkey("distancemeasure", text);
    long measure = kd ? readlong(kd) : 0;
    if (measure < 0 || measure > 2) measure = 0;
    const char* kg = secgetkey("tnofgenes", text);
    if (!kg) return 3;
    const long genes = readlong(kg);
    const char* kv = secgetkey("TREEFILEVERSION", text);
    // A file without the version key is taken as version 1.
    const long version = kv ? readlong(kv) : 1;
    txtprintf(0x7F7F00, "TreeFileType  [%ld]\n", version);
    fishselected = fishroot = -1;
    if (const char* k = secgetkey("fishselectedexp", text)) fishselected = static_cast<int32_t>(readlong(k));
    if (const char* k = secgetkey("fishlastroot", text)) fishroot = static_cast<int32_t>(readlong(k));
    txtprintf(0x7F7F00, "Measures      [%ld]\n", measures);
    txtprintf(0x7F7F00, "Genes         [%ld]\n", genes);
    distancemeasure = static_cast<uint8_t>(measure);
    // Every count is bounded by the bytes of the section before anything is
    // sized from it: a header of a few bytes cannot ask for gigabytes.
    const int64_t textbytes = text.length();
    // Version 2 has five node arrays: heights, colours, links, names and classes. Version 1 is
    // checked for three, having no heights or links.
    const int64_t nodearrays = version == 2 ? 5 : 3;
    // For 3000 bytes of version 2 text the limit is 3000 / (3 * 5) = 200 measures. With 200
    // measures, the next test allows 3000 / 202 = 14 genes. Testing for zero first also keeps the
    // later divisor positive.
    if (measures <= 0 || measures > textbytes / (minnodeline * nodearrays))
        return damaged(*this, "tnofmeasures");
    if (genes < 0 || genes > textbytes / (measures + 2)) return damaged(*this, "tnofgenes");
    // Computed in 64 bits. For a million genes, 200 measures need 400,000,000 values and pass,
    // while 300 need 600,000,000 and exceed the limit of 536,870,912.
    if (int64_t(2) * measures * genes > maxtreevalues) {
        showmsg(-1, "The experiment tree in this file is too large: %ld genes by %ld experiments need more than 2 GiB.",
                genes, measures);
        ClearTree();
        return 3;
    }

    const char* kn = secgetkey("tnofnodes", text);
    long nodesread = measures;
    if (version == 2) {
        if (!kn) {
            ClearTree();
            return 3;
        }
        nodesread = readlong(kn);
        // Joining n leaves in pairs takes at most n - 1 further nodes, so 4 measures allow 4 to 7
        // nodes. The shape test below narrows this to exactly 7.
        if (nodesread < measures || nodesread > 2 * measures - 1) return damaged(*this, "tnofnodes");
    }
    // The old tree goes before the new counts are set, and the counts are in place before
    // `AllocateTree`, which takes no arguments. The loop after it relies on a node existing in
    // every slot up to `nodesread`.
    ClearTree();
    genecount = static_cast<int32_t>(genes);
    measurecount = static_cast<int32_t>(measures);
    try {
        AllocateTree();
        for (long i = 0; i < nodesread; ++i) {
            ExpTreeNode& n = *nodes[size_t(i)];
            // Leaf values start at zero and are overwritten from "TreeNodeRaw"; joined nodes have
            // no profile in the file and get the missing mark.
            n.profile.assign(size_t(genes), i < measures ? 0.0f : 1e30f);
            n.leaf = i < measures;
            n.index = static_cast<uint32_t>(i);
            n.position = static_cast<int32_t>(i);
        }
    } catch (const std::bad_alloc&) {
        // Allocation can fail halfway through the profiles, so the partly built tree is cleared
        // before the message.
        ClearTree();
        showmsg(-1, "Out of core in LoadTree");
        return 3;
    }
    const int32_t count = static_cast<int32_t>(nodesread);
    seccachetype cache;
    auto item = [&](const char* array, int32_t i) -> const char* {
        // The lookup cache belongs to one array, so it is emptied when another array is asked for.
        if (cache.name != array) cache = {};
        return secgetarrayitem(array, i, text, nullptr, &cache, false);
    };
    auto checksize = [&](const char* array) { return secgetarraysize(array, text) == count; };
    for (const char* array : {"TreeNodeArrayColor", "TreeNodeArrayClass", "TreeNodeArrayName"}) {
        // Version 2 must have exactly one entry per node. Version 1 may have more: with 4 measures
        // and 7 entries, the first 4 are read and the rest ignored.
        if (version == 2 ? !checksize(array) : secgetarraysize(array, text) < count) return damaged(*this, array);
        for (int32_t i = 0; i < count; ++i) {
            const char* v = item(array, i);
            if (!v) return damaged(*this, array);
            ExpTreeNode& n = *nodes[size_t(i)];
            if (std::strcmp(array, "TreeNodeArrayColor") == 0)
                n.colour = static_cast<uint32_t>(readlong(v));
            else if (std::strcmp(array, "TreeNodeArrayClass") == 0)
                n.classname = itemtext(v);
            else
                n.name = itemtext(v);
        }
    }
    if (version == 2) {
        if (!checksize("TreeNodeFullDistance")) return damaged(*this, "TreeNodeFullDistance");
        for (int32_t i = 0; i < count; ++i) {
            const char* v = item("TreeNodeFullDistance", i);
            if (!v) return damaged(*this, "TreeNodeFullDistance");
            // A height that is not a finite number has no place on the
            // pane: the layout could not convert it to a pixel row.
            char* e = nullptr;
            const float h = std::strtof(v, &e);
            // strtof also accepts words such as "inf" and "nan", so finding a number is not
            // enough; `e == v` catches text with no number at all.
            if (e == v || !std::isfinite(h)) return damaged(*this, "TreeNodeFullDistance");
            nodes[size_t(i)]->height = h;
        }
        if (!checksize("TreeNodeArrayBackForward")) return damaged(*this, "TreeNodeArrayBackForward");
        // Three entries per node: parent, first child, second child, with -1 for none. Nothing is
        // wired to pointers until the whole table has passed the shape test.
        std::vector<int32_t> links(size_t(count) * 3, -1);
        for (int32_t i = 0; i < count; ++i) {
            const char* v = item("TreeNodeArrayBackForward", i);
            if (!v) return damaged(*this, "TreeNodeArrayBackForward");
            const char* p = v;
            for (int c = 0; c < 4; ++c) {
                while (*p == ' ') ++p;
                // strtol skips line feeds as white space, so without this test a line with too few
                // numbers would take its next one from the following item.
                if (*p == 0 || *p == '\r' || *p == '\n') return damaged(*this, "TreeNodeArrayBackForward");
                // Any number with a minus sign means no link in the first three columns. In the
                // fourth, the index, a negative number is an error.
                const bool none = *p == '-';
                const char* e = nullptr;
                const long x = readlong(p, &e);
                if (e == p) return damaged(*this, "TreeNodeArrayBackForward");
                p = e;
                if (c == 3) {
                    if (x < 0 || x >= count) return damaged(*this, "TreeNodeArrayBackForward");
                    nodes[size_t(i)]->index = static_cast<uint32_t>(x);
                } else if (!none) {
                    if (x < 0 || x >= count) return damaged(*this, "TreeNodeArrayBackForward");
                    links[size_t(i) * 3 + size_t(c)] = static_cast<int32_t>(x);
                }
            }
        }
        // The shape: leaves exactly below `measures`, children below their
        // parent, one root, the parent column matching the child columns.
        int32_t roots = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t parent = links[size_t(i) * 3], l = links[size_t(i) * 3 + 1], r = links[size_t(i) * 3 + 2];
            const bool leaf = i < measures;
            // Children in lower slots than their parent rule out cycles. With 3 measures, slot 3
            // may join 0 and 1, and slot 4 may join 3 and 2; slot 3 naming 4 as its child is
            // refused.
            if (leaf != (l < 0) || leaf != (r < 0) || (!leaf && (l >= i || r >= i || l == r)))
                return damaged(*this, "TreeNodeArrayBackForward");
            // Both children are known to be valid slots here. Since each must name this node as
            // its parent, no node can hang below two parents.
            if (!leaf && (links[size_t(l) * 3] != i || links[size_t(r) * 3] != i))
                return damaged(*this, "TreeNodeArrayBackForward");
            if (parent < 0) {
                ++roots;
            } else if (parent <= i || (links[size_t(parent) * 3 + 1] != i && links[size_t(parent) * 3 + 2] != i)) {
                return damaged(*this, "TreeNodeArrayBackForward");
            }
        }
        // With a single root in the last slot, every other node has a parent above it, so all of
        // them lead up to that root.
        if (roots != 1 || links[size_t(count - 1) * 3] >= 0) return damaged(*this, "TreeNodeArrayBackForward");
        for (int32_t i = 0; i < count; ++i) {
            ExpTreeNode& n = *nodes[size_t(i)];
            const int32_t parent = links[size_t(i) * 3], l = links[size_t(i) * 3 + 1], r = links[size_t(i) * 3 + 2];
            // The links are plain pointers that own nothing; the entries of `nodes` keep the nodes
            // alive.
            n.parent = parent >= 0 ? nodes[size_t(parent)].get() : nullptr;
            n.children[0] = l >= 0 ? nodes[size_t(l)].get() : nullptr;
            n.children[1] = r >= 0 ? nodes[size_t(r)].get() : nullptr;
            n.mergestamp = parent >= 0 ? 1 : 0;
        }
    }
    // For version 1 this counts the leaves alone, until the tree is built at the end.
    nodecount = count;

    const char* p = secfirstarrayitem("TreeNodeRaw", text);
    if (!p) {
        showmsg(-1, "There are no data in file.\n(TreeNodeRaw) section not found.");
        ClearTree();
        return 3;
    }
    const char* base = text.text();
    const char* endtext = base + text.length();
    for (int32_t g = 0; g < genecount; ++g) {
        // The search is bounded by the end of the text and skips what is left of the previous
        // line, so rows are taken in order and their numbers are not compared with `g`.
        const char* eq = static_cast<const char*>(std::memchr(p, '=', size_t(endtext - p)));
        if (!eq) {
            showmsg(-1, "Error while decoding (TreeNodeRaw) section (1).");
            txtprintf(0x1007F00, "line %s\n", p);
            ClearTree();
            return 3;
        }
        p = eq + 1;
        for (int32_t k = 0; k < measurecount; ++k) {
            // The number's own end is not used; the scan below finds the separator, so "N" and
            // numeric cells advance in the same way.
            const float v = *p == 'N' ? 1e30f : std::strtof(p, nullptr);
            nodes[size_t(k)]->profile[size_t(g)] = v;
            const char* stop = p;
            while (stop < endtext && *stop != '\t' && *stop != '\n') ++stop;
            if (stop >= endtext) {
                showmsg(-1, "Error while decoding (TreeNodeRaw) section (2).");
                ClearTree();
                return 3;
            }
            if (*stop == '\n' && k < measurecount - 1) {
                const size_t offset = size_t(stop - base);
                // Prints up to 200 bytes around the spot, starting 50 before it: offset 1000
                // starts at 950, offset 30 at 0. The length is cut so that it stays inside the
                // text.
                const size_t from = offset > 50 ? offset - 50 : 0;
                const size_t n = std::min<size_t>(200, size_t(text.length()) - from);
                txtprintf(0x10000FF, "************ Unexpected 'n' [%d,%d] %u\n%s\n", g, k,
                          static_cast<unsigned>(offset), std::string(base + from, n).c_str());
            }
            // Steps over the separator. After the last value this may be a tab or the line feed
            // itself; either way the next row is found by its equals sign.
            p = stop + 1;
        }
    }
    txtprintf(0x7F7F00, "Tree decode   [%.1f secs].\n", (treeticks() - start) / 60.0);
    // The result is ignored, since a tree without gene labels is still complete.
    ReadGeneLabels(f);
    if (version == 1) {
        // Version 1 gave only leaves, so the joins are computed from their profiles. Version 2
        // already has shape and heights and needs only its layout and settings.
        BuildTree(own);
    } else if (version == 2) {
        LayoutTree(false);
        ApplySettings();
    }
    // Drawn here only for a file the user chose; a caller that passed its own file gets no drawing
    // from this line.
    if (own) Draw(false);
    return 0;
}
