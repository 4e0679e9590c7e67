// The texts of the help protocol between zelmarinth and its help browser
// mirevant, and the frames that carry them over the private channel.
//
// Every text is 8-bit, every line ends with a CR alone, numbers are decimal.
//   request (front end -> browser): the page; then, when the front end holds
//     a history reply, CR and the reply's position line, with "," and the
//     geometry reply appended when it holds one too; then the reply's
//     history entries.
//   history reply (browser -> front end, at every completed page): the
//     position, then per entry three lines: the requested address; the title
//     cut before its first "@", "@" and the scroll position; the location.
//   geometry reply (browser -> front end): left, top, width, height and the
//     page's vertical scroll position, separated by ",", ended by CR.
// A frame is one kind byte, the text's length as 4 bytes little-endian and
// the text.  Longer texts than `kmaxframe` end the connection.
//
// Threads: plain functions and values; use from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helpproto {

// The history holds at most this many entries; a request's extra entries
// are dropped.
constexpr int32_t kmaxentries = 255;
// A relative page and the help folder before it are cut to this length.
constexpr size_t kmaxpage = 511;

struct historyentry {
    std::string requested;  // the address asked for
    std::string title;
    std::string location;   // the address the page ended at (redirections)
    int32_t scroll = 0;     // vertical scroll position, pixels
};

// The window's bounds; -1 leaves that property unchanged.
struct windowbounds {
    int32_t left = -1, top = -1, width = -1, height = -1;
};

struct helprequest {
    std::string page;
    bool hasgeometry = false;   // a geometry line ended by CR was read
    windowbounds bounds;
    int32_t scroll = 0;         // scroll of the current entry
    bool hashistory = false;    // the position read as a number
    int32_t position = 0;       // clamped to the entries read
    std::vector<historyentry> entries;
};

helprequest parserequest(std::string_view block);
std::string formathistoryreply(int32_t position, const std::vector<historyentry>& entries);
std::string formatgeometryreply(const windowbounds& b, int32_t scroll);

// The front end's request: `page` relative to `helpfolder` (which ends with
// '/') unless it is an "http://", "https://" or "file:///" address;
// `history` and `geometry` are the last replies the front end holds.
std::string buildrequest(const std::string& page, const std::string& helpfolder,
                         const std::optional<std::string>& history, const std::optional<std::string>& geometry);

// ---- frames ----
enum class framekind : char { request = 'R', history = 'H', geometry = 'G', quit = 'Q' };
constexpr uint32_t kmaxframe = 16u * 1024 * 1024;

std::string encodeframe(framekind kind, std::string_view text);

struct frame {
    framekind kind;
    std::string text;
};

// Collects bytes as they arrive and hands out whole frames.  A frame of an
// unknown kind or longer than `kmaxframe` makes the reader fail for good:
// the connection is then to be closed.
class framereader {
public:
    void feed(std::string_view bytes);
    std::optional<frame> next();
    bool failed() const { return failed_; }

private:
    std::string buffer_;
    size_t start_ = 0;
    bool failed_ = false;
};

}  // namespace helpproto
