// The GeneSpring folder scan's dialogs: `TAutoScan` (the file system to
// walk, the walk's counters, Scan and Cancel) and `TFoundOneForm` (a copy
// found: link to it, go on, or cancel), and the walk's thread (`ScanDisk`).
//
// The walk runs on a thread of its own; every change of the dialog, the
// found-one dialog and the messages run on the GUI thread through blocking
// queued calls (the walk waits for each).  Cancel sets the stop flag, which
// the walk reads before every entry.
//
// Threads: the dialogs on the GUI thread; the walk on its thread.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <functional>
#include <thread>

#include "setup/disk_scan.h"

namespace pellisto {

class TMForm;

class TFoundOneForm : public QDialog {
    Q_OBJECT
public:
    explicit TFoundOneForm(QWidget* parent);
    QLineEdit* DirScan;
    QPushButton* BitBtn4;  // Cancel
    QPushButton* NoUpdate;
    QPushButton* YesUpdate;
};

class TAutoScan : public QDialog {
    Q_OBJECT
public:
    explicit TAutoScan(TMForm* wizard);
    ~TAutoScan() override;

    // `FillDrives`: the file systems to offer, the first selected.
    void FillDrives();
    void FillDrives(const std::vector<scanroot>& roots);
    void AutoScanButClick();
    void BitBtn4Click();
    // Whether a walk is still running.
    bool scanning() const { return running_.load(); }

    // Answers the found-one dialog without showing it (tests): 2 Yes, 1 No,
    // 0 Cancel.
    std::function<int(const QString& programs)> answer;

    QComboBox* ComboDriveKv;
    QLineEdit* DirScan;
    QLineEdit* DirLevel;
    QLineEdit* DirCount;
    QLineEdit* FileCount;
    QPushButton* BitBtn4;  // Cancel
    QPushButton* AutoScanBut;
    TFoundOneForm* foundone;

    int32_t foundcount() const { return scan_.found; }
    int32_t acceptedcount() const { return accepted_; }

private:
    // `ScanDisk::Execute`, on the walk's thread.
    void Execute(std::string root);
    // Runs `f` on the GUI thread and waits for it.
    void ongui(const std::function<void()>& f);
    void finishthread();

    TMForm* wizard_;
    genespringscan scan_;
    std::vector<scanroot> roots_;
    int32_t accepted_ = 0;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace pellisto
