/*
 * Writes a small set of linked pages about a clustering to disk. writehtmlpages checks the
 * grouping, finds the target folder, makes sure the shared background picture is there, and then
 * calls the three page writers. Each writer builds its document in a GAHtml of its own, starting
 * with the common navigation bar, and hands it to writepage, which saves it and reports the
 * outcome. The page writers answer true for failure, while writehtmlpages answers true for
 * success. Pages link to each other and to the picture by relative paths, so the layout of the
 * folders matters.
 */
#include "engine/publish/write_html_pages.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>

#include "engine/clustering/chipindi.h"
#include "engine/clustering/developer_menu.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/user_paths.h"
#include "engine/graphics/table_cells.h"
#include "engine/explorer/dir_explorer.h"
#include "engine/publish/gahtml.h"
#include "engine/publish/publish_html_clusters.h"
#include "engine/stats/cluster_statistics.h"

// While this is empty, pagesfolder falls back to the user's data folder.
std::string htmlpagesfolder;
std::string htmlpagesoutsidepage = kv_productwebpage;

namespace {

// Relative to the page that uses it: pages lie in "Data0", so this leads up one level and into the
// "Images" folder beside it.
constexpr const char* background = "../Images/background.gif";
constexpr uint32_t writtencolour = 0x17F0000;

// The result ends in a slash because callers append names directly. An unknown user folder gives
// an empty string rather than "/HTMLPages/", which would point at the root, and writehtmlpages
// stops on it.
std::string pagesfolder() {
    if (!htmlpagesfolder.empty()) {
        std::string f = htmlpagesfolder;
        if (f.back() != '/') f += '/';
        return f;
    }
    const std::string data = userdatafolder();
    return data.empty() ? std::string() : data + "/HTMLPages/";
}

bool makeimages(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The answer comes from looking at the folder, since create_directories also returns false
    // when the folder already exists.
    return std::filesystem::is_directory(path, ec);
}

// The remainder stays within 0 to 14, so a larger cluster cannot take entry 15, which marks single
// genes: number 17 with three genes gets entry 2. The group must not be null.
uint32_t clustercolour(const group* g) { return grpalette[g->count > 1 ? g->number % 15 : 15]; }

// A table `width` wide with `border`, centred in a frame table as wide as
// the page; `endframed` closes both.
void beginframed(GAHtml& h, int32_t width, int32_t border) {
    h.BeginTable(800, 0, nullptr);
    h.BeginRow(nullptr, 0);
    h.BeginCell(nullptr, 0);
    h.BeginTable(width, border, "center");
}

// Closes in the reverse order of beginframed, inner table first; each call must be paired with one
// of those.
void endframed(GAHtml& h) {
    h.EndTable();
    h.EndCell();
    h.EndRow();
    h.EndTable();
}

// The title block of the cluster and gene pages.
void titleblock(GAHtml& h, const char* title) {
    beginframed(h, 200, 0);
    h.BeginRow(nullptr, 0);
    h.BeginCell(nullptr, 0);
    h.BeginFont(5, "000000");
    h.BeginDiv("center");
    h.Text(title);
    h.EndDiv();
    h.EndFont();
    h.EndCell();
    h.EndRow();
    endframed(h);
}

// A header cell of background 004080 in white, size +1; centred with a division.
void headercell(GAHtml& h, const char* label, int32_t width, bool centred) {
    h.BeginCell("004080", width);
    if (centred) h.BeginDiv("center");
    h.BeginFont(11, "FFFFFF");
    h.Text(label);
    h.EndFont();
    if (centred) h.EndDiv();
    h.EndCell();
}

// The order of these entries has to match the order in which the row loops write their cells, as
// nothing ties a cell to its heading.
struct headerspec {
    const char* label;
    int32_t width;
    bool centred;
};

// A table's title row: one header cell a column.
void headerrow(GAHtml& h, std::initializer_list<headerspec> columns) {
    h.BeginRow("004080", 0);
    for (const headerspec& c : columns) headercell(h, c.label, c.width, c.centred);
    h.EndRow();
}

void textcell(GAHtml& h, const char* text) {
    h.BeginCell(nullptr, 0);
    h.Text(text);
    h.EndCell();
}

// Returns true on failure, so that the caller can gather the results with |=. The message goes
// through "%s", which keeps a percent sign in it from being read as a format.
bool writepage(const GAHtml& h, const std::string& path, const char* failure) {
    if (!writehtmlfile(path.c_str(), h.GetText())) {
        showmsg(0, "%s", failure);
        return true;
    }
    txtprintf(writtencolour, "File '%s' written.\n", path.c_str());
    return false;
}

}  // namespace

