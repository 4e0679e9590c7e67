/*
 * korvexa.h - the exported interface of the Korvexa engine library.
 *
 * Only plain values cross this boundary: integers, zero-terminated byte
 * strings that stay the caller's (the engine copies what it keeps), function
 * pointers and opaque handles.  A word that carries an object, a handle or a
 * pointer is intptr_t (or a typed pointer); counts, coordinates, colours and
 * flags are fixed-width integers.  No C++ exception leaves an export.
 *
 * Threads: the host's GUI thread calls the event, query and registration
 * exports; its run thread calls the loading, run-control and saving exports.
 * Host callbacks are called from the GUI thread, the run thread and the
 * engine's slave threads alike; a host whose widgets belong to one thread must
 * marshal the calls that arrive on other threads.
 */
#ifndef KORVEXA_H
#define KORVEXA_H

#include <stdint.h>

#ifndef KV_API
#if defined(__GNUC__)
#define KV_API __attribute__((visibility("default")))
#else
#define KV_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Host callback table
 *
 * One entry per host service.  Each entry starts at the engine's default and
 * is replaced by its registration export, which returns its argument.  The
 * "window" of a service is the host's window index: 0 the main graphics
 * window, 1 to 24 the further graphics windows and engine dialog windows.
 *
 * KV_HOST_SERVICES(X) calls X(slot, registration export, result type,
 * parameter list, default kind) once per entry, in the table's order.  The
 * default kind is NOTHING (return zero / do nothing) or SPECIAL (a default
 * of its own, see host_callbacks.cpp).
 * ------------------------------------------------------------------- */

/* A user-menu list: title, message, options, then a null pointer. */
typedef char **kv_menulist;

