// The engine's user preferences: the last choices made in the engine's
// dialogs (publishing, saving, clipboard formats), the display options of
// the clustering, class-marker, experiment-tree, raw-value and profile views,
// the two colour palettes, the date of the last version check and the
// project explorer's last folder.
//
// Two files in the settings folder (userconfigfolder()), both in the tagged
// section format with CR LF line ends and C-locale numbers:
//   "ZelmarinthPrefs.ini"     every section below;
//   "ZelmarinthExpPrefs.ini"  only "ProjectExplorer" (folder and organism).
// Dialogs read their start values from the fields and write the user's
// choices back at once; nothing reaches the disk before `Save` (the
// clustering instance that holds data is destroyed, or this object is).
//
// The object loads "ZelmarinthPrefs.ini" when it is made, so a program run
// that never loads data still saves back what was stored instead of the
// defaults; the loaders' later `Load` calls (without force) return at once
// and never overwrite a value edited in a dialog.
//
// A few values live only while the program runs (inspector sizes, the PCA
// axis window's boxes, the kept profile band); they never reach a file.
//
// Threads: the GUI thread and the run thread, never at once (the run thread
// loads data while no dialog is open).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KvString;

class ZMPreferences {
public:
    // `folder`: where the two files live (the settings folder when empty);
    // a trailing '/' is added when missing.  Sets every default, then loads
    // "ZelmarinthPrefs.ini" (a missing file keeps the defaults).
    explicit ZMPreferences(const std::string& folder = std::string());
    // Saves "ZelmarinthPrefs.ini", and "ZelmarinthExpPrefs.ini" unless that
    // file exists and the explorer's values were neither read nor set in
    // this run (a run that never opened the explorer leaves its stored
    // folder and organism alone).
    ~ZMPreferences();
    ZMPreferences(const ZMPreferences&) = delete;
    ZMPreferences& operator=(const ZMPreferences&) = delete;

    // Reads "ZelmarinthPrefs.ini".  Without `force` returns true at once
    // once loaded.  False when the file cannot be opened (values unchanged).
    bool Load(bool force = false);
    // Writes "ZelmarinthPrefs.ini" whole.  Returns true when the file could
    // not be written (the old file stays; the text log says so), false after
    // writing.
    bool Save();
    // Reads "ZelmarinthExpPrefs.ini"; false when it cannot be opened.
    bool LoadExpPrefs();
    // Writes "ZelmarinthExpPrefs.ini"; true when it could not be written.
    bool SaveExpPrefs();

    // Keeps copies of six arrays of n values each and of the label (may be
    // null), replacing the band kept before.
    void KeepCurves(const float* a1, const float* a2, const float* a3, const float* a4, const float* a5,
                    const float* a6, int32_t n, const char* label);
    void FreeKeptCurves();

    const std::string& prefspath() const { return prefspath_; }
    const std::string& expprefspath() const { return expprefspath_; }

    // ---- values kept in the files (defaults in zm_preferences.cpp) ----
    bool loaded = false;
    uint32_t clusterscolor[15] = {};   // "ClustersColorArray" as read
    uint32_t palettecolor[15] = {};    // "PaletteColorArray" as read
    bool clusterscolorread = false;
    bool palettecolorread = false;
    // "SaveFullHTML"
    int32_t sfhtmlsizex, sfhtmlsizey, sfhtmlquality, sfhtmlincludepict, sfhtmlincludepictindex,
        sfhtmlinclude3dview, sfhtmlincludenotes;
    // "LastUpdateCheck"
    int32_t lastcheckmon, lastcheckday, lastcheckyea;
    uint8_t vercheckperiod;
    // "SaveHtml3D"
    std::string sh3dpagetitle, sh3dapplettitle, sh3ddatafilename;
    int32_t sh3dappletsize;
    uint8_t sh3dincludegeneID, sh3dincludeannot, sh3dautorotate;
    // "SaveInOrganismPrefs"
    int32_t siosizex, siosizey;
    // "ProjectExplorer" (the explorer file)
    std::string proexppathname, proexpselectedorganism;
    // "ClassMarkingPrefsSection"
    uint8_t cmprshowcmname, cmprshowcmdesc;
    int32_t cmprslidename, cmprslidedescr;
    // "ClusteringPrefsSection"
    uint8_t prclshow3dclustersize, prclshowcenters;
    int32_t prclnbrofkmeans;
    float prclhorzsep, prclvertsep;
    uint8_t prclnonoiseallowed;
    // "SaveHeatMapSection"
    int32_t shmslidex, shmslidey, shmslidesep, shmslidename, shmslidedescr, smhslidelegend;
    uint8_t shmusegrid, shmshowoutliers, shmshowdescription, shmshowname, shmusecolscheme,
        shmshowcolschemelegend;
    int32_t shmruns;
    // "CC2CCB": the gene-list clipboard dialog's eleven boxes
    uint8_t cc2ccb[11];
    // "SaveClusterDialog"
    uint8_t scdusecomma, scdusetab, scdunasscb, scdcbresults, scdcbraw, scdcbused;
    // "ClassMarkingSaveDialog"
    uint8_t scmdcsvincludeused, scmdcsvincluderejected, scmdcsvusenormalized, scmdincludeaddmarkers;
    // "ChooseCMPublish"
    uint8_t ccmtreecb, ccmheatcb, ccmnamecb;
    // "ExperimentTree"
    uint8_t treeshowname, treeshowclassname, treeshowgrid, treeshoworfname, treeshoworfdesc;
    int32_t treeslider[7];
    float treehorzbar1, treehorzbar2;
    int8_t treedistancemeasure;
    // "FishPreferences"
    int32_t fishslideglobalangle, fishslideglobdistance, fishslidesizename, fishslidesizeclass;
    uint8_t fishshownamecb, fishshowclasscb;
    // "RawWinPrefs"
    uint8_t rawwincb1, rawwincb2;
    int32_t rawwincurvesheight;
    // "ProfileInspPrefs"
    uint8_t profinuseorgdatacb, profinshowaveragecb, profinshowkeepcb, profinshowminmaxcb,
        profinshowprofilescb;

    // ---- run-time only ----
    uint8_t pcadrawinverse = 1;     // "Draw Inverse"
    uint8_t pcashowallaxis = 0;     // "Show All axis with a weight > to specified one"
    int32_t fishwinx = 750, fishwiny = 550;
    int32_t profinspx = 600, profinspy = 400;
    int32_t listinspx = 500, listinspy = 300;

    // The kept profile band: six arrays of `keptlength` values.
    std::vector<float> kept[6];
    int32_t keptlength = 0;
    std::string keptlabel;
    bool haskeptlabel = false;

private:
    void setdefaults();
    void readsections(FILE* f);
    std::string prefspath_, expprefspath_;
    bool exploaded_ = false;  // LoadExpPrefs ran
};

// The whole text of "ZelmarinthPrefs.ini" as `Save` writes it (tests and
// `Save` share it).
std::string preferencestext(const ZMPreferences& prefs);
