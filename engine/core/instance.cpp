/*
 * Gives the problem hooks their base behaviour, so that a layer overrides just what it needs.
 * Preparation steps report success or do nothing, while requests that need a real problem, such as
 * reading a file, show a message and report failure. Some hooks answer with a code instead, where
 * -1 means that the base has no answer of its own. Thread records made by `allocthreaddata` go
 * back through `freethreaddata`.
 */
#include "engine/core/instance.h"

#include <cstring>
#include <new>

#include "engine/core/engine_flags.h"
#include "engine/core/messages.h"

instance* curinstance = nullptr;

namespace {
// The emphasis byte of message texts, kept apart so that no letter after it
// is read as part of the escape.
#define EM "\xE6"
void notdefined() { showmsg(-1, "Procedure " EM "not defined." EM " "); }
void notavailable() { showmsg(-1, "Sorry, not available."); }
}  // namespace

instance::instance() = default;

instance::~instance() {
    displayenabled = 0;
    // The test lets a second object from `newobject` be destroyed without unhooking the process's
    // instance.
    if (curinstance == this) curinstance = nullptr;
}

void instance::setname(const char* text) {
    name = text ? text : "";
}

instance* instance::newobject() { return new (std::nothrow) instance(); }
// Needs an object made with `new`; the pointer is dead afterwards. The virtual destructor lets
// this one body serve the layers too.
void instance::destroy() { delete this; }
bool instance::MMIreset(int32_t, population*) { return true; }
bool instance::usetrace() { return true; }

bool instance::randinstance(int32_t, population*) {
    notdefined();
    return false;
}

bool instance::readfile(const char*, int32_t, population*, int32_t) {
    notdefined();
    return false;
}

intptr_t instance::getdatafromclipboard() {
    notavailable();
    return 0;
}

intptr_t instance::putresultinclipboard(population*) {
    notavailable();
    return 0;
}

// -1 says there is no restorer, which the caller must be able to tell from 0, a failed restore.
int32_t instance::restoresolution(population*, const char*) { return -1; }
void instance::beforeload(int32_t) {}
intptr_t instance::paramentrytype(intptr_t, intptr_t, intptr_t) { return 0; }
intptr_t instance::paramentryinput(intptr_t, intptr_t, int32_t) { return 0; }
const char* instance::paramfullcheck(int32_t) { return nullptr; }
intptr_t instance::runtool(int32_t) { return 0; }
void instance::runhelp(int32_t) {}
bool instance::bindpopulation(population*) { return true; }
bool instance::preparestep(int32_t) { return true; }
void instance::prepare4ext(population*, int32_t) {}
void instance::preparedata(population*, int32_t) {}
void instance::rerun(population*) {}
bool instance::updateinstance(population*) { return false; }
// 0 would name member 0 as the generation's best, so "no choice" has to be -1.
int32_t instance::generationhook(population*) { return -1; }
bool instance::readytooptimize(population*) { return true; }
void instance::loadfailed(population*) { showmsg(-1, "Cannot load the instance. "); }
int32_t instance::confirmdiscard(population*) { return -1; }
void instance::freedata() {}
void instance::afterupdateinstance() {}

bool instance::saveinstance(intptr_t, population*) {
    notdefined();
    return false;
}

void instance::endgeneration(population*) {}
intptr_t instance::randinstance4ext() { return 0; }
intptr_t instance::readinstance4ext(intptr_t) { return 0; }
intptr_t instance::setinstancememio(intptr_t a, intptr_t) { return a; }
void instance::freedata4ext(intptr_t) {}
bool instance::setdata4ext(intptr_t) { return true; }
bool instance::savebinary(FILE*) { return false; }
bool instance::loadbinary(FILE*) { return false; }
void instance::printtrace(FILE*) {}

// When memory runs out `*out` is set to null as well, so no stale pointer stays behind. A fresh
// record has thread 0 and no holder (-1) until its owner fills it in.
bool instance::allocthreaddata(threaddatatype** out) {
    if (!out) return false;
    *out = new (std::nothrow) threaddatatype();
    return *out != nullptr;
}

// The base record is the base class's own allocation, so the base frees it
// (the record's destructor is virtual: a layer's record goes the same way).
void instance::freethreaddata(threaddatatype* record) { delete record; }

// True without allocating: the base record carries no work buffers, and false would count as a
// failure.
bool instance::allocthreadwork(threaddatatype*) { return true; }
void instance::freethreadwork(threaddatatype*) {}
const char* instance::runtitle() { return nullptr; }