#define KV_HOST_SERVICES(X)                                                                        \
    X(CreateDialogWindow, setCreateDialogWindowfunc, int32_t,                                      \
      (intptr_t dialog, const char *title, int32_t width, int32_t height, intptr_t *hostword,      \
       const char *helppage),                                                                      \
      NOTHING)                                                                                     \
    X(ShowDialogWindow, setShowDialogWindowfunc, int32_t, (int32_t window), NOTHING)               \
    X(CloseDialogWindow, setCloseDialogWindowfunc, void, (int32_t window, int32_t code), NOTHING)  \
    X(FreeDialogWindow, setFreeDialogWindowfunc, void, (int32_t window), NOTHING)                  \
    X(RepaintDialogWindow, setRepaintDialogWindowfunc, void, (int32_t window), NOTHING)            \
    X(SetCanResizeDialogWindow, setSetCanResizeDialogWindowfunc, void,                             \
      (int32_t window, int32_t flag), NOTHING)                                                     \
    X(SetMinSizeDialogWindow, setSetMinSizeDialogWindowfunc, void,                                 \
      (int32_t window, int32_t width, int32_t height), NOTHING)                                    \
    X(txtwrite, settxtwritefunc, void, (uint32_t colour, const char *text), NOTHING)               \
    X(workwrite, setworkwritefunc, void, (const char *text), NOTHING)                              \
    X(orderlyquitrequest, setorderlyquitrequestfunc, void, (void), NOTHING)                        \
    X(yn, setynfunc, uint8_t, (const char *text, const char *helppage), SPECIAL)                   \
    X(msg, setmsgfunc, void, (const char *text, const char *helppage), NOTHING)                    \
    X(menu, setmenufunc, int32_t, (kv_menulist list), NOTHING)                                     \
    X(showhelp, setshowhelpfunc, void, (const char *page), NOTHING)                                \
    X(closehelp, setclosehelpfunc, void, (void), NOTHING)                                          \
    X(readlocalfile, setreadlocalfilefunc, int32_t,                                                \
      (const char *path, char *buffer, int32_t capacity), SPECIAL)                                 \
    X(writelocalfile, setwritelocalfilefunc, int32_t,                                              \
      (const char *path, const char *buffer, int32_t length), SPECIAL)                             \
    X(txt2clipboard, settxt2clipboardfunc, void, (const char *text), NOTHING)                      \
    X(clipboard2txt, setclipboard2txtfunc, int32_t, (char *buffer, int32_t capacity), NOTHING)     \
    X(attachinfo, setattachinfo, void, (int32_t flag, int32_t window), NOTHING)                    \
    X(setfile2load, setsetfile2loadfunc, void, (const char *path), NOTHING)                        \
    X(ggastate, setggastatefunc, int32_t, (void), NOTHING)                                         \
    X(closeallgrwins, setcloseallgrwinsfunc, void, (void), NOTHING)                                \
    X(showgrwinsnow, setshowgrwinsnowfunc, void, (void), NOTHING)                                  \
    X(showgrwinsnowext, setshowgrwinsnowextfunc, void, (intptr_t word), NOTHING)                   \
    X(getmainchoice, setgetmainchoicefunc, uint8_t, (uint8_t current), NOTHING)                    \
    X(selectgrdevice, setselectgrdevice, void, (int32_t window), NOTHING)                          \
    X(graphrequest, setgraphrequestfunc, intptr_t,                                                 \
      (intptr_t object, intptr_t argument, int32_t flag), NOTHING)                                 \
    X(setgrclipping, setsetgrclippingfunc, void,                                                   \
      (int32_t left, int32_t top, int32_t right, int32_t bottom), NOTHING)                         \
    X(getgrclipping, setgetgrclippingfunc, int32_t,                                                \
      (int32_t * left, int32_t * top, int32_t * right, int32_t * bottom), NOTHING)                 \
    X(getmousepos, setgetmouseposfunc, void, (int32_t window, int32_t * x, int32_t * y), SPECIAL)  \
    X(processwinmsgs, setprocesswinmsgsfunc, void, (void), NOTHING)                                \
    X(savegrwinarea, setsavegrwinareafunc, void,                                                   \
      (int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom), NOTHING)         \
    X(getsavegrwinareadata, setgetsavegrwinareadatafunc, int32_t,                                  \
      (int32_t minwidth, int32_t maxwidth, int32_t minheight, int32_t maxheight, int32_t * width,  \
       int32_t * height, const char *text),                                                        \
      NOTHING)                                                                                     \
    X(savegrwinarea2jpeg, setsavegrwinarea2jpegfunc, void,                                         \
      (int32_t window, int32_t left, int32_t top, int32_t right, int32_t bottom, const char *path, \
       int32_t quality),                                                                           \
      NOTHING)                                                                                     \
    X(maymouserepeat, setmaymouserepeatfunc, void, (int32_t step), NOTHING)                        \
    X(getbitmap, setgetbitmapfunc, void *, (int32_t row), NOTHING)                                 \
    X(getgrrect, setgetgrrectfunc, void,                                                           \
      (int32_t left, int32_t top, int32_t right, int32_t bottom, void **pixels), NOTHING)          \
    X(putgrrect, setputgrrectfunc, void,                                                           \
      (int32_t left, int32_t top, int32_t right, int32_t bottom, void **pixels), NOTHING)          \
    X(graphclear, setgraphclearfunc, void, (void), NOTHING)                                        \
    X(repaint, setrepaintfunc, void, (void), NOTHING)                                              \
    X(winsize, setwinsizefunc, void, (int32_t window, int32_t width, int32_t height), NOTHING)     \
    X(winprop, setwinpropfunc, void,                                                               \
      (int32_t window, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5, int32_t w6,     \
       const char *helppage),                                                                      \
      NOTHING)                                                                                     \
    X(fontstyle, setfontstylefunc, void, (uint32_t style), NOTHING)                                \
    X(winstate, setwinstatefunc, void, (int32_t window, int32_t show, int32_t tofront), NOTHING)   \
    X(getwinhw, setgetwinhwfunc, void, (int32_t window, int32_t * width, int32_t * height),        \
      NOTHING)                                                                                     \
    X(grcontrolwin, setgrcontrolwinfunc, void, (int32_t window), NOTHING)                          \
    X(grstatus, setgrstatusfunc, void, (const char *text), NOTHING)                                \
    X(popdisplay, setpopdisplayfunc, void, (int32_t count), NOTHING)                               \
    X(gettext, setgettextfunc, int32_t, (const char *prompt, char *value), NOTHING)                \
    X(fname2read, setfname2readfunc, int32_t, (char *buffer), NOTHING)                             \
    X(fname2readmul, setfname2readmulfunc, int32_t,                                                \
      (char *buffer, int32_t maxfiles, const char *filter), NOTHING)                               \
    X(fname2write, setfname2writefunc, int32_t, (char *path, const char *extension), NOTHING)      \
    X(getgrdevice, setgetgrdevicefunc, uint8_t, (void), NOTHING)                                   \
    X(getstringwidth, setgetstringwidthfunc, int32_t, (int32_t window, const char *text),          \
      SPECIAL)                                                                                     \
    X(callback, setcallbackfunc, void, (uint8_t flag, int32_t generation, int32_t age), NOTHING)   \
    X(grsynchronize, setgrsynchronizefunc, intptr_t, (intptr_t object, intptr_t a, intptr_t b),    \
      SPECIAL)                                                                                     \
    X(settoolbarstate, setsettoolbarstatefunc, void,                                               \
      (const uint8_t *flags, const char *t1, const char *t2, const char *t3, const char *t4,       \
       const char *t5, const char *t6),                                                            \
      NOTHING)                                                                                     \
    X(addonerecentmenu, setaddonerecentmenufunc, void, (const char *path), NOTHING)                \
    X(runthreadcall, setrunthreadcallfunc, void, (intptr_t ignored, int32_t job, intptr_t object), \
      NOTHING)                                                                                     \
    X(runthreadprogress, setrunthreadprogressfunc, void,                                           \
      (intptr_t a, intptr_t b, uint8_t flag, const char *text), NOTHING)                           \
    X(wintitle, setwintitlefunc, void, (int32_t window, const char *text), NOTHING)                \
    X(loadpicfromfile, setloadpicfromfilefunc, intptr_t,                                           \
      (intptr_t w1, intptr_t w2, intptr_t w3, intptr_t w4, intptr_t w5), NOTHING)                  \
    X(popinit, setpopinitcallback, void, (int32_t total, int32_t done), NOTHING)                   \
    X(checklist, setchecklistfunc, void, (intptr_t w1, intptr_t w2, intptr_t w3, intptr_t w4),     \
      NOTHING)                                                                                     \
    X(paramedit, setparameditfunc, int32_t,                                                        \
      (intptr_t w1, intptr_t w2, intptr_t w3, intptr_t w4, intptr_t w5, intptr_t w6, intptr_t w7,  \
       intptr_t w8, intptr_t w9, intptr_t w10),                                                    \
      SPECIAL)                                                                                     \
    X(registertool, setregistertoolfunc, void, (const char *caption), NOTHING)                     \
    X(registerhelp, setregisterhelpfunc, void, (const char *caption), NOTHING)                     \
    X(setcursor, setsetcursorfunc, void, (int32_t cursor), NOTHING)                                \
    X(Ask4Color, setAsk4Colorfunc, int32_t, (uint32_t initial, uint32_t * chosen), NOTHING)        \
    X(GrOffScreenAlloc, setGrOffScreenAllocfunc, void,                                             \
      (int32_t window, int32_t width, int32_t height), NOTHING)                                    \
    X(GrOffScreenFree, setGrOffScreenFreefunc, void, (int32_t window), NOTHING)                    \
    X(outtextxyvert, setouttextxyvertfunc, void, (int32_t x, int32_t y, const char *text),         \
      NOTHING)                                                                                     \
    /* The completion sound at the end of a run that met its stop condition.     */               \
    X(beep, setbeepfunc, void, (void), NOTHING)                                                    \
    /* The folder picker has no shell here: the host shows one.  Fills path      */               \
    /* (capacity bytes) and returns non-zero when the user chose a folder.       */               \
    X(choosefolder, setchoosefolderfunc, int32_t,                                                  \
      (char *path, int32_t capacity, const char *title), NOTHING)

