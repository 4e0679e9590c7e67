// The process-wide state of the front end: the flags and values shared by
// the main window, the run thread, the host callbacks and the graphics
// windows.
//
// Threads: flags that the run thread or the engine's threads read or write
// are atomics.  The texts (`TaskFile`, `SavePath`, `PendingFile`, ...) and
// the plain integers are written on the GUI thread while no task runs and
// read by the run thread of the task they start (the thread start orders
// the accesses); the run thread writes `TaskFile` and `SavePath` only while
// it is the one task (load population, Save As).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace zm {

struct frontstate {
    // ---- run and shutdown ----
    std::atomic<bool> RunThreadBusy{false};
    std::atomic<bool> QuitAfterRun{false};
    std::atomic<bool> QuitNow{false};
    std::atomic<bool> ShutdownUnderway{false};
    std::atomic<bool> OnHold{false};
    std::atomic<bool> ToolRunning{false};
    std::atomic<bool> DataLoaded{false};
    std::atomic<bool> OptimisedOnce{false};
    std::atomic<bool> EngineOwnsToolbar{false};
    std::atomic<bool> HostDialogUp{false};
    std::atomic<bool> DialogShownMark{false};
    // Counts every question, message, prompt and file dialog shown, so that
    // a mouse press can tell whether one opened while it was handled.
    std::atomic<int32_t> DialogsShown{0};
    std::atomic<bool> SyncBodyActive{false};
    std::atomic<bool> ExternalDataMode{false};
    std::atomic<bool> PopulationViewing{false};
    std::atomic<int32_t> ViewingExitRequest{0};
    std::atomic<bool> CloseRefused{false};
    std::atomic<bool> LoopWasOn{false};
    std::atomic<bool> EndMessageShown{false};
    // The user accepted the run-parameters editor for the load that comes
    // or runs now: the first run of those data (by itself or the user's Run)
    // does not ask the same settings again.  It outlives the load only when
    // the editor was shown since the task before (`RunSettingsAsked`), and
    // outlives saves; any other task spends it.
    std::atomic<bool> RunSettingsGiven{false};
    std::atomic<bool> RunSettingsAsked{false};
    std::atomic<bool> ThreadsSuspended{false};
    std::atomic<bool> EngineStarted{false};
    std::atomic<bool> DisplayReady{false};
    std::atomic<bool> WindowSizesSet{false};
    // Check marks of "Start on Load" and "Loop", mirrored here so that the
    // run thread reads them without touching a widget.
    std::atomic<bool> StartOnLoad{false};
    std::atomic<bool> LoopChecked{false};
    // Exit code of the program (3: a quit while a task ran, or QuitNow;
    // 1: a save-and-quit whose save failed).
    std::atomic<int32_t> ExitCode{0};

    // ---- welcome phase ----
    std::atomic<bool> WelcomeOff{true};
    std::atomic<bool> WelcomeShown{false};
    std::atomic<bool> WelcomeDone{false};
    // The welcome window was left with Abort.
    std::atomic<bool> WelcomeAborted{false};
    std::atomic<bool> StartupTimerDone{false};

    // ---- the task ----
    std::atomic<uint8_t> TaskCode{0};
    std::atomic<int8_t> TaskResult{0};
    std::string TaskFile;
    std::string SavePath;
    std::string PendingFile;
    std::atomic<int32_t> TaskJob{0};        // job of task 13
    std::atomic<intptr_t> TaskArgument{0};  // its argument
    std::atomic<int32_t> MemberIndex{0};    // member of task 12

    // ---- start-up values ----
    std::atomic<int32_t> PopulationSize{16};
    std::atomic<int32_t> StepOption{1000000};
    std::atomic<int32_t> MaxAgeOption{1000000};
    std::atomic<int32_t> PopSaveStepOption{0};
    std::atomic<int32_t> GaPriority{-2};
    std::atomic<int32_t> LoopLimit{0};
    std::atomic<int32_t> LoopCount{0};
    std::atomic<bool> SaveAndQuit{false};
    // The save of a save-and-quit is under way: with no user to ask, every
    // question it asks (such as "Save HTML?") is answered No, so that it
    // writes the file it was given and nothing else.
    std::atomic<bool> UnattendedSave{false};
    // A run without a user says once that its optimisation is under way
    // (its first generation done): from then on a stop saves a result.
    std::atomic<bool> RunStartReported{false};
    // The analysis selection's last answer was class marking: a run without
    // a user saves its project, and computes no markers (they are asked for
    // in the class-marker window).
    std::atomic<bool> ClassMarkingChosen{false};
    std::atomic<bool> NoAutoGraph{false};  // option -g
    std::atomic<int32_t> MaxAgeBase{100};
    std::atomic<int32_t> MaxAgeFactor{1};

    // ---- population initialisation progress (host callback popinit) ----
    std::atomic<int32_t> PopInitTotal{0};
    std::atomic<int32_t> PopInitDone{0};
    std::atomic<bool> PopInitVisible{false};

    // Puts every value back to its start value (tests).
    void reset();
};

extern frontstate fs;

}  // namespace zm
