/*
 * Converts texts and paths between the engine's bytes and QString. Decoding tries strict UTF-8
 * first and falls back on an error; encoding has no such choice.
 */
#include "frontend/engine_text.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>

namespace zm {

QString fromengine(const char* text) {
    if (!text) return {};
    const QByteArray bytes(text, static_cast<qsizetype>(std::strlen(text)));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError()) return s;
    // Latin-1 gives every byte a character, so this fallback cannot fail.
    return QString::fromLatin1(bytes);
}

// Going through `c_str` ends the text at its first zero byte.
QString fromengine(const std::string& text) { return fromengine(text.c_str()); }

std::string toengine(const QString& text) { return text.toUtf8().toStdString(); }

std::string pathtoengine(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString pathfromengine(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

QString plaintooltip(const QString& text) {
    if (text.isEmpty()) return text;
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

}  // namespace zm