/* One function-pointer type per service: kv_<slot>_fn. */
#define KV_DECLARE_SERVICE_TYPE(slot, reg, ret, params, def) typedef ret(*kv_##slot##_fn) params;
KV_HOST_SERVICES(KV_DECLARE_SERVICE_TYPE)
#undef KV_DECLARE_SERVICE_TYPE

/* Registration exports: store the function in its entry and return it. */
#define KV_DECLARE_REGISTRATION(slot, reg, ret, params, def) KV_API kv_##slot##_fn reg(kv_##slot##_fn f);
KV_HOST_SERVICES(KV_DECLARE_REGISTRATION)
#undef KV_DECLARE_REGISTRATION

/* Accepted for compatibility and ignored: the engine draws itself. */
typedef void (*kv_anyfunc)(void);
KV_API kv_anyfunc setpencolorfunc(kv_anyfunc f);
KV_API kv_anyfunc setbrushfunc(kv_anyfunc f);

/* ---------------------------------------------------------------------
 * Message and log routines
 * ------------------------------------------------------------------- */

/* The host calls this with 1 when it shows its progress-monitor window and
 * with 0 when it hides it; the work log is written only while it is 1. */
KV_API void setmonitoravailable(uint8_t flag);

/* Non-zero while a message, question or user menu of the host is open. */
KV_API uint8_t dialogrunning(void);

