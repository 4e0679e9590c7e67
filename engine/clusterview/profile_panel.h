// The profile panel of the heat-map mode: the top-right pane of window 0
// (x W + 5 to the window's right edge, from the header down to the
// horizontal separator S).  It draws the profiles of the current cluster's
// members over the experiments (all curves, or the minimum/maximum envelope,
// or the means of every visible cluster), the cluster's mean in cyan, the
// selected gene in green, experiment segments as coloured bands, scale
// texts, the X/Y/Z markers of the scatter views' axes and a caption bar;
// two buttons at its bottom right enlarge or reduce it.  Without a current
// cluster it shows the axes and "Click on a group to draw profiles".
//
// Vertical scale s (`chipview.biggraphmode`): 1 Norm `maxvalue` (the data
// scale 1 / (1.05 x the largest absolute value) while none was set), 2 Full
// (the inverse of the members' largest absolute value, kept in
// `locmaxvalue`; `maxvalue` when every value is 0 or missing), 3 Choose
// (`chomaxvalue`, 1 / the typed maximum).
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

class chipindi;

// Draw modes as the cluster panels' (0 full, 1 fast).
void drawprofilepanel(chipindi* indi, int32_t top, int32_t mode);

// A press in the panel: the enlarge and reduce buttons, or a click on a
// member's curve (it becomes the selected gene).  Returns true when the
// press was the panel's; the hint to show (possibly empty) in `hint`.
bool profilepanelclick(chipindi* indi, int32_t x, int32_t y, std::string* hint);

// The vertical scale of the panel's curves for the current cluster.
float profilescale(chipindi* indi);
// The Norm scale (`maxvalue`, or the data scale while none was set).
float normprofilescale();
// Holds the data scale for one paint of several parts (strip, panels,
// columns): it reads every value of the data, so it is taken once, at the
// first use inside the outermost bracket (a paint of the progress charts
// alone never takes it).  Brackets nest; the data must not change while
// one is held.
class datascalebracket {
public:
    datascalebracket();
    ~datascalebracket();
    datascalebracket(const datascalebracket&) = delete;
    datascalebracket& operator=(const datascalebracket&) = delete;

private:
    bool outer;
};

// While one is held, the panel draws cluster `number` (a group number, the
// phantom's for the unclassified genes) as a picture of its own genes:
// every member's curve and its mean, no selected gene, no other cluster's
// mean and no gene-table selection, whatever the window shows.  The
// window's current cluster and panel settings are put back when it goes,
// and the outermost one then asks the host to draw the displayed solution
// again (the raw-data window with it); nothing else of the window (gene
// table, scroll offsets) is touched.
class clusterpicturescope {
public:
    explicit clusterpicturescope(int32_t number);
    ~clusterpicturescope();
    clusterpicturescope(const clusterpicturescope&) = delete;
    clusterpicturescope& operator=(const clusterpicturescope&) = delete;

private:
    int32_t current, listisup, drawallgenes, selectedgene;
    bool outer;
};

// The hint text of a gene: " ORF %s \n Grp %u (size %u) " and the colouring
// scheme's suffix.
std::string genehint(chipindi* indi, int32_t gene);
