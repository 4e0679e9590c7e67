// The child program of the add-on tests.  Modes (first argument):
//   echo      copies its standard input to its standard output
//   readone   reads one byte of its input and ends
//   fds       lists its open descriptors, one a line
//   args      lists its further arguments, one a line
//   cwd       prints its current folder
//   pause     waits for a signal
//   exit N    ends with status N
//   section S copies the lines of the tagged section S of its input
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (!std::strcmp(mode, "echo")) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(0, buffer, sizeof buffer)) > 0)
            if (write(1, buffer, static_cast<size_t>(n)) != n) return 1;
        return 0;
    }
    if (!std::strcmp(mode, "readone")) {
        char c;
        return read(0, &c, 1) == 1 ? 0 : 1;
    }
    if (!std::strcmp(mode, "fds")) {
        for (int fd = 0; fd < 1024; ++fd)
            if (fcntl(fd, F_GETFD) != -1) std::printf("%d\n", fd);
        return 0;
    }
    if (!std::strcmp(mode, "args")) {
        for (int i = 2; i < argc; ++i) std::printf("%s\n", argv[i]);
        return 0;
    }
    if (!std::strcmp(mode, "cwd")) {
        char path[4096];
        if (!getcwd(path, sizeof path)) return 1;
        std::printf("%s\n", path);
        return 0;
    }
    if (!std::strcmp(mode, "pause")) {
        pause();
        return 0;
    }
    if (!std::strcmp(mode, "section") && argc > 2) {
        const std::string start = std::string("<") + argv[2] + ">", end = std::string("</") + argv[2] + ">";
        char line[65536];
        bool inside = false;
        while (std::fgets(line, sizeof line, stdin)) {
            std::string l(line);
            const std::string bare = l.substr(0, l.find_last_not_of("\r\n") + 1);
            if (bare == start) inside = true;
            else if (bare == end) inside = false;
            else if (inside) std::fputs(line, stdout);
        }
        return 0;
    }
    if (!std::strcmp(mode, "exit") && argc > 2) return std::atoi(argv[2]);
    return 2;
}