/* The multiple-file prompt (fname2readmul): the engine passes maxfiles + 2
   records of KV_FILE_RECORD bytes; record 0 holds the start name on entry;
   the host puts the chosen paths into records 0, 1, ... (each with its
   terminating zero) and empties the record after the last one.  At most
   KV_MULTIFILE_MAX files. */
#define KV_FILE_RECORD 256
#define KV_MULTIFILE_MAX 32

/* Modifier bits of setinputstate and of the engine's key-state query. */
#define KV_MOD_SHIFT 1u
#define KV_MOD_CTRL 2u
#define KV_MOD_ALT 4u
/* Button bits of setinputstate. */
#define KV_BUTTON_LEFT 1u

/* The host publishes the state of the modifier keys and of the mouse buttons
 * whenever it changes (from its event loop); engine code on any thread reads
 * the latest state.  Before the first call both read as "nothing pressed". */
KV_API void setinputstate(uint32_t modifiers, uint32_t buttons);

/* ---------------------------------------------------------------------
 * Start-up and shutdown
 *
 * The host's order: createapplication, setnuberofgaparameters and
 * setgaparameterstring (the argument table), ga_startup once; at the end
 * ga_cleanup, then deleteapplication.  GUI thread, before any run thread
 * exists (ga_cleanup after the last one ended).
 *
 * The argument table: entry 0 the program path, then the engine's words:
 * "GSPRING", "GSPRINGC", "GSPRINGV" (GeneSpring link; the entry must equal
 * the word; a later word in this order wins), and the options -f<path>
 * (parameter file), -s<path> (run statistics), -t<path>, -w<path>
 * (weighted results), -r<number> (the run's random seed), the value written
 * right after the option.  Only an option's first entry counts; paths keep
 * 255 characters; unknown entries are ignored.
 * ------------------------------------------------------------------- */

/* Keeps the start directory (1024 characters), replaces the application
 * object and binds the instance to it.  1, or 0 when out of memory. */
KV_API int32_t createapplication(const char *startdirectory);
KV_API void deleteapplication(void);
/* A new, empty argument table with room for count texts. */
KV_API void setnuberofgaparameters(int32_t count);
/* Appends a copy of the text while the table has room; else ignored. */
KV_API void setgaparameterstring(const char *text);
/* Starts the engine from the argument table (application object when none
 * exists, prototypes, population of setpopulationsize members, instance,
 * slave threads of setthreadconfig) and empties the table.  0.  A second
 * call while the engine runs does nothing. */
KV_API int32_t ga_startup(void);
/* Frees the population, instance and prototypes; nothing before start-up. */
KV_API void ga_cleanup(void);
/* Floating point of the calling thread: round to nearest, no traps.  The
 * host calls it at the start of each run thread. */
KV_API void initmainthread(void);

/* ---------------------------------------------------------------------
 * Run control and run parameters
 *
 * ga_optimize, Optimize and the setters run on the host's run thread;
 * abortrequest and fastabortrequest come from the GUI thread while a run is
 * active and only set flags the run polls.
 * ------------------------------------------------------------------- */

