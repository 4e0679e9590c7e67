// The pages of the search tab (window 8) and their events: Find (search
// field, match rule, check boxes, Search and Search From Clipboard),
// Internet (gene of reference, query table, Search WWW, Add, Del) and
// Similarity (count box, gene of reference, results); presses, keys, drags,
// wheel, hints, resizing and the popup over the result tables.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/search_tables.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/annotation_db.h"
#include "engine/data/chipinstance.h"
#include "engine/clusterview/view_parts.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/edit_field.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/data_preparation.h"

namespace {

// The painting code and the press test are both handed this same text, so the two Update buttons
// keep one label on the Internet and Similarity pages.
constexpr const char* updatelabel = " Update with currently selected";
constexpr const char* updatehint = "Update the table with the closest genes\nto the currently selected in main graph";

// The pointer is borrowed from chipprepared and may be null, so callers test it before using the
// queries.
KvAnnotDB* annotations() { return chipprepared.annotdb.get(); }

// Without an instance the count is 0, which keeps the painted total and the limit of the count box
// defined.
int32_t genesinuse(const chipinstance* inst) { return inst ? int32_t(inst->nbrobj) : 0; }

// The first argument is the right edge, not the left: button(100, y, 20, ...) covers x 80 to 100.
// Presses pass the same right edge, y and width to grbuttonpress, so a moved button needs both
// places changed, and its hint rectangle too.
void button(int32_t right, int32_t y, int32_t width, const char* label, int32_t style = 1) {
    grbuttonface(right, y, width, label, style, 16, 0x000000, 0);
}

// The "Orf" and "Description" rows of the gene of reference.
void referencerows(int32_t x0, int32_t y0, int32_t right, int32_t refgene) {
    // Row k starts 27 + 20 * k below y0 and is 16 high, so the two rows begin at 27 and 47 with a
    // gap of 4 between them. Each label is drawn twice, one pixel apart, to look bold.
    const char* labels[2] = {"Orf", "Description"};
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t top = y0 + 27 + 20 * k;
        grsetcolor(0x555555);
        grsetfill(grfillsolid, 0xD0D0D0);
        grrectangle(x0 + 10, top, x0 + 150, top + 16);
        grsetcolor(0x656565);
        grsetfill(grfillsolid, 0xF0F0F0);
        grrectangle(x0 + 150, top, right - 10, top + 16);
        grsetcolor(0x000000);
        grouttext(x0 + 16, top + 1, labels[k]);
        grouttext(x0 + 17, top + 1, labels[k]);
        // A negative gene means that none has been chosen. Otherwise k == 1 asks for the
        // description and k == 0 for the name.
        grouttext(x0 + 186, top + 1, refgene < 0 ? "None" : searchgenetext(refgene, k == 1));
    }
}

// All four edges count as inside.
bool inside(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

}  // namespace

// ---- painting ------------------------------------------------------------------------

