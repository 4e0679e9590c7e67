/*
 * Publishes the current 3D view as a web page: a dialog collects titles, data file name and size,
 * the scene is gathered as text, and a model data file and an HTML page holding the same text are
 * written. Save goes through SaveToFolder, which prepares the target folders and then calls
 * WriteFiles; Preview calls WriteFiles directly on the preview folder. WriteFiles brackets the
 * scene collection with BeginExport and EndExport, then hands the text to writedataandpage, which
 * must store it in `scene` before WritePageText builds the page. The class-marker kind replaces
 * the export, scene and camera steps by calls through the cm3dservices table. Per-kind counters
 * pick the preview page names, and the dialog fields go back to the preferences after a successful
 * write.
 */
#include "engine/publish/publish_html_3d.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/app/chip_application.h"
#include "engine/app/preference_boxes.h"
#include "engine/app/zm_preferences.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/data/internet_query.h"
#include "engine/explorer/dir_explorer.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/publish/gahtml.h"
#include "engine/publish/publish_html_clusters.h"
#include "engine/clusterview/view_parts.h"

// This form goes into a page's src attribute, so the space in the folder name is written as %20.
// On disk the folder has a plain space, as in `viewerfolder`.
const char* const viewerscript = "Java%20Classes/ZMJava3DViewer/zm3dviewer.js";
// Both counters advance in writedataandpage after data file and page were written, for saves as
// well as previews, so a save also moves the next preview name on by one.
int32_t pages3dwritten = 0;
int32_t pages3dcmwritten = 0;

