// The image-save dialog "Save Image Parameters" (`TGrSaveFrm`) and the
// three services around it: the engine's image-size question
// (`EngineGetSaveGrWinAreaData`), saving a window area by the dialog's
// choices (`SaveGrWinAreaByDialog`) and saving an area as JPEG at the
// engine's quality (`SaveGrWinAreaJpeg`); plus the graphics windows' own
// "Save Image Area" (`saveclientareabydialog`).
//
// Sizes are kept in pixels; the fields show them in the chosen units.
// Every rounding is to the nearest integer with ties to even.  Typed sizes
// are never refused: they are brought into their limits and a corrected
// field is shown once before the dialog can close.
//
// The dialog's choices outlive one use (`grsavestate`, one per process).
// GUI thread.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <string>

namespace zm {

class Tgraphwin;

enum grunits : int32_t { unitpixels = 0, unitcm96, unitin96, unitcm300, unitin300 };
enum grfiletype : int32_t { filebmp = 0, filejpeg, fileclipboard };

// The field text of `text` in `units` as pixels (unreadable text reads 0).
int32_t texttopixels(const QString& text, int32_t units);
// `pixels` as the field text in `units` ("2.646": three decimals).
QString pixelstotext(int32_t pixels, int32_t units);
// JPEG quality of the dialog's quality entries (Highest 100 ... Smallest 10).
int32_t qualityofentry(int32_t entry);

struct grsavestate {
    int32_t width = 0, height = 0;
    int32_t proposedwidth = 0, proposedheight = 0;  // height -1: follows width
    int32_t minwidth = 0, maxwidth = 0, minheight = 0, maxheight = 0;
    bool fixed = false;
    bool square = false;
    bool widthedited = false, heightedited = false;
    bool widthcorrected = false, heightcorrected = false;
    std::string helppage;
    bool used = false;  // shown once already
    int32_t units = unitpixels;
    int32_t filetype = filebmp;
    int32_t quality = 0;  // entry of the quality list
    bool keepaspect = false;
    // Sets limits, proposals and page for the next showing.
    void set(int32_t minw, int32_t maxw, int32_t minh, int32_t maxh, int32_t propw, int32_t proph,
             const std::string& page);
};
// The process's dialog choices.
grsavestate& grsavechoices();

// Outside pieces of a save, replaceable by tests: the file-save dialog
// (empty: cancelled) and the boxes.
struct grsaveservices {
    std::function<QString(bool jpeg)> askfilename;
    std::function<void(const QString&)> errorbox;
    std::function<void(const QString&)> infobox;
};
grsaveservices& grsaveoutside();

class TGrSaveFrm : public QDialog {
    Q_OBJECT
public:
    explicit TGrSaveFrm(grsavestate& state, QWidget* parent = nullptr);
    // `FormShow`.
    void prepare();
    void checkwidth();
    void checkheight();
    void okclick();
    void setwidthfromaspect();
    void setheightfromaspect();
    void setsizeasonscreen();
    void setunits(int32_t units);
    void setfiletype(int32_t type);

    QLineEdit* SizeXEdit;
    QLineEdit* SizeYEdit;
    QComboBox* GrUnitsCombo;
    QCheckBox* KeepAspectCheck;
    QComboBox* GrFileTypeCombo;
    QLabel* QualityLabel;
    QComboBox* GrSaveQualityCombo;
    QPushButton* OkBut;
    QPushButton* CancelBut;
    QPushButton* HelpBut;
    QAction* widthaspectitem;
    QAction* heightaspectitem;
    QAction* screensizeitem;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Checks the width field (or the height field): empty takes the least,
    // the limits clamp, the other side follows with "Keep aspect ratio".
    void checkfield(bool widthfield);
    void showsize();
    void store();
    grsavestate& s_;
    bool filling_ = false;
};

// Saves `image` by the chosen file type to `path` (BMP, JPEG) or to the
// clipboard; a failure says so.
void SaveImage(const QImage& image, const QString& path);

// The services the engine reaches through its host callbacks (the size
// question is `EngineGetSaveGrWinAreaData`, host_callbacks.h).
void SaveGrWinAreaByDialog(Tgraphwin* window, int32_t left, int32_t top, int32_t right, int32_t bottom);
void SaveGrWinAreaJpeg(Tgraphwin* window, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       const QString& path, int32_t qualitycode);
// "Save Image Area" of a graphics window: the whole client area, after the
// question whether to save the whole window.
void saveclientareabydialog(Tgraphwin* window);

}  // namespace zm
