// The four small modal forms through which the engine talks to the user:
// the message (`TMsgHelpDialog`), the question (`TYnHelpDialog`), the
// one-line text prompt (`TGetTxtForm`) and the user menu (`TUserMenuForm`).
//
// Message and question carry an optional help page (a path relative to the
// help folder); Help and F1 open it, or the main window's context help
// when there is none.  Labels are plain text; the engine's "\r" breaks
// lines.  The forms are laid out by hand so that their sizes follow the
// label as the product always had them (at least 234 x 131 for a message,
// 249 x 131 for a question).
//
// Each form is built for one use and shown modally; what must outlive a
// use (the user menu's position) is kept in `usermenuplace`.  GUI thread.
#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPoint>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QMessageBox;

namespace zm {

// Modal results shared by the front end's forms.
enum modalresult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrYes = 6, mrNo = 7 };

// A key pressed without modifiers (keypad aside); a key with Ctrl alone.
bool isplainkey(const QKeyEvent* k, int key);
bool isctrlkey(const QKeyEvent* k, int key);

// The front end's "\r" line breaks as line ends.
QString breaklines(const QString& text);
// A message box at least as wide as its caption needs, so that the window
// manager need not shorten the caption ("Error: Invalid Value").
void fitcaption(QMessageBox& box);

// Centres a window on the primary screen's free area; a window taller or
// wider than that area keeps its top-left corner (its title bar) on it.
void centreonscreen(QWidget* w);

// Opens `page` in the help browser, or the main window's context help when
// `page` is empty.
void openhelppage(const std::string& page);
// F10: shows or hides the main window's wizard buttons.
void togglewizardbuttons();

// Common frame of the message and question forms: picture, label, button
// panel along the bottom.
class helpmsgform : public QDialog {
    Q_OBJECT
public:
    QLabel* label() { return label_; }
    QPushButton* helpbutton() { return help_; }
    QWidget* buttonpanel() { return panel_; }
    const std::string& helppage() const { return page_; }

protected:
    helpmsgform(const QString& caption, int32_t minwidth, QWidget* parent);
    // Takes the text and page and sizes the form: width the larger of the
    // least width and label left + label width + 20, height the larger of
    // 131 and label top + label height + 90.
    void settext(const QString& text, const std::string& page);
    void keyPressEvent(QKeyEvent*) override;
    // The button that takes the focus back after help.
    virtual QPushButton* focusbutton() = 0;
    void showhelp();

    QLabel* picture_;
    QLabel* label_;
    QWidget* panel_;
    QPushButton* help_;
    std::string page_;
    int32_t minwidth_;
};

class TMsgHelpDialog : public helpmsgform {
    Q_OBJECT
public:
    explicit TMsgHelpDialog(QWidget* parent = nullptr);
    // `FormShow`: text, page, size and button places.
    void prepare(const QString& text, const std::string& page);
    QPushButton* okbutton() { return ok_; }

protected:
    QPushButton* focusbutton() override { return ok_; }

private:
    QPushButton* ok_;
};

class TYnHelpDialog : public helpmsgform {
    Q_OBJECT
public:
    explicit TYnHelpDialog(QWidget* parent = nullptr);
    void prepare(const QString& text, const std::string& page);
    QPushButton* yesbutton() { return yes_; }
    QPushButton* nobutton() { return no_; }
    // Every way of closing but Yes counts as No.
    void reject() override;

protected:
    QPushButton* focusbutton() override { return yes_; }
    // Y and N answer as the buttons' underlined letters promise, with or
    // without Alt.
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPushButton* yes_;
    QPushButton* no_;
};

class TGetTxtForm : public QDialog {
    Q_OBJECT
public:
    explicit TGetTxtForm(QWidget* parent = nullptr);
    // Prompt (its first 128 characters shown) and start value (its first
    // 255 characters).
    void prepare(const QString& prompt, const QString& value);
    // The edited text, at most 255 characters.
    QString resulttext() const;
    // Escape and the window's close are Cancel.
    void reject() override { done(mrCancel); }
    QLabel* GetTxtLabel;
    QLineEdit* GetTxtEdit;
    QPushButton* okbutton() { return ok_; }

private:
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Where the user menu stands (the preferences file's "[UsrMenu]"); null
// point: not placed yet, the window system places it.
QPoint& usermenuplace();

class TUserMenuForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t itemheight = 15;
    static constexpr int32_t maxoptions = 130;
    explicit TUserMenuForm(QWidget* parent = nullptr);
    // `SetMenu`: caption from title and message, the options (at most
    // `maxoptions`), the first selected, client height options x 15 (the
    // list scrolls when that passes the screen).
    void SetMenu(const QString& title, const QString& message, const std::vector<QString>& options);
    // `RunModal`: -1 at once when the program quits after the run; else the
    // chosen index, or -1 after a confirmed Abort.  `confirmabort` answers
    // "Abort immediately and lose all data?" (true: Yes).
    int32_t RunModal(const std::function<bool()>& confirmabort);
    // `Execute`.
    int32_t Execute(const QString& title, const QString& message, const std::vector<QString>& options);
    QListWidget* ListBox1;
    int32_t chosen() const { return chosen_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void moveEvent(QMoveEvent*) override;

private:
    void choose(int32_t index);
    int32_t chosen_ = -1;
};

}  // namespace zm
