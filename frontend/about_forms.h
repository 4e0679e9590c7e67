// The windows of the user's first steps: the about window, which is also
// the start-up screen (`TCopyRightForm`), the full product identifier
// (`TFullProdIdForm`) and the welcome window (`TWelcomeForm`).
//
// The product identity comes from the engine (`softwarename`,
// `releasename`, `globalreleasename`, `buildnumber`).  On its first show the
// about window hands the proxy settings of the update check to the engine:
// the system proxy from the environment (`http_proxy`, then `HTTP_PROXY`)
// and the file "intr.txt" of the settings folder; without that file nothing
// is handed over.
//
// GUI thread.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

#include "engine/korvexa.h"

namespace zm {

// "Zelmarinth  5.3.4   (Build 163)"; without a build number it ends after
// the release.
QString productlabel(const char* software, const char* globalrelease, const char* build);
// "Zelmarinth  <release>/PC15.5.1", or "Unknown" without both names.
QString fullproductid(const char* software, const char* release);

// The system proxy: host and port of `http_proxy` (else `HTTP_PROXY`),
// scheme and user part stripped, split at the last ":".
struct proxyaddress {
    std::string host, port;
};
proxyaddress systemproxy();
// The proxy hand-over of the about window's first show: reads
// "<folder>/intr.txt" and calls `netversion` with mode -2 (third line
// begins with Y or y) or -1; false (nothing handed over) without the file.
// `hand` stands for the engine's `netversion` (tests give their own).
using netversionfn = const char* (*)(const char**, const char*, const char*, const char*, const char*, int8_t);
bool handoverproxy(const std::string& folder, netversionfn hand = &netversion);

// A picture of the product drawn for the forms (`kind` 0 the about window,
// 1 to 4 the pages of the analysis selection).
QPixmap productpicture(int kind, QSize size);

class TFullProdIdForm : public QDialog {
    Q_OBJECT
public:
    explicit TFullProdIdForm(QWidget* parent = nullptr);
    void prepare();
    QLineEdit* FullIdEdit;
    QPushButton* CloseBut;
};

class TCopyRightForm : public QDialog {
    Q_OBJECT
public:
    explicit TCopyRightForm(QWidget* parent = nullptr);
    // Every show: label, panel and client height (187, + 28 with the panel).
    void prepare();
    QLabel* ProductLabel;
    QWidget* ProductPanel;
    // "Close": shown when the window is opened from the Help menu.
    QPushButton* CloseBut;
    // Opens the full product identifier (the label's double click).
    void showfullid();
    // Shows the window as the about box of the Help menu.
    void showabout();

protected:
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;
    // A click or a key on the start-up screen ends it at once; on the
    // about box a click or Escape closes it.
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The about window of the program (created on first use, a child of the
// main window); null without a main window.
TCopyRightForm* aboutform();

class TWelcomeForm : public QDialog {
    Q_OBJECT
public:
    explicit TWelcomeForm(QWidget* parent = nullptr);
    QPushButton* DemoBut;
    QPushButton* CMDemoBut;
    QPushButton* HelpBut;
    QCheckBox* NoWellcomeCheckBox;
    QPushButton* WelcomeStartBut;
    QPushButton* WelcomeAbortBut;
    // The file the main window opens when the window closed with Yes.
    const std::string& demoproject() const { return demo_; }
    void democlick(bool classmarker);
    void abortclick();
    // Started by GeneSpring: the demo buttons open a help page instead
    // (taken from the main window's arguments at creation).
    bool genespring = false;

protected:
    void showEvent(QShowEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void done(int r) override;

private:
    std::string demo_;
};

// The demonstration dataset of the clustering demo: shipped in
// share/zelmarinth/data beside the engine's library or the program, as
// installed or built; empty when it is not there.
std::string demodataset();
// The class-marker demonstration project, found the same way.
std::string democlassmarkerproject();
// Whether the program was started by GeneSpring (an argument "GSPRING",
// "GSPRINGC" or "GSPRINGV").
bool startedbygenespring(const std::vector<std::string>& args);

// The start-up screen: the about window shown at start (not headless),
// hidden by the main window's start-up timer.  `waitforsplash` starts that
// timer and waits, serving events, until the screen has gone.
void showsplash();
void hidesplash();
bool splashshown();
void waitforsplash();

// The welcome phase after the start-up screen: shows the welcome window
// (answered with Start when headless) unless it is switched off.
void showwelcome();

}  // namespace zm
