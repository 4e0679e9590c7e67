// The text log: the console of the engine and of the front end.
//
// The engine sends pieces of lines with a colour word: 0 is the log's normal
// black; any other value is a COLORREF (0x00BBGGRR) in the low 24 bits, with
// a top byte of 1 meaning bold.  A piece that begins with "\r" replaces the
// current (unfinished) line, a piece that ends with "\n" ends its line, a
// trailing "\r" is dropped.  Colours are collected as runs of the current
// line (at most 128) and applied when the line ends.  A line end inside a
// piece (LF, CR LF or CR) ends that line and starts the next one, so the
// log's lines stay the window's lines.  The log never holds more than 32000
// bytes (each line counted with two line-end characters): lines are removed
// from the top to make room.  A single line longer than that limit is cut to
// it.  Colour runs count the characters the window shows: a piece is shown
// as UTF-8 when it is valid UTF-8, else as Latin-1, so a run's offsets are
// not its byte offsets.
//
// `textlogmodel` is the bookkeeping (pure, testable); `TTxtLogForm` is the
// window that shows it.  Both on the GUI thread only.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zm {

struct colourrun {
    int32_t start = 0;  // offset in the line, in shown characters (UTF-16 units)
    int32_t length = 0;
    uint32_t colour = 0;
    bool operator==(const colourrun&) const = default;
};

class textlogmodel {
public:
    static constexpr int32_t maxruns = 128;
    static constexpr int32_t maxlength = 32000;

    // What one write did to one line of the log, for the window to repeat.
    struct edit {
        enum kind { newline, replaceline, appendline } what = newline;
        int32_t removedtop = 0;  // lines removed from the top first
        std::string text;        // the part of the piece that goes into this line
        bool endsline = false;   // the line is finished: apply `runs`
        std::vector<colourrun> runs;
        int32_t linecount = 0;   // lines in the log after this edit
    };

    // One piece: one edit per line it touches, in order.
    std::vector<edit> write(uint32_t colour, const std::string& piece);

    const std::deque<std::string>& lines() const { return lines_; }
    // Characters in the log, each line with its two line-end characters.
    int32_t length() const { return length_; }
    // Runs of the current line so far.
    const std::vector<colourrun>& runs() const { return runs_; }
    bool lineended() const { return lineended_; }

private:
    // One line's part of a piece, its line ends already taken off.
    edit writeline(uint32_t colour, std::string p, bool replace, bool ends, bool endedwithbreak);

    std::deque<std::string> lines_;
    int32_t length_ = 0;
    int32_t linechars_ = 0;  // shown characters of the last line
    std::vector<colourrun> runs_;
    bool lineended_ = true;
};

// The "Text Log" window.
class TTxtLogForm : public QWidget {
    Q_OBJECT
public:
    explicit TTxtLogForm(QWidget* parent = nullptr);

    // `TxtLogWrite`: one piece from the engine or the front end.  When
    // memory runs out on the way (an analysis took it), the log lets go of
    // what it holds and goes on with the next piece: the log never ends the
    // program.
    void TxtLogWrite(uint32_t colour, const char* text);
    const textlogmodel& model() const { return model_; }
    // The shown text (lines joined by '\n').
    QString plaintext() const;
    QPlainTextEdit* view() { return view_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // A log not placed by the stored bounds opens in the screen's bottom-left
    // corner; either way it opens wholly on the screen.
    void showEvent(QShowEvent* e) override;

private:
    void apply(const textlogmodel::edit& e);
    // Empties the model and the document together, ending an edit block a
    // failed `apply` left open.
    void forget();

    textlogmodel model_;
    QPlainTextEdit* view_;
    bool editing_ = false;  // inside apply's edit block
};

}  // namespace zm