void KvZMTabControlSearch::DrawPage(int32_t tab, int32_t x0, int32_t y0, int32_t w, int32_t h, bool) {
    grselectdevice(8);
    grenv.pencolor = grnocolor;
    const int32_t right = x0 + w, bottom = y0 + h;
    char text[400];
    if (tab == 0) {
        grgradientpanel(x0, y0, right, bottom);
        grhalotext(x0 + 7, y0 + 12, "Search String", true);
        searchfield->Draw();
        namebox->Draw();
        descbox->Draw();
        casebox->Draw();
        grhalotext(x0 + 7, y0 + 34, "Rule", true);
        // The rule controls share this row. PageMouseDownInRect tests them at py + 35, so painting
        // and presses agree only while both use the same offset.
        const int32_t y = y0 + 35;
        button(100, y, 20, " ");
        grfantrianglev(84, y + 2, 94, y + 2, 11, 0x007F00);
        button(202, y, 100, rulenames[rule]);
        button(224, y, 20, " ");
        grfantrianglev(219, y + 2, 209, y + 2, 11, 0x007F00);
        grhalotext(x0 + 255, y0 + 34, "   Search", true);
        // The text before the count depends on the mode: a plain caption outside class marker
        // mode, the name of the recorded source inside it, and nothing when that mode has no
        // source yet.
        if (!classmarkermode.load()) {
            grhalotext(x0 + 400, y0 + 54, "Results : ", true);
        } else if (findsource) {
            std::snprintf(text, sizeof text, "(From %s)", findsourcename.c_str());
            grhalotext(x0 + 380, y0 + 54, text, true);
        }
        // Shows rows found over genes in the instance, with 0 standing in for a missing table or
        // instance.
        std::snprintf(text, sizeof text, "%d / %d", findtable ? findtable->rowcount : 0, genesinuse(inst));
        grhalotext(x0 + 480, y0 + 54, text, true);
        button(140, y0 + 57, 130, "Search From Clipboard");
        button(320, y0 + 57, 80, "    Search");
        if (findtable) findtable->Draw();
        return;
    }
    // Without a database the count is 0, so the Add button keeps style 1.
    const int32_t queries = annotations() ? annotations()->QueryCount() : 0;
    if (tab == 1) {
        // The styles are worked out again at each painting from the present state: 2 when there is
        // no gene of reference, when the list already holds 20 queries, or when no row is
        // selected, and 1 otherwise. They must be set before the buttons are drawn below.
        wwwbutton->style = refgene < 0 ? 2 : 1;
        addbutton->style = queries > 19 ? 2 : 1;
        delbutton->style = querytable && querytable->selectedrow >= 0 ? 1 : 2;
        grgradientpanel(x0, y0, right, bottom);
        grhalotext(x0 + 16, y0 + 10, "Search on the internet the following gene", true);
        referencerows(x0, y0, right, refgene);
        // This button is placed in window coordinates, not relative to x0 and y0. The press tests
        // use the same 520, 33 and 170.
        button(520, 33, 170, updatelabel);
        wwwbutton->Draw();
        addbutton->Draw();
        delbutton->Draw();
        if (querytable) querytable->Draw();
        return;
    }
    if (tab == 2) {
        grgradientpanel(x0, y0, right, bottom);
        grhalotext(x0 + 16, y0 + 10, "Search", true);
        if (classmarkermode.load() && simsource)
            std::snprintf(text, sizeof text, "genes similar to this one (from %s)", simsourcename.c_str());
        else
            std::snprintf(text, sizeof text, "genes similar to this one");
        grhalotext(x0 + 116, y0 + 10, text, true);
        grsetcolor(0xB0B0B0);
        grsetfill(grfillsolid, 0xD0D0D0);
        // PageMouseDownInRect and PageMouseHint test this box as x 56 to 106 and y 27 to 45, which
        // is its place for x0 = 0 and y0 = 22. Moving the box means changing those numbers as
        // well.
        grrectangle(x0 + 56, y0 + 5, x0 + 106, y0 + 23);
        grbevelinverse(x0 + 56, y0 + 5, x0 + 106, y0 + 23);
        std::snprintf(text, sizeof text, "%d", simcount);
        // ln only of a count above 0.
        const double shift = simcount > 0 ? 2.0 * std::log(double(simcount)) : 0.0;
        grsetcolor(0x000000);
        // The box runs from 56 to 106, so its middle is 81, and longer numbers start further left.
        // For a count of 100 the shift is 2 * 4.605 = 9.21, and with x0 = 0 the text starts at 71;
        // for 10 it starts at 76.
        grouttext(int32_t(std::trunc(x0 + 81 - shift)), y0 + 7, text);
        referencerows(x0, y0, right, refgene);
        button(520, 33, 170, updatelabel);
        if (simtable) simtable->Draw();
    }
}

// ---- presses ---------------------------------------------------------------------------