/* Stop codes of ga_optimize and Optimize. */
#define KV_STOP_NOTHING 0      /* nothing run (no instance, or stop accepted) */
#define KV_STOP_USERBREAK 1    /* user break, or the instance is not ready */
#define KV_STOP_MAXAGE 2       /* maximum age attained */
#define KV_STOP_STEP 3         /* generational step attained */
#define KV_STOP_MAXTIME 4      /* maximum time exceeded */
#define KV_STOP_CONDITION 5    /* stop condition attained */
#define KV_STOP_INITFAILED 255 /* the population could not be initialised */

/* Runs generations until a stop code holds; returns it. */
KV_API uint8_t ga_optimize(void);
/* ga_optimize without the instance's readiness questions (the number of
 * clusters and the like): for a run whose settings the user has just
 * given, or the continuation of a run that already asked. */
KV_API uint8_t ga_continue(void);
/* 100 / 1000000 before start-up. */
KV_API uint32_t getmaxage(void);
KV_API uint32_t getgenstep(void);
/* The generation (-1 before the first) and the age; 0 before start-up.
 * Null pointers are skipped. */
KV_API int32_t getgenandage(int32_t *generation, uint32_t *age);
/* Maximum age and its working copy / the working copy only / the
 * generational step.  1, or 0 before start-up. */
KV_API int32_t setmaxage(uint32_t age);
KV_API int32_t updatemaxage(uint32_t age);
KV_API int32_t setstep(uint32_t step);
/* Stores n and returns it: the population save step; the population size
 * for ga_startup (0: 16). */
KV_API uint32_t setpopsavestep(uint32_t n);
KV_API uint32_t setpopulationsize(uint32_t n);
/* The instance's reset: 1 once after start-up, 0 before each new load.
 * 0 asks the host to end the program; 1 before start-up. */
KV_API int32_t MMIreset(int32_t flag);
/* May the results be discarded?  reason: 0 the program closes, 1 a data
 * file is loaded (value: its path), 2 run parameters are read again
 * (value: a path), 3 new random data, 4 a re-run, 6 data from the
 * clipboard (value: what getdatafromclipboard returned), 9 a population
 * or recent file (value: its path); other values 0.  1 before start-up. */
KV_API int32_t ga_canclose(int32_t reason, intptr_t value);
/* Stop at the next test / stop at once and quietly.  Both return 1. */
KV_API int32_t abortrequest(void);
KV_API int32_t fastabortrequest(void);
/* Sets a flag nothing reads. */
KV_API void interruptrequest(void);
/* The master individual's pre-loop operation; 0 ends a loop of runs. */
KV_API int32_t callpreloopfunc(void);

/* ---------------------------------------------------------------------
 * Instance loading and outside callers
 *
 * Loading runs on the host's run thread; engine displays are off while an
 * instance loads and on again when it loaded.  Results: 0 nothing loaded
 * (the engine has said why); otherwise loaded: 1 prepared (or an abort cut
 * the preparation short), 2 prepared with the stop condition holding
 * already (not to be optimised now), 255 prepared without initialising
 * the members (they are initialised by the next run).
 * ------------------------------------------------------------------- */

KV_API int32_t readinstance(const char *path);
KV_API int32_t randinstance(void);
KV_API int32_t reruninstance(void);
/* Applies a pending change of the instance to the population. */
KV_API void updateinstancenow(void);
/* The path of the dataset taken from the clipboard (valid until the next
 * call), or null. */
KV_API const char *getdatafromclipboard(void);
/* The instance's result on the clipboard: bytes placed, 0 none, negative
 * on failure. */
KV_API intptr_t putresultinclipboard(void);

/* An outside caller's data record.  Records are made only by the engine
 * (randinstance4ext, readinstance4ext) and freed by freedata4ext; Optimize
 * and freedata4ext take no other pointer (null or an unknown pointer does
 * nothing and gets 0).  The record is opaque here. */
struct extdatatype;
KV_API struct extdatatype *randinstance4ext(void);
KV_API struct extdatatype *readinstance4ext(const char *path);
/* Hands the instance a block of memory to read its problem from (size
 * bytes; stays the caller's).  The instance's result (the base instance
 * returns data); when not 0 both values are kept in the instance. */
KV_API intptr_t setinstancememio(const void *data, intptr_t size);
/* Frees a record the engine handed out: 1, or 0 for any other pointer. */
KV_API int32_t freedata4ext(struct extdatatype *record);
/* data null: ga_optimize (1 during a quiet abort).  Otherwise makes the
 * record the instance's problem, prepares the population and runs it; 0
 * when the record is refused or the preparation failed. */
