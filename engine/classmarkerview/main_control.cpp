// The class-marker tab control (main_control.h).
#include "engine/classmarkerview/main_control.h"

#include <cstdio>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/display3.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/render3d.h"

namespace {
// The tab hint text; shared by all controls, valid until the next hint.
char tabhintbuffer[512];
}  // namespace

// Builds all ten pages at once; result tabs later just uncover existing pages. The gene colours
// are sized by the master page's gene count, so that page must exist first.
KvMainControl::KvMainControl(uint8_t win, int32_t tabs, int32_t px, int32_t py, int32_t w, int32_t h,
                             zm3instance* inst, population* p)
    : KvTabControl(win, tabs, px, py, w, h), instance(inst), pop(p) {
    tabwidth = 75;
    renameallowed = 1;
    clipnames = 1;
    tabcount = 1;
    SetTabName(0, " Master");
    for (int32_t i = 0; i < pagecount; ++i) pages[size_t(i)] = std::make_unique<Display3>(inst, p, i, this);
    char title[32];
    for (int32_t i = 1; i < pagecount; ++i) {
        std::snprintf(title, sizeof title, "Result %d", i);
        if (size_t(i) < names.size()) names[size_t(i)] = title;
    }
    genecolor.assign(pages[0]->GetGeneCount() > 0 ? size_t(pages[0]->GetGeneCount()) : 0, -1);
    curpage = pages[0].get();
}

// Defined here and not in the header, because destroying the pages needs the complete `Display3`
// type, which the header merely declares.
KvMainControl::~KvMainControl() = default;

bool KvMainControl::CanRenameTab(int32_t tab) { return tab != 0; }

// Changes the index alone. Use `SelectTab` to keep `curpage` in step with it.
void KvMainControl::SetCurrentTab(int32_t tab) { current = uint8_t(tab); }

// Accepts any of the ten pages, not just the visible ones; an index outside that range is ignored.
void KvMainControl::SelectTab(int32_t tab) {
    if (tab < 0 || tab >= pagecount) return;
    SetCurrentTab(tab);
    curpage = pages[size_t(tab)].get();
}

int32_t KvMainControl::PageMouseDown(int32_t, int32_t x, int32_t y) {
    // The result of the page's press is reduced to 1 or 0. Converting a pointer-sized value
    // straight to 32 bits could drop the set bits and report a handled press as 0.
    return curpage ? reinterpret_cast<intptr_t>(curpage->MouseDown(x, y)) != 0 : 0;
}

void KvMainControl::DrawPage(int32_t, int32_t, int32_t, int32_t, int32_t, bool pageflag) {
    if (curpage) curpage->Draw(pageflag ? 1 : 0);
}

int32_t KvMainControl::PageKeyDown(int32_t, uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    return curpage ? curpage->KeyDown(key, modifiers, x, y) : 0;
}
const char* KvMainControl::PageMouseHint(int32_t, int32_t x, int32_t y) {
    return curpage ? curpage->MouseHint(x, y) : nullptr;
}

const char* KvMainControl::TabHint(int32_t tab) {
    if (tab < 0 || tab >= pagecount) return nullptr;
    if (tab == 0) return "This is the master pane\nUse it to manipulate your data";
    const Display3& p = *pages[size_t(tab)];
    // Both formats take the same arguments in the same order; a field added to one has to be added
    // to the other. Text too long for the buffer is cut off.
    std::snprintf(tabhintbuffer, sizeof tabhintbuffer,
                  p.run.tcTask == 2
                      ? "Result : %s\nAnalysis : Cross-Validation\nMarkers : [%d/%d]\nMultiClass : %s\nFitness : %.4f"
                      : "Result : %s\nAnalysis : Train/Test\nMarkers : [%d/%d]\nMultiClass : %s\nFitness : %.4f",
                  names[size_t(tab)].c_str(), int(p.run.maxmarks), int(p.run.minmarks),
                  p.run.allowmultis ? "Yes" : "No", p.run.quality);
    return tabhintbuffer;
}

// Reserves the page at index `curnbroftab` without making it visible. One reservation can be open
// at a time, so null also comes back while another run holds a page.
Display3* KvMainControl::NewResultTab() {
    if (curnbroftab >= pagecount || reserved) return nullptr;
    // The title number counts runs, not tabs, so numbers aren't reused: after three results and
    // one closed tab, the next is "Result 4" although it takes slot 3.
    ++computecounter;
    char title[32];
    std::snprintf(title, sizeof title, "Result %d", computecounter);
    names[size_t(curnbroftab)] = title;
    pages[size_t(curnbroftab)]->CopySettingsFrom(*pages[0]);
    reserved = pages[size_t(curnbroftab)].get();
    return reserved;
}