int32_t KvZMTabControlSearch::PageMouseDownInRect(int32_t tab, int32_t, int32_t py, int32_t, int32_t, int32_t x,
                                                  int32_t y) {
    if (tab == 0) {
        // The controls are tried in turn, and the first one that takes the press ends the handling
        // for most of them. The table comes last.
        if (searchfield->MouseDown(x, y)) {
            searchfield->Draw();
            return 1;
        }
        for (KvCheckBox* box : {namebox.get(), descbox.get(), casebox.get()})
            if (box->Click(x, y)) {
                box->Draw();
                return 1;
            }
        // Steps the rule down and wraps: 2, 1, 0, then 2 again. Rules stay within 0 to 2 because
        // they index rulenames.
        if (grbuttonpress(100, py + 35, 20, x, y, " ", 16, 0)) {
            rule = rule == 0 ? 2 : rule - 1;
            Redraw();
            return 1;
        }
        if (grbuttonpress(202, py + 35, 100, x, y, rulenames[rule], 16, 0)) {
            menutype menu = menucreatesized("Choose rule", " ", 5);
            for (int32_t i = 0; i < 3; ++i) menusetoption(menu, i, rulenames[i]);
            menusetoption(menu, 3, "Cancel");
            const int32_t choice = menuchoose(menu);
            // Cancel is entry 3, so it fails this range test, as does a negative answer, and the
            // rule stays as it was.
            if (choice >= 0 && choice < 3) rule = choice;
            menufree(menu);
            Redraw();
        }
        // Steps the rule up and wraps from 2 to 0, the mirror of the left arrow.
        if (grbuttonpress(224, py + 35, 20, x, y, " ", 16, 0)) {
            rule = rule == 2 ? 0 : rule + 1;
            Redraw();
            hostcb.repaint();
            return 1;
        }
        if (grbuttonpress(140, py + 57, 130, x, y, "Search From Clipboard", 16, 0)) {
            // The source is recorded before the search, because the Cluster ID column of the
            // results is read through findsource. The argument is false for the Find page and true
            // for the Similarity page.
            RecordSource(false);
            SearchFromClipboard();
            // New rows are put in the order of the column the table is already sorted by, before
            // anything is painted.
            if (findtable) findtable->SortByColumn(findtable->sortcolumn, true);
            Redraw();
            hostcb.repaint();
            return 1;
        }
        if (grbuttonpress(320, py + 57, 80, x, y, "    Search", 16, 0)) {
            RecordSource(false);
            SearchText(searchfield->text, nullptr);
            if (findtable) findtable->SortByColumn(findtable->sortcolumn, true);
            Redraw();
            hostcb.repaint();
            return 1;
        }
        if (findtable) {
            int32_t row = -1;
            if (findtable->MouseDown(x, y, &row) != kvtablemissed) {
                // A press that hits the table without giving a row falls back on the row already
                // selected, so that gene is selected again. The range test then covers an empty
                // table and a selection of -1.
                if (row < 0) row = findtable->selectedrow;
                if (row >= 0 && row < findtable->rowcount) SelectResultGene(findtable->rows[size_t(row)]);
                findtable->Draw();
                hostcb.repaint();
            }
        }
        return 0;
    }
    if (tab == 1) {
        KvAnnotDB* db = annotations();
        if (grbuttonpress(520, 33, 170, x, y, updatelabel, 16, 0)) {
            // Only the gene of reference changes here and no search is run. The Similarity page
            // reads the same member, while its table keeps its rows until the next search.
            refgene = chipview.selectedgene;
            Redraw();
            hostcb.repaint();
            return 1;
        }
        // The raw data window is refreshed after the query list changes, but only when a solution
        // is displayed.
        auto refreshraw = [] {
            if (displayedsolution()) rawwinshowgene(chipview.selectedgene, 0);
        };
        // Del depends on a selected row, so its style is renewed after each step that can move the
        // selection.
        auto delstyle = [this] {
            delbutton->style = querytable && querytable->selectedrow >= 0 ? 1 : 2;
            delbutton->Draw();
        };
        if (delbutton->Click(x, y)) {
            delbutton->Draw();
            if (db && querytable) {
                // The row is read before the list shrinks, since the selection may be moved
                // further down.
                const int32_t removed = querytable->selectedrow;
                // The current query follows its own row, from where it was
                // before the database clamped it to the shorter list.
                int32_t currentquery = db->selected;
                db->RemoveQuery(removed);
                const int32_t count = db->QueryCount();
                querytable->SetRowCount(count);
                // Removing the last row leaves the selection past the end, so it moves to the new
                // last row. With an emptied list this becomes SelectRow(-1), and delstyle then
                // gives Del style 2.
                if (querytable->selectedrow >= count || querytable->selectedrow < 0) querytable->SelectRow(count - 1);
                delstyle();
                querytable->Draw();
                hostcb.repaint();
                // Rows after the removed one move up by one. With query 3 current, removing row 1
                // makes it 2, and removing row 4 leaves it at 3. Removing the current row itself
                // makes the one above it current.
                if (removed >= 0 && removed <= currentquery) --currentquery;
                if (currentquery > count - 1) currentquery = count - 1;
                // An emptied list, or removing row 0 while it is current, gives -1 above, which is
                // stored as 0.
                db->selected = currentquery < 0 ? 0 : currentquery;
                refreshraw();
            }
            return 0;
        }
        if (addbutton->Click(x, y)) {
            addbutton->Draw();
            if (db && querytable) {
                db->AddQuery("My www search", "http://<systematic>");
                // The limit of 20 is the same one DrawPage tests as more than 19. Change both
                // together.
                addbutton->style = db->QueryCount() >= 20 ? 2 : 1;
                addbutton->Draw();
                // The row count is raised before painting so that the new query appears in the
                // table.
                querytable->SetRowCount(db->QueryCount());
                querytable->Draw();
                delstyle();
                hostcb.repaint();
                refreshraw();
            }
            return 0;
        }
        if (wwwbutton->Click(x, y)) {
            wwwbutton->Draw();
            // The repaint comes first, so the button's new look reaches the screen before the
            // query runs.
            hostcb.repaint();
            runselectedquery();
            return 0;
        }
        if (querytable) {
            int32_t row = -1;
            if (querytable->MouseDown(x, y, &row) != kvtablemissed) {
                // The press may have changed the selected row, on which the style of Del depends.
                delstyle();
                querytable->Draw();
                hostcb.repaint();
            }
        }
        return 0;
    }
    if (tab == 2) {
        if (x > 56 && x < 106 && y > 27 && y < 45) {
            char answer[256] = "";
            // A dismissed prompt or an empty answer leaves the count unchanged and shows no
            // message.
            if (!hostcb.gettext("Number of genes to search : ", answer) || !answer[0]) return 0;
            const long n = std::strtol(answer, nullptr, 10);
            const int32_t genes = genesinuse(inst);
            // Text without a leading number is read by strtol as 0 and so is refused here too.
            // Checking the long value before the cast keeps an oversized number from being cut
            // down to a valid one.
            if (n < 10 || n > genes) {
                showmsg(-1, "Not a valid value\nMust be between 10 and %d", genes);
                return 0;
            }
            // Only the count is stored. The table keeps its present rows until the next similarity
            // search.
            simcount = int32_t(n);
            Redraw();
            hostcb.repaint();
            return 1;
        }
        if (grbuttonpress(520, 33, 170, x, y, updatelabel, 16, 0)) {
            // SearchSimilar takes no arguments, so the source and the gene of reference must be in
            // place before it is called. Sorting follows once the new rows are there.
            RecordSource(true);
            refgene = chipview.selectedgene;
            SearchSimilar();
            if (simtable) simtable->SortByColumn(simtable->sortcolumn, true);
            Redraw();
            hostcb.repaint();
            return 1;
        }
        if (simtable) {
            int32_t row = -1;
            if (simtable->MouseDown(x, y, &row) != kvtablemissed) {
                // Unlike on the Find page, a press that gives no row selects no gene.
                if (row >= 0 && row < simtable->rowcount) SelectResultGene(simtable->rows[size_t(row)].gene);
                simtable->Draw();
                hostcb.repaint();
            }
        }
    }
    return 0;
}

