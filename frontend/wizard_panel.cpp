#include "frontend/wizard_panel.h"

#include <QFont>

#include <algorithm>

namespace zm {

WizardPanel::WizardPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("MainWizardPanel");
    setFixedHeight(155);
    struct def {
        const char* name;
        const char* caption;
        int x, y, w, h;
        const char* hint;
        const char* outline;
    };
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
            auto* o = new QFrame(this);
            o->setObjectName(d.outline);
            o->setFrameShape(QFrame::Box);
            o->setStyleSheet("QFrame { color: grey; }");
            o->setGeometry(d.x, d.y, d.w, d.h);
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
    button("SpeedButton1")->setAutoRaise(true);
    button("MainWizHelpBut")->setCheckable(true);
    button("MainWizHelpBut")->setChecked(true);

    explain_ = new QWidget(this);
    explain_->setObjectName("ExplainPanel");
    explain_->setGeometry(0, 50, 422, 105);
    auto* head1 = new QLabel("What is going on", explain_);
    auto* head2 = new QLabel("What to do next", explain_);
    for (QLabel* h : {head1, head2}) {
        QFont f = h->font();
        f.setBold(true);
        f.setPointSize(9);
        h->setFont(f);
        h->setStyleSheet("QLabel { color: navy; }");
    }
    head1->setObjectName("ExplainLabel1");
    head2->setObjectName("ExplainLabel2");
    head1->move(2, 6);
    head2->move(2, 54);
    const int pos[6][3] = {{114, 6, 303}, {2, 22, 415}, {2, 38, 415}, {114, 54, 303}, {2, 70, 415}, {2, 86, 415}};
    for (size_t i = 0; i < 6; ++i) {
        auto* l = new QLabel(explain_);
        l->setObjectName(QString("ExplainText%1").arg(i + 1));
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(pos[i][0], pos[i][1], std::max(pos[i][2], 422 - pos[i][0]), 16);
        lines_[i] = l;
    }
    updateoutlines();
}

QToolButton* WizardPanel::makebutton(const std::string& name, const QString& caption, int x, int y, int w, int h,
                                     const QString& hint) {
    auto* b = new QToolButton(this);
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
    looks_[name] = look;
    switch (look) {
        case buttonlook::on:
            b->setEnabled(true);
            b->setAutoRaise(false);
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

void WizardPanel::setexplanationshown(bool shown) {
    explain_->setVisible(shown);
    setFixedHeight(shown ? 155 : 50);
}

bool WizardPanel::explanationshown() const { return !explain_->isHidden(); }

void WizardPanel::updateoutlines() {
    for (auto& [name, o] : outlines_) {
        QToolButton* b = button(name);
        if (name == "MainWizOpenBut") {
            o->setVisible(b->autoRaise() && !b->isHidden());
        } else if (name == "MainWizProjBut") {
            o->setVisible(!b->isHidden());
        } else {
            o->setVisible(b->autoRaise());
        }
    }
}

void WizardPanel::shiftbuttons(const std::vector<std::string>& names, int32_t dx) {
    for (const std::string& n : names) {
        if (QToolButton* b = button(n)) b->move(b->x() + dx, b->y());
        if (QFrame* o = outline(n)) o->move(button(n)->x(), o->y());
    }
    explain_->move(explain_->x(), explain_->y());
}

}  // namespace zm