namespace {

// Relative to a content folder whose name already ends in a slash; the two are simply joined.
constexpr const char* viewerfolder = "Java Classes/ZMJava3DViewer/";

void noscene(intptr_t, KvString*, bool) {}
void noredraw(intptr_t) {}
bool nohulls(intptr_t) { return false; }
float nodscreen(intptr_t) { return 600.0f; }
float noangle(intptr_t) { return 0.0f; }
void noflags(intptr_t, bool) {}
// The order must follow the fields of cm3dservicetable, because the initialisation is by position.
// `noangle` stands in for both angles.
constexpr cm3dservicetable cm3ddefaults{noscene, noredraw, nohulls, nodscreen, noangle, noangle, noflags};

// The answer comes from is_directory, not from create_directories, which reports false when the
// folder already exists.
bool makefolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

// Keeps the final slash, so file and folder names can be appended directly: "a/b/index.htm" gives
// "a/b/". A bare file name gives an empty string, and what is appended is then relative to the
// current folder.
std::string folderof(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// True means written here, while writedataandpage and WriteFiles return true for a failure; hence
// the negations at the calls. The user has already seen the message when this returns false.
bool writetext(const std::string& path, const char* text) {
    if (writehtmlfile(path.c_str(), text)) return true;
    showmsg(0, "Can't open %s for writing.", path.c_str());
    return false;
}

}  // namespace

cm3dservicetable cm3dservices = cm3ddefaults;
void resetcm3dservices() { cm3dservices = cm3ddefaults; }

// A non-empty page path puts the dialog in site mode: the page name is fixed, the picture section
// is left out and the remaining controls move up. The preview folder is determined here, once for
// the life of the dialog.
PublishHTML3D::PublishHTML3D(const char* title_, int32_t width, int32_t height, chipindi* solution_,
                             const std::string& pagepath_, bool previewmode_)
    : KvDialog(title_, width, height, nullptr),
      solution(solution_),
      previewdir(previewfolder()),
      pagepath(pagepath_),
      previewmode(previewmode_) {
    const int32_t w = width, h = height;
    const bool site = !pagepath.empty();
    // Height of the "Save as Picture" section. The title field stands at 110 with that section and
    // at 40 without it; DrawContents uses the same offset for the labels, so both places must
    // change together.
    const int32_t t = site ? 0 : 70;
    pagesave = newbutton(w - 60, h - 24, 50, "Generate the html", site ? "Ok" : "Save");
    // In site mode Cancel takes the place next to Ok that Preview holds otherwise; Preview is
    // hidden there.
    cancel = newbutton(site ? w - 120 : w - 200, site ? h - 23 : h - 24, 50, "Close the dialog (ESC)", "Cancel");
    preview = newbutton(w - 120, h - 24, 50, "Preview html", "Preview");
    picturesave = newbutton(w - 60, 46, 50, "Generate the bitmap", "Save");
    help = newbutton(10, h - 24, 50, "Help", "Help");
    preview->visible = picturesave->visible = site ? 0 : 1;
    pagetitle = std::make_unique<KvEditFieldJust>(100, t + 40, 290, 20, "Type a value");
    applettitle = std::make_unique<KvEditFieldJust>(100, t + 62, 290, 20, "Type a value");
    datafile = std::make_unique<KvEditFieldJust>(100, t + 84, 90, 20, "Type a value");
    appletsize = std::make_unique<KvEditFieldJust>(300, t + 84, 40, 20, "Type a value");
    // Without preferences the fields start with fixed texts, a size of 600 and unchecked boxes, so
    // the dialog still opens in a state that can be edited.
    const ZMPreferences* prefs = currentpreferences();
    pagetitle->SetText(prefs ? prefs->sh3dpagetitle.c_str() : "My Page");
    applettitle->SetText(prefs ? prefs->sh3dapplettitle.c_str() : "My viewer title");
    datafile->SetText(prefs ? prefs->sh3ddatafilename.c_str() : "mydata");
    char size[32];
    std::snprintf(size, sizeof size, "%d", prefs ? prefs->sh3dappletsize : 600);
    appletsize->SetText(size);
    geneids = std::make_unique<KvCheckBox>(10, t + 110, 16, 16, prefs && prefs->sh3dincludegeneID,
                                           "Include / Do not include gene IDs", "Include gene IDs");
    annotations = std::make_unique<KvCheckBox>(10, t + 132, 16, 16, prefs && prefs->sh3dincludeannot,
                                               "Include / Do not include gene annotations", "Include annotations");
    animate = std::make_unique<KvCheckBox>(210, t + 110, 16, 16, prefs && prefs->sh3dautorotate,
                                           "When checked will start rotating\nthe cube when the page is loaded.",
                                           "Animate view at startup");
    // Annotations are exported only together with the IDs, so this box follows the ID box here and
    // again after a click in MouseDown.
    annotations->enabled = geneids->checked;
    // The order fixes the field numbers: the size is field 3, which Validate, StorePreferences and
    // writeviewer read by that index.
    for (KvEditFieldJust* f : {pagetitle.get(), applettitle.get(), datafile.get(), appletsize.get()}) edits.add(f);
    edits.SetFocus(0);
    forwardfields.assign(edits.fields.begin(), edits.fields.end());
    // Needs the filled edit group and the existing buttons, since it reads the size through
    // `edits` and sets the styles of Save and Preview.
    Validate();
    hintbuttons = {pagesave.get(), cancel.get(), preview.get(), picturesave.get(), help.get()};
    hintboxes = {geneids.get(), annotations.get(), animate.get()};
}

PublishHTML3D::~PublishHTML3D() = default;

// Rejects names that would leave the "Java Classes" folder or collide with something there that is
// no plain file. An existing regular file of that name is accepted, so a repeated export can
// overwrite its earlier data.
bool PublishHTML3D::DataNameAllowed() const {
    const std::string name = datafile->text;
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) return false;
    // The data file lies beside the viewer's own folder in "Java Classes":
    // it must not take the place of that folder or anything else there
    // that is not a file.
    if (name == "ZMJava3DViewer") return false;
    std::error_code ec;
    const std::filesystem::path there = std::filesystem::path(previewdir + "Java Classes") / name;
    // The look on disk concerns the preview folder's "Java Classes". Without a preview folder
    // there is nothing to compare with and the name passes.
    return previewdir.empty() || !std::filesystem::exists(there, ec) || std::filesystem::is_regular_file(there, ec);
}