// RunQuery takes only the gene, so the query to run is chosen by lending db->selected the table's
// row and putting the previous value back afterwards. Without the restore, running a query would
// also change the current one. Nothing happens without a database, a table, a gene or a valid row,
// and the test of refgene must precede its cast to unsigned.
void KvZMTabControlSearch::runselectedquery() {
    KvAnnotDB* db = annotations();
    if (!db || !querytable || refgene < 0) return;
    const int32_t row = querytable->selectedrow;
    if (row < 0 || row >= db->QueryCount()) return;
    const int32_t previous = db->selected;
    db->selected = row;
    db->RunQuery(uint32_t(refgene));
    db->selected = previous;
}

// ---- keys ------------------------------------------------------------------------------

int32_t KvZMTabControlSearch::PageKeyDown(int32_t tab, uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    if (tab == 0) {
        if (key == 13) {
            RecordSource(false);
            SearchText(searchfield->text, nullptr);
            Redraw();
            hostcb.repaint();
            return 1;
        }
        // The table gets the key only while the pointer is over it. A key it does not take goes on
        // to the search field below.
        if (findtable && findtable->HitTest(x, y)) {
            const int32_t before = findtable->selectedrow;
            if (findtable->KeyDown(key, modifiers, x, y)) {
                const int32_t row = findtable->selectedrow;
                // The gene is selected only when the key really moved the selection, so other keys
                // the table handles do not select the same gene again.
                if (row != before && row >= 0 && row < findtable->rowcount) SelectResultGene(findtable->rows[size_t(row)]);
                findtable->Draw();
                hostcb.repaint();
                return 1;
            }
        }
        if (searchfield->KeyDown(key, modifiers, x, y)) {
            searchfield->Draw();
            hostcb.repaint();
        }
        return 0;
    }
    if (tab == 1) {
        if (key == 13) {
            // Enter runs the selected query, and without a gene of reference it does nothing.
            // Other keys go to the query table.
            if (refgene >= 0) runselectedquery();
        } else if (querytable && querytable->KeyDown(key, modifiers, x, y)) {
            querytable->Draw();
            hostcb.repaint();
        }
        return 0;
    }
    if (tab == 2) {
        if (key == 13) {
            // Enter searches again with the present gene of reference and count. It does not take
            // over the gene selected in the main graph, which the Update button does.
            RecordSource(true);
            SearchSimilar();
            Redraw();
            hostcb.repaint();
            return 1;
        }
        if (simtable) {
            const int32_t before = simtable->selectedrow;
            if (simtable->KeyDown(key, modifiers, x, y)) {
                const int32_t row = simtable->selectedrow;
                if (row != before && row >= 0 && row < simtable->rowcount) SelectResultGene(simtable->rows[size_t(row)].gene);
                simtable->Draw();
                hostcb.repaint();
                return 1;
            }
        }
    }
    return 0;
}

