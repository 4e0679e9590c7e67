// The run thread (`GArun`): one thread per engine task, so that the GUI
// thread keeps serving its windows while the engine reads, optimises or
// saves.
//
// Task codes (`fs.TaskCode`): 1 read the dataset in `TaskFile`, 3 a random
// instance (external data in the external-data mode), 4 rerun the current
// instance, 5 apply a changed instance, 7 continue the optimisation, 8 the
// user function, 9 load a population from `TaskFile`, 11 save the solution
// under a chosen name, 12 save one population member, 13 a job of the
// application object, 15 save the solution to its current file.
//
// With "Start on Load" or "Loop" a load goes on into the optimisation; a
// stop at the maximum age shows the end-of-run message and doubles the
// maximum age (`MaxAgeFactor` x `MaxAgeBase`).  "Loop" reruns the instance
// up to `LoopLimit` times.  With save-and-quit (-q) the result is saved to
// `SavePath` after the first task and the program ends; a failed task or
// save gives the exit status 1.
//
// Threads: `run` is the thread body; the Do* bodies run on the GUI thread
// (the thread waits for each).  One task at a time.
#pragma once

#include <QThread>

#include <cstdint>
#include <string>

namespace zm {

class GArun : public QThread {
    Q_OBJECT
public:
    GArun();

    // GUI-thread bodies.
    void DoRunStarted();
    void DoRunEnded();
    void DoShowEndMessage();
    void DoRunFinished();
    void DoWizardState(uint8_t state);

protected:
    void run() override;  // `GArun.Execute`

private:
    void optimise();
    // The Continue step; `ask`: the instance asks its run questions first
    // (a run the user starts), not for the continuation of a running one.
    void continueoptimisation(bool ask);
    void showdata(const std::string& shown, const std::string& titlepart);
    std::string suffix_;
};

// Starts the run thread of the task in `fs.TaskCode`, after the previous
// task's thread has ended (waiting while serving the GUI).  GUI thread.
void startrunthread();
// Waits, serving the GUI, until the current task's thread has ended.
void waitforrunthread();
bool runthreadfinished();

// The status texts the tasks save and restore (panels 0 and 2).
struct savedpanels {
    std::string panel0;
    std::string panel2;
};
extern savedpanels taskpanels;

// The file name shown in the title: the text after the last '/' or '\',
// or the whole path.
std::string titlefilename(const std::string& path);

}  // namespace zm
