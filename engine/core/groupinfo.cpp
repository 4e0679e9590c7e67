#include "engine/core/groupinfo.h"

#include <new>

groupinfo* infoprototype = nullptr;

groupinfo* groupinfo::newobject() {
    auto* info = new (std::nothrow) groupinfo();
    if (info) info->objsize = sizeof(groupinfo);
    return info;
}

void groupinfo::destroy() { delete this; }

// The base object holds no statistics: nothing to take over, and the link
// names this object's own entry.
void groupinfo::copyfrom(const groupinfo*) {}

void groupinfo::beforeadd(uint32_t) {}
void groupinfo::objectadded(uint32_t, groupcontents*) {}
void groupinfo::reset() {}
bool groupinfo::ok4obj(uint32_t) { return true; }
bool groupinfo::isinjectable() { return true; }
bool groupinfo::savebinary(FILE*) { return true; }
bool groupinfo::loadbinary(FILE*) { return true; }
void groupinfo::runcopied(const groupinfo*) {}
