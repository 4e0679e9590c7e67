// The front end's side of the engine's host callback table: one function
// per service of KV_HOST_SERVICES (engine/korvexa.h), registered by
// `registerhostcallbacks` through the engine's registration exports.
//
// Threads: the engine calls these from the GUI thread, the run thread and
// its slave threads.  Each body that touches a widget, the clipboard or a
// dialog runs on the GUI thread (`ongui`, gui_invoker.h); the caller waits
// for its result without holding any lock of the front end, except the
// question lock below, which only threads other than the GUI thread take.
// Every callback passes the run gate first, so a held run thread stops at
// its next callback.
//
// Buffers the engine passes in (sizes fixed by this interface):
// - text prompt value: 256 bytes (at most 255 characters and the zero);
// - file-name buffers of `fname2write`: kFileNameCapacity bytes;
// - `fname2readmul`: (maxfiles + 2) records of KV_FILE_RECORD bytes
//   (engine/korvexa.h), one path each; record 0 holds the start name on
//   entry; the record after the last chosen path is emptied;
// - clipboard text: `capacity` bytes, at most capacity - 1 characters and
//   the zero.
// A path that does not fit its record is refused with a message; nothing is
// ever cut.
#pragma once

#include <cstdint>

#include "engine/korvexa.h"

namespace zm {

inline constexpr int32_t kFileNameCapacity = 260;
inline constexpr int32_t kPromptCapacity = 256;

// Registers every service (run-thread call and progress first).
void registerhostcallbacks(intptr_t mainwindow);

// ---- the services ----------------------------------------------------------------
int32_t EngineCreateDialogWindow(intptr_t dialog, const char* title, int32_t width, int32_t height,
                                 intptr_t* hostword, const char* helppage);
int32_t EngineShowDialogWindow(int32_t window);
void EngineCloseDialogWindow(int32_t window, int32_t code);
void EngineFreeDialogWindow(int32_t window);
void EngineRepaintDialogWindow(int32_t window);
void EngineSetCanResizeDialogWindow(int32_t window, int32_t flag);
void EngineSetMinSizeDialogWindow(int32_t window, int32_t width, int32_t height);
void EngineTxtWrite(uint32_t colour, const char* text);
void EngineWorkWrite(const char* text);
void EngineOrderlyQuitRequest();
uint8_t EngineAskYesNo(const char* text, const char* helppage);
void EngineShowMessage(const char* text, const char* helppage);
int32_t EngineUserMenu(kv_menulist list);
void ShowHelpPage(const char* page);
void CloseHelpBrowser();
int32_t EngineReadLocalFile(const char* path, char* buffer, int32_t capacity);
int32_t EngineWriteLocalFile(const char* path, const char* buffer, int32_t length);
void EngineTxt2Clipboard(const char* text);
int32_t EngineClipboard2Txt(char* buffer, int32_t capacity);
void EngineAttachInfo(int32_t flag, int32_t window);
void EngineSetFile2Load(const char* path);
int32_t EngineGetRunState();
void EngineCloseAllGrWins();
void EngineShowGrWinsNow();
void EngineShowGrWinsNowExt(intptr_t word);
uint8_t EngineGetMainChoice(uint8_t current);
void EngineSelectGrDevice(int32_t window);
intptr_t EngineGraphRequest(intptr_t object, intptr_t argument, int32_t flag);
void EngineSetGrClipping(int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t EngineGetGrClipping(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
void EngineGetMousePos(int32_t window, int32_t* x, int32_t* y);
void EngineProcessWinMsgs();
void EngineSaveGrWinArea(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t EngineGetSaveGrWinAreaData(int32_t minwidth, int32_t maxwidth, int32_t minheight, int32_t maxheight,
                                   int32_t* width, int32_t* height, const char* text);
void EngineSaveGrWinArea2Jpeg(int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              const char* path, int32_t quality);
void EngineMayMouseRepeat(int32_t step);
void* EngineGetBitmapRow(int32_t row);
void EngineGetGrRect(int32_t left, int32_t top, int32_t right, int32_t bottom, void** pixels);
void EnginePutGrRect(int32_t left, int32_t top, int32_t right, int32_t bottom, void** pixels);
void EngineGraphClear();
void EngineRepaint();
void EngineWinSize(int32_t window, int32_t width, int32_t height);
void EngineWinProp(int32_t window, int32_t minwidth, int32_t minheight, int32_t maxwidth, int32_t maxheight,
                   int32_t scrollbars, int32_t flags, const char* helppage);
void EngineFontStyle(uint32_t style);
void EngineWinState(int32_t window, int32_t show, int32_t tofront);
void EngineGetWinHW(int32_t window, int32_t* width, int32_t* height);
void EngineGrControlWin(int32_t window);
void EngineGrStatus(const char* text);
void EnginePopDisplay(int32_t count);
int32_t EngineGetText(const char* prompt, char* value);
int32_t EngineFname2Read(char* buffer);
int32_t EngineFname2ReadMul(char* buffer, int32_t maxfiles, const char* filter);
int32_t EngineFname2Write(char* path, const char* extension);
uint8_t EngineGetGrDevice();
int32_t EngineGetStringWidth(int32_t window, const char* text);
void EngineProgressCallback(uint8_t flag, int32_t generation, int32_t age);
intptr_t EngineGrSynchronize(intptr_t object, intptr_t a, intptr_t b);
void EngineSetToolbarState(const uint8_t* flags, const char* t1, const char* t2, const char* t3, const char* t4,
                           const char* t5, const char* t6);
void EngineAddRecentMenu(const char* path);
void EngineRunThreadCall(intptr_t ignored, int32_t job, intptr_t object);
void EngineRunThreadProgress(intptr_t done, intptr_t total, uint8_t stoppable, const char* name);
void EngineSetWinTitle(int32_t window, const char* title);
intptr_t EngineLoadPicFromFile(intptr_t w1, intptr_t w2, intptr_t w3, intptr_t w4, intptr_t w5);
void EnginePopInit(int32_t total, int32_t done);
void EngineCheckList(intptr_t w1, intptr_t w2, intptr_t w3, intptr_t w4);
int32_t EngineParamEdit(intptr_t title, intptr_t readonly, intptr_t names, intptr_t values, intptr_t helps,
                        intptr_t cancelallowed, intptr_t contextnumbers, intptr_t contextnames, intptr_t contextlabel,
                        intptr_t selectedcontext);
void EngineRegisterTool(const char* caption);
void EngineRegisterHelp(const char* caption);
void EngineSetCursor(int32_t cursor);
int32_t EngineAsk4Color(uint32_t initial, uint32_t* chosen);
void EngineGrOffScreenAlloc(int32_t window, int32_t width, int32_t height);
void EngineGrOffScreenFree(int32_t window);
void EngineOutTextXYVert(int32_t x, int32_t y, const char* text);
void EngineBeep();
int32_t EngineChooseFolder(char* path, int32_t capacity, const char* title);

}  // namespace zm
