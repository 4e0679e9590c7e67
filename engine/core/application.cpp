#include "engine/core/application.h"

#include <new>

Kvapplication* curapplication = nullptr;

Kvapplication::Kvapplication() = default;

Kvapplication::~Kvapplication() {
    if (curapplication == this) curapplication = nullptr;
}

Kvapplication* Kvapplication::newobject() { return new (std::nothrow) Kvapplication(); }

void Kvapplication::destroy() { delete this; }

intptr_t Kvapplication::threadcall(int32_t, intptr_t) { return 0; }
intptr_t Kvapplication::threadcallend(int32_t, intptr_t) { return 0; }
const char* Kvapplication::softwarename() { return nullptr; }
const char* Kvapplication::releasename() { return nullptr; }
const char* Kvapplication::globalreleasename() { return nullptr; }
const char* Kvapplication::buildnumber() { return nullptr; }
bool Kvapplication::netversionavailable() { return false; }

const char* Kvapplication::netversion(const char** version, const char*, const char*, const char*, const char*,
                                      int8_t) {
    if (version) *version = nullptr;
    return nullptr;
}

const char* Kvapplication::grwinhelp(int32_t, intptr_t, intptr_t, individual*) { return nullptr; }
void Kvapplication::showgrwinscallback(intptr_t) {}
const char* Kvapplication::runoptionname() { return nullptr; }
const char* Kvapplication::stopoptionname() { return nullptr; }
const char* Kvapplication::importdata() { return nullptr; }
bool Kvapplication::matherr(int32_t, const char*, double, double, double*) { return false; }

bool appmatherr(int32_t type, const char* function, double a1, double a2, double* result) {
    return curapplication ? curapplication->matherr(type, function, a1, a2, result) : false;
}
