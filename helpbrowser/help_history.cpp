/*
 * Navigation runs in two phases: `back` and `forward` only check the range and note the step, and
 * `completed` moves the position once the page has arrived. Positions count from 1 while the
 * vector counts from 0.
 */
#include "helpbrowser/help_history.h"

#include <algorithm>

namespace mirevant {

std::optional<std::string> helphistory::back(int32_t steps) {
    // From position 3, two steps reach entry 1 and three are refused. A refused call leaves an
    // earlier pending step in place.
    if (steps < 1 || position_ - steps < 1) return std::nullopt;
    pendingback_ = steps;
    pendingforward_ = 0;
    return entry(position_ - steps).location;
}

std::optional<std::string> helphistory::forward(int32_t steps) {
    if (steps < 1 || position_ + steps > count()) return std::nullopt;
    pendingforward_ = steps;
    pendingback_ = 0;
    return entry(position_ + steps).location;
}

std::string helphistory::itemtext(int32_t i) const {
    const helpproto::historyentry& e = entry(i);
    return e.title == "Untitled Document" ? e.requested : e.title;
}

std::vector<std::string> helphistory::backitems() const {
    std::vector<std::string> out;
    for (int32_t i = position_ - 1; i >= 1 && static_cast<int32_t>(out.size()) < kpopupitems; --i)
        out.push_back(itemtext(i));
    return out;
}

std::vector<std::string> helphistory::forwarditems() const {
    std::vector<std::string> out;
    for (int32_t i = position_ + 1; i <= count() && static_cast<int32_t>(out.size()) < kpopupitems; ++i)
        out.push_back(itemtext(i));
    return out;
}

void helphistory::storescroll(int32_t scroll) {
    if (position_ > 0) entries_[static_cast<size_t>(position_ - 1)].scroll = scroll;
}

std::optional<int32_t> helphistory::completed(const std::string& requested, const std::string& title,
                                              const std::string& location) {
    std::optional<int32_t> restore;
    if (pendingback_ > 0 || pendingforward_ > 0) {
        // A request may have replaced the history since the step began.
        position_ = std::clamp(position_ - pendingback_ + pendingforward_, std::min(1, count()), count());
        if (position_ > 0) restore = entry(position_).scroll;
    } else {
        // With five entries and position 3, an ordinary page drops 4 and 5 and becomes entry 4; a
        // requested one keeps them and becomes entry 6.
        if (!request_) entries_.resize(static_cast<size_t>(position_));
        if (count() >= helpproto::kmaxentries) entries_.erase(entries_.begin());
        entries_.push_back({requested, title, location, 0});
        position_ = count();
    }
    // Both marks serve one completed page; left set, they would misplace the next one.
    pendingback_ = pendingforward_ = 0;
    request_ = false;
    return restore;
}

void helphistory::replace(int32_t position, std::vector<helpproto::historyentry> entries) {
    entries_ = std::move(entries);
    if (entries_.size() > static_cast<size_t>(helpproto::kmaxentries)) entries_.resize(helpproto::kmaxentries);
    // The lower bound falls to 0 for an empty history, which keeps the bounds of the clamp in
    // order.
    position_ = std::clamp(position, std::min(1, count()), count());
}

}  // namespace mirevant