// Save and Preview share one condition. Both size limits are included: 350 and 2000 pass, 349 and
// 2001 disable the buttons. A size that is no number stops the test before the range is looked at.
void PublishHTML3D::Validate() {
    int32_t size = 0;
    const bool ok = pagetitle->text[0] && applettitle->text[0] && edits.Number(3, &size) && size >= 350 &&
                    size <= 2000 && DataNameAllowed();
    pagesave->style = preview->style = ok ? kvbuttonnormal : kvbuttondisabled;
}

// Called once the page is written, so a cancelled or failed export leaves the stored values alone.
// The class-marker kind shares it, and both dialogs therefore start from the same remembered
// fields.
void PublishHTML3D::StorePreferences() {
    ZMPreferences* prefs = currentpreferences();
    if (!prefs) return;
    prefs->sh3dpagetitle = pagetitle->text;
    prefs->sh3dapplettitle = applettitle->text;
    prefs->sh3ddatafilename = datafile->text;
    int32_t size = 0;
    // A size that does not parse keeps the previously stored one.
    if (edits.Number(3, &size)) prefs->sh3dappletsize = size;
    storeboxes(*prefs, {{&ZMPreferences::sh3dincludegeneID, geneids.get()},
                        {&ZMPreferences::sh3dincludeannot, annotations.get()},
                        {&ZMPreferences::sh3dautorotate, animate.get()}});
}

std::string PublishHTML3D::PreviewPagePath() const {
    char name[32];
    // The last digit of the counter picks the name: after 12 pages it is "temphtml2.htm", and the
    // eleventh page takes the name of the first again. The cast is needed because counter() hands
    // out a changeable reference and is not const; nothing is changed here.
    std::snprintf(name, sizeof name, "%s%d.htm", "temphtml", const_cast<PublishHTML3D*>(this)->counter() % 10);
    return previewdir + name;
}

// Switches hulls, centers, points and translucency on for the export. EndExport must follow before
// another BeginExport, or the forced ones would be saved as if they were the user's settings.
void PublishHTML3D::BeginExport() {
    savedflags[0] = uint8_t(chipview.showhulls);
    savedflags[1] = uint8_t(chipview.showcenters);
    savedflags[2] = uint8_t(chipview.showpoints);
    savedflags[3] = uint8_t(chipview.translucent3D);
    chipview.showhulls = chipview.showcenters = chipview.showpoints = chipview.translucent3D = 1;
}

void PublishHTML3D::EndExport() {
    chipview.showhulls = savedflags[0];
    chipview.showcenters = savedflags[1];
    chipview.showpoints = savedflags[2];
    chipview.translucent3D = savedflags[3];
}

