// The modal boxes of the front end: messages, questions, text prompts and
// user menus shown for the engine, and the front end's own error,
// warning and information boxes.  Every text is shown as plain text; the
// front end's "\r" line breaks become line ends.
//
// Headless answering: on the offscreen platform nobody can answer, so each
// box is answered as if its default button had been pressed (OK, Yes, the
// first option, the value as given) and what was answered is written to
// the text log and to standard error.  `setheadlessanswers` turns this on
// or off (it starts on exactly when the platform is "offscreen").
//
// Every function counts the shown box in `fs.DialogsShown`.  GUI thread.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace zm {

// The window a prompt belongs to: the engine dialog window that is asking
// (its modal loop runs), else the active modal window, else the active
// window (never the about window, which goes away on a click), else the
// main window.  A prompt opens above it and modal to it.
QWidget* askerwindow();
// Makes `prompt` modal to the program and lifts it into the stay-on-top
// layer: no stay-on-top form (the about window, the end-of-run message, an
// engine dialog) may cover a question the user has to answer.  Before show.
void raiseprompt(QWidget* prompt);

// The file, folder and colour prompts, each above `asker` (default: the
// asking window).  Empty results (an invalid colour) when cancelled.
QStringList askopenfiles(const QString& caption, const QString& start, const QString& filter,
                         QWidget* asker = nullptr);
QString askopenfile(const QString& caption, const QString& start, const QString& filter, QWidget* asker = nullptr);
// `suffix` (without the dot) is added to a name typed without one.
QString asksavefile(const QString& caption, const QString& start, const QString& filter, const QString& suffix,
                    QWidget* asker = nullptr);
QString askfolder(const QString& caption, QWidget* asker = nullptr);
QColor askcolour(const QColor& initial, QWidget* asker = nullptr);

void setheadlessanswers(bool on);
bool headlessanswers();
// Writes one line about an automatic answer to the text log and stderr.
void reportheadlessanswer(const QString& line);

void showerrorbox(const QString& text);
void showwarningbox(const QString& text);
void showinfobox(const QString& text);
// A confirmation with Yes and No; true for Yes.
bool askconfirmation(const QString& text);

// The engine's message box and question (with an optional help page).
void ShowMsgDialog(const QString& text, const std::string& helppage);
bool ShowYesNoDialog(const QString& text, const std::string& helppage);
// The text prompt: true with the entered text, false when cancelled.
bool ShowGetTextDialog(const QString& prompt, QString& value);
// A user menu: title, message and options; the chosen index or -1.
int32_t ShowUserMenu(const QString& title, const QString& message, const std::vector<QString>& options);

}  // namespace zm
