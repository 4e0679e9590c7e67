// The parameter editor (`TParamEditForm`, "Parameters") and its two value
// forms: `TChoiceListForm` (a choice from a list) and `TValueEditForm`
// ("Parameter Value Modification", a free value).
//
// The editor shows one row per entry (of the selected context when the
// entries are grouped by context): item, current value, new value, and a
// mark on a changed row.  Every accepted value goes to the engine at once
// (`paramentryinput`), which may refuse it; OK asks the engine to check the
// whole set (`paramfullcheck`).  The entry number handed to the engine is
// the entry's place in the input, whatever context is shown.
//
// The engine is reached through `paramengine`, whose default members call
// the engine's exports; tests give their own.  GUI thread.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zm {

struct paraminput {
    struct entry {
        std::string name, value, help;
        int32_t context = 0;
    };
    std::string title;  // caption, optionally "|" and a help page
    std::vector<entry> entries;  // at most 32
    bool readonly = false;
    bool cancelallowed = false;
    bool usecontexts = false;
    std::string contextlabel;
    std::vector<std::string> contextnames;
    int32_t selectedcontext = 0;  // 255: the first
};

struct paramengine {
    // Kind of `entry` (1 choice list, 2 yes/no, else free value) with its
    // choices and their help texts.
    std::function<int32_t(int32_t entry, std::vector<std::string>* choices, std::vector<std::string>* helps)>
        entrytype;
    // Stores a value: an error text, or nothing when accepted.
    std::function<std::optional<std::string>(int32_t entry, const std::string& text, bool force)> entryinput;
    // Checks the whole set for `context`: an error text or nothing.
    std::function<std::optional<std::string>(int32_t context)> fullcheck;
    // The error box titled "Error: Invalid Value", the whole-set error box and
    // the Reset question; each may be replaced by a test.
    std::function<void(const QString& text)> invalidvalue;
    std::function<void(const QString& text)> seterror;
    std::function<bool()> confirmreset;
    // Runs a value form modally; its modal result (tests answer directly).
    std::function<int(QDialog& form)> run;
    // The engine's exports and the product's boxes.
    static paramengine engine();
};

class TValueEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TValueEditForm(QWidget* parent = nullptr);
    void prepare(const QString& name, const QString& current, const QString& start);
    QLabel* currentlabel;
    QLineEdit* Edit1;
    QPushButton* okbutton;
    QPushButton* cancelbutton;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class TChoiceListForm : public QDialog {
    Q_OBJECT
public:
    explicit TChoiceListForm(QWidget* parent = nullptr);
    void prepare(const QString& name, const std::vector<std::string>& choices, const std::vector<std::string>& helps,
                 const std::string& current);
    // The selected choice, or -1 (the current row alone is no choice).
    int selectedrow() const;
    QListWidget* ChoiceListBox;
    QLabel* HelpTextLabel;
    QWidget* helppanel;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showchoicehelp();
    std::vector<std::string> helps_;
};

class TParamEditForm : public QDialog {
    Q_OBJECT
public:
    TParamEditForm(paraminput input, paramengine engine, QWidget* parent = nullptr);
    // `FormShow` (steps 1, 2, 5 to 7; the start-up screen wait and the
    // wizard state are the callback's).
    void prepare();
    // Edits the selected row (double click, Enter).
    void editrow();
    void resetrows(bool ask);
    void backspacerow();
    void okclick();
    void setcontext(int32_t context);
    void reject() override;

    int32_t modifications() const { return modifications_; }
    int32_t selectedcontext() const { return selected_; }
    // The entry shown in `row`.
    int32_t entryofrow(int32_t row) const;
    QString newvalue(int32_t row) const;
    bool marked(int32_t row) const;
    const std::string& helppage() const { return helppage_; }

    QLabel* ContextNameLabel;
    QComboBox* ComboBox1;
    QWidget* contextpanel;
    QTreeWidget* ListView1;
    QLabel* OnlineHelpLabel;
    QWidget* buttonpanel;
    QPushButton* OkBut;
    QPushButton* ResetBut;
    QPushButton* CancelBut;
    QPushButton* AbortBut;
    QPushButton* HelpBut;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuildrows();
    void placecontextpair();
    void setmark(int32_t row, bool on);
    void showrowhelp();
    bool handlekey(QKeyEvent* k);

    paraminput in_;
    paramengine engine_;
    std::vector<int32_t> rowentries_;
    int32_t modifications_ = 0;
    int32_t selected_ = 0;
    std::string helppage_;
};

}  // namespace zm
