// Support for the tests of colouring schemes, classification files, the
// annotation database and data preparation: a host that also answers text
// prompts, save prompts and clipboard writes, and a dataset of named genes
// in the process's gene matrix.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tests/support/chip_host.h"
#include "engine/stats/data_preparation.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/internet_query.h"
#include "engine/clusterview/view_parts.h"

namespace zm_scheme_test {

// The instance tests' host plus the prompts colouring schemes, annotations
// and data preparation ask.  Text prompts and save prompts are answered from
// queues (empty: cancelled); clipboard writes are kept; browser starts are
// recorded instead of run.
class schemehost : public zm_model_test::chiphost {
public:
    schemehost() {
        me() = this;
        settxt2clipboardfunc([](const char* t) { me()->clipboardout = t ? t : ""; });
        setgettextfunc([](const char* prompt, char* value) -> int32_t {
            schemehost* h = me();
            h->prompts.emplace_back(prompt ? prompt : "");
            h->presets.emplace_back(value ? value : "");
            if (h->textanswers.empty() || !value) return 0;
            std::snprintf(value, 256, "%s", h->textanswers.front().c_str());
            h->textanswers.pop_front();
            return 1;
        });
        setfname2writefunc([](char* path, const char* extension) -> int32_t {
            schemehost* h = me();
            h->savepresets.emplace_back(std::string(path ? path : "") + "|" + (extension ? extension : ""));
            if (h->savepaths.empty() || !path) return 0;
            std::snprintf(path, 1024, "%s", h->savepaths.front().c_str());
            h->savepaths.pop_front();
            return 1;
        });
        setbrowserspawner([](const char* program, const char* argument) -> int32_t {
            me()->spawns.push_back({program ? program : "", argument ? argument : ""});
            return me()->spawnresult;
        });
        resetresultwindowservices();
        resetpreparationservices();
    }
    ~schemehost() {
        setbrowserspawner(nullptr);
        setwebbrowserprogram(nullptr);
        resetresultwindowservices();
        resetpreparationservices();
        me() = nullptr;
    }

    std::string clipboardout;
    std::vector<std::string> prompts, presets, savepresets;
    std::deque<std::string> textanswers, savepaths;
    std::vector<std::pair<std::string, std::string>> spawns;  // program, argument
    int32_t spawnresult = 0;

private:
    static schemehost*& me() {
        static schemehost* h = nullptr;
        return h;
    }
};

// Named genes with values in the process's gene matrix (`data`,
// `origdata`, `pcadata`, `count` and `squares` made); emptied at the end.
// A missing value is kv_missing.
class genes {
public:
    genes(const std::vector<std::string>& names, const std::vector<std::vector<float>>& values = {}) {
        curmatrix.release();
        curmatrix.allocate();
        const uint32_t m = values.empty() ? 2 : static_cast<uint32_t>(values[0].size());
        curmatrix.nbrmeasures = m;
        for (uint32_t j = 0; j < m; ++j) curmatrix.expnames.push_back("E" + std::to_string(j));
        curmatrix.attrnames = {"Name"};
        curmatrix.attrshown[0] = 1;
        curmatrix.attrvalues = {curmatrix.expnames};
        for (size_t i = 0; i < names.size(); ++i) {
            auto* g = new objdatatype;
            g->name = copytext(names[i].c_str());
            g->description = copytext(("desc " + names[i]).c_str());
            g->data = allocvalues(m);
            g->origdata = allocvalues(m);
            g->squares = allocvalues(m);
            g->count = alloccounts(m);
            g->pcadata = allocvalues(m);
            for (uint32_t j = 0; j < m; ++j) {
                const float v = values.empty() ? static_cast<float>(i + j) : values[i][j];
                g->data[j] = g->origdata[j] = v;
                g->squares[j] = ispresent(v) ? v * v : 0.0f;
                g->count[j] = ispresent(v) ? 1 : 0;
            }
            curmatrix.objdata[i] = g;
        }
    }
    ~genes() { curmatrix.release(); }
    genes(const genes&) = delete;
    genes& operator=(const genes&) = delete;
};

inline std::string name(uint32_t g) { return curmatrix.objdata[g]->name; }
inline std::string description(uint32_t g) { return curmatrix.objdata[g]->description; }

}  // namespace zm_scheme_test
