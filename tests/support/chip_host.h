// A host for the tests of the expression-data instance: everything the
// reader tests' host records, plus questions answered from a queue, local
// files kept in memory (the parameter file), the parameter editor, the
// multiple-file prompt and the window set-up calls.  The engine-wide state
// the instance touches (link mode, option paths, run settings, services)
// is put back when the host goes; XDG_CONFIG_HOME and XDG_DATA_HOME point
// into a private folder meanwhile.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fitness.h"
#include "engine/core/individual.h"
#include "engine/core/population.h"
#include "engine/core/startup_settings.h"
#include "engine/data/chip_services.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/instance_data_services.h"
#include "engine/data/run_settings.h"
#include "tests/support/model_host.h"

namespace zm_model_test {

// One recorded call of the parameter editor. The texts are copied out of the caller's arrays, so a
// test can inspect them after the call has returned; the three lists always have the same length.
struct editorcall {
    std::string path;
    std::vector<std::string> labels, values, helps;
    intptr_t flag = 0;
};

// The callbacks are lambdas without captures, so they find the host through the static pointer
// behind me(). That allows one live host at a time: a second would take over the pointer and clear
// it when it goes.
class chiphost : public recordinghost {
public:
    chiphost() {
        // Set before any callback is installed, because the lambdas use the pointer without
        // checking it.
        me() = this;
        config.reset(new tempfolder);
        for (int i = 0; i < 2; ++i) {
            const char* old = std::getenv(envnames[i]);
            hadenv[i] = old != nullptr;
            // Copied into a string because the setenv calls below may invalidate the pointer
            // getenv returned. hadenv keeps an unset variable apart from one set to empty text.
            if (old) oldenv[i] = old;
        }
        setenv("XDG_CONFIG_HOME", config->path().c_str(), 1);
        setenv("XDG_DATA_HOME", (config->path() + "/data").c_str(), 1);
        resetchipservices();
        resetthreadworkmakers();
        gslinkmode = 0;
        gslinkmodeatstart = 0;
        parameterspath.clear();
        statisticspath.clear();
        startdirectory = "/opt/zelmarinth/bin/zelmarinth";
        classmarkermode = 0;
        gmixnoisemode = gmixcorrelated = gmixasin = gmixfast = noisedetectavailable = 0;

        // Answers are used from the front: with {false, true} queued, three questions give 0, 1
        // and then defaultanswer. The question is recorded in every case.
        setynfunc([](const char* t, const char* help) -> uint8_t {
            chiphost* h = me();
            h->questions.emplace_back(t ? t : "");
            h->questionhelps.emplace_back(help ? help : "");
            if (h->answers.empty()) return h->defaultanswer;
            const bool a = h->answers.front();
            h->answers.pop_front();
            return a ? 1 : 0;
        });
        setmsgfunc([](const char* t, const char* help) {
            me()->messages.emplace_back(t ? t : "");
            me()->messagehelps.emplace_back(help ? help : "");
        });
        // Returns the number of bytes copied and adds no terminator. A 10-byte file read with
        // capacity 4 gives its first 4 bytes; an unknown path, an empty file or a capacity of 0 or
        // less gives 0. Failed reads count in filereads too.
        setreadlocalfilefunc([](const char* path, char* buffer, int32_t capacity) -> int32_t {
            chiphost* h = me();
            ++h->filereads;
            auto it = h->files.find(path ? path : "");
            if (it == h->files.end() || capacity <= 0) return 0;
            const size_t n = std::min(it->second.size(), static_cast<size_t>(capacity));
            std::memcpy(buffer, it->second.data(), n);
            return static_cast<int32_t>(n);
        });
        // Replaces the whole entry, which a later read of the same path then returns. With
        // writesfail set it returns 0 and leaves the files as they were, but the attempt is still
        // counted.
        setwritelocalfilefunc([](const char* path, const char* buffer, int32_t length) -> int32_t {
            chiphost* h = me();
            ++h->filewrites;
            if (h->writesfail) return 0;
            h->files[path ? path : ""] = std::string(buffer, static_cast<size_t>(length));
            return length;
        });
        setparameditfunc([](intptr_t w1, intptr_t, intptr_t w3, intptr_t w4, intptr_t w5, intptr_t w6, intptr_t,
                            intptr_t, intptr_t, intptr_t) -> int32_t {
            chiphost* h = me();
            editorcall c;
            c.path = reinterpret_cast<const char*>(w1);
            // A null entry is recorded as "<null>", since a std::string cannot be built from a
            // null pointer and a test can then tell it from empty text.
            auto list = [](intptr_t w, std::vector<std::string>& out, size_t n) {
                const char* const* p = reinterpret_cast<const char* const*>(w);
                for (size_t i = 0; i < n; ++i) out.emplace_back(p[i] ? p[i] : "<null>");
            };
            size_t n = 0;
            // Only the label array has to end with a null pointer. Labels {"a", "b", null} give n
            // = 2, and the values and helps must then hold at least 2 entries each.
            for (const char* const* p = reinterpret_cast<const char* const*>(w3); p[n]; ++n) {
            }
            list(w3, c.labels, n);
            list(w4, c.values, n);
            list(w5, c.helps, n);
            c.flag = w6;
            h->editors.push_back(c);
            if (h->editoranswers.empty()) return 1;
            const int32_t a = h->editoranswers.front();
            h->editoranswers.pop_front();
            return a;
        });
        // Keeps just the latest title per window, whereas the size, property and attach calls
        // below are all kept in call order.
        setwintitlefunc([](int32_t w, const char* t) { me()->titles[w] = t ? t : ""; });
        setwinsizefunc([](int32_t w, int32_t x, int32_t y) { me()->sizes.push_back({w, x, y}); });
        setwinpropfunc(
            [](int32_t w, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, const char* help) {
                me()->props.push_back({{w, a, b, c, d, e, f}, help ? help : ""});
            });
        setattachinfo([](int32_t flag, int32_t w) { me()->attaches.push_back({flag, w}); });
        setregistertoolfunc([](const char* t) { me()->tools.emplace_back(t ? t : ""); });
        setregisterhelpfunc([](const char* t) { me()->helps.emplace_back(t ? t : ""); });
        // Writes one name per fixed-size record and an empty record after the last. With 3 picked
        // files and maxfiles 2, records 0 and 1 are filled and the terminator goes at 2 *
        // KV_FILE_RECORD, so the buffer needs room for that extra byte. The picks are not used up,
        // so each prompt offers them again.
        setfname2readmulfunc([](char* buffer, int32_t maxfiles, const char* filter) -> int32_t {
            chiphost* h = me();
            h->multiprompts.emplace_back(filter ? filter : "");
            if (h->pickedfiles.empty()) return 0;
            size_t i = 0;
            for (; i < h->pickedfiles.size() && static_cast<int32_t>(i) < maxfiles; ++i)
                std::snprintf(buffer + i * KV_FILE_RECORD, KV_FILE_RECORD, "%s", h->pickedfiles[i].c_str());
            buffer[i * KV_FILE_RECORD] = '\0';
            return 1;
        });
    }
    // The engine globals get fixed zero or empty values here; only the environment goes back to
    // what was saved.
    ~chiphost() {
        resetchipservices();
        resetthreadworkmakers();
        gslinkmode = 0;
        gslinkmodeatstart = 0;
        parameterspath.clear();
        statisticspath.clear();
        startdirectory.clear();
        classmarkermode = 0;
        gmixnoisemode = gmixcorrelated = gmixasin = gmixfast = noisedetectavailable = 0;
        // Members are destroyed after this body, so the environment has stopped pointing into the
        // private folder before config goes.
        for (int i = 0; i < 2; ++i) {
            if (hadenv[i])
                setenv(envnames[i], oldenv[i].c_str(), 1);
            else
                unsetenv(envnames[i]);
        }
        me() = nullptr;
    }