// ---- drags and wheel ----------------------------------------------------------------------

KvTable* KvZMTabControlSearch::pagetable(int32_t tab) const {
    // The control keeps ownership of the tables. The result is null for an unknown tab or a table
    // that does not exist, so callers test it.
    if (tab == 0) return findtable.get();
    if (tab == 1) return querytable.get();
    if (tab == 2) return simtable.get();
    return nullptr;
}

int32_t KvZMTabControlSearch::PageMouseOk4Drag(int32_t tab, int32_t x, int32_t y) {
    // Strictly inside the search field, the field's answer is final and the table is not asked.
    if (tab == 0 && x > searchfield->x && x < searchfield->x + searchfield->width && y > searchfield->y &&
        y < searchfield->y + searchfield->height)
        return searchfield->MouseOk4Drag(x, y) ? 1 : 0;
    KvTable* t = pagetable(tab);
    return t && t->MouseOk4Drag(x, y) ? 1 : 0;
}

int32_t KvZMTabControlSearch::PageMouseDrag(int32_t tab, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    // A selection begun in the field keeps receiving the drag through dragselecting, even when the
    // pointer has left the field.
    if (tab == 0 && searchfield->dragselecting && searchfield->MouseDrag(x0, y0, x, y)) {
        searchfield->Draw();
        hostcb.repaint();
        return 1;
    }
    KvTable* t = pagetable(tab);
    if (t && t->MouseDrag(x0, y0, x, y)) hostcb.repaint();
    // The Find page answers 1 whether or not its table used the drag; the other pages answer 0
    // even when the table moved.
    return tab == 0 ? 1 : 0;
}

int32_t KvZMTabControlSearch::PageMouseDrop(int32_t tab, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (tab == 0 && searchfield->dragselecting && searchfield->MouseDrop(x0, y0, x, y)) return 1;
    if (KvTable* t = pagetable(tab)) t->MouseDrop(x0, y0, x, y);
    return 0;
}

int32_t KvZMTabControlSearch::PageMouseWheel(int32_t tab, int32_t x, int32_t y, int32_t delta) {
    // This is the face of the button showing the rule name. A negative delta steps down and any
    // other steps up, wrapping as the arrows do: from rule 0 a negative delta gives 2.
    if (tab == 0 && inside(x, y, 103, 53, 201, 67)) {
        rule = delta < 0 ? (rule == 0 ? 2 : rule - 1) : (rule == 2 ? 0 : rule + 1);
        Redraw();
        return 1;
    }
    KvTable* t = pagetable(tab);
    if (t && t->HitTest(x, y)) {
        t->MouseWheel(delta);
        return 1;
    }
    return 0;
}

