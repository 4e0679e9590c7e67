/*
 * Sorts addresses by scheme, host and, for files, canonical location. pageurl() turns a page name
 * into the URL that filterlink() judges, and helpfolderof() derives the folder that files are
 * compared with. Both sides pass through canonical(), without which the prefix test in isunder()
 * would not hold.
 */
#include "helpbrowser/link_filter.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>

namespace mirevant {
namespace {

// The canonical form of a path that may not exist yet (its existing part
// resolved, the rest appended).
QString canonical(const QString& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path.toStdString(), ec);
    // A path that cannot be resolved becomes empty, which isunder() rejects, so errors end in
    // refuse.
    return ec ? QString() : QString::fromStdString(p.string());
}

bool isunder(const QString& path, const QString& folder) {
    if (folder.isEmpty() || path.isEmpty()) return false;
    if (path == folder) return true;
    // The closing slash keeps "/h/help2/a.htm" from counting as under "/h/help".
    const QString prefix = folder.endsWith('/') ? folder : folder + '/';
    return path.startsWith(prefix);
}

}  // namespace

linkaction filterlink(const QUrl& url, const QString& helpfolder, bool requestedfile) {
    const QString scheme = url.scheme().toLower();
    if (requestedfile) {
        if (scheme != "file" || !url.host().isEmpty()) return linkaction::refuse;
        const QString path = url.path().toLower();
        return path.endsWith(".htm") || path.endsWith(".html") ? linkaction::outside : linkaction::refuse;
    }
    if (scheme == "http" || scheme == "https") {
        if (url.host().isEmpty()) return linkaction::refuse;
        return url.host() == "127.0.0.1" ? linkaction::load : linkaction::outside;
    }
    if (scheme == "file" && url.host().isEmpty())
        return isunder(canonical(url.toLocalFile()), helpfolder) ? linkaction::load : linkaction::refuse;
    return linkaction::refuse;
}

QString helpfolderof(const QString& toppage) {
    if (toppage.isEmpty()) return {};
    const QUrl u = pageurl(toppage);
    if (!u.isLocalFile()) return {};
    return canonical(QFileInfo(u.toLocalFile()).absolutePath());
}

QUrl pageurl(const QString& page) {
    const QString lower = page.left(8).toLower();
    if (lower.startsWith("http://") || lower.startsWith("https://") || lower.startsWith("file:"))
        return QUrl(page, QUrl::TolerantMode);
    // "/h/a.htm#top" is split into the file "/h/a.htm" and the fragment "top"; unsplit, the "#"
    // would become part of the file name.
    const qsizetype hash = page.indexOf('#');
    QUrl u = QUrl::fromLocalFile(QFileInfo(hash < 0 ? page : page.left(hash)).absoluteFilePath());
    if (hash >= 0) u.setFragment(page.mid(hash + 1));
    return u;
}

}  // namespace mirevant
