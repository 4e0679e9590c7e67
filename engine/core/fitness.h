// Fitness values: the only way the engine ranks, selects and replaces
// solutions.
//
// Every individual carries one fitness object; the population compares
// solutions solely through `isworse`, `isbetter` and `isequal` and never
// looks at the number inside.  One chain of classes:
//
//   FITTYPE      abstract base: its comparisons end the process
//   Dfitness     one double, larger is better
//   DMINfitness  smaller is better
//   zm2fitness   larger is better while `gaussianmode` is set, else smaller
//   zm3fitness   larger is better while `gaussianmode` or `classmarkermode`
//                is set, else smaller
//
// Start-up builds one object of the product class (`fitnessprototype`); every
// other fitness object is a clone made with `newobject` and is owned by the
// individual or population slot that cloned it, which frees it with
// `destroy`.  `assign` and the comparisons take another object of the same
// class.
//
// A value that is not a number (NaN) is worse than every number, whichever
// the direction: a failed evaluation never wins a tournament, never becomes
// the best copy.  Two NaNs are neither worse nor better than each other, and
// `isequal` holds for them and for a NaN against a number (an unordered pair
// counts as equal).
//
// Threads: a fitness object belongs to one thread at a time (its
// individual's holder); the direction bytes are read by slave threads and set
// by the problem layers while no run is active.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

// The clustering criterion is a Gaussian mixture (a likelihood, larger is
// better).  Set by the mixture instance's distance-type choice.
extern std::atomic<uint8_t> gaussianmode;
// The analysis is class marking (its score is larger for better markers).
extern std::atomic<uint8_t> classmarkermode;

class FITTYPE {
public:
    FITTYPE() = default;
    FITTYPE(const FITTYPE&) = delete;
    FITTYPE& operator=(const FITTYPE&) = delete;

    // The virtual operations, in slot order.

    // A new object of the same class, with its object size recorded and a
    // value of 0.  Null when memory is exhausted.
    virtual FITTYPE* newobject();
    // Deleting destructor.
    virtual void destroy();
    // Copies the other object's value.  Abstract here: ends the process.
    virtual void assign(const FITTYPE* other);
    // This value is worse / better / equal compared with the other one.
    // Abstract here: ends the process.
    virtual bool isworse(const FITTYPE* other) const;
    virtual bool isbetter(const FITTYPE* other) const;
    virtual bool isequal(const FITTYPE* other) const;
    // The value on the console ("%lf", colour 0); nothing here.
    virtual void print() const;
    // The value into an open text file ("%lf", C locale); nothing here.
    virtual void fprint(FILE* file) const;
    // Adds the other's value as the (count + 1)-th value of a running mean:
    // value = (count x value + other) / (count + 1).  Abstract here.
    virtual void setaverage(const FITTYPE* other, uint32_t count);
    // The value as 8 bytes, little-endian IEEE double, to/from an open binary
    // file.  True on success; a failed read leaves the value unchanged.
    // The base class has no value and answers false.
    virtual bool savebinary(FILE* file) const;
    virtual bool loadbinary(FILE* file);

    virtual ~FITTYPE() = default;

    // Size of the object's class in bytes, recorded when the object is made.
    uint32_t objsize = sizeof(FITTYPE);
};

class Dfitness : public FITTYPE {
public:
    Dfitness() { objsize = sizeof(Dfitness); }

    FITTYPE* newobject() override;
    void destroy() override;
    void assign(const FITTYPE* other) override;
    bool isworse(const FITTYPE* other) const override;
    bool isbetter(const FITTYPE* other) const override;
    bool isequal(const FITTYPE* other) const override;
    void print() const override;
    void fprint(FILE* file) const override;
    void setaverage(const FITTYPE* other, uint32_t count) override;
    bool savebinary(FILE* file) const override;
    bool loadbinary(FILE* file) override;

    double value = 0.0;
};

class DMINfitness : public Dfitness {
public:
    DMINfitness() { objsize = sizeof(DMINfitness); }

    FITTYPE* newobject() override;
    void destroy() override;
    bool isworse(const FITTYPE* other) const override;
    bool isbetter(const FITTYPE* other) const override;
};

class zm2fitness : public DMINfitness {
public:
    zm2fitness() { objsize = sizeof(zm2fitness); }

    FITTYPE* newobject() override;
    void destroy() override;
    bool isworse(const FITTYPE* other) const override;
    bool isbetter(const FITTYPE* other) const override;
};

class zm3fitness : public zm2fitness {
public:
    zm3fitness() { objsize = sizeof(zm3fitness); }

    FITTYPE* newobject() override;
    void destroy() override;
    bool isworse(const FITTYPE* other) const override;
    bool isbetter(const FITTYPE* other) const override;
};
