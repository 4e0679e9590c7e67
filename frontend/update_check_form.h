// The "Check for Update" window (`TNetVerForm`) and its check thread
// (`NetVerThread`): the user asks the update service for the latest build,
// directly or through a proxy; the engine's interactive check (`netversion`)
// runs on a thread of its own so that the window stays usable, and writes
// its progress into the text log.
//
// The proxy settings are the front end's (`updateproxy`): read from
// "intr.txt" in the settings folder on first use, updated by every check
// and written back with the preferences.
//
// GUI thread, but for the check thread, which touches the window only
// through queued calls and never once the program is closing.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>

#include "frontend/preferences_file.h"

namespace zm {

struct updateproxysettings : proxysettings {
    // The system proxy found by the about window (empty when none).
    std::string systemhost, systemport;
    bool changed = false;  // a check stored the window's values
};
updateproxysettings& updateproxy();
// The settings a check stored, or null when no check ran (the file keeps
// what it holds, such as the setup program's values).
const updateproxysettings* changedupdateproxy();

class TNetVerForm : public QDialog {
    Q_OBJECT
public:
    explicit TNetVerForm(QWidget* parent = nullptr);
    // `CheckBut`: starts one check thread.
    void startcheck();
    // The end of a check (on the GUI thread): `build` null when the service
    // gave no build.
    void showanswer(const std::string* build, const std::string& version);
    void applyradio();

    QRadioButton* DirectRadio;
    QRadioButton* ProxyRadio;
    QLabel* IPLabel;
    QLineEdit* IPEdit;
    QLabel* PortLabel;
    QLineEdit* PortEdit;
    QLabel* ProdNameLabel;
    QLabel* NetVerText;
    QLabel* NetVerStatus;
    QPushButton* CheckBut;
    QPushButton* CancelBut;

protected:
    void showEvent(QShowEvent*) override;

private:
    bool shown_ = false;
};

// The program's update-check window (a child of the main window).
TNetVerForm* updatecheckform();

}  // namespace zm
