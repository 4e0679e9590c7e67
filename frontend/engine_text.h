// Texts between the engine (8-bit bytes) and Qt (QString).
//
// The engine's own texts are ASCII; user and file text passes through it
// unchanged.  A text is shown as UTF-8 when it is valid UTF-8, else as
// Latin-1.  Texts and paths go back to the engine as UTF-8 bytes (paths in
// the file system's encoding).
//
// Pure functions: any thread.
#pragma once

#include <QString>

#include <string>

namespace zm {

QString fromengine(const char* text);
QString fromengine(const std::string& text);
std::string toengine(const QString& text);
std::string pathtoengine(const QString& path);
QString pathfromengine(const std::string& path);
// A tool tip that shows `text` as it is: tool tips would otherwise take a
// text that looks like markup as rich text.
QString plaintooltip(const QString& text);

}  // namespace zm
