// The analysis selection (`TMainChoiceForm`, "Analysis Selection") through
// which the engine asks which analysis the user wants
// (`EngineGetMainChoice`, host_callbacks.h): four pages, one per analysis,
// and Start, Cancel (only when offered), Abort and Help.
//
// Results: the page 0 to 3 for Start, 255 for Cancel, 254 for Abort.  The
// page last chosen is remembered (the preferences file's "[MainChoice]").
// GUI thread.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>

#include <cstdint>

namespace zm {

class TMainChoiceForm : public QDialog {
    Q_OBJECT
public:
    explicit TMainChoiceForm(QWidget* parent = nullptr);
    // `FormShow`: Cancel shown when offered, Abort at 323 beside it or at
    // 267 alone, the remembered page.
    void prepare(bool canceloffered);
    // `RunModal`: the page (0 to 3), -1 Cancel or -2 Abort; -2 at once while
    // the program shuts down.
    int32_t RunModal(bool canceloffered);
    // The page remembered between uses and in the preferences file.
    static int32_t& rememberedpage();

    QTabWidget* PageControl;
    QPushButton* StartBut;
    QPushButton* CancelBut;
    QPushButton* AbortBut;
    QPushButton* HelpBut;

protected:
    void keyPressEvent(QKeyEvent*) override;
    void reject() override;
};

}  // namespace zm
