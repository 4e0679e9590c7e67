// The class-marker master individual (zm3indi.h).
#include "engine/classmarker/zm3indi.h"

#include <new>

#include "engine/app/choose_cm_save.h"
#include "engine/classmarker/cm_task.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/chipinstance.h"
#include "engine/data/dataset_reader.h"

namespace {

// Null when the instance is of another type, so a caller either tests the result or has called
// `cmmode` first.
zm3instance* cminstance(individual& i) { return dynamic_cast<zm3instance*>(i.inst); }

// Needs both the flag and an instance of the right type. Once it holds, `*cminstance(*this)` can
// be dereferenced without a further test, as `initialize` and `savesolutiondirect` do.
bool cmmode(individual& i) { return classmarkermode.load() && cminstance(i) != nullptr; }

// A null criterion or one that is not a `Dfitness` is left alone, as the cast gives null for both.
void setvalue(FITTYPE* f, double v) {
    if (auto* d = dynamic_cast<Dfitness*>(f)) d->value = v;
}

}  // namespace

zm3indi::zm3indi() { objsize = sizeof(zm3indi); }

individual* zm3indi::newobject() {
    auto* indi = new (std::nothrow) zm3indi();
    return indi;
}

// Nothing is scored here: the fitness only mirrors `accepted`, which is 0 until `initialize(0)`
// has run.
FITTYPE* zm3indi::evaluate() {
    if (!cmmode(*this)) return zm2indi::evaluate();
    setvalue(criterion, accepted ? 1.0 : 0.0);
    return criterion;
}

bool zm3indi::initialize(int32_t argument) {
    if (!cmmode(*this)) return zm2indi::initialize(argument);
    // Any other argument reports success without setting `accepted` or asking for the view.
    if (argument != 0) return true;
    zm3instance& in = *cminstance(*this);
    accepted = 1;
    hostcb.setcursor(-11);
    // A project's tabs were read whole when it was opened (a project that
    // could not be was refused there); they hold its own classes, which the
    // dataset's must not replace.
    if (!in.projecttabsread)
        hostcb.grsynchronize(reinterpret_cast<intptr_t>(this), 0, reinterpret_cast<intptr_t>(in.sampleclass.data()));
    setvalue(criterion, 1.0);
    hostcb.setcursor(0);
    static const uint8_t flags[6] = {1, 0, 0, 1, 1, 1};
    hostcb.settoolbarstate(flags, "Your data are ready.", "Use the controls in the main graphic window to manipulate",
                           "and analyze your data.", "You can save your work, open another data set, or exit.",
                           nullptr, nullptr);
    return true;
}

void zm3indi::showinitialbest() {
    txtprintf(0, "Initial best:               ");
    printvalue(1);
    txtprintf(0, "\n");
    if (!cmmode(*this)) return;
    hostcb.showgrwinsnow();
    hostcb.graphrequest(reinterpret_cast<intptr_t>(this), 0, 0);
}

intptr_t zm3indi::grsynchronize(intptr_t kind, intptr_t data) {
    zm3instance* in = cminstance(*this);
    if (!in || !classmarkermode.load()) return zm2indi::grsynchronize(kind, data);
    if (kind == 0) {
        if (zm3views.setsampleclasses) zm3views.setsampleclasses(*in, reinterpret_cast<const int32_t*>(data));
        return 0;
    }
    // A result of 0 means either that the load failed or that no view layer is installed.
    if (kind == 1) return zm3views.loadproject ? zm3views.loadproject(*in, reinterpret_cast<const char*>(data)) : 0;
    return 0;
}

// The dialog lives only for the length of `Show`. The result is false whatever was chosen in it,
// so it does not tell whether a file was written.
bool zm3indi::beforesavesolution() {
    if (!cmmode(*this)) return zm2indi::beforesavesolution();
    auto* dialog = new (std::nothrow) ChooseCMSave("Choose Save Option", 360, 300, this);
    if (dialog) {
        dialog->Show();
        delete dialog;
    }
    return false;
}

int32_t zm3indi::savesolutionas(const char* path) {
    if (!cmmode(*this)) return zm2indi::savesolutionas(path);
    zm3instance* in = cminstance(*this);
    // Gives 1 only when the hook is installed and reports success.
    return in && zm3views.saveproject && zm3views.saveproject(*in, path) ? 1 : 0;
}

const char* zm3indi::resultproblem() {
    if (!cmmode(*this)) return zm2indi::resultproblem();
    // One record with `filterstatus` 0 is enough. Null records are passed over, and an empty
    // matrix ends at the message.
    for (const objdatatype* o : curmatrix.objdata)
        if (o && o->filterstatus == 0) return nullptr;
    return "No gene passed the class-marker filter.";
}

const char* zm3indi::savepathproblem(const char* path) {
    if (!cmmode(*this)) return zm2indi::savepathproblem(path);
    // A null path is refused like a wrong ending.
    if (path && haszmpext(path)) return nullptr;
    return "A class-marker analysis is saved as a project: name the file with .zmp at its end.";
}

// True means that the request was dealt with, not that a file was written: a failed save also
// returns true and is reported only by its message.
bool zm3indi::savesolutiondirect() {
    if (!cmmode(*this)) return zm2indi::savesolutiondirect();
    zm3instance& in = *cminstance(*this);
    // Without a known project path the user has to choose one in the dialog; otherwise the known
    // path is written with no question.
    if (in.classmarkerprojectpath.empty()) {
        beforesavesolution();
        return true;
    }
    const char* path = in.classmarkerprojectpath.c_str();
    if (zm3views.saveproject && zm3views.saveproject(in, path)) showmsg(-1, "Project %s saved", path);
    else showmsg(-1, "Error while saving %s", path);
    return true;
}
