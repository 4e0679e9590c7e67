// The help browser's history: up to 255 visited pages with their titles,
// final addresses and scroll positions, the current position in it, and the
// back or forward step that a navigation command has started and the next
// completed page finishes.
//
// Entries are numbered 1 .. count; position is 0 when the history is empty,
// else 1 .. count.  A completed page that is not the end of a back or
// forward step is a new entry: it drops the entries after the position
// (unless the page was asked for by the front end, which appends it after
// the last entry) and drops the oldest entry when the history is full.
//
// Threads: the browser's GUI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "helpbrowser/help_protocol.h"

namespace mirevant {

class helphistory {
public:
    // The history pop-ups list this many entries at most.
    static constexpr int32_t kpopupitems = 10;

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    int32_t position() const { return position_; }
    // Entry i, 1 .. count.
    const helpproto::historyentry& entry(int32_t i) const { return entries_[static_cast<size_t>(i - 1)]; }
    const std::vector<helpproto::historyentry>& entries() const { return entries_; }

    bool canback() const { return position_ >= 2; }
    bool canforward() const { return position_ < count(); }

    // Back or forward by `steps` (1 for the buttons, 1 .. 10 from the
    // pop-ups): the location to navigate to, with the step pending until the
    // page completes; none when there is no such entry.
    std::optional<std::string> back(int32_t steps = 1);
    std::optional<std::string> forward(int32_t steps = 1);

    // The items of the back or forward pop-up, nearest first: the entry's
    // title, or its requested address when the title is "Untitled
    // Document".  Item j (from 0) is `back(j + 1)` or `forward(j + 1)`.
    std::vector<std::string> backitems() const;
    std::vector<std::string> forwarditems() const;

    // The front end asked for the next page: it is appended after the last
    // entry instead of cutting the history at the position.
    void setrequest(bool on) { request_ = on; }
    bool request() const { return request_; }

    // The scroll position of the current entry, kept when the page is left.
    void storescroll(int32_t scroll);

    // A page completed: `requested` is the address navigated to, `location`
    // where it ended.  Returns the scroll position to restore when the page
    // ended a back or forward step.
    std::optional<int32_t> completed(const std::string& requested, const std::string& title,
                                     const std::string& location);

    // A request's history replaces this one (position and entries as read).
    void replace(int32_t position, std::vector<helpproto::historyentry> entries);

private:
    std::string itemtext(int32_t i) const;

    std::vector<helpproto::historyentry> entries_;
    int32_t position_ = 0;
    int32_t pendingback_ = 0;
    int32_t pendingforward_ = 0;
    bool request_ = false;
};

}  // namespace mirevant
