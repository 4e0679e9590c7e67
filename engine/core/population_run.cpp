// The run loop: generations until a stop code holds, then the end report
// and, after a run that improved, a pending change of the instance.
#include "engine/core/engine_flags.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"

namespace {
unsigned long ul(int64_t v) { return static_cast<unsigned long>(v); }
}  // namespace

// The stop code after a generation step, the first that holds:
// 5 stop condition, 3 generational step, 4 maximum time, 1 user break,
// 0 go on, 2 maximum age.
uint8_t population::stopcode(int32_t stepresult, uint32_t maximumage, uint32_t step) {
    if (!stopquestionanswered && master->takestoptest()) return 5;
    if (genstep >= step) return 3;
    uint32_t limit = maximumage ? maximumage : 100;
    if (age < limit || ignoremaxage) {
        if (timelimit) {
            elapsedtime = static_cast<uint32_t>(genclock->elapsed(true));
            if (elapsedtime >= timelimit) return 4;
        }
        return stepresult == -1 ? 1 : 0;
    }
    return 2;
}

uint8_t population::optimize(uint32_t maximumage, uint32_t step, bool quiet) {
    if (state == 0) {
        txtprintf(0xFF, "Must load an instance.\n");
        return 0;
    }
    int32_t ir = initialize();
    if (ir == 1 || ir == 255) return static_cast<uint8_t>(ir);
    if (step == 0) return 3;

    // The master individual and its copies always work on the run thread's
    // own data.
    master->bindtothread(0);
    if (mastercopy1) mastercopy1->bindtothread(0);
    if (mastercopy2) mastercopy2->bindtothread(0);

    if (generation > 0) {
        master->showstatus(0);
        if (inst->extdata) {
            master->updateextdata(inst->extdata);
            graphrequest();
        } else if (master->displaywanted) {
            graphrequest();
        }
    }
    uint32_t colour = age <= 1 ? 0x1000000 : 0;
    txtprintf(colour, "\r%7lu age %5u %7luev ", ul(generation), age, ul(evaluations.load()));
    master->printvalue(age < 2 ? 1 : 0);
    txtprintf(colour, "\n");
    master->takestoptest();

    improvedincall = 0;
    for (;;) {
        uint8_t code;
        // The stopwatch runs through the whole loop: what the host does
        // between two generations (progress, status, the drawing of the
        // best) is part of the run's time, and under load it is not small.
        startgenclock();
        do {
            master->pregeneration();
            int32_t g = nextgeneration(quiet);
            if (g == 1) improvedincall = 1;
            if (age < 2) master->updateextdata(inst->extdata);
            master->progresscallback(0, generation, age);
            code = stopcode(g, maximumage, step);
            if (age < 2 || age % 32 == 0 || progresseverygeneration) master->showstatus(0);
            if (age < 2) {
                if (inst->extdata || master->displaywanted) graphrequest();
            }
            if (popsavestep && !abortpending() && code != 1 && generation % int32_t(popsavestep) == 0)
                populationsave(false);
        } while (code == 0);
        stopgenclock();

        master->printtermination(code, false);
        // The run's result last, with the generation that found it: the
        // progress line before may show a generation's (worse) best.
        txtprintf(0, "Run's best ");
        master->printvalue(0);
        txtprintf(0, " found in generation %lu.\n", ul(genofbest));
        txtprintf(0, "Time elapsed was  %s.\n", genclock->hmstenths());
        txtprintf(0, "Prg running since %s.\n", prgclock->hmstenths());
        if (code == 1 || noinstanceupdate || !improvedincall) return code;
        if (!applyinstanceupdate()) return code;
    }
}

// Population files are not written: the save only reports.  The rotation of
// "pyxapop.pop" to "pyxapopb.pop" is left out on purpose - the engine never
// wrote those files, so renaming or deleting them would destroy whatever
// the user keeps under those names.
void population::populationsave(bool first) {
    txtprintf(0, "Saving current population...");
    if (first) showmsg(-1, "Tried to save population\nto %s", "pyxapop0.pop");
    showmsg(-1, "Tried to save population\nto %s", popfilename);
}
