// The "Generate 3D" dialogs: the current 3D view published as an
// interactive web page (an HTML page with our own 3D viewer script and a
// model data file holding the scene as text), or, with "Save as Picture",
// closed for the caller to save a static picture.
//
// `PublishHTML3D` serves the clustering's 3D view (from the result window,
// and from the web site in site mode, where it writes exactly the site's
// "index3D.html"); `PublishHTML3DCM` a class-marker 3D view.
//
// Show returns 0 (Cancel, close box), 1 ("Save as Picture") or 2 (a page
// was saved).  A failed write shows its message and keeps the dialog open.
// Page Save and Preview are enabled only while the four fields are filled,
// the applet size is a whole number 350 to 2000 and the data file name is
// a plain file name: no '/' or '\', not "." or "..", and not a name the
// shipped viewer folder uses.  Previews go to the preview folder under
// "temphtml0.htm" .. "temphtml9.htm" in turn.
//
// The viewer is the shipped script "Java Classes/ZMJava3DViewer/zm3dviewer.js"
// (data/viewer3d), copied beside a saved page with the viewer folder's
// pictures.  It draws on the page's canvas; the camera (screen distance,
// two angles), the hulls switch and the animation are the canvas's
// attributes, and the scene text, the same as the model data file's, is
// held by the page itself (a page opened from a file may not read another
// file).
//
// Threads: the host's GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/edit_field.h"
#include "engine/publish/publish_html_full.h"

class chipindi;
class KvString;

// The viewer script's address relative to a page.
extern const char* const viewerscript;
// Pages written by each dialog kind in this process (the preview names).
extern int32_t pages3dwritten;
extern int32_t pages3dcmwritten;

// What the class-marker dialog needs of a class-marker 3D view (the handle
// of classmarker_view_seam.h), filled by the class-marker view; defaults:
// an empty scene, hulls off, the camera at (600, 0, 0), nothing drawn.
struct cm3dservicetable {
    // Appends the scene text (with the experiment names when `names`).
    void (*scenetext)(intptr_t view, KvString* text, bool names);
    // Paints the view again after the export.
    void (*redraw)(intptr_t view);
    bool (*showhulls)(intptr_t view);
    float (*dscreen)(intptr_t view);
    float (*teta1)(intptr_t view);
    float (*teta2)(intptr_t view);
    // Forces the export's display flags (on) or puts them back (off).
    void (*exportflags)(intptr_t view, bool on);
};
extern cm3dservicetable cm3dservices;
void resetcm3dservices();

class PublishHTML3D : public KvDialog {
public:
    static constexpr const char* helptopic = "Dialogs/Save3D.htm";

    // pagepath: site mode (empty: none); previewmode: the site is a preview
    // (the viewer files are then not copied).
    PublishHTML3D(const char* title, int32_t width, int32_t height, chipindi* solution, const std::string& pagepath,
                  bool previewmode);
    ~PublishHTML3D() override;

    // The first image and `Redraw` paint `DrawContents`.
    void DrawDialog() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    virtual void BeginExport();
    virtual void EndExport();
    virtual void WritePageText(bool tofolder, KvString& text);
    // Writes the model data file and the page; false on success, true after
    // a failure message.  Previews: tofolder false, paths empty.
    virtual bool WriteFiles(bool tofolder, const std::string& pagepath, const std::string& datafolder);

    // The page Save's work: 0 cancelled (nothing written), 1 failed
    // (reported), 2 written.
    int32_t SaveToFolder();
    void Validate();
    void StorePreferences();
    void SetFocus(int32_t field) { edits.SetFocus(field); }
    void DrawContents();
    // The preview page of the next write: the preview folder and
    // "temphtml<counter mod 10>.htm".
    std::string PreviewPagePath() const;
    // Whether the data file name may be written (see above).
    bool DataNameAllowed() const;

    std::unique_ptr<KvButton> pagesave, cancel, preview, picturesave, help;
    chipindi* solution;  // not owned; null for the class-marker kind
    std::string previewdir;
    uint8_t savedflags[4] = {};
    std::unique_ptr<KvEditFieldJust> pagetitle, applettitle, datafile, appletsize;
    std::unique_ptr<KvCheckBox> geneids, annotations, animate;
    std::string pagepath;
    bool previewmode;
    // The scene text of the last export (the model data file's content).
    std::string scene;
    editfieldgroup edits;

protected:
    virtual int32_t& counter() { return pages3dwritten; }
    // The header lines and notice shared by both kinds.
    void writepagestart(KvString& text, bool script);
    void writeviewer(KvString& text, bool hulls, float dscreen, float teta1, float teta2);
    bool writedataandpage(const std::string& datapath, const KvString& data, bool tofolder,
                          const std::string& pagepath);
};

class PublishHTML3DCM : public PublishHTML3D {
public:
    PublishHTML3DCM(const char* title, int32_t width, int32_t height, intptr_t display);

    void BeginExport() override;
    void EndExport() override;
    void WritePageText(bool tofolder, KvString& text) override;
    bool WriteFiles(bool tofolder, const std::string& pagepath, const std::string& datafolder) override;

    intptr_t display;

protected:
    int32_t& counter() override { return pages3dcmwritten; }
};

// The site's 3D page: the dialog in site mode for `pagepath`; true when the
// page was written.
bool publish3dsitepage(chipindi* solution, const std::string& pagepath, bool preview);
