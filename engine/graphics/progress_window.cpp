/*
 * Drives a modal job window from the idle tick. SpendTime runs the job on its first call, and the
 * job's reports re-enter SpendTime through SetProgress or Tick to redraw the bar. The started flag
 * stops that nested call from running the job again, and finished stays 0 until Run returns, so
 * only the outer call closes the window.
 */
#include "engine/graphics/progress_window.h"

#include <algorithm>

#include "engine/core/host_callbacks.h"
#include "engine/core/timerclock.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

uint32_t StdProgressWin::stripephase = 0;

StdProgressWin::StdProgressWin(const char* title_, const char* message_, int32_t width, int32_t height, void* jobdata_)
    : KvDialog(title_, width, height, nullptr), message(message_ ? message_ : ""), jobdata(jobdata_) {}

StdProgressWin::~StdProgressWin() = default;

int64_t StdProgressWin::Ticks() { return timerclock::now() * 60 / 1000; }

void StdProgressWin::Run() {}

void StdProgressWin::FormCreate() {
    BeginDraw();
    DrawProgress(false);
    EndDraw();
    Repaint();
}

void StdProgressWin::SpendTime() {
    if (!started) {
        started = 1;
        Run();
        finished = 1;
    }
    BeginDraw();
    DrawProgress(true);
    EndDraw();
    Repaint();
    if (finished) Close(0);
}

void StdProgressWin::SetProgress(int32_t value_, int32_t maximum_, bool force) {
    // Before the job starts, SpendTime would launch it from inside a report.
    if (!started) return;
    const int64_t now = Ticks();
    if (!force && now - lastredraw <= 10) return;
    value = value_;
    maximum = maximum_;
    // Stored before SpendTime and the message pump, so a report made from a handler in there is
    // throttled as well.
    lastredraw = now;
    SpendTime();
    hostcb.processwinmsgs();
}

void StdProgressWin::Tick() {
    if (!started) return;
    const int64_t now = Ticks();
    if (now - lastredraw <= 10) return;
    lastredraw = now;
    SpendTime();
    hostcb.processwinmsgs();
}

void StdProgressWin::DrawProgress(bool baronly) {
    const int32_t w = clientwidth;
    if (!baronly) {
        grgradientpanel(0, 0, w, clientheight);
        grsetcolor(0x000000);
        grouttext(5, 5, message.c_str());
        grouttext(6, 5, message.c_str());
    }
    grsetcolor(0x000000);
    grsetfill(grfillsolid, 0xB0B0B0);
    // The grey fill wipes the previous bar, which lets a bar-only drawing skip the background.
    grrectangle(5, 23, w - 5, 40);

    const uint32_t k = stripephase++;
    auto stripes = [k](int32_t from, int32_t to, uint32_t colour) {
        grsetcolor(colour);
        for (int32_t i = from; i <= to; ++i) {
            // Phases 0 to 11 draw from the top edge down to c, 12 to 23 from c to the bottom:
            // phase 5 gives 25 to 32, phase 17 gives 32 to 37.
            const uint32_t phase = static_cast<uint32_t>(i) + k;
            const int32_t c = 37 - static_cast<int32_t>(phase % 12);
            if (phase % 24 <= 11) {
                grline(i, 25, i, c);
            } else {
                grline(i, c, i, 37);
            }
        }
    };
    // Both -1 and 0 mean no measurable progress; 0 would also divide by zero below.
    if (maximum != -1 && maximum != 0) {
        // Multiplied before dividing so the bar grows with every report (and
        // kept inside the frame for a value outside 0 .. maximum).
        const int64_t done = int64_t{value} * (w - 14) / maximum + 7;
        const auto e = static_cast<int32_t>(std::clamp<int64_t>(done, 7, std::max(w - 7, 7)));
        grsetcolor(0xFF0000);
        grsetfill(grfillsolid, 0xFF0000);
        grrectangle(7, 23, e + 1, 40);
        stripes(7, e, 0x0000FF);
    } else {
        stripes(7, w - 7, 0x404040);
    }
    grbevel(5, 23, w - 5, 40);
}
