// PublishHTMLclusters: publishes a clustering as a small static web site:
// "index.html" (title band, the table of clusters, links to the 3D and
// notes pages, the preview block of small pictures, the run parameters),
// one "cluster<i>.html" per cluster (its genes with In, Out, Fit and the
// closest cluster, sorted as the gene table of the result window), the
// unclassified genes as page n (the cluster count) when there are any,
// optional pictures ("GRPPictures/Grp<i>.jpg", "GRPPictures/SmGrp<i>.jpg"),
// an optional project-notes page and an optional 3D page ("index3D.html").
//
// The constructor does the whole job: the options dialog "Save as website"
// (publish_html_full.h), then a folder (its "Images" copied from the
// preview folder) or the preview folder itself, then the pages, then the
// browser.  The caller reads `previewrun` and runs it again while it is set.
//
// Pages are UTF-8; every outside text goes through `htmltext` (gahtml.h);
// the rollover buttons use a small script of our own.  Every page is
// written whole or not at all, with CR LF lines.  Cluster colours: palette
// entry (group number mod 15), entry 15 for a one-gene cluster; the
// unclassified genes are red.
//
// The preview folder is "PreviewHTML/" in the user's data folder, brought
// up to the shipped, read-only copy of the installation (startup_settings.h
// `shippedfolder`) at every use.
//
// Threads: GUI thread, while no run changes the grouping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class chipindi;
class KvString;

// The shipped preview content (ending in '/'); empty: beside the program.
extern std::string previewsourcefolder;
// The user's preview folder (ending in '/'), every shipped file that is
// missing there or differs copied in; empty when it cannot be made.
std::string previewfolder();
// Where the shipped files of a site in a folder come from: the user's
// preview folder, else (a data folder that cannot be written) the
// installation's own content; empty when neither is there.
std::string previewsource();
// Whether the preview folder `preview` holds every shipped file the pages
// name: with `site` the pictures and help pages of the site's pages
// ("Images/"), with `viewer` the 3D page's viewer and pictures ("Java
// Classes/ZMJava3DViewer/").  A missing one (a partial build or
// installation) is said and gives false; the caller then writes nothing,
// since its pages would link to nothing.
bool previewwhole(const std::string& preview, bool site, bool viewer);
// Those files, relative to the preview folder.
std::vector<std::string> previewpieces(bool site, bool viewer);

// One gene row of a cluster page.
struct TableCell {
    const char* name = nullptr;         // borrowed from the gene matrix; may be null
    const char* description = nullptr;  // may be null
    std::string closestname;            // empty: none
    float in = 0.0f, out = 0.0f, fit = -1.0f;
    int32_t row = 0;                    // position in the cluster's member list
    int32_t closest = -1;               // group number of the closest cluster, -1 none
    bool blank = false;                 // no In and Out to show
};

// Row comparisons (-1, 0, 1): texts byte by byte as unsigned characters
// (equal texts give -1; a missing first text -1, else a missing second 1),
// numbers -1 below, 1 above, 0 equal.
int comparecellname(const void* a, const void* b);
int comparecelldescription(const void* a, const void* b);
int comparecellclosest(const void* a, const void* b);
int comparecellin(const void* a, const void* b);
int comparecellout(const void* a, const void* b);
int comparecellfit(const void* a, const void* b);

class PublishHTMLclusters {
public:
    // Runs the publication (dialog, folder, pages, browser).
    explicit PublishHTMLclusters(chipindi* grouping);
    // For tests and the 3D page: the settings, nothing run.
    PublishHTMLclusters(chipindi* grouping, bool norun);
    ~PublishHTMLclusters();

    // Pictures, then the index page, the notes page and the cluster pages
    // into `base` (ending in '/').  False when the index page could not be
    // written (nothing after the pictures then is).
    bool WriteSite(const std::string& base);
    void WriteIndexPage(KvString& page);
    // 0, or 1 when the file could not be written.
    int32_t WriteClusterPage(uint32_t position, int32_t page, const std::string& base);
    bool WriteNotesPage(const std::string& path, bool withindex);

    void WritePageHead(KvString& page, const char* title, bool style, int32_t script, uint32_t basecolour);
    void WriteClusterRow(KvString& page, const char* name, uint32_t size, uint32_t colour, int32_t link);
    void WriteParamRow(KvString& page, const char* label, const char* value);
    void WriteClusterBanner(KvString& page, uint32_t size, const char* name, uint32_t colour);
    void WritePreview(KvString& page);
    void WriteGeneRow(KvString& page, const TableCell& cell);
    // The rows of a cluster page in the gene table's order.
    std::vector<TableCell> ClusterCells(uint32_t position, bool unclassified);

    // Six lower-case hex digits red, green, blue; one static buffer.
    static const char* HexColor(uint32_t colour);
    static bool IsDark(uint32_t colour);
    static uint32_t Tint(uint32_t colour, int32_t low, int32_t high);

    // The name and colour of the cluster at a position (name: the user's,
    // else "Cluster %d").
    std::string ClusterName(uint32_t position) const;
    uint32_t ClusterColour(uint32_t position) const;
    uint32_t Unclassified() const;  // members of the unclassified group

    chipindi* solution;
    bool tofolder = false;
    std::string folder;  // chosen folder, no trailing '/'
    bool includepictures = false, includeindexpictures = false;
    int32_t picturewidth = 400, pictureheight = 400;
    int32_t previewrun = 0;
    int32_t picturequality = 0;
    bool include3d = false;    // the 3D page was written
    bool includenotes = false;
    // The gene table's sort column (0 name .. 5 closest) and its inverted
    // order; read from the result window unless set.
    int32_t sortcolumn = -1;
    bool inverted = false;
    // The date line; empty: now.
    std::string generated;

private:
    void run();
    void writepictures(const std::string& base);
};

// The rollover buttons' script block of the site's pages (its functions
// preloadimages, swapimage, restoreimages).
const char* siterolloverscript();

// Counter of the gene rows of every cluster page of the process (the odd
// and even rows alternate across pages).
extern uint32_t generowcounter;
