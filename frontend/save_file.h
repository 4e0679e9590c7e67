// Opening the front end's own saves (pictures, settings, files the engine
// asks it to write) under the rule every writer of the program shares
// (platform/files/save_target.h): through a symbolic link the file the link
// names is replaced and the link stays; an existing file the user may not
// write is refused and stays as it was.  The save itself is a `QSaveFile`: a
// temporary file in the target's folder, renamed over it at commit.
//
// Any thread (no widget is touched).
#pragma once

#include <QSaveFile>
#include <QString>

namespace zm {

// Opens `file` for writing a new content of `path`; false (and `why`, when
// given, says why) when the save is refused or cannot start.
bool opensavefile(QSaveFile& file, const QString& path, QString* why = nullptr);

}  // namespace zm
