// What a writer to a C stream wrote: `write(f)` runs on a fresh temporary
// file, and its whole content comes back as text.
#pragma once

#include <cstdio>
#include <string>

namespace zm_test {

template <class Write>
std::string writtentext(Write write) {
    std::FILE* f = std::tmpfile();
    if (!f) return std::string();
    write(f);
    std::string text;
    std::rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

}  // namespace zm_test
