// A recording host for the data-reader tests: console lines with their
// colour words, message boxes, menus answered from a queue, and a clipboard.
// One at a time; it resets every host callback when it goes.  Also helpers
// for temporary files and for the fixtures in tests/data.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"

namespace zm_model_test {

struct consoleline {
    uint32_t colour;
    std::string text;
};

class recordinghost {
public:
    recordinghost() {
        active() = this;
        kv::resethostcallbacks();
        settxtwritefunc([](uint32_t c, const char* t) { active()->console.push_back({c, t ? t : ""}); });
        setmsgfunc([](const char* t, const char*) { active()->messages.emplace_back(t ? t : ""); });
        setmenufunc([](kv_menulist list) -> int32_t {
            recordinghost* h = active();
            std::vector<std::string> texts;
            for (char** p = list; *p; ++p) texts.emplace_back(*p);
            h->menus.push_back(texts);
            if (h->menuanswers.empty()) return -1;
            const int32_t a = h->menuanswers.front();
            h->menuanswers.pop_front();
            return a;
        });
        setclipboard2txtfunc([](char* buffer, int32_t capacity) -> int32_t {
            recordinghost* h = active();
            ++h->clipboardreads;
            if (!buffer || capacity <= 0) return 0;
            const size_t n = std::min(h->clipboard.size(), static_cast<size_t>(capacity - 1));
            std::memcpy(buffer, h->clipboard.data(), n);
            buffer[n] = '\0';
            return static_cast<int32_t>(n);
        });
    }
    ~recordinghost() {
        kv::resethostcallbacks();
        active() = nullptr;
    }
    recordinghost(const recordinghost&) = delete;
    recordinghost& operator=(const recordinghost&) = delete;

    // Every console text joined.
    std::string consoletext() const {
        std::string s;
        for (const consoleline& l : console) s += l.text;
        return s;
    }
    // Whether a console line equals `text` (and has `colour` when given).
    bool printed(const std::string& text, int64_t colour = -1) const {
        for (const consoleline& l : console)
            if (l.text == text && (colour < 0 || l.colour == static_cast<uint32_t>(colour))) return true;
        return false;
    }
    // The console lines that begin with `prefix`.
    std::vector<std::string> linesstarting(const std::string& prefix) const {
        std::vector<std::string> r;
        for (const consoleline& l : console)
            if (l.text.compare(0, prefix.size(), prefix) == 0) r.push_back(l.text);
        return r;
    }

    std::vector<consoleline> console;
    std::vector<std::string> messages;
    std::vector<std::vector<std::string>> menus;  // title, message, options
    std::deque<int32_t> menuanswers;              // empty: the menu is aborted (-1)
    std::string clipboard;
    int32_t clipboardreads = 0;

private:
    static recordinghost*& active() {
        static recordinghost* h = nullptr;
        return h;
    }
};

// A private folder for the files a test writes; removed with everything in it.
class tempfolder {
public:
    tempfolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zm_model_XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~tempfolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    // Writes `content` byte for byte into the file `name` of the folder.
    std::string write(const std::string& name, const std::string& content) const {
        const std::string p = path_ + "/" + name;
        std::ofstream f(p, std::ios::binary);
        f.write(content.data(), static_cast<std::streamsize>(content.size()));
        return p;
    }

private:
    std::string path_;
};

inline std::string fixture(const std::string& name) { return std::string(ZM_TEST_DATA) + "/" + name; }

inline std::string readwhole(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace zm_model_test
