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

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace zm {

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
