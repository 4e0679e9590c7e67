// The information pages of a clustering: three plain pages written with
// `GAHtml` into the sub-folder "Data0" of the pages folder, sharing one
// navigation bar (Home, Clusters, Orf, Raw, Info, Help):
//   "Cluster.html"  the clusters in group order: number, name, size, colour;
//   "DataOrf.html"  every gene: name, description, In, Out, Fit (a red to
//                   green cell) and the colour of its nearest other group;
//   "Info.html"     the bar alone.
// The save of a clustering writes them when the user answers yes to "Save
// HTML?" (`chipviewhooks.writehtmlpages`).
//
// Cluster colours follow the palette rule of every view: entry (group
// number mod 15), entry 15 for a cluster of one gene.  A missing name is
// "No Orf", a missing description an empty cell.  Pages refer to
// "../Images/background.gif" for their background; the folder's "Images" is
// filled from the preview folder when that picture is missing (and nothing
// is written when the preview folder lacks it).  Home, Raw and Help lead to
// the outside page, by default the product's web page.  Each page is written
// whole or not at all; a page that cannot be written shows its message and
// the others are still written; the text log names every file written.
//
// Threads: GUI thread, while no run changes the grouping.
#pragma once

#include <cstdint>
#include <string>

class chipindi;
class GAHtml;

// The pages folder (ending in '/'): by default "HTMLPages/" in the user's
// data folder.  Tests and the front end may change it.
extern std::string htmlpagesfolder;
// The page behind Home, Raw and Help (relative to "Data0" or an address).
extern std::string htmlpagesoutsidepage;

// Creates "Data0" and writes the three pages; true when all were written.
bool writehtmlpages(chipindi* grouping);
// Each page: false on success, true when its file could not be written.
bool writeclusterspage(chipindi* grouping, const std::string& path);
bool writeorfpage(chipindi* grouping, const std::string& path);
bool writeinfopage(chipindi* grouping, const std::string& path);
// Appends the navigation bar with entry `current` (0 Home .. 5 Help) in white.
void writehtmlnavbar(GAHtml& page, int32_t current);
