// The wizard panel at the top of the main window: eleven picture buttons
// (Open, Project, Run, Hold, Stop, Save, Exit, View, Info, and the small
// best / previous / next buttons), their grey outlines, the hide button,
// the context-help toggle and the explanation area with its two headings
// and six text lines.  It shows what `presentwizardstate` decided; the main
// window connects the buttons to its commands.  GUI thread.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <map>
#include <vector>
#include <string>

#include "frontend/wizard_state.h"

namespace zm {

class WizardPanel : public QWidget {
    Q_OBJECT
public:
    explicit WizardPanel(QWidget* parent);

    // The buttons by their names (MainWizOpenBut, MainWizProjBut,
    // MainWizRunBut, MainWizHoldBut, MainWizStopBut, MainWizSaveBut,
    // MainWizExitBut, MainWizViewBut, MainWizInfoBut, MainWizViewBestBut,
    // MainWizViewPrevBut, MainWizViewNextBut, SpeedButton1, MainWizHelpBut).
    QToolButton* button(const std::string& name) const;
    // The look last given to a big button.
    buttonlook look(const std::string& name) const;
    void setlook(const std::string& name, buttonlook look);
    // Whether the button is flat (its outline then shows).
    bool flat(const std::string& name) const;
    QFrame* outline(const std::string& name) const;

    void settexts(const explaintexts& texts);
    QString text(int32_t line) const;  // 0..5
    void setexplanationshown(bool shown);
    bool explanationshown() const;
    // Outlines follow the flatness of their buttons.
    void updateoutlines();
    // Moves the row (the external-data layout shifts it by 56 pixels).
    void shiftbuttons(const std::vector<std::string>& names, int32_t dx);

protected:
    void changeEvent(QEvent* e) override;

private:
    void fitheadings();
    QToolButton* makebutton(const std::string& name, const QString& caption, int x, int y, int w, int h,
                            const QString& hint);
    std::map<std::string, QToolButton*> buttons_;
    std::map<std::string, buttonlook> looks_;
    std::map<std::string, QFrame*> outlines_;
    std::array<QLabel*, 2> headings_{};
    std::array<QLabel*, 6> lines_{};
    QWidget* row_ = nullptr;
    QWidget* explain_ = nullptr;
};

}  // namespace zm
