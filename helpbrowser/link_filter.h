// Which addresses the help window loads itself and which it hands to the
// desktop's web browser.
//
//   - a file under the help folder (compared by canonical path, so ".." and
//     symbolic links cannot lead out of it) loads inside;
//   - http and https load inside only for the host 127.0.0.1 exactly (a
//     help server on this machine), any other host opens outside;
//   - a "file:///" page that the front end asks for opens outside, and only
//     when it names an .htm or .html file;
//   - everything else (other files, other schemes) is neither loaded nor
//     passed on.
//
// Threads: any; no state.
#pragma once

#include <QString>
#include <QUrl>

namespace mirevant {

enum class linkaction { load, outside, refuse };

// `helpfolder` is the help folder's canonical path (empty: none, so no file
// loads inside); `requestedfile` marks a "file:///" page of a request.
linkaction filterlink(const QUrl& url, const QString& helpfolder, bool requestedfile = false);

// The help folder of a top page: the canonical path of its folder, or
// empty when it has none.
QString helpfolderof(const QString& toppage);

// The address of a page as the protocol names it: "http://", "https://" and
// "file:" addresses as they are, anything else a local path (a "#" part is
// kept as the fragment).
QUrl pageurl(const QString& page);

}  // namespace mirevant