KV_API uint8_t Optimize(struct extdatatype *data, intptr_t ignored);

/* ---------------------------------------------------------------------
 * Saving results (host's run thread; beforesavesolutionGUIthread and
 * getsavefilefilter on the GUI thread)
 * ------------------------------------------------------------------- */

KV_API int32_t beforesavesolution(void);
KV_API int32_t beforesavesolutionGUIthread(void);
KV_API int32_t savesolutiondirect(void);
/* Writes the best solution to path (through a temporary file beside it,
 * renamed over the target only when complete): 1, or 0 after a message;
 * a failed save leaves any old file as it was. */
KV_API int32_t savesolution(const char *path);
/* Why the best solution holds nothing worth saving (no gene passed the
   filters, none was assigned), or null when it does.  The text stays the
   engine's until the next call. */
KV_API const char *resultproblem(void);
/* Why the best solution cannot be saved under path (its suffix names a
   kind of file the analysis does not write), or null.  Asked before a run
   whose result is to be saved there. */
KV_API const char *savepathproblem(const char *path);
/* The same for member n: 0 the best solution, n > 0 the member at rank
 * n - 1 of the last ranking. */
KV_API int32_t savesolindi(int32_t n, const char *path);
/* The instance's data-save menu, writing to path. */
KV_API int32_t saveinstance(const char *path);
/* Populations are not saved or loaded: both only report; 0. */
KV_API int32_t savepopulation(const char *path);
KV_API int32_t loadpopulation(const char *path);
/* The file-dialog filter of solution files, or null. */
KV_API const char *getsavefilefilter(void);

/* ---------------------------------------------------------------------
 * Tools, help and user hooks
 * ------------------------------------------------------------------- */

/* Tools-menu item n of the instance (run thread); 0 without an instance. */
KV_API intptr_t runtool(int32_t n);
/* Help-menu item n of the instance. */
KV_API void runhelp(int32_t n);
KV_API intptr_t calluserfunc(void);
KV_API void callgraphuserfunc(void);
/* A job of the application object on the run thread, and its end on the
 * GUI thread; 0 without an application object. */
KV_API intptr_t threadcall(int32_t job, intptr_t object);
KV_API intptr_t threadcallend(int32_t job, intptr_t object);
/* The data import: the path of the dataset to load, or null.  Without an
 * application object: the message "Error: application not created.". */
KV_API const char *importdata(void);
/* The web-browser program the front end's preferences name (at most 1024
 * characters; empty: the desktop's default opener). */
KV_API void setwebbrowserexe(const char *path);
/* Runs the project explorer; the path of the project the user opened (the
 * engine's text, valid until the next call), or null. */
KV_API const char *RunProjectExplorer(void);
/* The host's parameter editor (GUI thread, run thread waiting).  Kind of
 * the entry-th shown parameter: 1 a choice list (*choices and *helps get
 * null-ended lists), 2 yes/no, else a free value. */
KV_API int32_t paramentrytype(int32_t entry, const char *const **choices, const char *const **helps);
/* Stores a value: null when accepted, else an error text (unchecked 1:
 * stored without checks). */
KV_API const char *paramentryinput(int32_t entry, const char *text, int32_t unchecked);
/* Checks the whole parameter set: an error text, or null. */
KV_API const char *paramfullcheck(int32_t flag);
/* Lists the population (or shows it through the host) while displays
 * are on. */
KV_API void showpop(void);

/* ---------------------------------------------------------------------
 * Application and information queries (GUI thread; null or 0 without an
 * application object).  Texts stay the engine's.
 * ------------------------------------------------------------------- */

KV_API const char *softwarename(void);
KV_API const char *releasename(void);
KV_API const char *globalreleasename(void);
KV_API const char *buildnumber(void);
KV_API int32_t netversionavailable(void);
/* The interactive version check: *version gets the version text found (or
 * null); the result is the server's build as text, or null. */
KV_API const char *netversion(const char **version, const char *proxyhost, const char *proxyport,
                              const char *systemproxyhost, const char *systemproxyport, int8_t mode);
