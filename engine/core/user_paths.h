// Per-user folders of the engine.
//
// The program folder is read-only once installed, so whatever the engine
// writes for the user goes to one of two places:
//   - the data folder, $XDG_DATA_HOME/zelmarinth (default
//     ~/.local/share/zelmarinth): the data root, add-ons, published previews
//     and data the host is to load after the engine wrote it (the clipboard's
//     temporary dataset);
//   - a private temporary folder, made with mkdtemp under $TMPDIR (default
//     /tmp) the first time it is asked for, mode 0700, removed with
//     everything in it when the process ends, normally or by a fatal end.
// An XDG variable that is unset, empty or not an absolute path counts as
// unset (the XDG rule).
//
// Threads: both calls may come from any thread; the temporary folder is made
// once.
#pragma once

#include <string>

// The data folder, created (mode 0700 for the parts made here) when missing.
// Empty when it cannot be made or no home folder is known.
std::string userdatafolder();

// The settings folder, $XDG_CONFIG_HOME/zelmarinth (default
// ~/.config/zelmarinth), for the settings files the original kept beside the
// program; created when missing, empty when it cannot be made.
std::string userconfigfolder();

// The process's private temporary folder; empty when it cannot be made.
std::string privatetempfolder();

// Removes the private temporary folder with everything in it, when it was
// made; for ends of the process that run no static destructor.
void removeprivatetempfolder();