// The position in the table is the value to pass as current, so moving an entry means changing the
// callers, which pass 1, 2 and 4. The page names carry no folder and work only between pages
// stored side by side.
void writehtmlnavbar(GAHtml& h, int32_t current) {
    static const struct {
        const char* label;
        const char* target;  // null: the outside page
    } entries[6] = {{"Home", nullptr},   {"Clusters", "Cluster.html"}, {"Orf", "DataOrf.html"},
                    {"Raw", nullptr},    {"Info", "Info.html"},        {"Help", nullptr}};
    h.BeginTable(800, 0, nullptr);
    h.BeginRow("004080", 0);
    for (int32_t i = 0; i < 6; ++i) {
        h.BeginCell("004080", 10);
        h.BeginDiv("center");
        h.BeginStyle(1);
        h.BeginLink(entries[i].target ? entries[i].target : htmlpagesoutsidepage.c_str());
        h.BeginFont(0, i == current ? "FFFFFF" : "C0C0C0");
        h.Text(entries[i].label);
        h.EndFont();
        h.EndLink();
        h.EndStyle(1);
        h.EndDiv();
        h.EndCell();
    }
    h.BeginCell("004080", 40);
    h.BeginFont(12, "004080");
    // Written in the background colour of its cell, so the text does not show on the bar.
    h.Text("ZM");
    h.EndFont();
    h.EndCell();
    h.EndRow();
    h.EndTable();
}

bool writeclusterspage(chipindi* c, const std::string& path) {
    GAHtml h;
    h.BeginPage("Zelmarinth Clusters Information", background);
    writehtmlnavbar(h, 1);
    h.Raw("<br>");
    char title[48];
    std::snprintf(title, sizeof title, "Clusters [%u]", c->groupcount);
    titleblock(h, title);
    h.Raw("<br>");
    beginframed(h, 600, 1);
    headerrow(h, {{"Num", 5, false}, {"Name", 25, false}, {"Size", 20, true}, {"Variance", 20, true}, {"Color", 10, true}});
    char number[32];
    for (uint32_t i = 0; i < c->groupcount; ++i) {
        const group* g = c->groupat(i);
        h.BeginRow(i % 2 ? "E0E0E0" : "F0F0F0", 0);
        // The number and name come from the position in group order, while the colour comes from
        // the group's own number: a group of several genes numbered 17 in first place is listed as
        // 1, "KvCluster1", in the colour of entry 2.
        std::snprintf(number, sizeof number, "%u", i + 1);
        textcell(h, number);
        h.BeginCell(nullptr, 0);
        h.BeginStyle(2);
        std::snprintf(number, sizeof number, "KvCluster%u", i + 1);
        h.Text(number);
        h.EndStyle(2);
        h.EndCell();
        h.BeginCell(nullptr, 0);
        h.BeginDiv("center");
        h.BeginStyle(1);
        std::snprintf(number, sizeof number, "%u", g->count);
        h.Text(number);
        h.EndStyle(1);
        h.EndDiv();
        h.EndCell();
        h.BeginCell(nullptr, 0);
        h.BeginDiv("center");
        h.Text("0.0");
        h.EndDiv();
        h.EndCell();
        h.BeginCell(GAHtml::HexColor(clustercolour(g)), 0);
        h.Text(" ");
        h.EndCell();
        h.EndRow();
    }
    endframed(h);
    h.EndPage();
    return writepage(h, path, "Unable to save clusters.html\n");
}

