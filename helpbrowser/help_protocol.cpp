/*
 * Reads and writes the texts the two programs exchange, and the frames that carry them. A request
 * is a page line, then optionally a line with position, bounds and scroll, then three lines per
 * history entry, with CR as the line end. `buildrequest` assembles that from the two reply formats
 * and `parserequest` takes it apart, so a change to one side needs the same change to the other.
 * The frame reader collects bytes in any portions and hands out whole frames.
 */
#include "helpbrowser/help_protocol.h"

#include <algorithm>
#include <charconv>

namespace helpproto {
namespace {

// A whole field as a decimal integer (an optional '-' and digits).
std::optional<int32_t> number(std::string_view s) {
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Without the end check "12x" would pass as 12. A value outside 32 bits also gives none.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Reads the line that starts at `at`; false when no CR ends it (the rest of
// the block is then the line).
bool takeline(std::string_view block, size_t& at, std::string_view& line) {
    const size_t cr = block.find('\r', at);
    if (cr == std::string_view::npos) {
        line = block.substr(at);
        at = block.size();
        return false;
    }
    line = block.substr(at, cr - at);
    at = cr + 1;
    return true;
}

// Returns at least one field, even for an empty string, so `parserequest` may read `f[0]`
// unchecked.
std::vector<std::string_view> splitcommas(std::string_view s) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (;;) {
        const size_t c = s.find(',', from);
        out.push_back(s.substr(from, c == std::string_view::npos ? std::string_view::npos : c - from));
        if (c == std::string_view::npos) return out;
        from = c + 1;
    }
}

// A field goes on one line: a CR or LF inside it becomes a blank.
void putfield(std::string& out, std::string_view s) {
    for (char ch : s) out += ch == '\r' || ch == '\n' ? ' ' : ch;
}

bool startswith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

helprequest parserequest(std::string_view block) {
    helprequest r;
    size_t at = 0;
    std::string_view line;
    takeline(block, at, line);
    r.page = std::string(line);
    if (at >= block.size()) return r;

    // The geometry line counts only when a CR ends it.
    if (!takeline(block, at, line)) return r;
    const std::vector<std::string_view> f = splitcommas(line);
    // A missing or malformed bound becomes -1. The line "3,10,20,800,600,45" gives position 3,
    // left 10, top 20, width 800, height 600 and scroll 45.
    auto field = [&](size_t i) { return i < f.size() ? number(f[i]).value_or(-1) : -1; };
    r.hasgeometry = true;
    r.bounds = {field(1), field(2), field(3), field(4)};
    r.scroll = f.size() > 5 ? number(f[5]).value_or(0) : 0;
    // Without a number in front, the geometry still counts but no history is read.
    const std::optional<int32_t> position = number(f[0]);
    if (!position) return r;

    r.hashistory = true;
    while (at < block.size() && static_cast<int32_t>(r.entries.size()) < kmaxentries) {
        std::string_view requested, middle, location;
        // An entry cut short in its first two lines is dropped; only the location may end without
        // a CR.
        if (!takeline(block, at, requested)) break;
        if (!takeline(block, at, middle)) break;
        const bool more = takeline(block, at, location);
        historyentry e;
        e.requested = std::string(requested);
        e.location = std::string(location);
        // The last '@' separates title and scroll, so "a@b@120" gives the title "a@b" and scroll
        // 120.
        const size_t sep = middle.rfind('@');
        if (sep == std::string_view::npos) {
            e.title = std::string(middle);
        } else {
            e.title = std::string(middle.substr(0, sep));
            e.scroll = number(middle.substr(sep + 1)).value_or(0);
        }
        r.entries.push_back(std::move(e));
        if (!more) break;
    }
    const int32_t count = static_cast<int32_t>(r.entries.size());
    r.position = std::clamp(*position, std::min(1, count), count);
    // The geometry line's scroll replaces the one stored with the current entry.
    if (r.position > 0) r.entries[r.position - 1].scroll = r.scroll;
    return r;
}

std::string formathistoryreply(int32_t position, const std::vector<historyentry>& entries) {
    std::string out = std::to_string(position) + '\r';
    for (const historyentry& e : entries) {
        putfield(out, e.requested);
        out += '\r';
        // Cutting the title at its first '@' leaves the one before the scroll value as the only
        // separator.
        putfield(out, std::string_view(e.title).substr(0, e.title.find('@')));
        out += '@' + std::to_string(e.scroll) + '\r';
        putfield(out, e.location);
        out += '\r';
    }
    return out;
}

std::string formatgeometryreply(const windowbounds& b, int32_t scroll) {
    return std::to_string(b.left) + ',' + std::to_string(b.top) + ',' + std::to_string(b.width) + ',' +
           std::to_string(b.height) + ',' + std::to_string(scroll) + '\r';
}

std::string buildrequest(const std::string& page, const std::string& helpfolder,
                         const std::optional<std::string>& history, const std::optional<std::string>& geometry) {
    std::string out;
    if (startswith(page, "http://") || startswith(page, "https://") || startswith(page, "file:///")) {
        out = page;
    } else {
        // Pages named the Windows way ("Dialogs\Save3D.htm") take '/'.
        std::string relative = page;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        out = (helpfolder + relative).substr(0, kmaxpage);
    }
    std::string cleaned;
    // A CR left in the page address would end the page line early and shift all the lines after
    // it.
    putfield(cleaned, out);
    out = cleaned;
    if (!history) return out;
    const size_t cr = history->find('\r');
    // The position "2" and the geometry "10,20,800,600,45" join into one line,
    // "2,10,20,800,600,45".
    const std::string_view first = std::string_view(*history).substr(0, cr);
    out += '\r';
    out += first;
    if (geometry) {
        out += ',';
        out += std::string_view(*geometry).substr(0, geometry->find('\r'));
    }
    // The rest begins with its CR, which ends the joined line before the entries follow.
    if (cr != std::string::npos) out += std::string_view(*history).substr(cr);
    return out;
}

// One kind byte, then the length with its low byte first: 300 is sent as 2C 01 00 00.
std::string encodeframe(framekind kind, std::string_view text) {
    std::string out;
    out.reserve(5 + text.size());
    out += static_cast<char>(kind);
    const uint32_t n = static_cast<uint32_t>(text.size());
    for (int32_t i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
    out += text;
    return out;
}

void framereader::feed(std::string_view bytes) {
    if (failed_) return;
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    buffer_ += bytes;
}

// Call it until it returns none, as one feed can complete several frames. None means either that
// bytes are still lacking or that the stream has failed, which is final.
std::optional<frame> framereader::next() {
    if (failed_ || buffer_.size() - start_ < 5) return std::nullopt;
    const char k = buffer_[start_];
    if (k != 'R' && k != 'H' && k != 'G' && k != 'Q') {
        failed_ = true;
        return std::nullopt;
    }
    uint32_t n = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and spoil
    // the higher bits.
    for (int32_t i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(buffer_[start_ + 1 + i])) << (8 * i);
    // Checked before waiting for the body, so an oversized length fails at once instead of filling
    // the buffer.
    if (n > kmaxframe) {
        failed_ = true;
        return std::nullopt;
    }
    if (buffer_.size() - start_ - 5 < n) return std::nullopt;
    frame f{static_cast<framekind>(k), buffer_.substr(start_ + 5, n)};
    start_ += 5 + n;
    // Keep the buffer from growing with what was handed out.
    if (start_ > 65536 && start_ * 2 > buffer_.size()) {
        // The frame already holds its own copy. Erasing waits until over half the buffer is used
        // up, so few bytes have to move.
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return f;
}

}  // namespace helpproto
