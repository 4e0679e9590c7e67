// The setup program's windows: the disclaimer (`TDisclaim`, the main form),
// the four-step wizard (`TMForm`) and its message form (`TMessageDial`).
//
// Step 1 greets, step 2 takes the install folder (default
// $XDG_DATA_HOME/Vornhale/Zelmarinth; created by the install when missing),
// step 3 takes GeneSpring's program folder (typed, browsed, found by the
// scan, or skipped), step 4 shows the installation report.
//
// Threads: GUI thread.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pellisto {

class TAutoScan;

class TMessageDial : public QDialog {
    Q_OBJECT
public:
    explicit TMessageDial(QWidget* parent);
    QPlainTextEdit* MessageText;
    QPushButton* OkMessage;
};

class TMForm : public QWidget {
    Q_OBJECT
public:
    // `medium`: the setup medium's root (the installed tree the program
    // came with).
    explicit TMForm(const std::string& medium);
    ~TMForm() override;

    // Every message of the wizard and the install: the message form, run
    // modally unless `modalmessages` is off (tests), and kept in `messages`.
    void ShowMessageDial(const QString& title, const QString& text);
    // The folder picker; the chosen folder or empty.  Tests set `picker`.
    QString PickFolder(const QString& title);
    // Whether the folder can be entered.
    bool EnterFolder(const QString& path);
    // The install routine; true on failure.
    bool Install();

    void NextStep1Click();
    void NextStep2Click();
    void BackStep2Click();
    void BackStep3Click();
    void Step2BrowseClick();
    void Step3BrowseClick();
    void AutoScanButClick();
    void NextStep3Click();
    void SkipClick();

    QTabWidget* MainCtrl;
    QWidget* Step1;
    QWidget* Step2;
    QWidget* Step3;
    QWidget* Step4;
    QLabel* VersionText;
    QPushButton* QuitButton;
    QPushButton* NextStep1;
    QLineEdit* KvPathEdit;
    QToolButton* Step2Browse;
    QPushButton* BackStep2;
    QPushButton* NextStep2;
    QLineEdit* GSPathEdit;
    QToolButton* Step3Browse;
    QPushButton* BackStep3;
    QPushButton* AutoScanBut;
    QPushButton* BitBtn1;  // Skip
    QPushButton* NextStep3;
    QPlainTextEdit* MemoLog;
    TAutoScan* autoscan;
    TMessageDial* messagedial;

    bool modalmessages = true;
    std::vector<std::pair<QString, QString>> messages;
    std::function<QString(const QString& title)> picker;
    // Where intr.txt goes (the settings folder); tests may change it.
    std::string settingsfolder;

private:
    void showstep(QWidget* page);
    void afterinstall(bool failed);

    std::string medium_;
};

class TDisclaim : public QWidget {
    Q_OBJECT
public:
    explicit TDisclaim(TMForm* wizard);
    QPlainTextEdit* MemoDisc;
    QPushButton* ButtonQuit;
    QPushButton* ButtonAgree;

private:
    TMForm* wizard_;
};

}  // namespace pellisto