/* Captions "caption|hint" of the run and stop commands. */
KV_API const char *runoptionname(void);
KV_API const char *stopoptionname(void);
KV_API void showgrwinscallback(intptr_t word);
/* The help page of graphics window `window`, or null. */
KV_API const char *grwinhelp(int32_t window, intptr_t a, intptr_t b);
/* The title of the current run, or null (no instance, or none). */
KV_API const char *runtitle(void);
/* Accepted and ignored. */
KV_API void setmainwinhandle(intptr_t window);

/* A multi-host mode this engine does not have: constant answers. */
KV_API int32_t algoisMP(void);     /* 1 */
KV_API int32_t algoisMASTER(void); /* 0 */
KV_API void setlocalspeed(intptr_t word);
KV_API int32_t setoneparslave(intptr_t a, intptr_t b, intptr_t c); /* 0 */
KV_API void getslaveloads(intptr_t word);

/* ---------------------------------------------------------------------
 * Graphics-window events
 *
 * GUI thread.  window: 0 the main graphics window, 1 to 24 the others
 * (other values are ignored).  Coordinates are client pixels, origin top
 * left; wheel deltas are notches, positive away from the user.  Events
 * reach the master individual only while the engine's displays are on
 * (an instance is loaded); otherwise they do nothing and get 0.  An event
 * that draws first selects its window through the device-selection
 * service.
 * ------------------------------------------------------------------- */

/* final 1: the size has settled; 0: the user is still resizing. */
KV_API void grsetwinsize(int32_t width, int32_t height, int32_t window, uint8_t final);
/* A left-button press; the master individual's answer (a number or a
 * label text), 0 when ignored. */
KV_API intptr_t grmousedn(int32_t x, int32_t y, int32_t window);
/* The hint text for the point (as a pointer), or 0. */
KV_API intptr_t grmousehint(int32_t x, int32_t y, int32_t window);
/* A key (character code) with the modifier bits and the pointer position. */
KV_API void grkeydn(uint8_t key, uint8_t shift, int32_t x, int32_t y, int32_t window);
/* A command key offered first; non-zero when it was used. */
KV_API int32_t cmdgrkeydn(uint8_t key, uint8_t shift, int32_t x, int32_t y);
KV_API void grmousewheel(int32_t x, int32_t y, int32_t window, int32_t delta);
KV_API void grmouseup(int32_t x, int32_t y, int32_t window);
/* Asked right after a press: non-zero when a drag may start. */
KV_API int32_t grmouseok4drag(int32_t x, int32_t y, int32_t window);
/* (x0, y0): where the press began. */
KV_API void grmousedrag(int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window);
KV_API void grmousedrop(int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window);
/* Fills items (room for 32 texts and a null) with the popup menu at the
 * point; non-zero when there is one to show. */
KV_API int32_t grpopup(int32_t x, int32_t y, int32_t window, const char **items);
/* Runs a popup item: (x, y, window, item) as the master individual reads
 * them; its result. */
