// What the explorer offers the rest of the engine: the default data root,
// the project explorer behind the application's explorer command, and the
// save browser behind every "where to save" question.
//
// Threads: the GUI thread.
#pragma once

#include <string>

// The data root used while none is stored: "Data/" in the user's data
// folder ($XDG_DATA_HOME/zelmarinth).  When it does not exist it is made,
// with the shipped demonstration dataset copied into an organism folder
// "Demo" (when the demonstration data can be found).  Empty when no data
// folder can be made.
std::string defaultdataroot();

// Where the shipped demonstration dataset lies, or empty: demo.csv in the
// shipped folder "data" (share/zelmarinth/data beside the engine's library
// or the program, installed or built; `shippedfolder`).
std::string demodatasetpath();

// Installs the project explorer (the application's explorer command) and
// the save browser (the writers' save hook).
void installexplorer();