// `script` adds two things that belong together: the rollover functions in the head and the "Back
// to index" button whose mouse handlers call them. Pages outside a site have no index to return to
// and get neither.
void PublishHTML3D::writepagestart(KvString& text, bool script) {
    text.Append("<HTML>\n<HEAD>\n<META HTTP-EQUIV = \"Content-Type\" CONTENT = \"text/html; charset=utf-8\">\n"
                "<TITLE>");
    // User text passes through htmltext before it enters the markup; the viewer title and the data
    // file name in writeviewer do the same.
    text.Append(htmltext(pagetitle->text).c_str());
    text.Append("</TITLE>\n");
    if (script) text.Append(siterolloverscript());
    text.Append("</HEAD>\n<BODY bgcolor=\"#FFFFFF\" background=\"Java%20Classes/ZMJava3DViewer/background.gif\">\n"
                "<table width=\"100%\" border=\"2\" cellspacing=\"0\" cellpadding=\"0\" bordercolor=\"#330066\">\n"
                "  <tr>\n"
                "    <td width=\"60\" bgcolor=\"#330066\"><div align=\"center\"><img "
                "src=\"Java%20Classes/ZMJava3DViewer/ZM5.gif\" width=\"48\" height=\"48\"></div></td>\n"
                "  </tr>\n</table>\n");
    if (script)
        text.Append("<br>\n<a href=\"index.html\" onMouseOut=\"restoreimages()\" "
                    "onMouseOver=\"swapimage('Image3','Images/ButBackDown.gif')\"><img src=\"Images/ButBackUp.gif\" "
                    "alt=\"Back to index\" name=\"Image3\" width=\"98\" height=\"22\" border=\"0\"></a><br>\n");
    text.Append("<br>\n<table width=\"100%\" border=\"2\" cellspacing=\"0\" cellpadding=\"0\" "
                "bordercolor=\"#330066\">\n  <tr>\n"
                "    <td width=\"160\"><img src=\"Java%20Classes/ZMJava3DViewer/KvLit.gif\" width=\"159\" "
                "height=\"80\"></td>\n"
                "    <td bgcolor=\"#FFFF99\">\n"
                "<p align=\"justify\"><font size=\"-1\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;The figure below is the "
                "3D view as it was published:\n"
                "        drag it with the mouse to turn it, turn the mouse wheel to zoom, point at a gene to see "
                "its name,\n"
                "        and switch the cluster hulls on or off below it.\n"
                "        The 3D view of Zelmarinth itself shows the same scene with more detail.</font>\n");
    text.Append("      </p>\n      </td>\n  </tr>\n</table>\n");
}

// Writes the rest of the page down to the closing tags, so it must follow writepagestart. It reads
// `scene`, which has to hold the export's text by then.
void PublishHTML3D::writeviewer(KvString& text, bool hulls, float dscreen, float teta1, float teta2) {
    // Stays 600 if the field cannot be read as a number.
    int32_t s = 600;
    edits.Number(3, &s);
    // The table is 10 wider than the canvas, and the canvas is 100 higher than wide: size 600
    // gives a table of 610 and a canvas of 600 by 700.
    text.Printf("<br>\n<table width=\"%d\" border=\"3\" cellpadding=\"0\" cellspacing=\"0\" align=\"center\" "
                "bordercolor=\"#003366\">\n  <tr>\n",
                s + 10);
    text.Printf("    <td width=\"%d\" bgcolor=\"#003399\"><div align=\"center\"><font color=\"#FFFFFF\"><strong>%s"
                "</strong></font></div></td>\n",
                s + 10, htmltext(applettitle->text).c_str());
    text.Printf("  </tr>\n  <tr>\n    <td width=\"%d\">\n", s + 10);
    char camera[160];
    // Two decimals each, so a screen distance of 600 becomes data-dscreen="600.00".
    std::snprintf(camera, sizeof camera, "data-dscreen=\"%.2f\" data-teta1=\"%.2f\" data-teta2=\"%.2f\"",
                  double(dscreen), double(teta1), double(teta2));
    text.Printf("<canvas class=\"zm3dview\" id=\"zm3d\" width=\"%d\" height=\"%d\" data-model=\"%s\" "
                "data-hulls=\"%s\" %s",
                s, s + 100, htmltext(datafile->text).c_str(), hulls ? "YES" : "NO", camera);
    // The canvas tag is still open at this point; its closing bracket comes with the next append,
    // so further attributes belong before that.
    if (animate->checked) text.Append(" data-autostart=\"50\"");
    text.Append(">The interactive figure needs a browser that runs JavaScript.</canvas><br>\n"
                "<label><input type=\"checkbox\" id=\"zm3dhulls\"> Hulls</label>\n");
    // The scene goes into the page itself: a page opened from a file may not
    // read another file, but it may run its own script.
    text.Append("<script type=\"text/javascript\">\nvar zm3dmodeltext = \"");
    // The scene stands inside a quoted JavaScript string, so it is converted by javascripttext
    // first.
    text.Append(javascripttext(scene).c_str());
    text.Append("\";\n</script>\n<script type=\"text/javascript\" src=\"");
    // The script is loaded after the canvas, the hulls box and the model text, so all three exist
    // when it runs.
    text.Append(viewerscript);
    text.Append("\"></script>\n      </td>\n  </tr>\n</table>\n</BODY>\n</HTML>\n");
}

