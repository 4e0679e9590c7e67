// The front end's own saves (settings, pictures, files the engine hands it)
// under the program's save rule: through a link the file the link names is
// replaced and the link stays; a file the user may not write is refused and
// keeps its content.
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "frontend/host_callbacks.h"
#include "frontend/image_files.h"
#include "frontend/preferences_file.h"

using namespace zm;
namespace fs = std::filesystem;

namespace {

std::string contentof(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

class save_file_test : public QObject {
    Q_OBJECT
private slots:
    void everyWriterFollowsLinksAndRefusesFilesTheUserMayNotWrite();
};

void save_file_test::everyWriterFollowsLinksAndRefusesFilesTheUserMayNotWrite() {
    const struct {
        const char* name;
        std::function<bool(const std::string&)> save;
    } writers[] = {
        {"settings",
         [](const std::string& p) {
             std::string why;
             return savefilewhole(p, "new", why);
         }},
        {"picture",
         [](const std::string& p) {
             QImage image(4, 3, QImage::Format_RGB32);
             image.fill(Qt::red);
             return writeimagefile(image, QString::fromStdString(p), "PNG", -1);
         }},
        {"engine file", [](const std::string& p) { return EngineWriteLocalFile(p.c_str(), "new", 3) == 3; }},
    };
    const struct {
        const char* what;
        bool link;      // saved through a link in another folder
        mode_t mode;    // the mode of the file there before
        bool saved;
    } cases[] = {
        {"a plain file", false, 0644, true},
        {"a link", true, 0644, true},
        {"a file of mode 0444", false, 0444, false},
        {"a link to a file of mode 0444", true, 0444, false},
    };
    for (const auto& w : writers) {
        for (const auto& c : cases) {
            const QByteArray label = QByteArray(w.name) + ", " + c.what;
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            const std::string root = dir.path().toStdString();
            fs::create_directory(root + "/a");
            fs::create_directory(root + "/b");
            const std::string real = root + "/b/real.out";
            std::ofstream(real) << "old";
            fs::permissions(real, fs::perms(c.mode));
            const std::string path = c.link ? root + "/a/link.out" : real;
            if (c.link) fs::create_symlink(real, path);

            QVERIFY2(w.save(path) == c.saved, label.constData());
            QVERIFY2((contentof(real) == "old") == !c.saved, label.constData());
            if (c.link) QVERIFY2(fs::is_symlink(path), label.constData());
            // Nothing else is left in either folder.
            const auto count = [](const std::string& folder) {
                return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
            };
            QVERIFY2(count(root + "/a") == (c.link ? 1 : 0), label.constData());
            QVERIFY2(count(root + "/b") == 1, label.constData());
            fs::permissions(real, fs::perms(0644));
        }
    }
}

QTEST_MAIN(save_file_test)
#include "save_file_test.moc"
