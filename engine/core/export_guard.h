// The boundary of the exports: no C++ exception may cross into the host.
//
// Every export runs its body through `kvguard`, which returns the body's
// result, or the export's neutral result after an exception escaped the
// engine (reported on the console in red).  Exports that hand out engine
// objects to the host, and take them back, check the words they get here
// too: a word the engine did not hand out is never dereferenced.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>

#include "engine/core/messages.h"

class individual;

// Reports an exception that reached an export.
void reportexportexception(const char* what) noexcept;

template <typename R, typename F>
R kvguard(R neutral, F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        reportexportexception(nullptr);
    } catch (const std::exception& e) {
        reportexportexception(e.what());
    } catch (...) {
        reportexportexception("");
    }
    return neutral;
}

template <typename F>
void kvguard(F&& body) noexcept {
    kvguard<int>(0, [&] {
        body();
        return 0;
    });
}

// The individual behind a word that the engine handed to the host (the
// object of a graph request or of a synchronisation): the master individual
// or an individual of the population; null for any other word.
individual* knownindividual(intptr_t word);
