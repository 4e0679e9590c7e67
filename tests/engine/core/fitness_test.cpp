/*
 * Checks the fitness classes: cloning, comparing, averaging, printing and storing a value. Two
 * global flags, gaussianmode and classmarkermode, decide whether some classes prefer the larger or
 * the smaller value, so the fixture clears them around each test and the table tests set them per
 * row. Most tests build their objects from a prototype through newobject, as pairof does, and hand
 * them back through destroy. The last test runs the base class's abstract operations in child
 * processes, since each of them ends the process.
 */
#include "engine/core/fitness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"

namespace {

constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();

// The text callback is a plain function without a context argument, so it records into this
// global, which SetUp empties.
std::vector<std::pair<uint32_t, std::string>> console;
void recordtxt(uint32_t colour, const char* text) { console.emplace_back(colour, text); }

// Objects made by newobject are given back through their own destroy, not by delete.
struct fitdeleter {
    void operator()(FITTYPE* f) const { f->destroy(); }
};
using fitptr = std::unique_ptr<FITTYPE, fitdeleter>;

// Two objects of the prototype's class holding a and b.
std::pair<fitptr, fitptr> pairof(FITTYPE& prototype, double a, double b) {
    // The casts hold only for classes derived from Dfitness; a plain FITTYPE prototype has no
    // value and must not be passed here.
    fitptr x(prototype.newobject()), y(prototype.newobject());
    static_cast<Dfitness*>(x.get())->value = a;
    static_cast<Dfitness*>(y.get())->value = b;
    return {std::move(x), std::move(y)};
}

struct Fitness : ::testing::Test {
    void SetUp() override {
        kv::resethostcallbacks();
        console.clear();
        gaussianmode = 0;
        classmarkermode = 0;
        fastabortflag = 0;
    }
    void TearDown() override {
        gaussianmode = 0;
        classmarkermode = 0;
        kv::resethostcallbacks();
    }
};

TEST_F(Fitness, NewobjectMakesTheSameClassWithItsSizeRecorded) {
    FITTYPE base;
    Dfitness d;
    DMINfitness dmin;
    zm2fitness zm2;
    zm3fitness zm3;
    struct row {
        FITTYPE* prototype;
        size_t size;
    } rows[] = {{&base, sizeof(FITTYPE)},
                {&d, sizeof(Dfitness)},
                {&dmin, sizeof(DMINfitness)},
                {&zm2, sizeof(zm2fitness)},
                {&zm3, sizeof(zm3fitness)}};
    for (const auto& r : rows) {
        SCOPED_TRACE(typeid(*r.prototype).name());
        EXPECT_EQ(r.prototype->objsize, r.size);
        fitptr clone(r.prototype->newobject());
        ASSERT_NE(clone, nullptr);
        // Applied to a reference to a polymorphic class, typeid gives the object's real class, so
        // a derived class that inherited its parent's newobject would be caught.
        const FITTYPE& made = *clone;
        EXPECT_EQ(typeid(made), typeid(*r.prototype));
        EXPECT_EQ(clone->objsize, r.size);
    }
    // A clone takes the class from its prototype but not the value: 7.5 stays behind and the new
    // object holds 0.
    d.value = 7.5;
    fitptr clone(d.newobject());
    EXPECT_EQ(static_cast<Dfitness*>(clone.get())->value, 0.0) << "a clone is a fresh object";
}

// One line of the direction table: which of a and b wins.
struct directioncase {
    const char* name;
    // A factory instead of an object, so that each row gets a fresh prototype made after its flags
    // are set.
    std::function<FITTYPE*()> make;
    uint8_t gaussian;
    uint8_t classmarker;
    // True when the larger value wins, so that 2 beats 1.
    bool maximises;
};

TEST_F(Fitness, DirectionOfEveryClassUnderBothFlags) {
    // Dfitness maximises and DMINfitness minimises whatever the flags say. zm2fitness maximises
    // only under gaussianmode, while zm3fitness does so when either flag is set.
    const directioncase cases[] = {
        {"Dfitness", [] { return new Dfitness; }, 0, 0, true},
        {"Dfitness gaussian", [] { return new Dfitness; }, 1, 0, true},
        {"DMINfitness", [] { return new DMINfitness; }, 0, 0, false},
        {"DMINfitness gaussian", [] { return new DMINfitness; }, 1, 1, false},
        {"zm2fitness", [] { return new zm2fitness; }, 0, 0, false},
        {"zm2fitness gaussian", [] { return new zm2fitness; }, 1, 0, true},
        {"zm2fitness classmarker only", [] { return new zm2fitness; }, 0, 1, false},
        {"zm3fitness", [] { return new zm3fitness; }, 0, 0, false},
        {"zm3fitness gaussian", [] { return new zm3fitness; }, 1, 0, true},
        {"zm3fitness classmarker only", [] { return new zm3fitness; }, 0, 1, true},
        {"zm3fitness both", [] { return new zm3fitness; }, 1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gaussianmode = c.gaussian;
        classmarkermode = c.classmarker;
        fitptr proto(c.make());
        // All four answers follow from one column. When maximising, 1 is worse than 2 and 2 is
        // better than 1; when minimising, both turn round.
        auto [one, two] = pairof(*proto, 1.0, 2.0);
        EXPECT_EQ(one->isworse(two.get()), c.maximises);
        EXPECT_EQ(one->isbetter(two.get()), !c.maximises);
        EXPECT_EQ(two->isworse(one.get()), !c.maximises);
        EXPECT_EQ(two->isbetter(one.get()), c.maximises);
        EXPECT_FALSE(one->isequal(two.get()));
        // On a tie neither side is worse or better, so code that replaces a member only when it is
        // worse keeps the old one.
        auto [p, q] = pairof(*proto, 3.25, 3.25);
        EXPECT_FALSE(p->isworse(q.get()));
        EXPECT_FALSE(p->isbetter(q.get()));
        EXPECT_TRUE(p->isequal(q.get()));
    }
}

TEST_F(Fitness, Zm2FlipsWithGaussianModeWithoutTouchingTheObjects) {
    zm2fitness proto;
    // The direction is looked up at each comparison and not stored in the objects. Changing
    // gaussianmode therefore reverses the order of values that already exist, and anything sorted
    // before the change is no longer in order.
    auto [one, two] = pairof(proto, 1.0, 2.0);
    EXPECT_TRUE(one->isbetter(two.get()));
    gaussianmode = 1;
    EXPECT_FALSE(one->isbetter(two.get()));
    EXPECT_TRUE(one->isworse(two.get()));
    gaussianmode = 0;
    EXPECT_TRUE(one->isbetter(two.get()));
}

// NaN loses in both directions; two NaNs tie; unordered pairs count as equal.
TEST_F(Fitness, NotANumberIsWorseThanEveryNumberInBothDirections) {
    const directioncase cases[] = {
        {"Dfitness", [] { return new Dfitness; }, 0, 0, true},
        {"DMINfitness", [] { return new DMINfitness; }, 0, 0, false},
        {"zm2fitness minimising", [] { return new zm2fitness; }, 0, 0, false},
        {"zm2fitness maximising", [] { return new zm2fitness; }, 1, 0, true},
        {"zm3fitness minimising", [] { return new zm3fitness; }, 0, 0, false},
        {"zm3fitness maximising", [] { return new zm3fitness; }, 0, 1, true},
    };
    // The infinities are the hardest rows: minus infinity is the worst number when maximising and
    // plus infinity when minimising, yet NaN must lose to both.
    const double numbers[] = {-std::numeric_limits<double>::infinity(), -1e300, 0.0, 5.0,
                              std::numeric_limits<double>::infinity()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gaussianmode = c.gaussian;
        classmarkermode = c.classmarker;
        fitptr proto(c.make());
        for (double x : numbers) {
            SCOPED_TRACE(x);
            auto [n, v] = pairof(*proto, nan_, x);
            EXPECT_TRUE(n->isworse(v.get()));
            EXPECT_FALSE(n->isbetter(v.get()));
            EXPECT_FALSE(v->isworse(n.get()));
            EXPECT_TRUE(v->isbetter(n.get()));
            // isequal is true here although isworse is true as well, so equality does not mean a
            // tie. To pick a winner, ask isworse or isbetter.
            EXPECT_TRUE(n->isequal(v.get()));
            EXPECT_TRUE(v->isequal(n.get()));
        }
        // The sign of a NaN makes no difference.
        auto [n1, n2] = pairof(*proto, nan_, -nan_);
        EXPECT_FALSE(n1->isworse(n2.get()));
        EXPECT_FALSE(n1->isbetter(n2.get()));
        EXPECT_TRUE(n1->isequal(n2.get()));
    }
}

TEST_F(Fitness, AssignAndRunningMean) {
    zm3fitness proto;
    auto [a, b] = pairof(proto, 2.0, 6.0);
    auto* av = static_cast<Dfitness*>(a.get());
    a->setaverage(b.get(), 3);
    EXPECT_DOUBLE_EQ(av->value, 3.0);  // (3 x 2 + 6) / 4
    // With a count of 0 the old mean of 3 has no weight, and the result is simply the new value.
    a->setaverage(b.get(), 0);
    EXPECT_EQ(av->value, 6.0);
    av->value = 1.0;
    // In 32 bits this count plus 1 would wrap to 0. The expected step is (6 - 1) / 4294967296,
    // about 1.2e-9, and the tolerance of 1e-15 is tight enough to tell it from no change at all.
    a->setaverage(b.get(), 0xFFFFFFFFu);  // no overflow of count + 1
    EXPECT_NEAR(av->value, 1.0 + 5.0 / 4294967296.0, 1e-15);

    av->value = -4.5;
    b->assign(a.get());
    EXPECT_EQ(static_cast<Dfitness*>(b.get())->value, -4.5);
}

TEST_F(Fitness, PrintGoesToTheConsoleInColourZero) {
    settxtwritefunc(recordtxt);
    Dfitness f;
    f.value = 2.5;
    f.print();
    // The base class has no value and prints nothing, so the console holds just the one entry from
    // f.
    FITTYPE base;
    base.print();
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].first, 0u);
    EXPECT_EQ(console[0].second, "2.500000");
}

