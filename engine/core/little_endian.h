// Fixed-width fields of binary records, read and written little-endian
// whatever the machine's own order, so that files move between machines.
// The FILE routines return false when the file ends or a write fails.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

inline void storele32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline uint32_t loadle32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline bool writele32(FILE* f, uint32_t v) {
    uint8_t b[4];
    storele32(b, v);
    return std::fwrite(b, 1, 4, f) == 4;
}

inline bool readle32(FILE* f, uint32_t& v) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    v = loadle32(b);
    return true;
}

inline bool writelefloat(FILE* f, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return writele32(f, u);
}

inline bool readlefloat(FILE* f, float& v) {
    uint32_t u;
    if (!readle32(f, u)) return false;
    std::memcpy(&v, &u, 4);
    return true;
}
