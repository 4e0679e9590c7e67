/*
 * Writes a clustering as a small web site: an index, a page per cluster with its gene table, and
 * on request notes, pictures and a 3D page. The constructor calls run(), which shows the options
 * dialog, checks that the needed images and scripts are present, settles the base folder, has the
 * 3D page made and then calls WriteSite. Page number, picture number and link of a cluster are the
 * same value, its position in display order; the unclassified genes take the next number,
 * `groupcount`. Pages are built in memory and written in one go. The output folder is either one
 * the user picks or the user's preview folder, which is first brought up to date from the shipped
 * content.
 */
#include "engine/publish/publish_html_clusters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clusterview/scene_pictures.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/startup_settings.h"
#include "engine/core/user_paths.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/internet_query.h"
#include "engine/data/run_settings.h"
#include "engine/explorer/dir_explorer.h"
#include "engine/graphics/grenv.h"
#include "engine/publish/gahtml.h"
#include "engine/publish/publish_html_3d.h"
#include "engine/publish/publish_html_full.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/clusterview/view_parts.h"

// When set, it takes the place of the installed PreviewHTML folder as the source of the shipped
// content; a missing final slash is added on use.
std::string previewsourcefolder;
// Numbers the gene rows for the alternating shades. It runs on from one cluster page to the next,
// so a page can begin with either shade.
uint32_t generowcounter = 0;