// Reads the whole file from its start and leaves the position at the end. The rewind is also what
// C requires between writing to a stream and reading from it.
std::string filetext(FILE* f) {
    std::rewind(f);
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    return s;
}

TEST_F(Fitness, FprintWritesFixedSixDecimals) {
    // Values are rounded to six decimals, not cut, and a negative value that rounds to zero keeps
    // its sign. Large values keep all their digits, with no switch to an exponent.
    const struct {
        double v;
        const char* text;
    } cases[] = {{2.5, "2.500000"}, {-0.0000004, "-0.000000"}, {123456789.125, "123456789.125000"}, {1e-7, "0.000000"}};
    for (const auto& c : cases) {
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        zm2fitness fit;
        fit.value = c.v;
        fit.fprint(f);
        EXPECT_EQ(filetext(f), c.text);
        std::fclose(f);
    }
    FILE* f = std::tmpfile();
    FITTYPE base;
    base.fprint(f);
    EXPECT_EQ(filetext(f), "");
    std::fclose(f);
}

TEST_F(Fitness, BinaryRecordIsEightLittleEndianBytes) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    zm3fitness a;
    a.value = 1.5;  // 0x3FF8000000000000
    ASSERT_TRUE(a.savebinary(f));
    zm3fitness c;
    // This value is exact in binary (1234 + 1/16), so it can be compared without a tolerance after
    // the round trip.
    c.value = -1234.0625;
    ASSERT_TRUE(c.savebinary(f));
    std::string bytes = filetext(f);
    ASSERT_EQ(bytes.size(), 16u);
    // The length of 8 is needed: without it the string would end at the first zero byte and be
    // empty. The lowest byte comes first, so F8 and 3F stand last.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\0\0\0\xF8\x3F", 8));

    std::rewind(f);
    zm3fitness b;
    ASSERT_TRUE(b.loadbinary(f));
    EXPECT_TRUE(b.isequal(&a));
    EXPECT_EQ(b.value, 1.5);
    ASSERT_TRUE(b.loadbinary(f));
    EXPECT_EQ(b.value, -1234.0625);
    EXPECT_FALSE(b.loadbinary(f)) << "end of file";
    EXPECT_EQ(b.value, -1234.0625) << "a failed read changes nothing";
    std::fclose(f);

    // Four bytes only: a short record is refused.
    f = std::tmpfile();
    std::fwrite("\1\2\3\4", 1, 4, f);
    std::rewind(f);
    EXPECT_FALSE(b.loadbinary(f));
    EXPECT_EQ(b.value, -1234.0625);
    std::fclose(f);

    f = std::tmpfile();
    // The base class has nothing to store. Saving and loading report false and leave the file
    // empty, unlike its abstract operations, which end the process.
    FITTYPE base;
    EXPECT_FALSE(base.savebinary(f));
    EXPECT_FALSE(base.loadbinary(f));
    EXPECT_EQ(filetext(f), "");
    std::fclose(f);
}

