/* A host that opens the engine library at run time, as a C program with
 * dlopen or a scripting language's foreign-function module does: nothing of
 * the engine is linked in, every export is looked up by name.  It registers
 * its callbacks (no file service: the engine keeps the parameter file
 * itself, in a settings folder the host may write), starts the engine, makes
 * a random problem, runs it a few generations on slave threads (their
 * per-thread scratch is made then), shuts down and closes the library.
 *
 *   dlopen_host PATH-TO-LIBKORVEXA
 */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/korvexa.h"

static void* library;
static int failures;

static void check(int ok, const char* what) {
    if (!ok) {
        ++failures;
        fprintf(stderr, "FAILED: %s\n", what);
    }
}

/* The export NAME as a pointer of its own type. */
#define LOOKUP(name) ((__typeof__(&name))lookup(#name))

static void* lookup(const char* name) {
    void* f = dlsym(library, name);
    if (!f) {
        fprintf(stderr, "FAILED: no export %s: %s\n", name, dlerror());
        ++failures;
    }
    return f;
}

static int lines;
static int editors;
static int unwritten; /* messages that a file could not be written */
static void on_txtwrite(uint32_t colour, const char* text) {
    (void)colour;
    (void)text;
    ++lines;
}
static void on_msg(const char* text, const char* help) {
    (void)help;
    fprintf(stderr, "message: %s\n", text ? text : "(null)");
    if (text && strncmp(text, "Can't write", 11) == 0) ++unwritten;
}
static uint8_t on_yn(const char* text, const char* help) {
    (void)text;
    (void)help;
    return 1;
}
static int32_t on_paramedit(intptr_t w1, intptr_t w2, intptr_t w3, intptr_t w4, intptr_t w5, intptr_t w6,
                            intptr_t w7, intptr_t w8, intptr_t w9, intptr_t w10) {
    (void)w1, (void)w2, (void)w3, (void)w4, (void)w5, (void)w6, (void)w7, (void)w8, (void)w9, (void)w10;
    ++editors;
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s PATH-TO-LIBKORVEXA\n", argv[0]);
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "FAILED: dlopen: %s\n", dlerror());
        return 1;
    }

    /* A settings folder of its own that it may write. */
    char settings[] = "/tmp/kv_dlopen_host_XXXXXX";
    char folder[64], paramfile[96];
    check(mkdtemp(settings) != NULL, "mkdtemp");
    snprintf(folder, sizeof folder, "%s/zelmarinth", settings);
    snprintf(paramfile, sizeof paramfile, "%s/zelprm.txt", folder);
    check(mkdir(folder, 0700) == 0, "the settings folder");
    setenv("XDG_CONFIG_HOME", settings, 1);

    LOOKUP(settxtwritefunc)(on_txtwrite);
    LOOKUP(setmsgfunc)(on_msg);
    LOOKUP(setynfunc)(on_yn);
    LOOKUP(setparameditfunc)(on_paramedit);
    if (failures) return 1;

    check(LOOKUP(setpopulationsize)(6) == 6, "setpopulationsize");
    /* Slave threads: their scratch is made on the threads the engine starts. */
    check(LOOKUP(setthreadconfig)(22) == 22, "setthreadconfig");
    check(LOOKUP(createapplication)(argv[0]) == 1, "createapplication");
    LOOKUP(setnuberofgaparameters)(2);
    LOOKUP(setgaparameterstring)(argv[0]);
    LOOKUP(setgaparameterstring)("-r4321");
    check(LOOKUP(ga_startup)() == 0, "ga_startup");
    LOOKUP(initmainthread)();
    check(lines > 0, "start-up lines written through the callback");

    check(LOOKUP(randinstance)() != 0, "randinstance");
    check(editors == 1, "the run parameters editor is shown once");
    struct stat st;
    check(stat(paramfile, &st) == 0 && st.st_size > 0, "the parameter file is written without a file service");
    check(unwritten == 0, "no message that a file could not be written");
    check(LOOKUP(setmaxage)(2) != 0, "setmaxage");
    check(LOOKUP(ga_optimize)() == KV_STOP_MAXAGE, "ga_optimize runs to the maximum age");
    int32_t generation = 0;
    uint32_t age = 0;
    check(LOOKUP(getgenandage)(&generation, &age) == 1 && generation > 0, "generations ran");

    LOOKUP(ga_cleanup)();
    LOOKUP(deleteapplication)();
    check(LOOKUP(softwarename)() == NULL, "no application after deleteapplication");
    check(dlclose(library) == 0, "dlclose");

    unlink(paramfile);
    rmdir(folder);
    rmdir(settings);
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