// Just the reserved page is accepted; null or another page changes nothing. The count is raised
// before the page is selected by its ID, which equals its slot.
void KvMainControl::AddResultTab(Display3* page) {
    if (!page || page != reserved) return;
    reserved = nullptr;
    ++curnbroftab;
    tabcount = uint8_t(curnbroftab);
    SelectTab(page->ID);
    // The new title makes the measured tab names out of date.
    namesmeasured = 0;
    redrawpending = 1;
}

void KvMainControl::ReleaseResultTab(Display3* page) {
    if (page && page == reserved) reserved = nullptr;
}

// Records the current tab as the source but reads the markers from `page`, so callers should pass
// the current tab's page. A null page leaves all genes uncoloured.
void KvMainControl::SetColoringTab(Display3* page) {
    coloringtab = int8_t(current);
    for (int8_t& c : genecolor) c = -1;
    if (!page) return;
    int32_t disagreements = 0;
    for (const markertype& m : page->markers.marks) {
        if (m.couple) continue;
        // A marker's gene may lie beyond the colour table, for instance when the table is empty.
        if (m.gene >= genecolor.size()) continue;
        const int8_t colour = int8_t(uint32_t(m.cls) % 15u);
        int8_t& entry = genecolor[m.gene];
        // A gene marking several classes ends with the colour of its last marker. Colours are
        // compared, not classes: classes 1 and 16 share colour 1 and don't count as a
        // disagreement.
        if (entry != -1 && entry != colour) ++disagreements;
        entry = colour;
    }
    if (disagreements) showmsg(-1, "Found %d genes in at least two classes", disagreements);
}

// The master pane and pages not yet visible can't be closed. The page object isn't destroyed but
// kept at the end for a later run.
void KvMainControl::CloseResultTab(int32_t tab) {
    if (tab < 1 || tab >= curnbroftab) return;
    // The closed page goes to the end, the later ones move down by one.
    auto closed = std::move(pages[size_t(tab)]);
    const std::string closedname = names[size_t(tab)];
    for (int32_t i = tab; i + 1 < pagecount; ++i) {
        pages[size_t(i)] = std::move(pages[size_t(i + 1)]);
        // The ID must follow the slot, since `AddResultTab` selects by it. A reserved page moves
        // down too; the `reserved` pointer stays valid because just the owning pointers move.
        pages[size_t(i)]->ID = i;
        names[size_t(i)] = names[size_t(i + 1)];
    }
    pages[size_t(pagecount - 1)] = std::move(closed);
    pages[size_t(pagecount - 1)]->ID = pagecount - 1;
    names[size_t(pagecount - 1)] = closedname;
    // Keeps the colouring source on the same page: closing tab 3 turns source 5 into 4, and
    // closing the source itself falls back to 0.
    if (coloringtab == tab) coloringtab = 0;
    else if (coloringtab > tab) --coloringtab;
    --curnbroftab;
    tabcount = uint8_t(curnbroftab);
    // Closing the last of four tabs while it is current moves the selection from 3 to 2. `curpage`
    // is fetched again in any case, as another page may now stand at the same index.
    if (current >= curnbroftab) current = uint8_t(curnbroftab - 1);
    curpage = pages[current].get();
    namesmeasured = 0;
    redrawpending = 1;
}

// Covers the visible tabs; a reserved page isn't touched.
void KvMainControl::RefreshColors() {
    for (int32_t i = 0; i < curnbroftab; ++i) {
        Display3& p = *pages[size_t(i)];
        // Hulls keep the shades they were built in: emptied, they are built
        // again in the new colours at the next drawing.
        if (p.view3d.hull) p.view3d.hull->Reset();
        if (p.view3d.render) p.view3d.render->BuildShades();
        // The colour settings may change the label columns' widths.
        p.UpdateHorizontalExtent();
    }
}

void KvMainControl::ResizeAll(int32_t w, int32_t h, bool flag) {
    KvTabControl::Resize(w, h);
    // Hidden pages are resized as well, so a result tab has the right size when it appears.
    for (auto& p : pages) p->Resize(w, h);
    Draw(flag);
    hostcb.repaint();
}
