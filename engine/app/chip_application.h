// The product layers of the application class chain: `chipapplication`
// (expression data), `zm2application` (clustering) and `zm3application`
// (class markers) over the engine's `Kvapplication`.  The object the engine
// makes is always a `zm3application`.
//
// `chipapplication` owns the user preferences (`ZMPreferences`, loaded at
// construction, saved at destruction) and installs them as the expression
// data instance's preference services; it launches add-ons and takes their
// output in through the add-on seam (application_seams.h).
//
// Threads: the GUI thread, the run thread (`threadcall`) and version-check
// workers (`checkversion`), as the base class says.
#pragma once

#include <memory>
#include <string>

#include "engine/core/application.h"

class ZMPreferences;
struct versionresults;
class ProjectNotesWin;

class chipapplication : public Kvapplication {
public:
    // `preferencesfolder`: where the preference files live (empty: the
    // user's settings folder).
    explicit chipapplication(const std::string& preferencesfolder = std::string());
    ~chipapplication() override;

    Kvapplication* newobject() override;
    intptr_t threadcall(int32_t job, intptr_t object) override;
    intptr_t threadcallend(int32_t job, intptr_t object) override;
    const char* softwarename() override;
    const char* releasename() override;
    const char* globalreleasename() override;
    const char* buildnumber() override;
    // Offered when the build names an update service (version_check.h).
    bool netversionavailable() override;
    // The interactive check (mode >= 0) or, with a negative mode, only the
    // hand-over of the connection settings.  The texts returned stay valid
    // on the calling thread until its next call.
    const char* netversion(const char** version, const char* proxyhost, const char* proxyport,
                           const char* systemproxyhost, const char* systemproxyport, int8_t mode) override;
    // The silent check (flag 0): starts the exchanges on a thread of their
    // own, which shares only the results record, and answers 1.
    intptr_t checkversion(int32_t flag, int32_t slot) override;
    // The reminder after a data preparation (update_version.h).
    void shownewversion();
    // The results of the checks, shared with the checks still running.
    const std::shared_ptr<versionresults>& versionstate() const { return versionresults_; }
    const char* runoptionname() override;
    const char* stopoptionname() override;
    const char* importdata() override;

    // The add-on launcher: runs the selected add-on and takes its output
    // in; true when the output asked for a file to be opened.
    virtual bool runaddon();
    // Takes an add-on's output in by the selected add-on's result kind: 1
    // when a file was handed to the host to open, 0 when nothing was to be
    // opened, -1 when the intermediate file could not be written.
    virtual int32_t addonoutput(const std::string& text);

    // The preferences (never null while the object lives).
    ZMPreferences& preferences() { return *preferences_; }

    // The project-notes window, set by the chip instance (not owned).
    ProjectNotesWin* notes = nullptr;

private:
    std::unique_ptr<ZMPreferences> preferences_;
    std::string importpath_;
    std::shared_ptr<versionresults> versionresults_;
};

class zm2application : public chipapplication {
public:
    using chipapplication::chipapplication;
    Kvapplication* newobject() override;
    const char* softwarename() override;
    const char* releasename() override;
    const char* grwinhelp(int32_t window, intptr_t a, intptr_t b, individual* master) override;
    bool matherr(int32_t type, const char* function, double a1, double a2, double* result) override;

private:
    std::string release_;
};

class zm3application : public zm2application {
public:
    using zm2application::zm2application;
    Kvapplication* newobject() override;
    intptr_t threadcall(int32_t job, intptr_t object) override;
    intptr_t threadcallend(int32_t job, intptr_t object) override;
    const char* softwarename() override;
    const char* releasename() override;
    const char* grwinhelp(int32_t window, intptr_t a, intptr_t b, individual* master) override;

private:
    std::string release_;
};

// The preferences of the current application object, or null when there is
// none (or it is not a product application).
ZMPreferences* currentpreferences();

// The host's toolbar while a class-marker task runs and when it is done:
// "000011" (only Info and Quit) and "100111" (Open, Save, Info and Quit).
void classmarkerrunningtoolbar();
void classmarkerreadytoolbar();

// The save browser until the project explorer's exists: the host's
// save-file prompt at the proposed name; true with the chosen path.
bool hostsavebrowser(std::string* path, const char* extension, const char* title, const char* label);
// Installs the application layer's services in the layers below it.
void installapplicationservices();

// The project explorer (`RunProjectExplorer`): the path of the project the
// user opened, or empty.
std::string openprojectexplorer();
