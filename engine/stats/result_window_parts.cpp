#include "engine/stats/result_window_parts.h"

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/gene_matrix.h"

resultlayouttype resultlayout;
chipviewsettings chipview;
resultviewtype resultview;
uint8_t projectmodified = 0;
uint8_t clusterprogressonly = 0;

namespace {

individual* nodisplayed() { return chipviewhooks.displayed(); }
void clearrefresh(individual*) { resultview.closestrefresh = 0; }
void norows(KvZMTable* table, individual*) {
    if (table) table->SetRowCount(0);
}

void noreleaserows(const KvZMTable*) {}
int32_t norowgene(const KvZMTable*, int32_t) { return -1; }
void nodrawrow(const KvZMTable*, int32_t, int32_t, int32_t, int32_t, int32_t) {}

constexpr resultwindowservices defaultservices{nodisplayed, clearrefresh, norows, noreleaserows, norowgene, nodrawrow};

}  // namespace

resultwindowservices resultwindow = defaultservices;

void resetresultwindowservices() { resultwindow = defaultservices; }

// ---- header -----------------------------------------------------------------------

void GraphHeader::LayoutLowerRow(individual*) {}

// ---- gene table ---------------------------------------------------------------------

KvZMTable::KvZMTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height)
    : KvTable(columns, x, y, width, height) {}

KvZMTable::~KvZMTable() { resultwindow.releaserows(this); }

void KvZMTable::Refill(individual* indi, bool redraw) {
    source = indi;
    resultwindow.filldistancetable(this, indi);
    SortByColumn(sortcolumn, false);
    if (redraw) {
        Draw();
        hostcb.repaint();
    }
}

void KvZMTable::SelectRowOfGene(int32_t gene) {
    if (gene < 0) {
        SelectRow(-1);
        return;
    }
    for (int32_t r = 0; r < rowcount; ++r)
        if (RowGene(r) == gene) {
            SelectRow(r);
            return;
        }
}

void KvZMTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    resultwindow.drawrow(this, row, x0, y0, x1, y1);
}

// ---- raw-data pane ----------------------------------------------------------------

KvZMRawTable::KvZMRawTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height)
    : KvTable(columns, x, y, width, height) {}

void KvZMRawTable::MarkAttributeGroups(int32_t flag) {
    const uint32_t n = curmatrix.nbrmeasures;
    groupstart.assign(n, 0);
    if (experimentat.size() != n) {
        experimentat.resize(n);
        for (uint32_t i = 0; i < n; ++i) experimentat[i] = curmatrix.colorder[i] < n ? curmatrix.colorder[i] : i;
    }
    if (flag != 1 || n == 0) return;
    const bool hasattribute = groupattribute >= 0 && static_cast<size_t>(groupattribute) < curmatrix.attrvalues.size();
    groupstart[0] = 1;
    if (!hasattribute) return;
    const std::vector<std::string>& values = curmatrix.attrvalues[static_cast<size_t>(groupattribute)];
    auto value = [&](uint32_t pos) -> const std::string& {
        static const std::string none;
        const uint32_t e = experimentat[pos];
        return e < values.size() ? values[e] : none;
    };
    for (uint32_t p = 1; p < n; ++p)
        if (value(p) != value(p - 1)) groupstart[p] = 1;
}

RawWindow::RawWindow(uint32_t shownattributes)
    : table(static_cast<int32_t>(shownattributes) + 1, 0, 0, 800, 400) {}

// ---- classification comparison ---------------------------------------------------

int32_t GraphComperator::AddClassification(const int32_t* classof, int32_t unassigned, uint32_t count,
                                           bool diskbased, const char* label, int32_t slot, double quality,
                                           const std::vector<std::string>* classnames) {
    bool anyclass = false;
    for (uint32_t i = 0; classof && i < count && !anyclass; ++i) anyclass = classof[i] != unassigned;
    if (!anyclass) {
        showmsg(-1, "Can't show an empty solution.");
        return -1;
    }
    const bool replace = slot >= 0 && static_cast<size_t>(slot) < columns.size();
    if (!replace && columns.size() >= maxcolumns) {
        showmsg(-1, "Too many classifications. Please remove one first.");
        return -1;
    }
    column c;
    c.label = label ? label : "";
    c.classof.assign(classof, classof + count);
    c.classof.resize(objcount, unassigned);
    c.unassigned = unassigned;
    c.diskbased = diskbased ? 1 : 0;
    c.quality = quality;
    if (classnames) c.classnames = *classnames;
    if (replace) {
        columns[static_cast<size_t>(slot)] = std::move(c);
        return slot;
    }
    columns.push_back(std::move(c));
    return static_cast<int32_t>(columns.size()) - 1;
}

void GraphComperator::SpreadColumn(int32_t) {}
void GraphComperator::SpreadAll() {}

// ---- the objects of the loaded dataset ---------------------------------------------

resultwindowparts resultparts;

int32_t resultheaderheight() { return resultparts.header ? resultparts.header->Height() : 110; }
int32_t resultfooterheight() { return resultparts.footer ? resultparts.footer->Height() : 20; }
