/*
 * Resolves the path to the file really written, refuses one that may not be replaced, and only
 * then opens the temporary file, so the old content stays until the caller commits.
 */
#include "frontend/save_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include "platform/files/save_target.h"

namespace zm {

bool opensavefile(QSaveFile& file, const QString& path, QString* why) {
    const std::string target = plat::files::savetarget(QFile::encodeName(path).toStdString());
    if (target.empty() || !plat::files::mayreplace(target)) {
        if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    file.setFileName(QFile::decodeName(target.c_str()));
    if (!file.open(QIODevice::WriteOnly)) {
        if (why) *why = file.errorString();
        return false;
    }
    return true;
}

}  // namespace zm
