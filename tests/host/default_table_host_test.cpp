// A host that registers next to nothing: every service keeps the engine's
// do-nothing default.  Each loading export must come back (a default that
// made the engine ask the same question for ever would hang it), first with
// the whole default table, then with a run-parameters editor that answers
// Cancel and no analysis choice of the host's: the Cancel ends the loading,
// the editor is not asked again.  A menu that the engine shows again after
// each action ends too.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/korvexa.h"

namespace {

int failures = 0;
int editorcalls = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    }
}

// Cancel, every time.  Asked a second time within one export, the engine
// is looping on the answer: the test stops there instead of hanging.
int32_t cancelling_editor(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                          intptr_t) {
    if (++editorcalls > 1) {
        std::fprintf(stderr, "FAILED: the run parameters editor is asked again after Cancel\n");
        std::fflush(stderr);
        _exit(1);
    }
    return 2;
}

struct loading {
    const char* name;
    std::function<void()> run;
};

}  // namespace

int main(int, char** argv) {
    const std::string dataset = std::string(ZM_TEST_DATA) + "/three_clusters_36x4.csv";
    std::vector<char> block = {'a', '\t', 'b', '\n', 'g', '\t', '1', '\n'};
    const std::vector<loading> exports = {
        {"randinstance", [] { randinstance(); }},
        {"reruninstance", [] { reruninstance(); }},
        {"readinstance", [&] { readinstance(dataset.c_str()); }},
        {"randinstance4ext", [] { freedata4ext(randinstance4ext()); }},
        {"readinstance4ext", [&] { freedata4ext(readinstance4ext(dataset.c_str())); }},
        {"setinstancememio", [&] { setinstancememio(block.data(), intptr_t(block.size())); }},
        {"getdatafromclipboard", [] { getdatafromclipboard(); }},
        {"updateinstancenow", [] { updateinstancenow(); }},
    };

    check(setpopulationsize(6) == 6, "setpopulationsize");
    check(createapplication(argv[0]) == 1, "createapplication");
    setnuberofgaparameters(2);
    setgaparameterstring(argv[0]);
    setgaparameterstring("-r777");
    check(ga_startup() == 0, "ga_startup");
    initmainthread();

    // The whole default table: the default editor takes the defaults.
    for (const loading& l : exports) {
        std::fprintf(stderr, "default table: %s\n", l.name);
        l.run();
    }
    check(randinstance() != 0, "randinstance with the default editor loads a problem");
    // The user menu shown again after each action: the default answer runs
    // the first option once and ends it.
    std::fprintf(stderr, "default table: calluserfunc\n");
    calluserfunc();

    // An editor that answers Cancel, with no analysis choice of the host's.
    setparameditfunc(cancelling_editor);
    for (const loading& l : exports) {
        std::fprintf(stderr, "cancelling editor: %s\n", l.name);
        editorcalls = 0;
        l.run();
        check(editorcalls <= 1, std::string(l.name) + " asks the editor at most once");
    }
    editorcalls = 0;
    randinstance();
    check(editorcalls == 1, "randinstance shows the editor");

    ga_cleanup();
    deleteapplication();
    if (failures) std::fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
