// Saving pictures of the graphics windows: every image file is written to
// a temporary file in the same folder and renamed over the target only when
// complete, so a failed save leaves the old file as it was.
//
// GUI thread.
#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace zm {

// Writes `image` in `format` ("PNG", "JPG", "BMP") with `quality` (-1:
// the format's default); false when any step failed.
bool writeimagefile(const QImage& image, const QString& path, const char* format, int quality);

// JPEG quality of the engine's codes: 0 -> 10, 1 -> 50, other -> 100.
int jpegquality(int32_t code);

}  // namespace zm