// Runs after EndExport, so `showhulls` is the user's own setting again and not the value forced
// for the export. The page thus starts with the hulls as the view shows them, although the scene
// text was collected with hulls on.
void PublishHTML3D::WritePageText(bool, KvString& text) {
    const bool site = !pagepath.empty();
    writepagestart(text, site);
    writeviewer(text, chipview.showhulls != 0, chipview.dscreen, chipview.teta1, chipview.teta2);
}

// Returns true on failure. The data file comes first; if it cannot be written, no page is made
// that names it. A page failure leaves the data file in place.
bool PublishHTML3D::writedataandpage(const std::string& datapath, const KvString& data, bool tofolder,
                                     const std::string& given) {
    if (!writetext(datapath, data.text())) return true;
    // Must precede WritePageText, which copies the scene into the page.
    scene = data.text();
    const std::string page = tofolder ? given : PreviewPagePath();
    KvString text;
    WritePageText(tofolder, text);
    if (!writetext(page, text.text())) return true;
    // Moved on only after the page was written, so a failed preview tries the same name again.
    ++counter();
    StorePreferences();
    // In site mode the web site opens its own index later. Otherwise a preview is opened at once,
    // and a saved page after a question.
    if (pagepath.empty()) {
        const std::string address = "file://" + page;
        if (!tofolder || askyesno(0, "Display html in the default browser ?")) openinbrowser(address.c_str());
    }
    return false;
}

// For a save the caller has already created `datafolder`; for a preview the folder is made here.
// The scene is collected in memory before a file is opened for writing.
bool PublishHTML3D::WriteFiles(bool tofolder, const std::string& given, const std::string& datafolder) {
    const std::string folder = tofolder ? datafolder : previewdir + "Java Classes/";
    if (!tofolder && !makefolder(folder)) {
        showmsg(0, "Can't create %s", folder.c_str());
        return true;
    }
    KvString data;
    // Marker lines at the head of the model text, matching `idmode` below. The annotation line is
    // written only below the ID line.
    if (geneids->checked) {
        data.Append("INCLUDEIDS\n");
        if (annotations->checked) data.Append("INCLUDEANNOT\n");
    }
    // The drawing routine itself appends the scene to `data`, so device and pen are set as for a
    // drawing.
    grselectdevice(0);
    grenv.pencolor = grnocolor;
    BeginExport();
    // 0 exports no names, 1 the IDs, 2 IDs and annotations. An annotation box left checked while
    // the IDs are off still gives 0.
    const int32_t idmode = geneids->checked ? (annotations->checked ? 2 : 1) : 0;
    if (solution) draw3dview(solution, chipview.selectx, chipview.selecty, chipview.selectz, false, &data, idmode);
    EndExport();
    // The inner cast must stay: the integer has to hold the address of the `individual` part,
    // which can differ from the address of the whole chipindi.
    if (solution) hostcb.graphrequest(reinterpret_cast<intptr_t>(static_cast<individual*>(solution)), 0, 0);
    return writedataandpage(folder + datafile->text, data, tofolder, given);
}