// ---- hints ---------------------------------------------------------------------------------

const char* KvZMTabControlSearch::TabHint(int32_t tab) {
    switch (tab) {
    case 0: return "Search a string\nin whole data set";
    case 1: return "Search gene on Internet";
    case 2: return "Search genes by similarity";
    default: return nullptr;
    }
}

const char* KvZMTabControlSearch::PageMouseHint(int32_t tab, int32_t x, int32_t y) {
    // The buffer is static because its address is returned. The next header hint overwrites it, so
    // a caller must not keep the pointer.
    static char header[KvTable::titlesize + 32];
    auto headerhint = [&](KvTable* t) -> const char* {
        if (!t) return nullptr;
        // Cleared first, so that a HeaderHint which writes nothing is told apart from one that
        // does and gives null.
        header[0] = 0;
        t->HeaderHint(x, y, header);
        return header[0] ? header : nullptr;
    };
    if (tab == 0) {
        if (const char* h = searchfield->HintAt(x, y)) return h;
        for (KvCheckBox* box : {namebox.get(), descbox.get(), casebox.get()})
            if (const char* h = box->HintAt(x, y)) return h;
        // These rectangles are fixed window coordinates for a page starting at y 22. The arrow
        // with right edge 100 and width 20 becomes x 81 to 99, and its y of 22 + 35 = 57 becomes
        // 53 to 67.
        if (inside(x, y, 81, 53, 99, 67)) return "Change rule";
        if (inside(x, y, 103, 53, 201, 67)) return "Choose rule";
        if (inside(x, y, 205, 53, 223, 67)) return "Change rule";
        if (inside(x, y, 241, 75, 319, 89)) return "Start search";
        return headerhint(findtable.get());
    }
    if (tab == 1) {
        // The Update button has right edge 520 and width 170, so its inner span is 351 to 519.
        if (inside(x, y, 351, 29, 519, 43)) return updatehint;
        if (const char* h = headerhint(querytable.get())) return h;
        for (KvButton* b : {wwwbutton.get(), addbutton.get(), delbutton.get()})
            if (const char* h = b->HintAt(x, y)) return h;
        return nullptr;
    }
    if (tab == 2) {
        if (x > 56 && x < 106 && y > 27 && y < 45) return "Change the number of displayed results";
        if (inside(x, y, 351, 29, 519, 43)) return updatehint;
        return headerhint(simtable.get());
    }
    return nullptr;
}

// ---- size and popup ---------------------------------------------------------------------

void KvZMTabControlSearch::ResizeTables(int32_t w, int32_t h) {
    // The height loses what the top takes, so each table ends at the bottom of the window. For h =
    // 500 the result tables get 400 and the query table, which starts lower, gets 376.
    if (findtable) findtable->SetBounds(0, 100, w, h - 100);
    if (simtable) simtable->SetBounds(0, 100, w, h - 100);
    if (querytable) querytable->SetBounds(0, 124, w, h - 124);
    Redraw();
}

bool KvZMTabControlSearch::PopupMenu(int32_t x, int32_t y, const char** items) {
    // The list ends with a null entry, so the caller's array needs room for three pointers. A
    // false return leaves it empty.
    items[0] = nullptr;
    if (current == 0 && findtable && findtable->HitTest(x, y)) {
        items[0] = "Copy results to clipboard";
        items[1] = "Copy gene list to clipboard";
        items[2] = nullptr;
        return true;
    }
    if (current == 2 && simtable && simtable->HitTest(x, y)) {
        items[0] = "Copy results to clipboard";
        items[1] = "View profiles";
        items[2] = nullptr;
        return true;
    }
    return false;
}

void KvZMTabControlSearch::PopupCommand(int32_t option) {
    // The option is the position in the list given by PopupMenu. Entry 1 differs between the
    // pages, so the order here and there must match, and the page is taken from current at the
    // time of the call.
    if (current == 0 && findtable) {
        if (option == 0) findtable->CopyResults();
        if (option == 1) findtable->CopyGeneList();
    } else if (current == 2 && simtable) {
        if (option == 0) simtable->CopyResults();
        if (option == 1) simtable->ViewProfiles();
    }
}
