#include "frontend/text_log.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/main_window.h"
#include "frontend/window_placement.h"

namespace zm {

std::vector<textlogmodel::edit> textlogmodel::write(uint32_t colour, const std::string& piece) {
    std::string p = piece;
    const bool replace = !p.empty() && p.front() == '\r';
    if (replace) p.erase(0, 1);
    bool ends = false;
    bool endedwithbreak = false;
    if (!p.empty() && p.back() == '\n') {
        ends = true;
        endedwithbreak = true;
        p.pop_back();
    } else if (!p.empty() && p.back() == '\r') {
        endedwithbreak = true;
        p.pop_back();
    }
    // A CR LF pair (or LF LF) at the end counts as one line end.
    if (endedwithbreak && !p.empty() && (p.back() == '\r' || p.back() == '\n')) p.pop_back();

    // A line end inside the piece finishes its line here too: the window
    // would otherwise make a line of it that the bookkeeping does not know,
    // and every later removal and colour would land on the wrong line.
    std::vector<edit> edits;
    size_t from = 0;
    for (;;) {
        const size_t brk = p.find_first_of("\r\n", from);
        if (brk == std::string::npos) {
            edits.push_back(writeline(colour, p.substr(from), replace && from == 0, ends, endedwithbreak));
            return edits;
        }
        edits.push_back(writeline(colour, p.substr(from, brk - from), replace && from == 0, true, true));
        from = brk + (p.compare(brk, 2, "\r\n") == 0 ? 2 : 1);
    }
}

textlogmodel::edit textlogmodel::writeline(uint32_t colour, std::string p, bool replace, bool ends,
                                           bool endedwithbreak) {
    edit e;
    // One line never takes more than the whole log.
    const size_t room = static_cast<size_t>(maxlength - 2);
    if (p.size() > room) p.resize(room);
    const auto len = static_cast<int32_t>(p.size());

    int32_t start = 0;  // shown offset of the piece in its line
    int32_t chars = 0;  // shown characters of the piece
    if (lineended_) {
        e.what = edit::newline;
        runs_.clear();
        while (!lines_.empty() && length_ + len + 2 > maxlength) {
            length_ -= static_cast<int32_t>(lines_.front().size()) + 2;
            lines_.pop_front();
            ++e.removedtop;
        }
        lines_.push_back(p);
        length_ += len + 2;
        chars = static_cast<int32_t>(fromengine(p).size());
        linechars_ = chars;
    } else if (replace) {
        e.what = edit::replaceline;
        std::string& last = lines_.back();
        length_ += len - static_cast<int32_t>(last.size());
        last = p;
        chars = static_cast<int32_t>(fromengine(p).size());
        linechars_ = chars;
    } else {
        e.what = edit::appendline;
        std::string& last = lines_.back();
        start = linechars_;
        // The line may not grow past the limit either.
        const auto limit = static_cast<size_t>(maxlength - 2);
        if (last.size() + p.size() > limit) p.resize(limit - std::min(limit, last.size()));
        last += p;
        length_ += static_cast<int32_t>(p.size());
        chars = static_cast<int32_t>(fromengine(p).size());
        linechars_ += chars;
        while (lines_.size() > 1 && length_ > maxlength) {
            length_ -= static_cast<int32_t>(lines_.front().size()) + 2;
            lines_.pop_front();
            ++e.removedtop;
        }
    }

    if (colour != 0 && chars > 0) {
        if (!runs_.empty() && runs_.back().colour == colour && runs_.back().start + runs_.back().length == start) {
            runs_.back().length += chars;
        } else if (static_cast<int32_t>(runs_.size()) < maxruns) {
            runs_.push_back({start, chars, colour});
        }
    }
    e.text = p;
    lineended_ = ends;
    e.endsline = ends;
    if (ends) e.runs = runs_;
    if (replace || endedwithbreak) runs_.clear();
    e.linecount = static_cast<int32_t>(lines_.size());
    return e;
}

namespace {

QColor colourof(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

TTxtLogForm::TTxtLogForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Zelmarinth5  Text Log");
    setObjectName("TTxtLogForm");
    view_ = new QPlainTextEdit(this);
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(689, 199);
}

void TTxtLogForm::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) {
        if (!testAttribute(Qt::WA_Moved))
            if (const QScreen* s = QGuiApplication::primaryScreen())
                move(firstrunlogposition(s->availableGeometry(), size().grownBy(framemargins(this))));
        keeponscreen(this);
    }
    QWidget::showEvent(e);
}

void TTxtLogForm::keyPressEvent(QKeyEvent* e) {
    // Keys reach the window itself only while its text is disabled (a task
    // runs): they are the main window's, but for Escape during a tool.
    if (e->key() == Qt::Key_Escape && fs.ToolRunning.load()) return;
    if (TForm1* m = TForm1::instance()) {
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
        QCoreApplication::sendEvent(m, &copy);
        return;
    }
    QWidget::keyPressEvent(e);
}

void TTxtLogForm::TxtLogWrite(uint32_t colour, const char* text) {
    if (fs.ShutdownUnderway.load() || !text) return;
    try {
        for (const textlogmodel::edit& e : model_.write(colour, text)) apply(e);
        view_->moveCursor(QTextCursor::End);
    } catch (const std::bad_alloc&) {
        forget();
    }
}

void TTxtLogForm::forget() {
    try {
        if (editing_) QTextCursor(view_->document()).endEditBlock();
        editing_ = false;
        model_ = textlogmodel();
        view_->document()->clear();
    } catch (const std::bad_alloc&) {
        // Not even that: the next piece tries again.
    }
}

// Repeats one line's edit on the document, whose blocks are the model's
// lines one for one.
void TTxtLogForm::apply(const textlogmodel::edit& e) {
    QTextDocument* doc = view_->document();
    QTextCursor c(doc);
    c.beginEditBlock();
    editing_ = true;
    const bool onlyline = e.what == textlogmodel::edit::newline && e.linecount == 1;
    if (onlyline) {
        // Every earlier line went (or there was none): the document keeps
        // one empty block, which becomes this line.
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    } else if (e.removedtop > 0) {
        c.setPosition(doc->findBlockByNumber(e.removedtop).position(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    QTextCharFormat plain;
    plain.setForeground(Qt::black);
    plain.setFontWeight(QFont::Normal);
    c.movePosition(QTextCursor::End);
    switch (e.what) {
        case textlogmodel::edit::newline:
            if (!onlyline) c.insertBlock();
            c.insertText(fromengine(e.text), plain);
            break;
        case textlogmodel::edit::replaceline:
            c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            c.insertText(fromengine(e.text), plain);
            break;
        case textlogmodel::edit::appendline: c.insertText(fromengine(e.text), plain); break;
    }
    if (e.endsline && !e.runs.empty()) {
        const QTextBlock block = doc->lastBlock();
        for (const colourrun& r : e.runs) {
            QTextCursor s(doc);
            s.setPosition(block.position() + std::min(r.start, block.length() - 1));
            s.setPosition(block.position() + std::min(r.start + r.length, block.length() - 1),
                          QTextCursor::KeepAnchor);
            QTextCharFormat f;
            f.setForeground(colourof(r.colour));
            f.setFontWeight((r.colour >> 24) == 1 ? QFont::Bold : QFont::Normal);
            s.mergeCharFormat(f);
        }
    }
    c.endEditBlock();
    editing_ = false;
}

QString TTxtLogForm::plaintext() const { return view_->toPlainText(); }

}  // namespace zm
