#include "frontend/text_log.h"

#include <QFont>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

#include "frontend/engine_text.h"
#include "frontend/front_state.h"

namespace zm {

textlogmodel::edit textlogmodel::write(uint32_t colour, const std::string& piece) {
    edit e;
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
    // One piece never takes more than the whole log.
    const size_t room = static_cast<size_t>(maxlength - 2);
    if (p.size() > room) p.resize(room);
    const auto len = static_cast<int32_t>(p.size());

    int32_t start = 0;  // offset of the piece in its line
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
    } else if (replace) {
        e.what = edit::replaceline;
        std::string& last = lines_.back();
        length_ += len - static_cast<int32_t>(last.size());
        last = p;
    } else {
        e.what = edit::appendline;
        std::string& last = lines_.back();
        start = static_cast<int32_t>(last.size());
        // The line may not grow past the limit either.
        const auto limit = static_cast<size_t>(maxlength - 2);
        if (last.size() + p.size() > limit) p.resize(limit - std::min(limit, last.size()));
        last += p;
        length_ += static_cast<int32_t>(p.size());
        while (lines_.size() > 1 && length_ > maxlength) {
            length_ -= static_cast<int32_t>(lines_.front().size()) + 2;
            lines_.pop_front();
            ++e.removedtop;
        }
    }
    const auto used = static_cast<int32_t>(p.size());

    if (colour != 0 && used > 0) {
        if (!runs_.empty() && runs_.back().colour == colour && runs_.back().start + runs_.back().length == start) {
            runs_.back().length += used;
        } else if (static_cast<int32_t>(runs_.size()) < maxruns) {
            runs_.push_back({start, used, colour});
        }
    }
    e.text = p;
    lineended_ = ends;
    e.endsline = ends;
    if (ends) e.runs = runs_;
    if (replace || endedwithbreak) runs_.clear();
    return e;
}

namespace {

QColor colourof(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

TTxtLogForm::TTxtLogForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Text Log");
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

void TTxtLogForm::TxtLogWrite(uint32_t colour, const char* text) {
    if (fs.ShutdownUnderway.load() || !text) return;
    const bool wasempty = model_.lines().empty();
    const textlogmodel::edit e = model_.write(colour, text);

    QTextDocument* doc = view_->document();
    QTextCursor c(doc);
    c.beginEditBlock();
    for (int32_t i = 0; i < e.removedtop; ++i) {
        c.movePosition(QTextCursor::Start);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    QTextCharFormat plain;
    plain.setForeground(Qt::black);
    plain.setFontWeight(QFont::Normal);
    c.movePosition(QTextCursor::End);
    switch (e.what) {
        case textlogmodel::edit::newline:
            if (!(wasempty && doc->blockCount() == 1 && doc->firstBlock().text().isEmpty())) c.insertBlock();
            c.insertText(fromengine(e.text), plain);
            break;
        case textlogmodel::edit::replaceline:
            c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            c.insertText(fromengine(e.text), plain);
            break;
        case textlogmodel::edit::appendline: c.insertText(fromengine(e.text), plain); break;
    }
    if (e.endsline && !e.runs.empty()) {
        // Offsets are bytes of the line; as long as the line is ASCII they
        // are characters too, which is what the engine writes.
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
    view_->moveCursor(QTextCursor::End);
}

QString TTxtLogForm::plaintext() const { return view_->toPlainText(); }

}  // namespace zm
