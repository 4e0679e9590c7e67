/*
 * Builds a panel with a row of hand-placed buttons above a six-line explanation area, and lets
 * callers change both by button name or line number. Buttons, their recorded looks and their
 * outline frames sit in maps keyed by the button's object name. setlook changes a button but not
 * its outline, so updateoutlines has to run after looks or visibility change. Looking up an
 * unknown name gives null or a neutral value, while the constructor uses the names of its own
 * table unchecked.
 */
#include "frontend/wizard_panel.h"

#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QVBoxLayout>

namespace zm {

WizardPanel::WizardPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("MainWizardPanel");
    // As high as the button row and the explanation area ask for.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The picture buttons keep their places in a row 50 pixels high.
    row_ = new QWidget(this);
    row_->setFixedHeight(50);
    column->addWidget(row_);
    struct def {
        const char* name;
        const char* caption;
        int x, y, w, h;
        const char* hint;
        const char* outline;
    };
    // A null outline means that no frame is made. Places may overlap: Open and Project both start
    // at x 30, and both begin hidden.
    const def defs[] = {
        {"MainWizOpenBut", "Open", 30, 0, 49, 49, "Open File (Ctrl-O, Right-click for recent and Clipboard)",
         "MainWizOpenContour"},
        {"MainWizProjBut", "Project", 30, 6, 49, 49, "Run the Project Explorer (Ctrl-Shift-O)", "MainWizProjContour"},
        {"MainWizRunBut", "Run", 86, 0, 49, 49, "Execute/optimize (Ctrl-E)", "MainWizRunContour"},
        {"MainWizHoldBut", "Hold", 142, 0, 49, 49, "Hold/Unhold (F9)", "MainWizHoldContour"},
        {"MainWizStopBut", "Stop", 198, 0, 49, 49, "Stop (ESC)", "MainWizStopContour"},
        {"MainWizSaveBut", "Save", 254, 0, 49, 49, "Save results (Ctrl-S)", "MainWizSaveContour"},
        {"MainWizExitBut", "Exit", 312, 0, 49, 49, "Abort/Quit (Ctrl-Q)", "MainWizExitContour"},
        {"MainWizViewBut", "View", 320, 0, 49, 49, "View Population (Ctrl-P)", nullptr},
        {"MainWizInfoBut", "Info", 368, 0, 49, 49, "Show info window (Ctrl-I)", "MainWizInfoContour"},
        {"MainWizViewBestBut", "B", 356, 0, 19, 18, "All-time Best (B)", nullptr},
        {"MainWizViewPrevBut", "<", 356, 14, 19, 18, "Previous in Population (Backspace)", nullptr},
        {"MainWizViewNextBut", ">", 356, 31, 19, 18, "Next in Population (Space)", nullptr},
        {"SpeedButton1", "^", 3, 0, 19, 18, "Hide Buttons (F10)", nullptr},
        {"MainWizHelpBut", "?", 3, 30, 19, 19, "Context Help Toggle (Shift-F1)", nullptr},
    };
    for (const def& d : defs) {
        if (d.outline) {
            auto* o = new QFrame(row_);
            o->setObjectName(d.outline);
            o->setFrameShape(QFrame::Box);
            o->setStyleSheet("QFrame { color: grey; }");
            o->setGeometry(d.x, d.y, d.w, d.h);
            // The frame has exactly its button's rectangle, so it must lie beneath the buttons to
            // leave them visible and clickable.
            o->lower();
            outlines_[d.name] = o;
        }
        makebutton(d.name, d.caption, d.x, d.y, d.w, d.h, d.hint);
    }
    // Design states.
    button("MainWizOpenBut")->hide();
    button("MainWizProjBut")->hide();
    button("MainWizViewBut")->hide();
    for (const char* n : {"MainWizViewBestBut", "MainWizViewPrevBut", "MainWizViewNextBut"}) button(n)->hide();
    for (const char* n : {"MainWizRunBut", "MainWizHoldBut", "MainWizStopBut", "MainWizSaveBut", "MainWizViewBut",
                          "MainWizInfoBut"})
        setlook(n, buttonlook::off);
    setlook("MainWizExitBut", buttonlook::on);
    // Set directly, not through setlook, so look still reports on for this button while flat
    // returns true.
    button("SpeedButton1")->setAutoRaise(true);
    // Setting this button on or off through setlook would take the checkable state away, so the
    // toggle is set up directly.
    button("MainWizHelpBut")->setCheckable(true);
    button("MainWizHelpBut")->setChecked(true);

