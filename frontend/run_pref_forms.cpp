/*
 * Holds two run dialogs and the magnifier. The preferences form is filled by prepare(), which must
 * come before it is shown because the constructor leaves the fields empty; okclick() then writes
 * the values to `fs` and to the engine, which it reaches only through the functions it was given.
 * The parameters dialog shows a fixed table. The magnifier turns each pointer position into a
 * small stored picture and paints from that, so a repaint does not need the source image again.
 */
#include "frontend/run_pref_forms.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <charconv>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"

namespace zm {
namespace {

// Uses the widget's present size, so callers settle the size first. The available area leaves out
// task bars; without a screen the widget stays where it is.
void centre(QWidget* w) {
    if (QScreen* s = QGuiApplication::primaryScreen()) w->move(s->availableGeometry().center() - w->rect().center());
}

}  // namespace

std::optional<int32_t> integertext(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    int32_t v = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [at, ec] = std::from_chars(bytes.constData(), end, v);
    // from_chars accepts a minus but no plus, and stops at the first character that does not fit,
    // hence the test that it reached the end. " 42 " gives 42; "+5", "1.5", "12x" and the too
    // large "3000000000" give nothing.
    if (bytes.isEmpty() || ec != std::errc() || at != end) return std::nullopt;
    return v;
}

runprefsengine runprefsengine::engine() {
    runprefsengine e;
    // The `::` is needed: inside this struct the bare names would find its own members, not the
    // engine's functions.
    e.setmaxage = [](uint32_t age) { ::setmaxage(age); };
    e.setstep = [](uint32_t step) { ::setstep(step); };
    e.getgenstep = [] { return ::getgenstep(); };
    e.setpriority = [](int32_t p) { SetPriorityOfAllThreads(p); };
    e.errorbox = [](const QString& t) { showerrorbox(t); };
    return e;
}

// ---- run preferences ---------------------------------------------------------------------------------

TRunPrefsForm::TRunPrefsForm(runprefsengine engine, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      engine_(std::move(engine)) {
    setWindowTitle("Run preferences");
    setModal(true);
    auto label = [this](const char* text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->move(x, y);
        return l;
    };
    label("Max Age:", 12, 16);
    MaxAgeEdit = new QLineEdit(this);
    MaxAgeEdit->setGeometry(130, 12, 100, 22);
    label("Generation step:", 12, 46);
    GenStepEdit = new QLineEdit(this);
    GenStepEdit->setGeometry(130, 42, 100, 22);
    label("Process priority:", 12, 80);
    PrioTrackBar = new QSlider(Qt::Horizontal, this);
    PrioTrackBar->setToolTip("Process priority, lowest to above normal");
    PrioTrackBar->setRange(-2, 1);
    PrioTrackBar->setTickInterval(1);
    PrioTrackBar->setTickPosition(QSlider::TicksBelow);
    PrioTrackBar->setPageStep(1);
    PrioTrackBar->setGeometry(130, 74, 100, 26);
    label("-2", 128, 100);
    label("-1", 155, 100);
    label("+1", 218, 100);
    OkBut = new QPushButton("Ok", this);
    OkBut->setToolTip("Apply the new values");
    OkBut->setDefault(true);
    OkBut->setGeometry(40, 128, 75, 25);
    CancelBut = new QPushButton("Cancel", this);
    CancelBut->setToolTip("Leave unchanged (ESC)");
    CancelBut->setGeometry(130, 128, 75, 25);
    setFixedSize(248, 164);
    connect(OkBut, &QPushButton::clicked, this, [this] { okclick(); });
    connect(CancelBut, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TRunPrefsForm::prepare() {
    MaxAgeEdit->setText(QString::number(fs.MaxAgeOption.load()));
    GenStepEdit->setText(QString::number(fs.StepOption.load()));
    // The slider clamps what it is given to its range of -2 to 1.
    PrioTrackBar->setValue(fs.GaPriority.load());
    // On activation: what the run uses now.
    MaxAgeEdit->setText(QString::number(fs.MaxAgeBase.load()));
    // The engine's step can differ from `StepOption`, since the run thread sets its own step when
    // it continues a finished run; the field ends up with the engine's value.
    GenStepEdit->setText(QString::number(engine_.getgenstep()));
    centre(this);
}

void TRunPrefsForm::okclick() {
    // A non-negative whole number; the engine's counts are unsigned.
    auto value = [this](QLineEdit* field, const char* name) -> std::optional<int32_t> {
        const std::optional<int32_t> v = integertext(field->text());
        // Unreadable and negative texts are treated alike: after the message the field has the
        // focus and its text is selected, ready to be typed over.
        if (!v || *v < 0) {
            engine_.errorbox(QString("'%1' is not a valid value for %2:\rgive a whole number of 0 or more.")
                                 .arg(field->text(), name));
            field->setFocus();
            field->selectAll();
        }
        return v && *v >= 0 ? v : std::nullopt;
    };
    const std::optional<int32_t> age = value(MaxAgeEdit, "Max Age");
    if (!age) return;
    fs.MaxAgeOption = *age;
    fs.MaxAgeBase = *age;
    // The age takes effect before the step is read, so a valid age stays in force even if the step
    // is then turned down. Negative values are already excluded and the cast cannot wrap.
    engine_.setmaxage(static_cast<uint32_t>(*age));
    const std::optional<int32_t> step = value(GenStepEdit, "Generation step");
    if (!step) return;
    fs.StepOption = *step;
    engine_.setstep(static_cast<uint32_t>(*step));
    fs.GaPriority = PrioTrackBar->value();
    engine_.setpriority(PrioTrackBar->value());
    done(mrOk);
}

// ---- run parameters --------------------------------------------------------------------------------------

TRunParamsForm::TRunParamsForm(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle("Run Parameters");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list = new QTreeWidget(this);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({"Param", "Meaning"});
    list->setColumnWidth(0, 70);
    list->setColumnWidth(1, 300);
    // The list receives the key presses when it has the focus, so the dialog looks at them first
    // to catch Escape.
    list->installEventFilter(this);
    static const char* const rows[][2] = {
        {"-p<SIZE>", "Set Population Size to <SIZE>"},
        {"-l", "Create a random instance on startup"},
        {"-l<FILE>", "Load data file <FILE> on startup"},
        {"-P<FILE>", "Load population file <FILE> on startup"},
        {"-s<STEP>", "-s<STEP>"},
        {"-a<AGE>", "Set maximum age value to <AGE>"},
        {"-g", "Open Main Graphic Window on startup"},
        {"-r", "Run upon successful data load"},
        {"-L<NBR>", "Loop upon successful data load, for <NBR> loops if any"},
        {"-m", "Open Monitor Window on startup"},
        {"-t<NBR>", "In parallel: <NBR> = 10*nbr_slave_threads + master_at_work"},
        {"-c<NBR>", "Cyclical population save every <NBR> generations (0=none)"},
        {"-y<NBR>", "Set GA priority to <NBR>, between -2 and 1, included"},
        {"-q<FILE>", "Quit after optimization, having saved result into <FILE> if any"},
        {"-w", "Set working directory to the executable's path"},
        {"-w<PATH>", "Set working directory to <PATH> (may be relative to current)"},
        {"-i", "No I/O options (communications with external program)"},
    };
    // The list owns the items it is given here and deletes them with itself.
    for (const auto& r : rows) new QTreeWidgetItem(list, {r[0], r[1]});
    layout->addWidget(list);
    resize(400, 340);
    centre(this);
}

bool TRunParamsForm::eventFilter(QObject* o, QEvent* e) {
    if (o == list && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// ---- magnifier ---------------------------------------------------------------------------------------------

QImage magnify(const QImage& source, QPoint at) {
    QImage out(128, 128, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    // Pixels outside the source stay white.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The pixel at `at` has offset 32 and lands on output columns and rows 64 and 65,
            // where the lines cross. For at.x() = 10, x = 0 gives -22 and is skipped; x = 22 gives
            // source column 0, drawn at output column 44.
            const int sx = at.x() - 32 + x, sy = at.y() - 32 + y;
            if (sx < 0 || sy < 0 || sx >= source.width() || sy >= source.height()) continue;
            p.fillRect(2 * x, 2 * y, 2, 2, QColor::fromRgb(source.pixel(sx, sy)));
        }
    // The lines come last, or the enlarged pixels would cover them.
    p.setPen(Qt::black);
    p.drawLine(0, 64, 127, 64);
    p.drawLine(64, 0, 64, 127);
    return out;
}

TMagnifyForm::TMagnifyForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    // Together with the no-focus flag this keeps the keyboard with the window under the pointer
    // while the magnifier moves along.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(128, 128);
    image_ = QImage(128, 128, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void TMagnifyForm::follow(const QImage& picture, QPoint at, QPoint global) {
    // The form is 128 pixels wide and high, so an offset of 150 leaves 22 pixels between it and
    // the pointer.
    move(global - QPoint(150, 150));
    image_ = magnify(picture, at);
    update();
}

void TMagnifyForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

TMagnifyForm* magnifier(bool make) {
    // The main window owns the form and may delete it; QPointer then turns null, and a later call
    // with `make` builds a new one instead of using a dangling pointer.
    static QPointer<TMagnifyForm> form;
    if (!form && make) {
        TForm1* m = TForm1::instance();
        if (!m) return nullptr;
        form = new TMagnifyForm(m);
    }
    return form;
}

}  // namespace zm