bool writeorfpage(chipindi* c, const std::string& path) {
    GAHtml h;
    h.BeginPage("Zelmarinth Orf Information", background);
    writehtmlnavbar(h, 2);
    h.Raw("<br>");
    titleblock(h, "Orf Data");
    h.Raw("<br>");
    h.BeginTable(800, 1, nullptr);
    headerrow(h, {{"Num", 5, false},
                  {"Name", 30, false},
                  {"Description", 30, false},
                  {"In", 10, true},
                  {"Out", 10, true},
                  {"Fit", 10, true},
                  {"Clos.", 5, true}});
    c->refreshobjectstats();
    char number[64];
    for (uint32_t i = 0; i < c->nbrobj; ++i) {
        chipobjectinfo info;
        c->getobjectinfo(&info, i);
        h.BeginRow(i % 2 ? "E0E0E0" : "F0F0F0", 0);
        std::snprintf(number, sizeof number, "%u", i + 1);
        textcell(h, number);
        textcell(h, info.name ? info.name : "No Orf");
        textcell(h, info.description ? info.description : "");
        std::snprintf(number, sizeof number, "%.4f", info.in);
        textcell(h, number);
        std::snprintf(number, sizeof number, "%.4f", info.out);
        textcell(h, number);
        h.BeginCell(GAHtml::HexColor(fitcellcolour(info.fit)), 0);
        h.BeginDiv("center");
        // Dark text on cells with a fit of one half or more and white below, to stay readable on
        // the changing background. The fit is shown times 100, so 0.75 reads "75.0000"; In and Out
        // are printed unscaled.
        h.BeginFont(0, info.fit >= 0.5f ? "000000" : "FFFFFF");
        std::snprintf(number, sizeof number, "%.4f", info.fit * 100.0);
        h.Text(number);
        h.EndFont();
        h.EndDiv();
        h.EndCell();
        const group* nearest =
            info.nearest >= 0 && uint32_t(info.nearest) < c->groupcapacity ? &c->groups[info.nearest] : nullptr;
        // The nearest group is an index into the group storage, checked against its capacity and
        // not against the number of clusters on display. A negative or too large index means no
        // group and gives the colour of entry 15.
        h.BeginCell(GAHtml::HexColor(nearest ? clustercolour(nearest) : grpalette[15]), 0);
        h.Text(" ");
        h.EndCell();
        h.EndRow();
    }
    h.EndTable();
    h.EndPage();
    return writepage(h, path, "Unable to save OrfData.html\n");
}

// The grouping is not read; apart from its title, the page depends only on the navigation bar.
bool writeinfopage(chipindi*, const std::string& path) {
    GAHtml h;
    h.BeginPage("Zelmarinth Information", background);
    writehtmlnavbar(h, 4);
    // The page is closed like the others, so that it is a whole document.
    h.EndPage();
    return writepage(h, path, "Unable to save InfoData.html\n");
}

bool writehtmlpages(chipindi* c) {
    // A missing grouping ends the call without a message here.
    if (!c || !c->grouporder || !c->groups) return false;
    const std::string folder = pagesfolder();
    if (folder.empty()) {
        showmsg(0, "Can't create %s", "HTMLPages");
        return false;
    }
    // Passing an error code makes the file system calls below report trouble through their results
    // instead of throwing.
    std::error_code ec;
    // The pages' background lies in the folder's "Images", as on the site;
    // the pages are not written without it.
    if (!std::filesystem::is_regular_file(folder + "Images/background.gif", ec)) {
        const std::string preview = previewfolder();
        if (preview.empty()) {
            showmsg(0, "Can't create %s", "PreviewHTML");
            return false;
        }
        // The preview folder is checked before "Images" is created, so a refusal leaves no empty
        // folder behind.
        if (!previewwhole(preview, true, false)) return false;
        if (!makeimages(folder + "Images/")) {
            showmsg(0, "Can't create %s", (folder + "Images/").c_str());
            return false;
        }
        // The destination comes first and the source second. The preview folder's name is joined
        // without adding a slash, so it has to end in one.
        copydirfiles(folder + "Images/", preview + "Images/");
    }
    const std::string data = folder + "Data0/";
    std::filesystem::create_directories(data, ec);
    // Tests for the folder itself, because create_directories gives false for one that already
    // exists.
    if (!std::filesystem::is_directory(data, ec)) {
        showmsg(0, "Can't create %s", data.c_str());
        return false;
    }
    bool failed = writeclusterspage(c, data + "Cluster.html");
    // The |= evaluates its right side in any case, so a failed page does not keep the later ones
    // from being written; || would skip them.
    failed |= writeorfpage(c, data + "DataOrf.html");
    failed |= writeinfopage(c, data + "Info.html");
    return !failed;
}