    // The explanation area: a heading with the first line beside it and two
    // lines below, twice.  A layout places them, so every line is as wide
    // and high as its text in the current font; the window grows to fit.
    explain_ = new QWidget(this);
    explain_->setObjectName("ExplainPanel");
    column->addWidget(explain_);
    auto* grid = new QGridLayout(explain_);
    grid->setContentsMargins(2, 6, 5, 3);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    for (size_t i = 0; i < 2; ++i) {
        auto* h = new QLabel(i == 0 ? "What is going on" : "What to do next", explain_);
        h->setObjectName(i == 0 ? "ExplainLabel1" : "ExplainLabel2");
        h->setStyleSheet("QLabel { color: navy; }");
        grid->addWidget(h, static_cast<int>(3 * i), 0);
        headings_[i] = h;
    }
    for (size_t i = 0; i < 6; ++i) {
        auto* l = new QLabel(explain_);
        l->setObjectName(QString("ExplainText%1").arg(i + 1));
        l->setTextFormat(Qt::PlainText);
        const int row = static_cast<int>(i);
        if (i % 3 == 0)
            grid->addWidget(l, row, 1);
        else
            grid->addWidget(l, row, 0, 1, 2);
        lines_[i] = l;
    }
    fitheadings();
    updateoutlines();
}

QToolButton* WizardPanel::makebutton(const std::string& name, const QString& caption, int x, int y, int w, int h,
                                     const QString& hint) {
    auto* b = new QToolButton(row_);
    b->setObjectName(QString::fromStdString(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setGeometry(x, y, w, h);
    buttons_[name] = b;
    looks_[name] = buttonlook::on;
    return b;
}

QToolButton* WizardPanel::button(const std::string& name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

buttonlook WizardPanel::look(const std::string& name) const {
    auto it = looks_.find(name);
    return it == looks_.end() ? buttonlook::unchanged : it->second;
}

void WizardPanel::setlook(const std::string& name, buttonlook look) {
    QToolButton* b = button(name);
    if (!b || look == buttonlook::unchanged) return;
    // Pressed and held put the widget into the same state; only this record tells them apart.
    looks_[name] = look;
    switch (look) {
        case buttonlook::on:
            b->setEnabled(true);
            b->setAutoRaise(false);
            // Also clears the checked state that pressed or held left behind.
            b->setCheckable(false);
            b->setDown(false);
            break;
        case buttonlook::off:
            b->setEnabled(false);
            b->setAutoRaise(true);
            b->setCheckable(false);
            b->setDown(false);
            break;
        case buttonlook::pressed:
        case buttonlook::held:
            b->setEnabled(true);
            b->setAutoRaise(false);
            // Must come before setChecked, which has no effect on a button that is not checkable.
            b->setCheckable(true);
            b->setChecked(true);
            break;
        default: break;
    }
}

bool WizardPanel::flat(const std::string& name) const {
    QToolButton* b = button(name);
    return b && b->autoRaise();
}

QFrame* WizardPanel::outline(const std::string& name) const {
    auto it = outlines_.find(name);
    return it == outlines_.end() ? nullptr : it->second;
}

void WizardPanel::settexts(const explaintexts& texts) {
    for (size_t i = 0; i < 6; ++i) lines_[i]->setText(QString::fromStdString(texts[i]));
}

QString WizardPanel::text(int32_t line) const {
    if (line < 0 || line > 5) return {};
    return lines_[static_cast<size_t>(line)]->text();
}

void WizardPanel::setexplanationshown(bool shown) { explain_->setVisible(shown); }

// isVisible would be false for as long as the panel itself is not shown; isHidden tells whether
// this area was hidden explicitly.
bool WizardPanel::explanationshown() const { return !explain_->isHidden(); }

void WizardPanel::updateoutlines() {
    // Each outline was made together with its button under the same name, so the lookup below
    // finds one. Outlines mark flat buttons, with special rules for the two that start hidden.
    for (auto& [name, o] : outlines_) {
        QToolButton* b = button(name);
        // Open must be flat and not hidden, or an empty frame would remain at the place it shares
        // with Project.
        if (name == "MainWizOpenBut") {
            o->setVisible(b->autoRaise() && !b->isHidden());
        } else if (name == "MainWizProjBut") {
            // Project's frame follows the button's visibility, whatever its look.
            o->setVisible(!b->isHidden());
        } else {
            o->setVisible(b->autoRaise());
        }
    }
}

void WizardPanel::shiftbuttons(const std::vector<std::string>& names, int32_t dx) {
    for (const std::string& n : names) {
        if (QToolButton* b = button(n)) b->move(b->x() + dx, b->y());
        // Copying the button's new x rather than adding dx keeps both aligned: Run at 86 with dx
        // 56 puts both at 142. Moves are relative, so repeated calls add up.
        if (QFrame* o = outline(n)) o->move(button(n)->x(), o->y());
    }
}

// The headings are bold and a quarter larger than the texts, in whatever
// font the panel has now.
void WizardPanel::fitheadings() {
    // Starts from the panel's own font each time, so repeated calls do not compound: 8 points
    // always gives 10.
    QFont f = font();
    f.setBold(true);
    // A font sized in pixels reports a point size of -1; its size is scaled in integers, 13 pixels
    // giving 65 / 4 = 16.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 1.25);
    else
        f.setPixelSize(f.pixelSize() * 5 / 4);
    for (QLabel* h : headings_) h->setFont(f);
}

void WizardPanel::changeEvent(QEvent* e) {
    // Changes the headings' fonts, not the panel's, so it does not trigger itself again.
    if (e->type() == QEvent::FontChange) fitheadings();
    QWidget::changeEvent(e);
}

}  // namespace zm
