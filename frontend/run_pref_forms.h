// Three small windows around a run: the run preferences (`TRunPrefsForm`:
// maximum age, generation step, process priority), the run parameters
// (`TRunParamsForm`: the command-line options) and the magnifier
// (`TMagnifyForm`), which follows the pointer over a graphics window and
// shows the 64 x 64 pixels around it twice enlarged.
//
// GUI thread.
#pragma once

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zm {

// The whole text as a decimal integer (blanks around it allowed), or
// nothing.
std::optional<int32_t> integertext(const QString& text);

// What the run preferences change, replaceable by tests.
struct runprefsengine {
    std::function<void(uint32_t)> setmaxage;
    std::function<void(uint32_t)> setstep;
    std::function<uint32_t()> getgenstep;
    std::function<void(int32_t)> setpriority;
    std::function<void(const QString&)> errorbox;
    static runprefsengine engine();
};

class TRunPrefsForm : public QDialog {
    Q_OBJECT
public:
    explicit TRunPrefsForm(runprefsengine engine, QWidget* parent = nullptr);
    // Show and activation: the stored values, then the run thread's base
    // maximum age and the engine's generation step.
    void prepare();
    // "Ok": applies age, step and priority in this order, stopping at the
    // first text that is not an integer (the form then stays open).
    void okclick();
    QLineEdit* MaxAgeEdit;
    QLineEdit* GenStepEdit;
    QSlider* PrioTrackBar;
    QPushButton* OkBut;
    QPushButton* CancelBut;

private:
    runprefsengine engine_;
};

class TRunParamsForm : public QDialog {
    Q_OBJECT
public:
    explicit TRunParamsForm(QWidget* parent = nullptr);
    QTreeWidget* list;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The magnifier's picture of `source` around `at`: white, the 64 x 64
// pixels from at - 32 twice enlarged, black lines through row and column
// 64.
QImage magnify(const QImage& source, QPoint at);

class TMagnifyForm : public QWidget {
    Q_OBJECT
public:
    explicit TMagnifyForm(QWidget* parent = nullptr);
    // One update from a graphics window: the window's picture, the pointer
    // in it and on the screen (the form's corner goes 150 pixels left of
    // and above the pointer).
    void follow(const QImage& picture, QPoint at, QPoint global);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
};

// The program's magnifier (a child window of the main window, made on
// first use when `make`); null without a main window.
TMagnifyForm* magnifier(bool make = true);

}  // namespace zm
