/*
 * Asks for the size, units, file type and quality of a picture and then writes it to a file or the
 * clipboard. Callers put limits and proposals into the one shared grsavestate, build a form on it,
 * call prepare and run it; the form writes each choice straight into that state. The saving
 * functions later read the file type and quality from the same state, so the size question and the
 * save that follows it are linked through it and not through arguments. Sizes typed in a field
 * count once checkfield has turned them into pixels within the limits.
 */
#include "frontend/image_save_form.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/image_files.h"
#include "frontend/message_forms.h"

namespace zm {
namespace {

// Used for any failed JPEG save, since writeimagefile does not tell which step failed.
constexpr const char* jpegfailure =
    "An error occured, the picture is probably too large.\rTry to make it smaller or use a lower quality JPEG.";

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range test is written so that
// NaN fails it too; without it the cast of a value outside int32_t would be undefined.
int32_t roundeven(double v) {
    const double r = std::nearbyint(v);  // the default rounding: ties to even
    if (!(r > -2e9 && r < 2e9)) return 0;
    return static_cast<int32_t>(r);
}

}  // namespace

// Turns field text into whole pixels by way of inches: 2.54 in "cm at 96 dpi" gives 96. strtod
// reads the longest numeric start, so "12x" counts as 12.
int32_t texttopixels(const QString& text, int32_t units) {
    const QByteArray bytes = text.trimmed().toLatin1();
    char* end = nullptr;
    // The C locale: the program keeps LC_NUMERIC at "C".
    double v = std::strtod(bytes.constData(), &end);
    // An unmoved end pointer means that no number was found. Infinity and NaN, which strtod
    // accepts as words, are also turned into 0.
    if (end == bytes.constData() || !std::isfinite(v)) v = 0;
    switch (units) {
        case unitcm96: return roundeven(v / 2.54 * 96);
        case unitin96: return roundeven(v * 96);
        case unitcm300: return roundeven(v / 2.54 * 300);
        case unitin300: return roundeven(v * 300);
        default: return roundeven(v);
    }
}

// Three decimals are enough for texttopixels to find the same pixel again: 100 pixels in cm at 96
// dpi are 2.6458, shown as "2.646", which reads back as 100.006 and rounds to 100. Even at 300 dpi
// the text is off by at most 0.0005 inch, or 0.15 pixel.
QString pixelstotext(int32_t pixels, int32_t units) {
    if (units == unitpixels) return QString::number(pixels);
    double u = 0;
    switch (units) {
        case unitcm96: u = pixels * 2.54 / 96; break;
        case unitin96: u = pixels / 96.0; break;
        case unitcm300: u = pixels * 2.54 / 300; break;
        default: u = pixels / 300.0; break;
    }
    // Works in whole thousandths, so that the integer part and the zero-padded remainder come from
    // one rounded number: 2646 splits into 2 and 646, and 1005 into 1 and "005".
    const int32_t m = roundeven(u * 1000);
    return QString("%1.%2").arg(m / 1000).arg(std::abs(m % 1000), 3, 10, QChar('0'));
}

int32_t qualityofentry(int32_t entry) {
    static const int32_t q[5] = {100, 75, 50, 25, 10};
    // An entry outside the list, such as the -1 of a combo box without a selection, falls back to
    // the best quality.
    return entry >= 0 && entry < 5 ? q[entry] : 100;
}

// Replaces what belongs to one showing and leaves the size, units, file type and quality of the
// last one alone. A proposed height of exactly -1 turns on the square mode, in which the height
// copies the width.
void grsavestate::set(int32_t minw, int32_t maxw, int32_t minh, int32_t maxh, int32_t propw, int32_t proph,
                      const std::string& page) {
    minwidth = minw;
    maxwidth = maxw;
    minheight = minh;
    maxheight = maxh;
    proposedwidth = propw;
    proposedheight = proph;
    square = proph == -1;
    helppage = page;
}

grsavestate& grsavechoices() {
    static grsavestate state;
    return state;
}

// Hands out a reference to one static set, so a function replaced here stays replaced for later
// saves.
grsaveservices& grsaveoutside() {
    static grsaveservices services{
        [](bool jpeg) -> QString {
            // Counted before the headless test, so a dialog that is answered automatically counts
            // as well. The empty name returned there reads as a cancel in savebychoice.
            ++fs.DialogsShown;
            if (headlessanswers()) {
                reportheadlessanswer("Image file dialog - answered Cancel.");
                return QString();
            }
            return asksavefile("Save Image", QString(),
                               jpeg ? "JPeg Images (*.jpg);;All files (*)" : "Bitmaps (*.bmp);;All files (*)",
                               jpeg ? "jpg" : "bmp");
        },
        [](const QString& text) { showerrorbox(text); },
        [](const QString& text) { showinfobox(text); },
    };
    return services;
}

// ---- the dialog ----------------------------------------------------------------------------------

TGrSaveFrm::TGrSaveFrm(grsavestate& state, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), s_(state) {
    // The constructor builds and connects the controls but shows no values; prepare must run
    // before the dialog is used.
    setWindowTitle("Save Image Parameters");
    setModal(true);
    auto label = [this](const char* text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->move(x, y);
        return l;
    };
    label("Width:", 12, 16);
    SizeXEdit = new QLineEdit(this);
    SizeXEdit->setObjectName("SizeXEdit");
    SizeXEdit->setToolTip("Width of the resulting image");
    SizeXEdit->setGeometry(70, 12, 70, 22);
    label("Height:", 12, 46);
    SizeYEdit = new QLineEdit(this);
    SizeYEdit->setObjectName("SizeYEdit");
    SizeYEdit->setToolTip("Hight of the resulting image");
    SizeYEdit->setGeometry(70, 42, 70, 22);
    GrUnitsCombo = new QComboBox(this);
    GrUnitsCombo->setToolTip("Width/height units");
    // The order must match grunits, because the index is stored as the unit. The file types below
    // match grfiletype in the same way, and the quality entries match the table in qualityofentry.
    GrUnitsCombo->addItems({"Pixels", "cm at 96 dpi", "in at 96 dpi", "cm at 300 dpi", "in at 300 dpi"});
    GrUnitsCombo->setGeometry(150, 27, 120, 24);
    KeepAspectCheck = new QCheckBox("Keep aspect ratio", this);
    KeepAspectCheck->setGeometry(12, 72, 200, 20);
    label("File type:", 12, 104);
    GrFileTypeCombo = new QComboBox(this);
    GrFileTypeCombo->setToolTip("Type of image file");
    GrFileTypeCombo->addItems({"Windows bitmap (BMP)", "Jpeg (JPG)", "Copy to Clipboard"});
    GrFileTypeCombo->setGeometry(80, 100, 190, 24);
    QualityLabel = label("Quality:", 12, 134);
    GrSaveQualityCombo = new QComboBox(this);
    GrSaveQualityCombo->setToolTip("Higher quality yields a larger file");
    GrSaveQualityCombo->addItems({"Highest (largest file)", "High (large file)", "Medium (medium-size file)",
                                  "Small (small file)", "Smallest (smallest file)"});
    GrSaveQualityCombo->setGeometry(80, 130, 190, 24);
    OkBut = new QPushButton("Ok", this);
    OkBut->setToolTip("Save with the above parameters");
    OkBut->setDefault(true);
    CancelBut = new QPushButton("Cancel", this);
    CancelBut->setToolTip("Do not save (ESC)");
    HelpBut = new QPushButton("Help", this);
    HelpBut->setToolTip("Tell me more");
    // A provisional place: prepare moves Ok and Cancel according to whether there is a help page.
    for (QPushButton* b : {OkBut, CancelBut, HelpBut}) b->setGeometry(0, 166, 81, 25);
    HelpBut->setGeometry(206, 166, 69, 25);
    setFixedSize(289, 202);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    widthaspectitem = new QAction("Set &width to get screen aspect ratio", this);
    heightaspectitem = new QAction("Set &height to get screen aspect ratio", this);
    screensizeitem = new QAction("Set size as on &screen", this);
    addActions({widthaspectitem, heightaspectitem, screensizeitem});
    SizeXEdit->installEventFilter(this);
    SizeYEdit->installEventFilter(this);
    // textEdited comes from typing and not from setText, so filling the fields in code does not
    // mark them as edited.
    connect(SizeXEdit, &QLineEdit::textEdited, this, [this] { s_.widthedited = true; });
    connect(SizeYEdit, &QLineEdit::textEdited, this, [this] { s_.heightedited = true; });
    // activated reports the user's choice and stays silent on setCurrentIndex, so the setters may
    // set the boxes without calling themselves again.
    connect(GrUnitsCombo, &QComboBox::activated, this, [this](int u) { setunits(u); });
    connect(GrFileTypeCombo, &QComboBox::activated, this, [this](int t) { setfiletype(t); });
    connect(GrSaveQualityCombo, &QComboBox::activated, this, [this](int q) { s_.quality = q; });
    connect(KeepAspectCheck, &QCheckBox::toggled, this, [this](bool on) { s_.keepaspect = on; });
    connect(OkBut, &QPushButton::clicked, this, [this] { okclick(); });
    // Cancel does not restore the state: choices made before it remain for the next showing.
    connect(CancelBut, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(HelpBut, &QPushButton::clicked, this, [this] { openhelppage(s_.helppage); });
    connect(widthaspectitem, &QAction::triggered, this, [this] { setwidthfromaspect(); });
    connect(heightaspectitem, &QAction::triggered, this, [this] { setheightfromaspect(); });
    connect(screensizeitem, &QAction::triggered, this, [this] { setsizeasonscreen(); });
}

// Rewrites both fields from the stored pixels. The flag keeps eventFilter from checking a field
// while the texts are being replaced.
void TGrSaveFrm::showsize() {
    filling_ = true;
    SizeXEdit->setText(pixelstotext(s_.width, s_.units));
    SizeYEdit->setText(s_.square ? SizeXEdit->text() : pixelstotext(s_.height, s_.units));
    filling_ = false;
}

// Brings the form in line with the state. It must follow grsavestate::set, whose limits and
// proposals decide what is enabled, and it settles the size by itself, which the headless paths
// rely on.
void TGrSaveFrm::prepare() {
    s_.widthedited = s_.heightedited = s_.widthcorrected = s_.heightcorrected = false;
    const bool help = !s_.helppage.empty();
    OkBut->setGeometry(help ? 18 : 52, 166, help ? 69 : 81, 25);
    CancelBut->setGeometry(help ? 112 : 156, 166, help ? 69 : 81, 25);
    HelpBut->setVisible(help);
    KeepAspectCheck->setEnabled(true);
    SizeXEdit->setEnabled(true);
    SizeYEdit->setEnabled(true);
    // Both sides have a single permitted value, so there is no size left to choose.
    s_.fixed = s_.minwidth == s_.maxwidth && s_.minheight == s_.maxheight && s_.minwidth > 0 && s_.minheight > 0;
    const bool first = !s_.used;
    s_.used = true;
    // Defaults are set once per process; later showings start from the last choices.
    if (first) {
        s_.units = unitpixels;
        s_.filetype = filebmp;
        s_.quality = 0;
    }
    if (s_.fixed) {
        // The forced size overwrites the remembered one, so the next showing with a free size
        // starts from it.
        s_.width = s_.minwidth;
        s_.height = s_.minheight;
        s_.square = false;
        for (QAction* a : {widthaspectitem, heightaspectitem, screensizeitem}) a->setVisible(false);
        KeepAspectCheck->setEnabled(false);
        SizeXEdit->setEnabled(false);
        SizeYEdit->setEnabled(false);
    } else {
        if (first) {
            // Without a usable proposal the start is 100 x 100. In the square mode the height is
            // -1 by design, so the width alone is tested.
            if (s_.proposedwidth <= 0 || (!s_.square && s_.proposedheight <= 0)) {
                s_.width = s_.height = 100;
            } else {
                s_.width = s_.proposedwidth;
                s_.height = s_.square ? s_.proposedwidth : s_.proposedheight;
            }
        }
        // A side whose limits meet is locked even when the other one is free.
        SizeXEdit->setEnabled(s_.minwidth != s_.maxwidth);
        SizeYEdit->setEnabled(!s_.square && s_.minheight != s_.maxheight);
        // The screen size is offered when it lies within the limits, since checkfield would
        // otherwise clamp it.
        const bool widthonscreen = s_.minwidth <= s_.proposedwidth && s_.proposedwidth <= s_.maxwidth;
        if (s_.square) {
            s_.height = s_.width;
            widthaspectitem->setVisible(false);
            heightaspectitem->setVisible(false);
            screensizeitem->setVisible(widthonscreen);
            KeepAspectCheck->setEnabled(false);
        } else {
            // Both proposals are needed for a ratio, and each aspect item divides by one of them.
            const bool both = s_.proposedwidth > 0 && s_.proposedheight > 0;
            widthaspectitem->setVisible(both);
            heightaspectitem->setVisible(both);
            screensizeitem->setVisible(widthonscreen && s_.minheight <= s_.proposedheight &&
                                       s_.proposedheight <= s_.maxheight);
        }
    }
    GrUnitsCombo->setCurrentIndex(s_.units);
    GrFileTypeCombo->setCurrentIndex(s_.filetype);
    GrSaveQualityCombo->setCurrentIndex(s_.quality);
    KeepAspectCheck->setChecked(s_.keepaspect);
    showsize();
    // Called directly because setCurrentIndex above does not emit activated, and the quality
    // controls still have to follow the file type.
    setfiletype(s_.filetype);
    if (QScreen* sc = QGuiApplication::primaryScreen()) move(sc->availableGeometry().center() - rect().center());
}

// Changes the display and not the size: 96 pixels read 1.000 in inches at 96 dpi and 0.320 at 300
// dpi.
void TGrSaveFrm::setunits(int32_t units) {
    s_.units = units;
    GrUnitsCombo->setCurrentIndex(units);
    showsize();
}

void TGrSaveFrm::setfiletype(int32_t type) {
    s_.filetype = type;
    GrFileTypeCombo->setCurrentIndex(type);
    QualityLabel->setEnabled(type == filejpeg);
    GrSaveQualityCombo->setEnabled(type == filejpeg);
}

// Reads one field into the state. The references select the side, so the same steps serve width
// and height: parse, clamp, rewrite the text, then let the other side follow. It clears the edited
// flag, and leaves the corrected flag for okclick to act on.
void TGrSaveFrm::checkfield(bool widthfield) {
    QLineEdit* field = widthfield ? SizeXEdit : SizeYEdit;
    int32_t& size = widthfield ? s_.width : s_.height;
    int32_t& other = widthfield ? s_.height : s_.width;
    const int32_t least = widthfield ? s_.minwidth : s_.minheight, most = widthfield ? s_.maxwidth : s_.maxheight;
    const int32_t otherleast = widthfield ? s_.minheight : s_.minwidth;
    const int32_t othermost = widthfield ? s_.maxheight : s_.maxwidth;
    bool& corrected = widthfield ? s_.widthcorrected : s_.heightcorrected;
    (widthfield ? s_.widthedited : s_.heightedited) = false;
    corrected = false;
    // In the square mode the height is the width's.
    if (!widthfield && s_.square) return;
    if (field->text().trimmed().isEmpty()) field->setText(pixelstotext(least, s_.units));
    int32_t v = texttopixels(field->text(), s_.units);
    // With limits 10 to 500, a typed 900 becomes 500 and a 3 becomes 10; both count as corrected.
    if (v < least || v > most) {
        v = v < least ? least : most;
        corrected = true;
    }
    // The old size is the base of the ratio and has to be taken before it is overwritten.
    const int32_t previous = size;
    size = v;
    field->setText(pixelstotext(v, s_.units));
    if (s_.square) {
        s_.height = s_.width;
        SizeYEdit->setText(SizeXEdit->text());
        return;
    }
    // Zero on either side gives no usable ratio, so the other side then stays as it is.
    if (KeepAspectCheck->isChecked() && previous > 0 && v > 0) {
        // Going from width 100 to 150 gives r = 1.5, and a height of 80 follows to 120.
        const double r = static_cast<double>(v) / previous;
        other = roundeven(other * r);
        if (other < otherleast || other > othermost) {
            other = other < otherleast ? otherleast : othermost;
            size = roundeven(size / r);
            // The flag belongs to the field being checked, so okclick returns to that field
            // although the limit was hit by the other side.
            corrected = true;
        }
        showsize();
    }
}

void TGrSaveFrm::checkwidth() { checkfield(true); }
void TGrSaveFrm::checkheight() { checkfield(false); }

// Enter in a field can press Ok without the field losing the focus, so text still marked as edited
// is checked here first.
void TGrSaveFrm::okclick() {
    if (s_.widthedited) checkwidth();
    if (s_.heightedited) checkheight();
    // The range is tested besides the flag because a size remembered from an earlier showing may
    // lie outside the new limits without anything having been typed. The selected field is clamped
    // when it is left.
    if (s_.widthcorrected || s_.width < s_.minwidth || s_.width > s_.maxwidth) {
        SizeXEdit->setFocus();
        SizeXEdit->selectAll();
        s_.widthcorrected = false;  // shown once
        return;
    }
    if (s_.heightcorrected || s_.height < s_.minheight || s_.height > s_.maxheight) {
        SizeYEdit->setFocus();
        SizeYEdit->selectAll();
        s_.heightcorrected = false;
        return;
    }
    done(mrOk);
}

// Takes over a height still being typed, then derives the width from it: for a proposal of 800 x
// 600 a height of 300 gives 400. The final check applies the width limits.
void TGrSaveFrm::setwidthfromaspect() {
    if (s_.heightedited) checkheight();
    if (s_.proposedwidth <= 0 || s_.proposedheight <= 0) return;
    // The product is formed in double, as two large int32_t sizes could overflow.
    s_.width = roundeven(static_cast<double>(s_.proposedwidth) * s_.height / s_.proposedheight);
    SizeXEdit->setText(pixelstotext(s_.width, s_.units));
    checkwidth();
}

void TGrSaveFrm::setheightfromaspect() {
    if (s_.widthedited) checkwidth();
    if (s_.proposedwidth <= 0 || s_.proposedheight <= 0) return;
    // The same ratio the other way round: width 400 with a proposal of 800 x 600 gives 300.
    s_.height = roundeven(static_cast<double>(s_.width) * s_.proposedheight / s_.proposedwidth);
    SizeYEdit->setText(pixelstotext(s_.height, s_.units));
    checkheight();
}

// Goes through the fields and their checks, so the limits hold here as for typed sizes. In the
// square mode the width check has already set the height.
void TGrSaveFrm::setsizeasonscreen() {
    if (s_.proposedwidth <= 0 || (!s_.square && s_.proposedheight <= 0)) return;
    SizeXEdit->setText(pixelstotext(s_.proposedwidth, s_.units));
    checkwidth();
    if (!s_.square) {
        SizeYEdit->setText(pixelstotext(s_.proposedheight, s_.units));
        checkheight();
    }
}

bool TGrSaveFrm::eventFilter(QObject* o, QEvent* e) {
    // A field is checked when it is left.
    if (e->type() == QEvent::FocusOut && !filling_) {
        // Disabled fields are skipped, as their size is set by the limits or by the width.
        if (o == SizeXEdit && SizeXEdit->isEnabled()) checkwidth();
        if (o == SizeYEdit && SizeYEdit->isEnabled()) checkheight();
    }
    // The event is passed on, since the line edit needs its own focus handling.
    return QDialog::eventFilter(o, e);
}

// ---- saving -----------------------------------------------------------------------------------------

void SaveImage(const QImage& image, const QString& path) {
    // Type and quality come from the shared choices, so they must be settled before the call; the
    // clipboard branch ignores the path.
    const grsavestate& s = grsavechoices();
    if (s.filetype == fileclipboard) {
        QApplication::clipboard()->setImage(image);
        grsaveoutside().infobox("Image copied to Clipboard.");
        return;
    }
    if (s.filetype == filejpeg) {
        if (!writeimagefile(image, path, "JPG", qualityofentry(s.quality))) grsaveoutside().errorbox(jpegfailure);
        return;
    }
    if (!writeimagefile(image, path, "BMP", -1)) grsaveoutside().errorbox("Can't write " + path + ".");
}

int32_t EngineGetSaveGrWinAreaData(int32_t minwidth, int32_t maxwidth, int32_t minheight, int32_t maxheight,
                                   int32_t* width, int32_t* height, const char* text) {
    guiinvoker::passgate();
    // The two pointers carry the proposed size in and the chosen size out, so neither may be null.
    if (!width || !height) return 0;
    // A null text becomes an empty page, for which prepare hides the Help button.
    const std::string page = text ? text : "";
    // The closure refers to this call's locals and its result is returned, so it has to finish
    // before ongui returns.
    return ongui([&]() -> int32_t {
        // A side with one permitted value replaces the caller's proposal before set reads it, and
        // keeps that value even after a cancel.
        if (minwidth == maxwidth) *width = minwidth;
        if (minheight == maxheight) *height = minheight;
        grsavestate& s = grsavechoices();
        s.set(minwidth, maxwidth, minheight, maxheight, *width, *height, page);
        int32_t result = 0;
        ++fs.DialogsShown;
        if (headlessanswers()) {
            TGrSaveFrm d(s);
            // No dialog runs here: prepare has chosen the size, which is then accepted as it
            // stands.
            d.prepare();
            reportheadlessanswer(QString("Image size %1 x %2 - answered OK.").arg(s.width).arg(s.height));
            result = 1;
        } else {
            TGrSaveFrm d(s, askerwindow());
            raiseprompt(&d);
            d.prepare();
            result = d.exec() == mrOk ? 1 : 0;
        }
        // A chosen 640 x 480 is returned as 639 and 479. After a cancel nothing is subtracted.
        if (result) {
            // The engine takes the last column and row of the area to draw.
            *width = s.width - 1;
            *height = s.height - 1;
        }
        PushCurrentGrEnv();
        return result;
    });
}

namespace {

// Saves what `picture` gives by the dialog's file type, after the file
// dialog unless the picture goes to the clipboard (nothing when cancelled).
template <typename Picture>
void savebychoice(Picture picture) {
    // Stays empty for the clipboard, where SaveImage does not use it.
    QString path;
    if (grsavechoices().filetype != fileclipboard) {
        path = grsaveoutside().askfilename(grsavechoices().filetype == filejpeg);
        if (path.isEmpty()) return;
    }
    // The picture is made after the name is known, so a cancelled file dialog costs no drawing. A
    // null picture ends the save without a message.
    const QImage image = picture();
    if (!image.isNull()) SaveImage(image, path);
}

}  // namespace

// Shows no parameter dialog of its own: it uses the file type and quality already in the shared
// choices.
void SaveGrWinAreaByDialog(Tgraphwin* window, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!window) return;
    savebychoice([&] { return window->areaimage(left, top, right, bottom); });
}

// Takes path and quality from the caller, independent of the dialog's choices. Here a null picture
// does give the error box, because writeimagefile refuses it.
void SaveGrWinAreaJpeg(Tgraphwin* window, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       const QString& path, int32_t qualitycode) {
    if (!window) return;
    const QImage image = window->areaimage(left, top, right, bottom);
    if (!writeimagefile(image, path, "JPG", jpegquality(qualitycode))) grsaveoutside().errorbox(jpegfailure);
}

void saveclientareabydialog(Tgraphwin* window) {
    if (!window) return;
    const std::string page = "HowTo/HowToSaveImages.htm";
    if (!ShowYesNoDialog("The image area you have clicked cannot\rbe saved separately from the rest of\rthe contents "
                         "of the window.\r\rSave the whole contents of the window?",
                         page))
        return;
    const plat::gdi::device_context* back = window->backbitmap();
    if (!back) return;
    // The client area, as far as the back bitmap covers it.
    const int32_t w = std::min(back->width(), window->width()), h = std::min(back->height(), window->height());
    if (w <= 0 || h <= 0) return;
    grsavestate& s = grsavechoices();
    // Equal limits make prepare treat the size as fixed, so the user chooses the units and file
    // type but not the size.
    s.set(w, w, h, h, w, h, page);
    ++fs.DialogsShown;
    TGrSaveFrm d(s, window);
    d.prepare();
    if (headlessanswers())
        reportheadlessanswer(QString("Image size %1 x %2 - answered OK.").arg(s.width).arg(s.height));
    else if (d.exec() != mrOk)
        return;
    // Cropped to the size the dialog showed. A headless run comes here as well, and savebychoice
    // then asks for the file name.
    savebychoice([&] { return window->shownimage().copy(0, 0, w, h); });
}

}  // namespace zm
