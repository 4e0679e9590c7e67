// The install routine (`TMForm.Install`): copies the program from the setup
// medium into the install folder, links the installation with GeneSpring
// when its program folder is given (ZMPath.txt in GeneSpring's data
// folder, the wrappers in its program folder, intr.txt with GeneSpring's
// proxy in the settings folder) and makes the shortcuts, writing every step
// into the installation report.
//
// The report's lines end with CR LF; after each step the whole report is
// handed to `onreport` (the wizard's log page).  Failures that stop the
// routine show a box through `onmessage` (title, text) where the report
// says so.  No command interpreter is used: files and folders are copied
// with our own routines (install_files.h).
//
// Threads: the GUI thread (the callbacks show widgets).
#pragma once

#include <functional>
#include <string>

#include "engine/core/kvstring.h"
#include "setup/setup_medium.h"

namespace pellisto {

// The operating system's name for the report: PRETTY_NAME of
// /etc/os-release, else the kernel's name and release; empty when unknown.
std::string osname();

class installer {
public:
    struct paths {
        std::string medium;         // the medium's root
        std::string installfolder;  // as typed
        std::string genespring;     // GeneSpring's program folder; empty: skipped
        std::string settingsfolder; // where intr.txt goes
    };
    std::function<void(const std::string& title, const std::string& text)> onmessage;
    std::function<void(const char* report)> onreport;

    // True on failure (the report and the box say where), false on success.
    bool Install(const paths& p);
    const KvString& report() const { return report_; }

private:
    void show();
    void box(const char* text);
    bool copyfolder(const std::string& source, const std::string& target, const char* creationbox);
    void linkgenespring(const paths& p, const std::string& installfolder);
    void shortcuts(const setupmedium& m, const std::string& installfolder);

    KvString report_;
    std::string wrappertarget_;  // set by linkgenespring
};

}  // namespace pellisto
