// StdProgressWin: a dialog window that runs a long job while showing a
// message and a progress bar.
//
// Life: the owner shows it modally; the host's first idle tick
// (`SpendTime`, every 500 ms) marks it started and runs the whole job
// (`Run`, a subclass's) inside that tick; the job reports with `SetProgress`
// or, without a measurable progress, calls `Tick`, and each report that gets
// through redraws the bar (its own drawing bracket) and lets the host
// process pending window messages.  The tick that follows the job's return
// (the same one) closes the window with 0.  No drawing bracket is open while
// the job runs.
//
// Throttling: reports are taken at most every 10 ticks of 1/60 second
// (`timerclock::now()` x 60 / 1000) unless forced; a report that comes
// sooner is dropped and the bar keeps the last stored value.
//
// Layout (client pixels, width W): the message at (5, 5); the bar frame from
// (5, 23) to (W - 5, 40); with a known maximum the done part in blue from
// x = 7 to value / maximum x (W - 14) + 7 with red stripes over it,
// otherwise grey stripes over the whole bar.  The stripes are a zigzag that
// moves one pixel per bar drawing, driven by a counter all progress windows
// share.
//
// GUI thread only (the job runs on it, inside the idle tick).
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/dialog_toolkit.h"

class StdProgressWin : public KvDialog {
public:
    // message may be null; jobdata is the subclass's and stays its owner's.
    StdProgressWin(const char* title, const char* message, int32_t width, int32_t height, void* jobdata);
    ~StdProgressWin() override;

    // Paints message and bar inside a bracket.
    void FormCreate() override;
    // The first tick runs the job; every tick redraws the bar; once the job
    // has returned the window closes with 0.
    void SpendTime() override;
    // The job.  Base: nothing.
    virtual void Run();

    // A progress report (only once started): stored and drawn when forced or
    // when more than 10 ticks have passed since the last redraw.
    void SetProgress(int32_t value, int32_t maximum, bool force);
    // Redraws (and processes messages) when more than 10 ticks have passed.
    void Tick();
    // Paints the bar, and unless `baronly` the background and the message
    // (inside the caller's bracket).
    void DrawProgress(bool baronly);

    // Ticks of 1/60 second of the run-time clock.
    static int64_t Ticks();
    // The shared stripe counter: advanced by one at every bar drawing.
    static uint32_t stripephase;

    // ---- state ------------------------------------------------------------------------
    std::string message;
    void* jobdata;           // borrowed
    int64_t lastredraw = 0;  // ticks
    uint8_t started = 0;
    uint8_t finished = 0;
    int32_t value = -1;
    int32_t maximum = -1;
};
