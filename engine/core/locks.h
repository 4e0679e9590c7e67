// Locks of the objects that slave threads and the run thread touch at once.
//
// `GeneralSync` is a re-entrant lock (the holder may acquire it again) with a
// counter of the locked operations in progress on it.  Every locked operation
// follows one pattern: Acquire, depth + 1, the operation, depth - 1, Release;
// `GeneralSync::locked` runs any callable that way (also when it throws).
//
// `pyxaindilock` guards one individual (each individual makes its own in its
// constructor and deletes it in its destructor); `pyxatracelock` guards the
// population's trace table of visited solutions.  Both hold an untyped
// pointer to the guarded object.  Their named operations take a member
// function of the guarded object's class; the guarded pointer is turned back
// into that class, so it must have been stored as a pointer to exactly that
// class (the individual's constructor passes its own `this`):
//
//   indi->lock->lockedcopyfrom(source, &individual::copyfrom);  // indi copies source
//   indi->lock->lockedcopyto(worker, &individual::copyfrom);    // worker copies indi
//   indi->lock->lockedissame(other, &individual::issame);
//   pop->tracelock->lockedtracetouch(entry, &population::tracetouch);
//
// The engine never holds two of these locks at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>

namespace kv::detail {

// The class of a pointer to member function (const kept).
template <typename M>
struct memberclass;
template <typename R, typename C, typename... A>
struct memberclass<R (C::*)(A...)> {
    using type = C;
};
template <typename R, typename C, typename... A>
struct memberclass<R (C::*)(A...) const> {
    using type = const C;
};
template <typename R, typename C, typename... A>
struct memberclass<R (C::*)(A...) noexcept> {
    using type = C;
};
template <typename R, typename C, typename... A>
struct memberclass<R (C::*)(A...) const noexcept> {
    using type = const C;
};
template <typename M>
using memberclass_t = typename memberclass<std::remove_cvref_t<M>>::type;

}  // namespace kv::detail

class GeneralSync {
public:
    GeneralSync();
    GeneralSync(const GeneralSync&) = delete;
    GeneralSync& operator=(const GeneralSync&) = delete;
    virtual ~GeneralSync();

    // Enter / leave the lock; the holding thread may enter again.
    void Acquire() { cs_.lock(); }
    void Release() { cs_.unlock(); }

    // Locked operations in progress on this lock right now (0 at rest).
    int32_t depth() const { return depth_.load(std::memory_order_acquire); }

    // Runs `op()` under the lock and returns its result.
    template <typename F>
    decltype(auto) locked(F&& op) {
        scope s(*this);
        return std::invoke(std::forward<F>(op));
    }

private:
    struct scope {
        explicit scope(GeneralSync& g) : g_(g) {
            g_.Acquire();
            g_.depth_.fetch_add(1, std::memory_order_acq_rel);
        }
        ~scope() {
            g_.depth_.fetch_sub(1, std::memory_order_acq_rel);
            g_.Release();
        }
        scope(const scope&) = delete;
        scope& operator=(const scope&) = delete;
        GeneralSync& g_;
    };

    std::recursive_mutex cs_;
    std::atomic<int32_t> depth_{0};
};

// The lock of one individual.
class pyxaindilock : public GeneralSync {
public:
    explicit pyxaindilock(void* indi);
    ~pyxaindilock() override;

    void* indi() const { return indi_; }

    // The guarded individual copies `source`: (indi->*copy)(source).
    template <typename M, typename T>
    decltype(auto) lockedcopyfrom(T* source, M copy) {
        return locked([&]() -> decltype(auto) { return std::invoke(copy, self<M>(), source); });
    }
    // `target` copies the guarded individual: (target->*copy)(indi).
    template <typename M, typename T>
    decltype(auto) lockedcopyto(T* target, M copy) {
        return locked([&]() -> decltype(auto) { return std::invoke(copy, target, self<M>()); });
    }
    // Whether the guarded individual equals `other`: (indi->*same)(other).
    template <typename M, typename T>
    decltype(auto) lockedissame(T* other, M same) {
        return locked([&]() -> decltype(auto) { return std::invoke(same, self<M>(), other); });
    }

private:
    template <typename M>
    kv::detail::memberclass_t<M>* self() const {
        static_assert(std::is_member_function_pointer_v<M>, "pass a member function of the individual");
        return static_cast<kv::detail::memberclass_t<M>*>(indi_);
    }

    void* indi_;
};

// The lock of a population's trace table.
class pyxatracelock : public GeneralSync {
public:
    explicit pyxatracelock(void* pop);
    ~pyxatracelock() override;

    void* pop() const { return pop_; }

    // Moves a trace entry to the front under the lock: (pop->*touch)(entry).
    template <typename M, typename E>
    decltype(auto) lockedtracetouch(E* entry, M touch) {
        static_assert(std::is_member_function_pointer_v<M>, "pass a member function of the population");
        auto* p = static_cast<kv::detail::memberclass_t<M>*>(pop_);
        return locked([&]() -> decltype(auto) { return std::invoke(touch, p, entry); });
    }

private:
    void* pop_;
};
