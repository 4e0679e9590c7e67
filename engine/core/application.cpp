#include "engine/core/application.h"

#include <new>

Kvapplication* curapplication = nullptr;

Kvapplication::Kvapplication() = default;

Kvapplication::~Kvapplication() {
    if (curapplication == this) curapplication = nullptr;
}

Kvapplication* Kvapplication::newobject() { return new (std::nothrow) Kvapplication(); }

void Kvapplication::destroy() { delete this; }
