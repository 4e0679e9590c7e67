#include "frontend/front_state.h"

#include <new>

namespace zm {

frontstate fs;

void frontstate::reset() {
    // Every member has its start value as its initialiser: build it anew.
    this->~frontstate();
    new (this) frontstate();
}

}  // namespace zm