namespace {

// Colours hold red in the lowest byte, then green, then blue; HexColor turns this value into
// "ff0000".
constexpr uint32_t red = 0x0000FF;

// The rollover buttons' script: on pointing, an image takes another source;
// on leaving, every swapped image gets its first source back.
constexpr const char* rolloverscript =
    "<script type=\"text/javascript\">\n"
    "<!--\n"
    "var swapped = [];\n"
    "function restoreimages() {\n"
    "  for (var i = 0; i < swapped.length; i++) swapped[i][0].src = swapped[i][1];\n"
    "  swapped = [];\n"
    "}\n"
    "function preloadimages() {\n"
    "  document.preloaded = [];\n"
    "  for (var i = 0; i < arguments.length; i++) {\n"
    "    if (arguments[i].charAt(0) == '#') continue;\n"
    "    var image = new Image();\n"
    "    image.src = arguments[i];\n"
    "    document.preloaded.push(image);\n"
    "  }\n"
    "}\n"
    "function findimage(name) {\n"
    "  return document.images[name] || document.getElementById(name);\n"
    "}\n"
    "function swapimage(name, source) {\n"
    "  var image = findimage(name);\n"
    "  if (!image) return;\n"
    "  swapped.push([image, image.src]);\n"
    "  image.src = source;\n"
    "}\n"
    "//-->\n"
    "</script>\n";

// A result taken from `previewsourcefolder` ends in a slash because callers append relative names
// directly.
std::string shippedpreview() {
    if (!previewsourcefolder.empty())
        return previewsourcefolder.back() == '/' ? previewsourcefolder : previewsourcefolder + '/';
    return shippedfolder("PreviewHTML");
}

// Sizes are compared first, so files of different length are not read. A missing file reports the
// largest possible size and therefore differs from an existing one; the error code covers the case
// where both fail.
bool samecontent(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    if (std::filesystem::file_size(a, ec) != std::filesystem::file_size(b, ec) || ec) return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// Brings the user's preview folder up to the shipped content: a shipped
// file that is missing there or differs (an older installation's) is
// copied; the pages written there are left alone.
void syncpreview(const std::string& source, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (source.empty() || !fs::is_directory(source, ec)) return;
    // The overloads with an error code keep the walk from throwing. A folder is visited before its
    // contents, so the target folder exists when its files are copied. increment sets `ec` anew,
    // so one failed copy does not end the loop, but a failed step of the walk does.
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Same relative place below the user's folder: "Images/ZM5.gif" in the source becomes
        // "Images/ZM5.gif" there.
        const fs::path target = fs::path(folder) / fs::relative(it->path(), source, ec);
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
            continue;
        }
        if (!it->is_regular_file(ec) || samecontent(it->path(), target)) continue;
        fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        // The shipped copy is read-only; the user's may be replaced later.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    }
}

// Null for an index beyond the gene data; the entry itself may be null as well, and ClusterCells
// handles both as a gene without texts.
const objdatatype* geneat(uint32_t o) { return o < curmatrix.objdata.size() ? curmatrix.objdata[o] : nullptr; }

// A missing text sorts before a present one. The result is never 0: equal texts, and two missing
// ones, give -1, so a caller that needs a strict order has to compare both ways, as ClusterCells
// does.
int comparetexts(const char* a, const char* b) {
    if (!a) return -1;
    if (!b) return 1;
    return std::strcmp(a, b) > 0 ? 1 : -1;  // strcmp compares as unsigned char
}

// Gives 0 when neither value is smaller, which includes comparisons with a NaN.
int comparenumbers(float a, float b) { return a < b ? -1 : a > b ? 1 : 0; }

const TableCell& cellof(const void* p) { return *static_cast<const TableCell*>(p); }

std::string today() {
    const std::time_t now = std::time(nullptr);
    char text[64];
    std::tm local{};
    localtime_r(&now, &local);
    // The text ends in a newline, which a browser treats as white space inside the table cell.
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y\n", &local);
    return text;
}

bool makefolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Asks whether the folder is there now, so an existing one counts as success.
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

const char* siterolloverscript() { return rolloverscript; }

// Each call also compares the folder with the shipped content and copies what differs, so it does
// file work and is best called once per action. An empty result means there is no user data folder
// or the preview folder could not be made.
std::string previewfolder() {
    const std::string data = userdatafolder();
    if (data.empty()) return std::string();
    const std::string folder = data + "/PreviewHTML/";
    if (!makefolder(folder)) return std::string();
    syncpreview(shippedpreview(), folder);
    return folder;
}

// Use this where files are only read from the content. A preview needs previewfolder() itself,
// because pages are written there.
std::string previewsource() {
    const std::string preview = previewfolder();
    return preview.empty() ? shippedpreview() : preview;
}

// The files a page refers to, relative to the content folder. A new image or script used in the
// page text has to be added here, or its absence is not noticed before writing.
std::vector<std::string> previewpieces(bool site, bool viewer) {
    static const char* const sitefiles[] = {"Images/background.gif",  "Images/ZM5.gif",         "Images/ButHelpUp.gif",
                                            "Images/ButHelpDown.gif", "Images/ButBackUp.gif",   "Images/ButBackDown.gif",
                                            "Images/IndexHelp.html",  "Images/ClusterHelp.html"};
    static const char* const viewerfiles[] = {
        "Java Classes/ZMJava3DViewer/zm3dviewer.js", "Java Classes/ZMJava3DViewer/background.gif",
        "Java Classes/ZMJava3DViewer/ZM5.gif", "Java Classes/ZMJava3DViewer/KvLit.gif"};
    std::vector<std::string> pieces;
    if (site) pieces.insert(pieces.end(), std::begin(sitefiles), std::end(sitefiles));
    if (viewer) pieces.insert(pieces.end(), std::begin(viewerfiles), std::end(viewerfiles));
    return pieces;
}

// Stops at the first missing piece, shows it and returns false. An empty folder name fails at
// once. Callers run this before they write pages, as the message promises.
bool previewwhole(const std::string& preview, bool site, bool viewer) {
    std::error_code ec;
    for (const std::string& f : previewpieces(site, viewer)) {
        if (!preview.empty() && std::filesystem::is_regular_file(preview + f, ec)) continue;
        const std::string shipped = shippedpreview();
        showmsg(0, "The web-site content shipped with the program is incomplete: \"%s\" is missing from %s.\n"
                   "Nothing was written.",
                f.c_str(), shipped.empty() ? "share/zelmarinth/PreviewHTML (not installed)" : shipped.c_str());
        return false;
    }
    return true;
}

// The six comparisons share one signature so that ClusterCells can pick them from a table by
// column number. They order upwards; a descending table is made by reversing the sorted rows.
int comparecellname(const void* a, const void* b) { return comparetexts(cellof(a).name, cellof(b).name); }
int comparecelldescription(const void* a, const void* b) {
    return comparetexts(cellof(a).description, cellof(b).description);
}
int comparecellclosest(const void* a, const void* b) {
    const TableCell &x = cellof(a), &y = cellof(b);
    // An empty name is passed as missing, so rows without a closest cluster come first.
    return comparetexts(x.closestname.empty() ? nullptr : x.closestname.c_str(),
                        y.closestname.empty() ? nullptr : y.closestname.c_str());
}
int comparecellin(const void* a, const void* b) { return comparenumbers(cellof(a).in, cellof(b).in); }
int comparecellout(const void* a, const void* b) { return comparenumbers(cellof(a).out, cellof(b).out); }
int comparecellfit(const void* a, const void* b) { return comparenumbers(cellof(a).fit, cellof(b).fit); }

// The result lies in one static buffer and holds until the next call, so two colours cannot be
// passed to the same Printf. 0x0000FF gives "ff0000": the lowest byte is printed first.
const char* PublishHTMLclusters::HexColor(uint32_t colour) {
    static char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return buffer;
}

// Plain average of the three parts against 96. Pure red gives 255 / 3 = 85 and counts as dark, so
// it gets white text; yellow gives 510 / 3 = 170 and gets black.
bool PublishHTMLclusters::IsDark(uint32_t colour) {
    return (int32_t(colour & 0xFF) + int32_t((colour >> 8) & 0xFF) + int32_t((colour >> 16) & 0xFF)) / 3 < 96;
}

// Makes a pale shade of the same hue: the largest part becomes `high`, the smallest `low`, and one
// in between is placed in proportion. Red (255, 0, 0) with 232 and 255 becomes (255, 232, 232).
uint32_t PublishHTMLclusters::Tint(uint32_t colour, int32_t low, int32_t high) {
    const int32_t c[3] = {int32_t(colour & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t((colour >> 16) & 0xFF)};
    const int32_t lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        int32_t v;
        // The test for the largest part comes first, so a grey, where all parts are equal, becomes
        // `high` throughout and the division by hi - lo is not reached.
        if (c[k] == hi) v = high;
        else if (c[k] == lo) v = low;
        else if (lo == hi) v = hi;
        else v = int32_t(float(low) + float(high - low) * float(c[k] - lo) / float(hi - lo));
        out |= uint32_t(v & 0xFF) << (8 * k);
    }
    return out;
}

// Does the whole job, dialogs included, before it returns; the caller then just reads
// `previewrun`.
PublishHTMLclusters::PublishHTMLclusters(chipindi* grouping) : solution(grouping) { run(); }
// Leaves out run(), so the page writers can be called with options set by hand. The flag only
// tells the two constructors apart.
PublishHTMLclusters::PublishHTMLclusters(chipindi* grouping, bool) : solution(grouping) {}
PublishHTMLclusters::~PublishHTMLclusters() = default;

// Size of the extra group that holds the genes without a cluster. Zero without a solution or
// groups, and then there is no unclassified row, page or picture.
uint32_t PublishHTMLclusters::Unclassified() const {
    return solution && solution->groups ? solution->phantom()->count : 0;
}

// `position` is the display order, as in the page numbers. A name given by the user wins;
// otherwise position 3 becomes "Cluster 3".
std::string PublishHTMLclusters::ClusterName(uint32_t position) const {
    const chipinfo* ci = solution->infoat(position);
    if (ci && ci->name && ci->name[0]) return ci->name;
    return "Cluster " + std::to_string(position);
}

uint32_t PublishHTMLclusters::ClusterColour(uint32_t position) const {
    const group* g = solution->groupat(position);
    // The colour follows the group's own number, not its position, and repeats after 15: number 17
    // takes entry 2. Clusters with fewer than two members share entry 15.
    return grpalette[g->count > 1 ? g->number % 15 : 15];
}

// `style` selects the classes for the gene tables of a cluster page; without it the page gets the
// plain table style of the index. `basecolour` matters only with `style`. The caller still has to
// open the body.
void PublishHTMLclusters::WritePageHead(KvString& page, const char* title, bool style, int32_t script,
                                        uint32_t basecolour) {
    page.Append("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n");
    page.Printf("<title>%s</title>\n", htmltext(title).c_str());
    page.Append("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
    if (script == 1 || script == 2) page.Append(rolloverscript);
    page.Append("<STYLE TYPE=\"text/css\">\n");
    if (style) {
        // Two close shades of the cluster's colour for alternating rows. For red they are ffe8e8
        // and, for the even rows, f8e0e0.
        page.Printf("TD#odd {font-size: x-small;background-color: #%s;}\n", HexColor(Tint(basecolour, 232, 255)));
        page.Printf("TD#eve {font-size: x-small;background-color: #%s;}\n", HexColor(Tint(basecolour, 224, 248)));
        // Classes p0 to p9 colour the fit by tenths, from red to green, and UN marks the
        // unclassified group. WriteGeneRow builds these names itself, so both places must agree.
        static const char* const ramp[11][2] = {{"p0", "B00000"}, {"p1", "A02000"}, {"p2", "904000"},
                                                {"p3", "805000"}, {"p4", "706000"}, {"p5", "607000"},
                                                {"p6", "508000"}, {"p7", "409000"}, {"p8", "20A000"},
                                                {"p9", "00B000"}, {"UN", "FF0000"}};
        for (const auto& r : ramp)
            page.Printf("TD#%s {font-weight: bold;color: #FFFFFF;text-align: center;font-size: x-small;"
                        "background-color: #%s;}\n",
                        r[0], r[1]);
        // C0 to C14 match the remainder by 15 that WriteGeneRow takes of the closest cluster.
        for (int i = 0; i < 15; ++i) {
            const char* text = IsDark(grpalette[i]) ? "FFFFFF" : "000000";
            page.Printf("TD#C%d {font-weight: bold;color: #%s;text-align: center;font-size: x-small;"
                        "background-color: #%s;}\n",
                        i, text, HexColor(grpalette[i]));
        }
        page.Append("a:hover { color: red; }\n");
    } else {
        page.Append("a:hover { color: red; }\ntable{border:2px solid;}\n");
    }
    page.Append("</STYLE>\n</head>\n");
}

// `link` is the page number and has to equal the one passed to WriteClusterPage, or the link leads
// to another cluster.
void PublishHTMLclusters::WriteClusterRow(KvString& page, const char* name, uint32_t size, uint32_t colour,
                                          int32_t link) {
    page.Append("  <tr>\n");
    page.Printf("    <td><div align=\"center\">%s</div></td>\n", htmltext(name).c_str());
    page.Printf("    <td><div align=\"center\">%u</div></td>\n", size);
    page.Printf("    <td bgcolor=\"#%s\"></td>\n", HexColor(colour));
    page.Printf("    <td><div align=\"center\"><a href=\"cluster%d.html\">View</a></div></td>\n", link);
    page.Append("  </tr>\n");
}

// Label and value both pass through htmltext, so plain text is expected here, not markup.
void PublishHTMLclusters::WriteParamRow(KvString& page, const char* label, const char* value) {
    page.Append("  <tr>\n");
    page.Printf("    <td width=\"180\" bgcolor=\"#000099\"><strong><font color=\"#FFFFFF\" size=\"-1\">&nbsp;%s"
                "</font></strong></td>\n",
                htmltext(label).c_str());
    page.Printf("    <td><font size=\"-1\">&nbsp;%s</font></td>\n", htmltext(value).c_str());
    page.Append("  </tr>\n");
}

// A grid of linked thumbnails, five to a row. The pictures themselves are made by writepictures
// under the same numbers.
void PublishHTMLclusters::WritePreview(KvString& page) {
    const uint32_t n = solution->groupcount;
    const bool unclassified = Unclassified() > 0;
    const uint32_t count = n + (unclassified ? 1 : 0);
    page.Append("<br>\n<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" bgcolor=\"#330066\" "
                "bordercolor=\"#330066\" >\n  <tr>\n    <td><div align=\"center\"><font color=\"#FFFFFF\" "
                "size=\"+1\"><strong>Clusters Preview</strong></font></div></td>\n  </tr>\n</table>\n");
    page.Append("<table width=\"100%\" border=\"2\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"330066\">\n");
    // Rounds up: 12 clusters give 3 rows, and the last 3 cells are filled with blanks to keep the
    // grid even. No clusters give no rows.
    const uint32_t rows = (count + 4) / 5;
    for (uint32_t r = 0; r < rows; ++r) {
        page.Append("<tr>\n");
        for (uint32_t k = r * 5; k < r * 5 + 5; ++k) {
            if (k >= count) {
                page.Append("    <td width=\"20%\" height=\"90\" bgcolor=\"#ffffff\">&nbsp;</td>\n");
                continue;
            }
            // The unclassified group comes last, at index n, and is shown in red instead of a
            // palette colour.
            const uint32_t base = unclassified && k == n ? red : grpalette[k % 15];
            page.Printf("    <td width=\"20%%\" height=\"100\" bgcolor=\"#%s\">\n", HexColor(Tint(base, 232, 255)));
            page.Printf("      <div align=\"center\"><a href=\"cluster%u.html\"><img src=\"GRPPictures/SmGrp%u.jpg\" "
                        "width=\"75\" height=\"80\" border=\"0\"></a></div>\n",
                        k, k);
            page.Append("    </td>\n");
        }
        page.Append("</tr>\n");
    }
    page.Append("</table>\n");
}

// Leaves the body open on purpose; WriteSite appends the closing tags before it writes the file.
void PublishHTMLclusters::WriteIndexPage(KvString& page) {
    WritePageHead(page, "Zelmarinth clustering results", false, 1, red);
    page.Append("<body bgcolor=\"#FFFFFF\" background=\"Images/background.gif\" "
                "onLoad=\"preloadimages('Images/ButHelpDown.gif')\">\n");
    page.Append("<table width=\"100%\" border=\"2\" cellspacing=\"0\" cellpadding=\"0\" bordercolor=\"#330066\">\n"
                "  <tr>\n"
                "    <td width=\"60\" bgcolor=\"#330066\"><div align=\"center\"><img src=\"Images/ZM5.gif\" "
                "width=\"48\" height=\"48\"></div></td>\n"
                "\t    <td width=\"110\"><div align=\"center\"><a href=\"Images/IndexHelp.html\" "
                "onMouseOut=\"restoreimages()\" onMouseOver=\"swapimage('Help','Images/ButHelpDown.gif')\">"
                "<img src=\"Images/ButHelpUp.gif\" alt=\"View Help\" name=\"Help\" width=\"98\" height=\"22\" "
                "border=\"0\"></a></div></td>\n"
                "  </tr>\n</table>\n<br>\n");
    page.Append("<table width=\"500\" border=\"1\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" "
                "bordercolor=\"#000000\">\n"
                "  <tr bgcolor=\"#666666\">\n"
                "    <td width=\"40%\"> <div align=\"center\"><font color=\"#FFFFFF\"><strong>Cluster\n"
                "        Name</strong></font></div></td>\n"
                "    <td width=\"22%\"> <div align=\"center\"><font color=\"#FFFFFF\"><strong>Cluster\n"
                "        Size</strong></font></div></td>\n"
                "    <td width=\"13%\"> <div align=\"center\"><font color=\"#FFFFFF\"><strong>Color</strong></font>"
                "</div></td>\n"
                "    <td width=\"25%\"> <div align=\"center\"><font color=\"#FFFFFF\"><strong>View content</strong>"
                "</font></div></td>\n"
                "  </tr>\n");
    const uint32_t n = solution->groupcount;
    for (uint32_t i = 0; i < n; ++i)
        WriteClusterRow(page, ClusterName(i).c_str(), solution->groupat(i)->count, ClusterColour(i), int32_t(i));
    // The unclassified row links to page n, the first number after those of the clusters.
    if (Unclassified() > 0) WriteClusterRow(page, "Unclassified", Unclassified(), red, int32_t(n));
    page.Append("</table>\n");
    // These texts go into the page as they are, because the second line contains a link. Pass
    // fixed markup only, not user text.
    auto band = [&](const char* label, const char* line1, const char* line2) {
        page.Append("<br>\n<table width=\"100%\" border=\"2\" cellpadding=\"0\" cellspacing=\"0\" "
                    "bordercolor=\"#330066\">\n  <tr>\n    <td width=\"9%\" bgcolor=\"#330066\">\n");
        page.Printf("      <div align=\"center\"><strong><font color=\"#FFFFFF\" size=\"+2\">%s</font></strong>"
                    "</div></td>\n",
                    label);
        page.Printf("    <td width=\"91%%\">&nbsp;&nbsp;&nbsp;&nbsp;%s\n      %s</td>\n  </tr>\n</table>\n", line1,
                    line2);
    };
    // When run() gets this far with `include3d` set, index3D.html has already been written, so the
    // link has a target.
    if (include3d)
        band("3D", "To view a 3D representation of the ", "clusters click <a href=\"index3D.html\">here</a>.");
    if (includenotes) band("Notes", "To view the project notes ", "click <a href=\"notes.html\">here</a>.");
    if (includeindexpictures) WritePreview(page);
    page.Append("<br>\n<table width=\"400\" border=\"1\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" "
                "bordercolor=\"#003399\">\n");
    WriteParamRow(page, "Clustering type", solution->mixturemodel ? "Gaussian" : "Standard");
    // A distance type outside the table gives an empty value instead of reading past its end.
    const char* metric = runsettings.disttype < kv_nbrdisttypes ? distancenames[runsettings.disttype] : "";
    WriteParamRow(page, "Distance measure", metric);
    WriteParamRow(page, "Log all measures first", runsettings.logfirst ? "Yes" : "No");
    WriteParamRow(page, "Number of profiles", std::to_string(solution->nbrobj).c_str());
    WriteParamRow(page, "Number of samples", std::to_string(curmatrix.nbrmeasures).c_str());
    WriteParamRow(page, "Zelmarinth Version", "5.3.4");
    WriteParamRow(page, "ZM Detailed Version", chipviewhooks.releasename());
    // A preset `generated` text replaces the current time. The temporary string from today() lives
    // until the call is over, so its pointer stays valid for it.
    WriteParamRow(page, "HTML generated", generated.empty() ? today().c_str() : generated.c_str());
    page.Append("</table>\n");
}

// Opens the body that WriteClusterPage closes; it has to come directly after WritePageHead.
void PublishHTMLclusters::WriteClusterBanner(KvString& page, uint32_t size, const char* name, uint32_t colour) {
    page.Append("<body bgcolor=\"#FFFFFF\" background=\"Images/background.gif\" "
                "onLoad=\"preloadimages('Images/ButBackDown.gif','Images/ButHelpDown.gif')\">\n");
    page.Printf("<table width=\"100%%\" border=\"3\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#%s\">\n",
                HexColor(colour));
    page.Append("  <tr>\n");
    page.Printf("    <td width=\"30\" bgcolor=\"#%s\">&nbsp;</td>\n", HexColor(colour));
    page.Printf("    <td>&nbsp;%s</td>\n", htmltext(name).c_str());
    page.Printf("    <td width=\"100\"><div align=\"center\"><strong>Size %u</strong></div></td>\n", size);
    page.Append("  </tr>\n</table>\n");
}

// Collects one row per member of the cluster, or of the unclassified group, in which case
// `position` is not used. The rows come back in the order of the chosen sort column.
std::vector<TableCell> PublishHTMLclusters::ClusterCells(uint32_t position, bool unclassified) {
    const group* g = unclassified ? solution->phantom() : solution->groupat(position);
    const bool mixture = solution->mixturemodel != 0;
    std::vector<TableCell> cells(g->count);
    for (uint32_t k = 0; k < g->count; ++k) {
        // `run` holds gene indices; the same index leads to the statistics and to the gene's
        // texts.
        const uint32_t o = g->run[k];
        chipobjectinfo info;
        solution->getobjectinfo(&info, o);
        TableCell& c = cells[k];
        const objdatatype* gene = geneat(o);
        // The cells borrow the gene's text pointers, so they are valid only as long as the gene
        // data stays loaded. Null means no text and is printed as a blank cell.
        c.name = gene ? gene->name : nullptr;
        c.description = gene ? gene->description : nullptr;
        c.row = int32_t(k);
        c.in = info.in;
        c.out = info.out;
        // Three cases: negative is no closest cluster, `groupcapacity` stands for the unclassified
        // group, and smaller values index `groups` directly.
        c.closest = info.nearest;
        const double sum = double(c.in) + double(c.out);
        // Without its own cluster a gene of the distance case has no In, and
        // without another cluster no Out: its cells stay blank.
        c.blank = (!mixture && unclassified) || c.closest < 0 || ismissing(c.out);
        // -1 marks a row without a fit. The test for a zero sum also prevents the division by zero
        // below.
        if (c.blank || sum == 0.0) c.fit = -1.0f;
        else if (mixture) c.fit = float((double(c.in) - double(c.out)) / sum);
        else c.fit = float((double(c.out) - double(c.in)) / sum);
        if (c.closest >= 0) {
            if (uint32_t(c.closest) == solution->groupcapacity) {
                c.closestname = "Unclassified";
            } else if (uint32_t(c.closest) < solution->groupcapacity) {
                const group& near = solution->groups[c.closest];
                // infoof is used here because `closest` indexes the group array, while ClusterName
                // works with a display position.
                const chipinfo* ci = solution->infoof(uint32_t(c.closest));
                c.closestname = ci && ci->name && ci->name[0] ? std::string(ci->name)
                                                               : "Cluster " + std::to_string(near.number);
            }
        }
    }
    // A sort column set on this object wins, together with its own direction. Otherwise column and
    // direction are taken from the gene table of the result window, so the page matches what the
    // user sees; without that table the member order stays.
    int32_t column = sortcolumn;
    bool reversed = inverted;
    if (column < 0) {
        column = resultparts.genetable ? resultparts.genetable->sortcolumn : -1;
        reversed = resultparts.genetable && resultparts.genetable->reversed;
    }
    // The order is that of the page's columns: ID, Description, In, Out, Fit, Closest.
    static int (*const compare[6])(const void*, const void*) = {comparecellname, comparecelldescription,
                                                                comparecellin,   comparecellout,
                                                                comparecellfit,  comparecellclosest};
    // A column outside 0 to 5 leaves the rows in member order instead of indexing past the table.
    if (column >= 0 && column < 6) {
        // The comparisons answer -1 for equal texts; taken both ways they
        // give a strict order, and equal rows keep member order.
        auto less = [f = compare[column]](const TableCell& a, const TableCell& b) {
            return f(&a, &b) < 0 && f(&b, &a) > 0;
        };
        std::stable_sort(cells.begin(), cells.end(), less);
    }
    // Turns the finished list round, so rows that compare equal appear in reverse member order. It
    // applies to an unsorted list too.
    if (reversed) std::reverse(cells.begin(), cells.end());
    return cells;
}

// Writes six cells in each case, blank ones included, so that the columns stay aligned.
void PublishHTMLclusters::WriteGeneRow(KvString& page, const TableCell& c) {
    ++generowcounter;
    // The quotes are part of the class text, so the formats below put it after id= without their
    // own.
    const char* cls = generowcounter % 2 ? "\"odd\"" : "\"eve\"";
    page.Append("  <tr>\n");
    if (c.name) page.Printf("    <td id=%s>%s</td>\n", cls, htmltext(c.name).c_str());
    else page.Printf("     <td id=%s>&nbsp;</td>\n", cls);
    if (c.description) page.Printf("    <td id=%s>%s</td>\n", cls, htmltext(c.description).c_str());
    else page.Printf("     <td id=%s>&nbsp;</td>\n", cls);
    if (c.blank) {
        page.Printf("     <td id=%s>&nbsp;</td>\n     <td id=%s>&nbsp;</td>\n", cls, cls);
    } else {
        page.Printf("     <td id=%s>%.3g</td>\n", cls, double(c.in));
        page.Printf("     <td id=%s>%.3g</td>\n", cls, double(c.out));
    }
    // A negative fit, whether the -1 mark or a gene that lies nearer to another cluster, leaves
    // both the fit and the closest cell blank.
    if (c.fit >= 0.0f) {
        // Picks the colour class by tenths: 0.57 gives p5 and is printed as 57.00 %. The upper
        // bound is needed because a fit of 1.0 would otherwise give 10, for which there is no
        // class.
        const int32_t digit = c.fit > 0.9f ? 9 : c.fit < 0.1f ? 0 : int32_t(c.fit * 10.0f);
        page.Printf("     <td id=\"p%d\">%.2f %%</td>\n", digit, double(c.fit) * 100.0);
        // A row with a fit has a closest index of zero or more, since ClusterCells gives the
        // others -1; the remainder by 15 below thus names one of C0 to C14.
        if (c.closest >= 0 && uint32_t(c.closest) == solution->groupcapacity)
            page.Printf("     <td id=\"%s\">%s</td>\n", "UN", htmltext(c.closestname).c_str());
        else
            page.Printf("     <td id=\"C%d\">%s</td>\n", c.closest % 15, htmltext(c.closestname).c_str());
    } else {
        page.Printf("     <td id=%s>&nbsp;</td>\n     <td id=%s>&nbsp;</td>\n", cls, cls);
    }
    page.Append("  </tr>\n");
}

// Returns 0 when the page was written and 1 after a message. A page number equal to `groupcount`
// selects the unclassified group, and `position` is then ignored.
int32_t PublishHTMLclusters::WriteClusterPage(uint32_t position, int32_t pagenumber, const std::string& base) {
    const std::string path = base + "cluster" + std::to_string(pagenumber) + ".html";
    const bool unclassified = uint32_t(pagenumber) == solution->groupcount;
    const std::string name = unclassified ? "Unclassified" : ClusterName(position);
    const uint32_t colour = unclassified ? red : ClusterColour(position);
    const uint32_t size = unclassified ? Unclassified() : solution->groupat(position)->count;
    KvString page;
    WritePageHead(page, name.c_str(), true, 2, colour);
    WriteClusterBanner(page, size, name.c_str(), colour);
    page.Append("<br>\n<table width=\"220\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n  <tr>\n"
                "    <td><a href=\"index.html\" onMouseOut=\"restoreimages()\" "
                "onMouseOver=\"swapimage('Back','Images/ButBackDown.gif')\"><img src=\"Images/ButBackUp.gif\" "
                "alt=\"Back to index\" name=\"Back\" width=\"98\" height=\"22\" border=\"0\"></a></td>\n"
                "    <td><a href=\"Images/ClusterHelp.html\" onMouseOut=\"restoreimages()\" "
                "onMouseOver=\"swapimage('Help','Images/ButHelpDown.gif')\"><img src=\"Images/ButHelpUp.gif\" "
                "alt=\"View Help\" name=\"Help\" width=\"98\" height=\"22\" border=\"0\"></a></td>\n"
                "  </tr>\n</table>\n");
    // The file number and the size are the ones writepictures uses, so the picture is shown at the
    // size it was saved in.
    if (includepictures)
        page.Printf("<div align=\"center\"><br>\n  <img src=\"GRPPictures/Grp%d.jpg\" width=\"%d\" height=\"%d\" "
                    "border=\"3\"><br>\n</div>\n",
                    pagenumber, picturewidth, pictureheight);
    page.Append("<br>\n<table width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"0\">\n");
    page.Printf("  <tr bgcolor=\"#%s\">\n", HexColor(colour));
    // The heading row has the cluster's colour as background, so its text is white or black to
    // suit.
    const char* text = IsDark(colour) ? "FFFFFF" : "000000";
    // The widths are percentages and add up to 100; the order has to match the cells of
    // WriteGeneRow.
    static const struct {
        const char* width;
        const char* label;
    } heads[6] = {{"12", "ID"}, {"51", "Description"}, {"8", "In"}, {"8", "Out"}, {"8", "Fit"}, {"13", "Closest"}};
    for (const auto& h : heads)
        page.Printf("    <td width=\"%s%%\"> <div align=\"left\"><font color=\"#%s\"><strong>&nbsp;%s</strong>"
                    "</font></div></td>\n",
                    h.width, text, h.label);
    page.Append("  </tr>\n");
    // The rows are fetched while the page is built, so the sort order is the one in force at this
    // moment.
    for (const TableCell& c : ClusterCells(position, unclassified)) WriteGeneRow(page, c);
    page.Append("</table>\n</body>\n</html>\n");
    if (!writehtmlfile(path.c_str(), page.text())) {
        showmsg(0, "Can't open %s for writing.", path.c_str());
        return 1;
    }
    return 0;
}

// `withindex` adds the rollover script and the back button whose handlers call it; one without the
// other would not work. False means that the file could not be written and the user was told.
bool PublishHTMLclusters::WriteNotesPage(const std::string& path, bool withindex) {
    KvString page;
    page.Append("<HTML>\n<HEAD>\n<META HTTP-EQUIV = \"Content-Type\" CONTENT = \"text/html; charset=utf-8\">\n"
                "<TITLE>Project Notes</TITLE>\n");
    if (withindex) page.Append(rolloverscript);
    // The site's own "Images" hold the background and the logo; the viewer's
    // folder exists only when the 3D page was written too.
    page.Append("</HEAD>\n<BODY bgcolor=\"#FFFFFF\" background=\"Images/background.gif\">\n"
                "<table width=\"100%\" border=\"2\" cellspacing=\"0\" cellpadding=\"0\" bordercolor=\"#330066\">\n"
                "  <tr>\n"
                "    <td width=\"60\" bgcolor=\"#330066\"><div align=\"center\"><img "
                "src=\"Images/ZM5.gif\" width=\"48\" height=\"48\"></div></td>\n"
                "  </tr>\n</table>\n");
    if (withindex)
        page.Append("<br>\n<a href=\"index.html\" onMouseOut=\"restoreimages()\" "
                    "onMouseOver=\"swapimage('Image3','Images/ButBackDown.gif')\"><img src=\"Images/ButBackUp.gif\" "
                    "alt=\"Back to index\" name=\"Image3\" width=\"98\" height=\"22\" border=\"0\"></a><br>\n");
    page.Append("<br>\n");
    const std::string notes = chipviewhooks.notestext();
    // htmllines turns the plain notes text into page text, so the notes are not inserted as raw
    // markup.
    page.Append(htmllines(notes.c_str()).c_str());
    page.Append("\n</body>\n</html>\n");
    if (!writehtmlfile(path.c_str(), page.text())) {
        showmsg(0, "Can't open %s for writing.", path.c_str());
        return false;
    }
    return true;
}

// Makes the large and the small pictures as two independent parts. If their folder cannot be made,
// a message is shown and the rest of the site is still written.
void PublishHTMLclusters::writepictures(const std::string& base) {
    const std::string folder = base + "GRPPictures/";
    const uint32_t n = solution->groupcount;
    const bool unclassified = Unclassified() > 0;
    if (includepictures) {
        if (!makefolder(folder)) {
            showmsg(0, "Can't create %s", folder.c_str());
        } else {
            // Runs to n inclusive: the last turn is the unclassified group and is skipped when
            // that is empty.
            for (uint32_t i = 0; i <= n; ++i) {
                if (i == n && !unclassified) break;
                // Each picture shows its own cluster's genes; the window's
                // current cluster, panel mode and selection stay as they are.
                clusterpicturescope picture(
                    int32_t(i == n ? solution->groupcapacity : solution->groupat(i)->number));
                // The file is numbered by position, like the cluster's page, while the scope above
                // is given the group's own number. With a reordered display the two differ, so
                // they must not be exchanged.
                const std::string path = folder + "Grp" + std::to_string(i) + ".jpg";
                saveprofilesjpeg(solution, path.c_str(), picturewidth, pictureheight, picturequality);
            }
        }
    }
    if (includeindexpictures) {
        // The thumbnails are drawn off screen on device 0. The release below stands outside the
        // branches, so it also happens when the folder fails or there is no header.
        hostcb.GrOffScreenAlloc(0, 100, 100);
        if (!makefolder(folder)) {
            showmsg(0, "Can't create %s", folder.c_str());
        } else if (resultparts.header) {
            // Remembered so that drawing returns to the device that was selected before the
            // thumbnails.
            const uint8_t device = hostcb.getgrdevice();
            grselectdevice(0);
            for (uint32_t i = 0; i <= n; ++i) {
                if (i == n && !unclassified) break;
                // The thumbnail is drawn at the same place each time and saved at once, before the
                // next turn draws over it.
                resultparts.header->DrawClusterThumb(solution, int32_t(i), 0, i == n, false, true);
                const std::string path = folder + "SmGrp" + std::to_string(i) + ".jpg";
                hostcb.savegrwinarea2jpeg(0, 0, 7, 75, 87, path.c_str(), 2);
            }
            grselectdevice(device);
        }
        hostcb.GrOffScreenFree(0);
        // The thumbnails were drawn with the result window's own header object, so it is drawn
        // again for the window.
        if (resultparts.header) resultparts.header->Draw(solution);
    }
}

// Builds the index first and writes the pictures next, then index, notes and cluster pages. Only a
// failure of index.html gives false; notes and cluster pages show their own message and the
// remaining pages are still tried.
bool PublishHTMLclusters::WriteSite(const std::string& base) {
    KvString index;
    WriteIndexPage(index);
    // Closes the body that WriteIndexPage left open.
    index.Append("</body>\n</html>\n");
    writepictures(base);
    const std::string indexpath = base + "index.html";
    if (!writehtmlfile(indexpath.c_str(), index.text())) {
        showmsg(0, "Can't open %s for writing.", indexpath.c_str());
        return false;
    }
    if (includenotes) WriteNotesPage(base + "notes.html", true);
    const uint32_t n = solution->groupcount;
    for (uint32_t i = 0; i < n; ++i) WriteClusterPage(i, int32_t(i), base);
    // Position and page number are both n here; it is the page number that makes WriteClusterPage
    // take the unclassified group.
    if (Unclassified() > 0) WriteClusterPage(n, int32_t(n), base);
    return true;
}

// Each early return leaves the remaining steps undone: cancelling the options, the folder choice
// or the 3D page ends the run, as do missing content and a folder that cannot be made.
void PublishHTMLclusters::run() {
    // The writers below use the groups and their display order without checking them again.
    if (!solution || !solution->groups || !solution->grouporder) return;
    picturewidth = pictureheight = 400;
    int32_t choice = 0;
    bool confirmed = false;
    {
        // The block ends the dialog's life before the 3D dialog opens and the pages are written;
        // what is needed later is copied out of its controls first.
        PublishHTMLFull dialog("Save as website", 400, 232, this);
        confirmed = dialog.Show() != 0;
        choice = dialog.choice;
        picturequality = 0;
        // Choice 1 publishes into a folder the user picks now, choice 2 into the preview folder.
        if (confirmed && choice == 1) {
            char path[1024] = "";
            if (choosefolder(path, sizeof path, "Select html file folder") != 0 || !path[0]) return;
            tofolder = true;
            // Final slashes are removed because "/" is added again below: "/home/site//" becomes
            // "/home/site". A lone "/" is kept.
            folder = path;
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        } else if (confirmed && choice == 2) {
            // publishclusterwebsite returns this to its caller, which then opens the dialog again.
            previewrun = 1;
        }
        includepictures = dialog.pictures->checked;
        if (!confirmed) return;
        includeindexpictures = dialog.indexpictures->checked;
        picturewidth = dialog.FieldValue(0);
        pictureheight = dialog.FieldValue(1);
        picturequality = dialog.Quality();
        // A notes box that is checked but disabled does not count.
        includenotes = dialog.notes->checked && dialog.notes->enabled;
        include3d = dialog.view3d->checked;
    }
    const std::string preview = previewfolder();
    // A folder export only reads the content, so the shipped files will do when there is no
    // preview folder. A preview is written into that folder and cannot go on without it, which the
    // next test checks.
    const std::string content = tofolder ? previewsource() : preview;
    if (!tofolder && preview.empty()) {
        showmsg(0, "Can't create %s", "PreviewHTML");
        return;
    }
    // Done before the first folder is made in the target, so incomplete content leaves the target
    // untouched. The viewer files are required only for a 3D page.
    if (!previewwhole(content, true, include3d)) return;
    std::string base;
    if (tofolder) {
        const std::string images = folder + "/Images/";
        if (!makefolder(images)) {
            showmsg(0, "Can't create %s", images.c_str());
            return;
        }
        // Copies the site's images only; the 3D dialog brings the viewer files itself. A preview
        // needs no copy, as its pages lie beside the content.
        copydirfiles(images, content + "Images/");
        base = folder + "/";
    } else {
        base = preview;
    }
    if (include3d) {
        // The 3D page comes first: cancelling it cancels the site, and the
        // index links it only once it was written.
        if (!publish3dsitepage(solution, base + "index3D.html", !tofolder)) return;
    }
    if (!WriteSite(base)) return;
    // `base` ends in a slash in both cases, so the file name can follow directly.
    const std::string address = "file://" + base + "index.html";
    // A preview exists to be looked at and opens at once; after an export the user is asked.
    if (!tofolder) openinbrowser(address.c_str());
    else if (askyesno(0, "Display html files in your browser ?")) openinbrowser(address.c_str());
}
