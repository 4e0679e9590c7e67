/*
 * Fills three function-pointer tables with stubs that report failure or do nothing, so entries can
 * be called before a subsystem replaces them; resetapplicationseams copies the constant originals
 * back.
 */
#include "engine/app/application_seams.h"

namespace {

bool no() { return false; }
bool norun(const std::string&, std::string*) { return false; }
bool noimport(std::string*) { return false; }
bool nochoice(addonchoice*) { return false; }
int32_t nocommandline(std::string*) { return 1; }
std::string nooutputpath() { return std::string(); }
// 3 is neither started (0), table full (1) nor abandoned (2), so it counts as a failure.
int32_t nospawn(const std::string&, const std::string&, const std::string&) { return 3; }
int32_t nooutput(std::string*) { return 1; }
intptr_t notask(int32_t, intptr_t) { return 0; }
void noresult(int32_t, intptr_t) {}

constexpr explorerseamtable defaultexplorer{no, norun, noimport};
constexpr addonseamtable defaultaddons{no, nochoice, nochoice, nocommandline, nooutputpath, nospawn, nooutput};
constexpr classmarkerseamtable defaultclassmarker{notask, noresult, no, no, no, no};

}  // namespace

// Copying constexpr tables is constant initialisation, so the stubs are in place before any
// dynamic initialiser runs.
explorerseamtable explorerseam = defaultexplorer;
addonseamtable addonseam = defaultaddons;
classmarkerseamtable classmarkerseam = defaultclassmarker;

void resetapplicationseams() {
    explorerseam = defaultexplorer;
    addonseam = defaultaddons;
    classmarkerseam = defaultclassmarker;
}