KV_API intptr_t grpopupoptcall(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
/* The idle tick: the master individual's idle work; the drawing device is
 * selected again afterwards. */
KV_API void spendtime(void);
/* Whether graphics windows are shown at once; 1 before start-up. */
KV_API int32_t grshowwinsatstart(void);
/* object: the word of the host's graph request.  Draws the object's
 * display, then asks the host to repaint; 0 during an abort or for a word
 * the engine did not hand out. */
KV_API intptr_t graphdisplayglobal(intptr_t object, intptr_t argument, int32_t flag);
/* Draws member n (0: the best solution; n > 0: rank n - 1). */
KV_API intptr_t graphdisplayindi(int32_t n);
/* object: the word of the host's synchronisation service; runs its graph
 * work (also what that service does by default).  0 for a word the engine
 * did not hand out. */
KV_API intptr_t grsynchronizecall(intptr_t object, intptr_t a, intptr_t b);

/* ---------------------------------------------------------------------
 * Slave threads
 * ------------------------------------------------------------------- */

/* Pauses every stopwatch, then holds every slave thread at its next job. */
KV_API void SuspendAllThreads(void);
/* Lets every slave thread go on, then resumes the stopwatches. */
KV_API void ResumeAllThreads(void);
/* 0 normal, 1 higher, 2 highest, -1 lower, -2 lowest; other values change
 * nothing. */
KV_API void SetPriorityOfAllThreads(int32_t level);
/* The thread configuration for ga_startup: value / 10 slave threads (at most
 * 64); a non-zero last digit lets the run thread take jobs too.  Returns the
 * value. */
KV_API int32_t setthreadconfig(int32_t value);

/* ---------------------------------------------------------------------
 * Drawing state
 *
 * The engine draws itself on a device context that the host owns: a
 * plat::gdi::device_context (platform/gdi/device_context.h) passed as an
 * intptr_t.  All drawing happens on the host's GUI thread.
 * ------------------------------------------------------------------- */

/* Pixel format of the host's window bitmaps as the pixel-rectangle services
 * (setgetgrrectfunc, setputgrrectfunc) exchange them: 0 = 32-bit 0x00RRGGBB,
 * 15 = 5-5-5, 16 = 5-6-5 (2 bytes a pixel).  A change reallocates the
 * engine's pixel buffer for the new pixel size. */
KV_API void setgrdepth16(uint8_t depth);

/* Makes hdc (a plat::gdi::device_context pointer; it stays the host's) the
 * device context of all further drawing, until the next call; returns it.
 * The host calls it from its device-selection service and before it lets the
 * engine draw. */
KV_API intptr_t pushgrenv(intptr_t hdc);

/* Does nothing; kept for outside callers. */
KV_API void refreshgrenv(void);

/* ---------------------------------------------------------------------
 * Dialog-window events
 *
 * The host's form of an engine dialog window passes the dialog's word (the
 * object given to its CreateDialogWindow service) as the first argument.
 * The engine acts only on dialogs it created and has not yet freed: a null
 * or unknown word does nothing and gets the neutral result named below.
 * Coordinates are client pixels, origin top left.  Key codes: Home 1, End 4,
 * Backspace 8, Tab 9, Page up 11, Page down 12, Enter 13, Left 28, Right 29,
 * Up 30, Down 31, Delete 127, Ctrl with a letter as the upper-case letter
 * with Ctrl; only the low byte of the key is used.  Modifier bits: 2 Shift,
 * 4 Alt, 8 Ctrl (16 counts as Ctrl).  Wheel deltas are notches, positive
 * away from the user.  GUI thread only.
 * ------------------------------------------------------------------- */

KV_API void dynwinFormCreate(intptr_t dialog);
/* flag 1: the user is still dragging the frame; 0: the size has settled. */
KV_API void dynwinResize(intptr_t dialog, int32_t width, int32_t height, uint8_t flag);
KV_API void dynwinKeyDown(intptr_t dialog, int32_t key, uint8_t modifiers, int32_t x, int32_t y);
KV_API void dynwinMouseDown(intptr_t dialog, int32_t x, int32_t y, int32_t button, uint8_t modifiers);
KV_API void dynwinMouseUp(intptr_t dialog, int32_t x, int32_t y, int32_t button, uint8_t modifiers);
/* Asked right after a press; non-zero when a drag begins (0 when unknown). */
KV_API int32_t dynwinMouseOk4Drag(intptr_t dialog, int32_t x, int32_t y, uint8_t modifiers);
/* (x0, y0): where the press began. */
KV_API void dynwinMouseDrag(intptr_t dialog, int32_t x0, int32_t y0, int32_t x, int32_t y);
KV_API void dynwinMouseDrop(intptr_t dialog, int32_t x0, int32_t y0, int32_t x, int32_t y);
KV_API void dynwinMouseWheel(intptr_t dialog, int32_t x, int32_t y, int32_t delta);
/* A tool tip (owned by the dialog, valid until its next event), or null. */
KV_API const char *dynwinMouseHint(intptr_t dialog, int32_t x, int32_t y);
/* The user left by Escape or the close box. */
KV_API void dynwinCloseBoxHit(intptr_t dialog);
/* The idle tick; ignored while the left button is down. */
KV_API void dynwinSpendTime(intptr_t dialog);
/* May the close box end the dialog? 1 when unknown. */
KV_API uint8_t dynwinCanAutoClose(intptr_t dialog);

#ifdef __cplusplus
}
#endif

#endif /* KORVEXA_H */
