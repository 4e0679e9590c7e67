/*
 * Encodes a picture into a QSaveFile and commits it, reporting a failure at any step as one plain
 * false, and maps quality codes to JPEG percentages.
 */
#include "frontend/image_files.h"

#include <QFile>
#include <QSaveFile>

#include "frontend/save_file.h"


namespace zm {

bool writeimagefile(const QImage& image, const QString& path, const char* format, int quality) {
    if (image.isNull() || path.isEmpty()) return false;
    QSaveFile file;  // a temporary file beside the target, renamed at commit
    if (!opensavefile(file, path)) return false;
    if (!image.save(&file, format, quality)) {
        // A partly encoded picture is dropped here, so it cannot reach the target.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int jpegquality(int32_t code) {
    if (code == 0) return 10;
    if (code == 1) return 50;
    return 100;
}

}  // namespace zm
