/*
 * Ranks solutions by one double through two helpers that take the direction as an argument, so the
 * derived classes differ in the flag they pass: fixed true, fixed false, or read from the mode
 * bytes at each comparison. Assignment, averaging, equality, printing and the binary form are
 * written once in Dfitness and inherited. The base class ends the process on operations that need
 * a value to work with.
 */
#include "engine/core/fitness.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"

std::atomic<uint8_t> gaussianmode{0};
std::atomic<uint8_t> classmarkermode{0};

namespace {

// A product class forgot to override a fitness operation: nothing sensible
// can follow, so the run ends here.
[[noreturn]] void abstractstop(const char* text) {
    txtprintf(0, "\n");
    txtprintf(0x2000000, "%s", text);
    hostcb.closehelp();
    // Unlike fatalexit, this end runs atexit handlers and static destructors.
    std::exit(-1);
}

// Both helpers order NaN below every number, whichever the direction, so a
// failed evaluation always loses; two NaNs are unordered (neither wins).
bool worse(double a, double b, bool maximising) {
    // NaN against 3.0 answers true, NaN against NaN false.
    if (std::isnan(a)) return !std::isnan(b);
    if (std::isnan(b)) return false;
    return maximising ? a < b : a > b;
}

// Not the negation of worse: for 2.0 against 2.0 both answer false, so a tie has no winner in
// either direction.
bool better(double a, double b, bool maximising) {
    if (std::isnan(b)) return !std::isnan(a);
    if (std::isnan(a)) return false;
    return maximising ? a > b : a < b;
}

// The other object is of the same class (one product class per run).
double valueof(const FITTYPE* other) { return static_cast<const Dfitness*>(other)->value; }

// Relaxed order is enough because the byte is a lone flag that publishes no other data.
bool zm2maximises() { return gaussianmode.load(std::memory_order_relaxed) != 0; }
bool zm3maximises() {
    return gaussianmode.load(std::memory_order_relaxed) != 0 ||
           classmarkermode.load(std::memory_order_relaxed) != 0;
}

template <typename T>
FITTYPE* makeobject() {
    return new (std::nothrow) T();  // the constructor records the object size
}

}  // namespace

// ---- FITTYPE ----------------------------------------------------------------

FITTYPE* FITTYPE::newobject() { return makeobject<FITTYPE>(); }
// The object must have come from new, as newobject makes it, and is gone on return.
void FITTYPE::destroy() { delete this; }
void FITTYPE::assign(const FITTYPE*) { abstractstop("*** FITTYPE assign. ***.\n"); }
bool FITTYPE::isworse(const FITTYPE*) const { abstractstop("*** FITTYPE compare. ***.\n"); }
bool FITTYPE::isbetter(const FITTYPE*) const { abstractstop("*** FITTYPE compare. ***.\n"); }
bool FITTYPE::isequal(const FITTYPE*) const { abstractstop("*** FITTYPE compare. ***.\n"); }
void FITTYPE::print() const {}
void FITTYPE::fprint(FILE*) const {}
void FITTYPE::setaverage(const FITTYPE*, uint32_t) { abstractstop("*** FITTYPE setaverage. ***.\n"); }
bool FITTYPE::savebinary(FILE*) const { return false; }
bool FITTYPE::loadbinary(FILE*) { return false; }

// ---- Dfitness: larger is better ------------------------------------------------

FITTYPE* Dfitness::newobject() { return makeobject<Dfitness>(); }
void Dfitness::destroy() { delete this; }
void Dfitness::assign(const FITTYPE* other) { value = valueof(other); }
bool Dfitness::isworse(const FITTYPE* other) const { return worse(value, valueof(other), true); }
bool Dfitness::isbetter(const FITTYPE* other) const { return better(value, valueof(other), true); }

bool Dfitness::isequal(const FITTYPE* other) const {
    double o = valueof(other);
    // A true answer does not rule out isbetter: 3.0 against NaN is both equal and better.
    return value == o || std::isunordered(value, o);
}

void Dfitness::print() const { txtprintf(0, "%lf", value); }

void Dfitness::fprint(FILE* file) const {
    // "%lf" in the C locale whatever the process locale is.
    char buf[400];
    // The largest double has 309 digits before the point; with sign, point and 6 decimals that is
    // 317 characters, so the buffer holds every value.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) return;
    // to_chars writes no terminating zero, so the length comes from end.
    std::fwrite(buf, 1, static_cast<size_t>(end - buf), file);
}

void Dfitness::setaverage(const FITTYPE* other, uint32_t count) {
    // Converted before the 1 is added, so the largest count cannot wrap to 0. With value 4, count
    // 3 and other 8 the mean becomes (12 + 8) / 4 = 5.
    double a = static_cast<double>(count);
    value = (a * value + valueof(other)) / (a + 1.0);
}

bool Dfitness::savebinary(FILE* file) const {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    // Shifting puts the lowest byte first whatever the host's byte order: 1.0 is
    // 0x3FF0000000000000, so the last two bytes written are F0 and 3F.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

bool Dfitness::loadbinary(FILE* file) {
    unsigned char bytes[8];
    // Bytes go to a local buffer first, so a short read returns before value is touched.
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    uint64_t bits = 0;
    // The cast must precede the shift: a promoted byte is an int, too narrow for shifts up to 56.
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// ---- DMINfitness: smaller is better -------------------------------------------

FITTYPE* DMINfitness::newobject() { return makeobject<DMINfitness>(); }
void DMINfitness::destroy() { delete this; }
bool DMINfitness::isworse(const FITTYPE* other) const { return worse(value, valueof(other), false); }
bool DMINfitness::isbetter(const FITTYPE* other) const { return better(value, valueof(other), false); }

// ---- zm2fitness: direction by the clustering criterion ------------------------

FITTYPE* zm2fitness::newobject() { return makeobject<zm2fitness>(); }
void zm2fitness::destroy() { delete this; }
// The mode is read anew each time, so changing it reverses the ranking of existing objects: 5
// against 3 is worse with the byte clear and better with it set.
bool zm2fitness::isworse(const FITTYPE* other) const { return worse(value, valueof(other), zm2maximises()); }
bool zm2fitness::isbetter(const FITTYPE* other) const { return better(value, valueof(other), zm2maximises()); }

// ---- zm3fitness: direction by the criterion or the class-marker analysis -------

FITTYPE* zm3fitness::newobject() { return makeobject<zm3fitness>(); }
void zm3fitness::destroy() { delete this; }
bool zm3fitness::isworse(const FITTYPE* other) const { return worse(value, valueof(other), zm3maximises()); }
bool zm3fitness::isbetter(const FITTYPE* other) const { return better(value, valueof(other), zm3maximises()); }