// The death test's child shows its console and the help-browser close on
// stderr, where the parent can match them.
void txttostderr(uint32_t colour, const char* text) { std::fprintf(stderr, "[%x]%s", colour, text); }
void closehelptostderr() { std::fprintf(stderr, "<closehelp>"); }

// Runs inside the child. The callbacks have to be set here because the child starts anew and its
// SetUp puts the host callbacks back.
void abstractcall(const std::function<void(FITTYPE&, FITTYPE&)>& op) {
    fastabortflag = 0;
    settxtwritefunc(txttostderr);
    setclosehelpfunc(closehelptostderr);
    FITTYPE a, b;
    op(a, b);
}

TEST_F(Fitness, AbstractOperationsEndTheProcess) {
    // In this style each child is a fresh start of the test program that runs this test again up
    // to its own EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        std::function<void(FITTYPE&, FITTYPE&)> op;
        // The pattern fixes the order as well: a line break in colour 0, the message in colour
        // 2000000 (printed in hex), then the closing of the help browser.
        const char* pattern;
    } cases[] = {
        {"assign", [](FITTYPE& a, FITTYPE& b) { a.assign(&b); },
         "\\[0\\]\n\\[2000000\\]\\*\\*\\* FITTYPE assign\\. \\*\\*\\*\\.\n<closehelp>"},
        {"isworse", [](FITTYPE& a, FITTYPE& b) { (void)a.isworse(&b); },
         "\\[0\\]\n\\[2000000\\]\\*\\*\\* FITTYPE compare\\. \\*\\*\\*\\.\n<closehelp>"},
        {"isbetter", [](FITTYPE& a, FITTYPE& b) { (void)a.isbetter(&b); },
         "\\[0\\]\n\\[2000000\\]\\*\\*\\* FITTYPE compare\\. \\*\\*\\*\\.\n<closehelp>"},
        {"isequal", [](FITTYPE& a, FITTYPE& b) { (void)a.isequal(&b); },
         "\\[0\\]\n\\[2000000\\]\\*\\*\\* FITTYPE compare\\. \\*\\*\\*\\.\n<closehelp>"},
        {"setaverage", [](FITTYPE& a, FITTYPE& b) { a.setaverage(&b, 1); },
         "\\[0\\]\n\\[2000000\\]\\*\\*\\* FITTYPE setaverage\\. \\*\\*\\*\\.\n<closehelp>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status is 255 because an exit code of -1 is cut to its low 8 bits.
        EXPECT_EXIT(abstractcall(c.op), ::testing::ExitedWithCode(255), c.pattern);
    }
}

}  // namespace
