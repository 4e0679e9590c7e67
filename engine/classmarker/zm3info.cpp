/*
 * Makes and frees default statistics objects through virtual calls, recording the derived size in
 * `objsize`.
 */
#include "engine/classmarker/zm3info.h"

#include <new>

zm3info::zm3info() { objsize = sizeof(zm3info); }

zm3info::~zm3info() = default;

groupinfo* zm3info::newobject() {
    auto* z = new (std::nothrow) zm3info();
    if (z) z->objsize = sizeof(zm3info);
    return z;
}

void zm3info::destroy() { delete this; }