int32_t PublishHTML3D::SaveToFolder() {
    // The viewer files come from the preview folder, or from the shipped content when the user has
    // no preview folder.
    const std::string content = previewdir.empty() ? previewsource() : previewdir;
    // Checked before the file dialog, so that incomplete content is reported before the user picks
    // a name. A site preview copies no viewer files and skips the check.
    if (!previewmode && !previewwhole(content, false, true)) return 1;
    std::string page = pagepath;
    if (page.empty()) {
        char path[1024];
        std::snprintf(path, sizeof path, "%s", "index.htm");
        if (!hostcb.fname2write(path, "htm")) return 0;
        path[sizeof path - 1] = '\0';
        page = path;
    }
    // The page file is tried first, so that a folder that cannot take it
    // gets no viewer folders either.
    {
        // Append mode creates a missing file but keeps the content of an existing one, so a
        // failure in a later step does not empty a page that was there before.
        FILE* f = std::fopen(page.c_str(), "ab");
        if (!f) {
            showmsg(0, "Can't open %s for writing.", page.c_str());
            return 1;
        }
        std::fclose(f);
    }
    const std::string classes = folderof(page) + "Java Classes/";
    const std::string viewer = classes + "ZMJava3DViewer/";
    for (const std::string& f : {classes, viewer}) {
        if (!makefolder(f)) {
            showmsg(0, "Can't create %s", f.c_str());
            return 1;
        }
    }
    // For a site preview, source and target would be the same folder, because the page itself lies
    // in the preview folder.
    if (!previewmode) copydirfiles(viewer, content + viewerfolder);
    // Turns the failure flag into the dialog's codes: true becomes 1, false becomes 2.
    return WriteFiles(true, page, classes) ? 1 : 2;
}

void PublishHTML3D::DrawContents() {
    const int32_t w = clientwidth;
    const bool site = !pagepath.empty();
    const int32_t t = site ? 0 : 70;
    grgradientpanel(0, 0, clientwidth, clientheight);
    grsetcolor(0x000000);
    grsetfill(grfillsolid, 0x000000);
    // Sets its own colours each time, since drawing between two sections changes them.
    auto section = [&](int32_t top, const char* title, const char* line) {
        grsetcolor(0x000000);
        grsetfill(grfillsolid, 0x000000);
        grcircle(10, top + 9, 5);
        hostcb.fontstyle(1);
        grouttext(20, top + 5, title);
        hostcb.fontstyle(0);
        grouttext(30, top + 18, line);
    };
    if (!site) {
        section(0, "Save as Picture", "This option will generate a static picture of the current 3D view.");
        // A black line with a white one directly below gives an engraved separator at the bottom
        // of the picture section.
        grsetcolor(0x000000);
        grline(0, 70, w, 70);
        grsetcolor(0xFFFFFF);
        grline(0, 71, w, 71);
    }
    section(t, "Save as an interactive web page", "This option will generate a page with a 3D viewer of the current view.");
    grsetcolor(0x000000);
    grouttext(10, t + 43, "Page Title");
    grouttext(10, t + 65, "Viewer Title");
    grouttext(10, t + 87, "Data Filename");
    grouttext(210, t + 87, "Viewer Size");
    for (KvButton* b : {pagesave.get(), cancel.get(), preview.get(), picturesave.get(), help.get()}) b->Draw();
    for (KvCheckBox* c : {geneids.get(), annotations.get(), animate.get()}) c->Draw();
    edits.Draw();
}

void PublishHTML3D::DrawDialog() { DrawContents(); }

// Return is swallowed before drawing begins, so it neither edits a field nor triggers a button.
// Tab moves between the fields; other keys go to the focused field.
void PublishHTML3D::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    if (key == 13) return;
    BeginDraw();
    if (key == 9) {
        edits.Tab(modifiers);
        edits.Draw();
    } else if (edits.KeyDown(key, modifiers, x, y)) {
        // An accepted key can change whether the fields are valid, so the two dependent buttons
        // are redrawn with the field.
        Validate();
        edits.Draw();
        pagesave->Draw();
        preview->Draw();
    }
    EndDraw();
    Repaint();
}

