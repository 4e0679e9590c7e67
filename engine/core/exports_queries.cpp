// Exports that ask the application object and the instance for texts, and
// the constant answers of a multi-host mode the engine does not have.
#include "engine/core/application.h"
#include "engine/core/export_guard.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"

namespace {

template <typename R, typename F>
R fromapplication(R none, F&& ask) {
    // `none` serves twice: as the answer without an application object, and as kvguard's neutral
    // result when `ask` throws.
    return kvguard<R>(none, [&]() -> R { return curapplication ? ask(curapplication) : none; });
}

}  // namespace

extern "C" {

KV_API const char* softwarename(void) {
    // The result type is spelled out because a bare nullptr would deduce std::nullptr_t, to which
    // the text pointer does not convert.
    return fromapplication<const char*>(nullptr, [](Kvapplication* a) { return a->softwarename(); });
}

KV_API const char* releasename(void) {
    return fromapplication<const char*>(nullptr, [](Kvapplication* a) { return a->releasename(); });
}

KV_API const char* globalreleasename(void) {
    return fromapplication<const char*>(nullptr, [](Kvapplication* a) { return a->globalreleasename(); });
}

KV_API const char* buildnumber(void) {
    return fromapplication<const char*>(nullptr, [](Kvapplication* a) { return a->buildnumber(); });
}

KV_API int32_t netversionavailable(void) {
    // Reduces the answer to exactly 0 or 1 for the host.
    return fromapplication<int32_t>(0, [](Kvapplication* a) { return a->netversionavailable() ? 1 : 0; });
}

KV_API const char* netversion(const char** version, const char* proxyhost, const char* proxyport,
                              const char* systemproxyhost, const char* systemproxyport, int8_t mode) {
    // Cleared before the guarded call, so the host reads null rather than an old pointer when
    // there is no application object or the call throws before setting it.
    if (version) *version = nullptr;
    return fromapplication<const char*>(nullptr, [&](Kvapplication* a) {
        return a->netversion(version, proxyhost, proxyport, systemproxyhost, systemproxyport, mode);
    });
}

KV_API const char* runoptionname(void) {
    return fromapplication<const char*>(nullptr, [](Kvapplication* a) { return a->runoptionname(); });
}

KV_API const char* stopoptionname(void) {
    return fromapplication<const char*>(nullptr, [](Kvapplication* a) { return a->stopoptionname(); });
}

KV_API void showgrwinscallback(intptr_t word) {
    fromapplication<int>(0, [&](Kvapplication* a) {
        a->showgrwinscallback(word);
        // fromapplication needs a value to return; this 0 is discarded.
        return 0;
    });
}

KV_API const char* grwinhelp(int32_t window, intptr_t a, intptr_t b) {
    // The host passes only the window and two words; the master individual is added here.
    return fromapplication<const char*>(nullptr,
                                        [&](Kvapplication* app) { return app->grwinhelp(window, a, b, masterindi); });
}

KV_API const char* runtitle(void) {
    // The title comes from the instance, so this goes to kvguard directly and makes its own null
    // test.
    return kvguard<const char*>(nullptr, [] { return curinstance ? curinstance->runtitle() : nullptr; });
}

// This and the fixed answers below touch no engine object and cannot throw, so they need no
// kvguard and give the same result whether or not an instance is loaded.
KV_API void setmainwinhandle(intptr_t) {}

KV_API int32_t algoisMP(void) { return 1; }
KV_API int32_t algoisMASTER(void) { return 0; }
KV_API void setlocalspeed(intptr_t) {}
KV_API int32_t setoneparslave(intptr_t, intptr_t, intptr_t) { return 0; }
KV_API void getslaveloads(intptr_t) {}

}  // extern "C"
