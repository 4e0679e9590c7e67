#include "engine/core/kvstring.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t firstcapacity = 1024;
constexpr int64_t maxcapacity = std::numeric_limits<int32_t>::max();

}  // namespace

KvString::~KvString() {
    std::free(text_);
    text_ = nullptr;
    end_ = nullptr;
}

bool KvString::reserve(int64_t need) {
    if (need <= capacity_) return true;
    if (need > maxcapacity) return false;
    int64_t cap = capacity_ == 0 ? firstcapacity : capacity_;
    while (cap < need) cap = std::min(cap + cap / 4, maxcapacity);
    // realloc keeps the old block untouched when it fails, so a failed
    // growth leaves the buffer as it was.
    auto* grown = static_cast<char*>(std::realloc(text_, static_cast<size_t>(cap)));
    if (!grown) return false;
    if (!text_) grown[0] = '\0';
    text_ = grown;
    end_ = text_ + length_;
    capacity_ = static_cast<int32_t>(cap);
    return true;
}

int KvString::Append(const char* s) {
    if (!s) return 0;
    size_t a = std::strlen(s);
    // The source may lie inside our own storage, which growing can move.
    bool inside = text_ && s >= text_ && s <= end_;
    ptrdiff_t offset = inside ? s - text_ : 0;
    if (!reserve(static_cast<int64_t>(length_) + static_cast<int64_t>(a) + 1)) return 0;
    if (inside) s = text_ + offset;
    std::memmove(end_, s, a + 1);
    length_ += static_cast<int32_t>(a);
    end_ += a;
    return 1;
}

int KvString::VPrintf(const char* fmt, va_list ap) {
    if (!fmt) return 0;
    // Format into a scratch first: an argument may point into our own text,
    // which must not move or be overwritten while it is read.
    char local[1024];
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(local, sizeof local, fmt, ap);
    int result = 0;
    if (n >= 0 && static_cast<size_t>(n) < sizeof local) {
        result = Append(local);
    } else if (n >= 0) {
        auto* big = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
        if (big) {
            std::vsnprintf(big, static_cast<size_t>(n) + 1, fmt, again);
            result = Append(big);
            std::free(big);
        }
    }
    va_end(again);
    return result;
}

int KvString::Printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int result = VPrintf(fmt, ap);
    va_end(ap);
    return result;
}

void KvString::Clear() {
    if (length_ <= 0) return;
    length_ = 0;
    end_ = text_;
    text_[0] = '\0';
}

void KvString::Truncate(int32_t n) {
    if (n < 0) n = 0;
    if (n >= length_) return;
    length_ = n;
    end_ = text_ + n;
    *end_ = '\0';
}
