// ExtAddOnRunFront: the small modal window "Waiting for an Add-on task"
// shown while an add-on that produces output runs.  It closes by itself
// (close code 1) at the first idle tick after the child ended; the user may
// instead abandon the task with Escape or the close box, after confirming.
//
// The child's end is read from the spawner's atomic `ended` flag of the
// task's slot (spawner.h), never from the process itself: the spawner's
// watcher alone reaps the child.
//
// GUI thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/graphics/dialog_toolkit.h"

class ExtAddOnRunFront : public KvDialog {
public:
    // "Waiting for an Add-on task", 300 x 130.  `ended` is polled; null
    // counts as a child that has already ended.
    ExtAddOnRunFront(const char* description, const std::atomic<bool>* ended, const char* helppage);

    bool CanAutoClose() override;
    // Modal; true when the task was not abandoned.
    int32_t Show() override;
    void FormCreate() override;
    void SpendTime() override;
    void CloseBoxHit() override;

    const std::atomic<bool>* ended;
    uint8_t abandoned = 0;
    uint8_t finished = 0;
    uint8_t ignorenextclose = 0;
    std::string description;

private:
    void askabandon();
};

// Shows the window for a task of the spawner; installed as `spawnwaiter`.
bool waitforaddon(const std::string& description, const std::atomic<bool>* ended);