    // The parameter file's path in the private settings folder.
    std::string paramfile() const { return config->path() + "/zelmarinth/zelprm.txt"; }
    // Creates the folder on demand and may be called repeatedly. paramfile() only builds a path
    // inside it.
    std::string configfolder() const {
        const std::string f = config->path() + "/zelmarinth";
        std::filesystem::create_directories(f);
        return f;
    }
    // Matches the whole text, not a part of it.
    bool asked(const std::string& text) const {
        return std::find(questions.begin(), questions.end(), text) != questions.end();
    }
    bool shown(const std::string& text) const {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    std::vector<std::string> questions, questionhelps, messagehelps;
    std::deque<bool> answers;
    uint8_t defaultanswer = 1;
    std::map<std::string, std::string> files;
    int32_t filereads = 0, filewrites = 0;
    bool writesfail = false;
    std::vector<editorcall> editors;
    std::deque<int32_t> editoranswers;
    std::map<int32_t, std::string> titles;
    std::vector<std::vector<int32_t>> sizes;
    std::vector<std::pair<std::vector<int32_t>, std::string>> props;
    std::vector<std::pair<int32_t, int32_t>> attaches;
    std::vector<std::string> tools, helps, multiprompts;
    std::vector<std::string> pickedfiles;

private:
    // Returns a reference so that the constructor and destructor can assign the pointer.
    static chiphost*& me() {
        static chiphost* h = nullptr;
        return h;
    }
    static constexpr const char* envnames[2] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    std::unique_ptr<tempfolder> config;
    bool hadenv[2] = {false, false};
    std::string oldenv[2];
};

// A small population over a plain individual, for the instance operations
// that read the population's state.
struct testpopulation {
    // The prototype is put in place before the individual and the population are built.
    testpopulation() : saved(fitnessprototype) {
        fitnessprototype = &proto;
        master = std::make_unique<individual>();
        pop = std::make_unique<population>(master.get(), 2, false, 0);
    }
    // Takes down in reverse: the population goes before the master it was given, and the global
    // prototype is restored before proto, which it points to, is destroyed.
    ~testpopulation() {
        pop.reset();
        master.reset();
        fitnessprototype = saved;
    }
    FITTYPE* saved;
    Dfitness proto;
    std::unique_ptr<individual> master;
    std::unique_ptr<population> pop;
};

}  // namespace zm_model_test
