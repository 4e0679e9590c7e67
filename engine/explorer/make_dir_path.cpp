#include "engine/explorer/make_dir_path.h"

#include <errno.h>
#include <sys/stat.h>

namespace {

bool isfolder(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder exists afterwards: it was there, or it was made (here or, in a
// race, by another process at the same moment).
bool ensurefolder(const char* path) {
    if (isfolder(path)) return true;
    if (mkdir(path, 0777) == 0) return true;
    return errno == EEXIST && isfolder(path);
}

}  // namespace

int makedirpath(char* path) {
    if (!path || path[0] != '/') return 1;
    int separators = 0;
    // Each prefix ends just before a separator; the first ('/' itself) is the
    // root and empty here, so it is skipped.
    for (char* p = path; *p; ++p) {
        if (*p != '/') continue;
        ++separators;
        if (p == path || p[-1] == '/') continue;  // root, or "//"
        *p = '\0';
        bool ok = ensurefolder(path);
        *p = '/';
        if (!ok) return -separators + 1;  // the prefix holds the separators before this one
    }
    if (!ensurefolder(path)) return -separators;
    return 0;
}
