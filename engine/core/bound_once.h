// A thread-local looked up once per call.
//
// In the shared library every use of a thread-local goes through the
// loader's accessor (__tls_get_addr), and the compiler repeats that call at
// every use inside a loop - also through a reference bound to the variable,
// because it knows the reference is the variable.  `boundonce` hands back
// the same object through an address the compiler cannot trace to the
// variable, so the address stays in a register for the rest of the call.
// The object and every value computed with it are unchanged.
#pragma once

template <typename T>
inline T& boundonce(T& variable) {
    T* at = &variable;
#if defined(__GNUC__)
    asm("" : "+r"(at));
#endif
    return *at;
}