// The buttons are tried first, then the boxes, then the edit fields. Picture save and Cancel close
// with codes 1 and 0.
void PublishHTML3D::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (Pressed(*pagesave, x, y)) {
        // On 0 or 1 the dialog stays open with its fields, so the user can choose another file or
        // correct the cause.
        if (SaveToFolder() == 2) Close(2);
        return;
    }
    if (Pressed(*help, x, y)) {
        hostcb.showhelp(helptopic);
        return;
    }
    if (PressedClose(*picturesave, x, y, 1)) return;
    if (Pressed(*preview, x, y)) {
        // The preview page loads the viewer from the preview folder itself, so that folder must
        // hold the viewer files; shipped content elsewhere would not help.
        if (previewwhole(previewdir, false, true)) WriteFiles(false, std::string(), std::string());
        return;
    }
    if (PressedClose(*cancel, x, y, 0)) return;
    bool redraw = false;
    if (geneids->Click(x, y)) {
        annotations->enabled = geneids->checked;
        redraw = true;
    } else if (annotations->Click(x, y) || animate->Click(x, y)) {
        redraw = true;
    }
    if (redraw) DrawContents();
    else redraw = edits.MouseDown(x, y);
    EndDraw();
    if (redraw) Repaint();
}

// ---- the class-marker kind ---------------------------------------------------------------

PublishHTML3DCM::PublishHTML3DCM(const char* title_, int32_t width, int32_t height, intptr_t display_)
    : PublishHTML3D(title_, width, height, nullptr, std::string(), false), display(display_) {
    std::snprintf(geneids->label, sizeof geneids->label, "%s", "Include experiment name");
    std::snprintf(geneids->hint, sizeof geneids->hint, "%s", "Include / exclude experiment name");
    geneids->measured = 0;
    // Hidden, not removed: the base class still draws, clicks and stores this box through its
    // pointer. The WriteFiles of this kind does not read it.
    annotations->visible = 0;
}

// The view keeps its own display flags and restores them itself, so `savedflags` is not used by
// this kind.
void PublishHTML3DCM::BeginExport() { cm3dservices.exportflags(display, true); }
void PublishHTML3DCM::EndExport() { cm3dservices.exportflags(display, false); }

// Camera and hulls come from the view handle instead of `chipview`. This kind is constructed
// without a page path, so there is no index button and no rollover script.
void PublishHTML3DCM::WritePageText(bool, KvString& text) {
    writepagestart(text, false);
    writeviewer(text, cm3dservices.showhulls(display), cm3dservices.dscreen(display), cm3dservices.teta1(display),
                cm3dservices.teta2(display));
}

// Follows the base method's steps and its inverted result, but the scene comes from the service
// table, and one marker line is enough because there are no annotations here.
bool PublishHTML3DCM::WriteFiles(bool tofolder, const std::string& given, const std::string& datafolder) {
    const std::string folder = tofolder ? datafolder : previewdir + "Java Classes/";
    if (!tofolder && !makefolder(folder)) {
        showmsg(0, "Can't create %s", folder.c_str());
        return true;
    }
    KvString data;
    if (geneids->checked) data.Append("INCLUDEIDS\n");
    grselectdevice(0);
    grenv.pencolor = grnocolor;
    BeginExport();
    cm3dservices.scenetext(display, &data, geneids->checked != 0);
    EndExport();
    // After EndExport, so the view is painted with its own flags and not with the forced ones.
    cm3dservices.redraw(display);
    return writedataandpage(folder + datafile->text, data, tofolder, given);
}

bool publish3dsitepage(chipindi* solution, const std::string& pagepath, bool preview) {
    // The height is the full dialog's 250 less the 70 of the picture section, which site mode
    // leaves out: 180.
    PublishHTML3D dialog("Generate 3D", 400, 180, solution, pagepath, preview);
    // Cancel and the close box give false, and the web site then stops before writing its pages.
    return dialog.Show() == 2;
}
