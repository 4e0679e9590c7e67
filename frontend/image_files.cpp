#include "frontend/image_files.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include "frontend/host_dialogs.h"

namespace zm {

bool writeimagefile(const QImage& image, const QString& path, const char* format, int quality) {
    if (image.isNull() || path.isEmpty()) return false;
    QSaveFile file(path);  // a temporary file beside the target, renamed at commit
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, format, quality)) {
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

void saveareabydialog(QWidget* parent, const QImage& image) {
    if (image.isNull()) return;
    const QString path = QFileDialog::getSaveFileName(parent, "Save Image Area", QString(),
                                                      "PNG images (*.png);;JPEG images (*.jpg);;Bitmaps (*.bmp)");
    if (path.isEmpty()) return;
    const QString ext = QFileInfo(path).suffix().toLower();
    const char* format = ext == "jpg" || ext == "jpeg" ? "JPG" : ext == "bmp" ? "BMP" : "PNG";
    if (!writeimagefile(image, path, format, -1)) showerrorbox("Can't write " + path + ".");
}

}  // namespace zm
