/*
 * Makes and lays out buttons of a fixed height and gives dialogs their shared event handling:
 * mouse and timer events go to the fields, tables, parts and sliders registered for forwarding. A
 * drag starts in MouseOk4Drag, which asks the children in a fixed order, and its steps and final
 * drop both run through handon. The wheel has its own route. Painting is mostly enclosed in
 * BeginDraw and EndDraw, with Repaint after the bracket is closed. Small hooks such as
 * TableDropped and SlidersMoved are called when a child has taken an event.
 */
#include "engine/graphics/dialog_toolkit.h"

#include "engine/graphics/edit_field.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/kv_table.h"
#include "engine/graphics/scroll_bar.h"

std::unique_ptr<KvButton> newbutton(int32_t width, const char* hint, const char* label, uint8_t style) {
    // The button starts at (0, 0) and needs a position later, for instance from buttonrow, which
    // keeps its width.
    return newbutton(0, 0, width, hint, label, style);
}

std::unique_ptr<KvButton> newbutton(int32_t x, int32_t y, int32_t width, const char* hint, const char* label,
                                    uint8_t style) {
    // The height of 16 is repeated in buttonrow; change both together.
    return std::make_unique<KvButton>(x, y, width, 16, style, hint, label);
}

const char* buttonhint(std::initializer_list<const KvButton*> buttons, int32_t x, int32_t y) {
    for (const KvButton* b : buttons)
        if (const char* h = b->HintAt(x, y)) return h;
    return nullptr;
}

void buttonrow(std::initializer_list<KvButton*> buttons, int32_t right, int32_t y, int32_t gap) {
    for (KvButton* b : buttons) {
        // The row is filled from the right, so the first button listed ends up rightmost. With
        // right = 300, gap = 5 and widths 60 and 50, the first lands at x = 240 and the second at
        // 235 - 50 = 185.
        b->SetBounds(right - b->width, y, b->width, 16);
        right -= b->width + gap;
    }
}

// The second rectangle covers all but the first and last pixel rows of the first, which leaves a
// grey line above and below. The bar takes 5 pixels of height from y.
void drawsplitbar(int32_t width, int32_t y) {
    grsetcolor(0x808080);
    grsetfill(grfillsolid, 0x808080);
    grrectangle(0, y, width, y + 5);
    grsetcolor(0xC4B6AA);
    grsetfill(grfillsolid, 0xC4B6AA);
    grrectangle(0, y + 1, width, y + 4);
}

// On a hit this closes a drawing bracket that it did not open; on a miss it neither draws nor ends
// anything.
bool KvDialog::Pressed(KvButton& button, int32_t x, int32_t y) {
    if (!button.Click(x, y)) return false;
    button.Draw();
    EndDraw();
    Repaint();
    return true;
}

bool KvDialog::PressedClose(KvButton& button, int32_t x, int32_t y, uint8_t code) {
    if (!Pressed(button, x, y)) return false;
    // Close comes last, after the button's new state has been drawn and shown.
    Close(code);
    return true;
}

KvButton* KvDialog::Pressed(std::initializer_list<KvButton*> buttons, int32_t x, int32_t y) {
    // Stops at the first hit, so the buttons after it are not offered the click.
    for (KvButton* b : buttons)
        if (Pressed(*b, x, y)) return b;
    return nullptr;
}

void KvDialog::FormCreate() { Redraw(); }

void KvDialog::Redraw() {
    BeginDraw();
    DrawDialog();
    EndDraw();
    Repaint();
}

void KvDialog::SpendTime() {
    if (forwardfields.empty()) return;
    BeginDraw();
    bool drew = false;
    // The call stands to the left of || so that every field gets its time slice. The other way
    // round, the first field that drew would keep the rest from being called.
    for (KvEditField* f : forwardfields) drew = f->SpendTime() || drew;
    EndDraw();
    if (drew) Repaint();
}

const char* KvDialog::MouseHint(int32_t x, int32_t y) {
    // Where children overlap, buttons win over check boxes and check boxes over sliders; within a
    // list the earlier entry wins.
    for (const KvButton* b : hintbuttons)
        if (const char* h = b->HintAt(x, y)) return h;
    for (const KvCheckBox* c : hintboxes)
        if (const char* h = c->HintAt(x, y)) return h;
    for (const KvSlider* s : hintsliders)
        if (const char* h = s->HintAt(x, y)) return h;
    return nullptr;
}

KvTable* KvDialog::ForwardTable() { return forwardtable; }

std::vector<KvEditField*> KvDialog::ForwardFields() { return forwardfields; }

void KvDialog::TableGrabbed(KvTable&) {}

void KvDialog::TableDropped(KvTable&) {}

void KvDialog::PartDropped(KvDialogPart&) {}

std::vector<KvTable*> KvDialog::tables() {
    // A single forwarded table takes precedence: while it is set, the table list is ignored.
    if (KvTable* t = ForwardTable()) return {t};
    return forwardtables;
}

const std::vector<KvSlider*>& KvDialog::ForwardSliders() { return forwardsliders; }

void KvDialog::SlidersMoved(slidermove what, KvSlider&) {
    // A drag step redraws nothing here. A drop or a wheel step redraws all sliders, not just the
    // moved one. Callers have already opened the drawing bracket.
    if (what == slidermove::drag) return;
    for (KvSlider* s : ForwardSliders()) s->Draw();
}

void KvDialog::DrawDialog() {}

void KvDialog::redraw(KvTable* table, childredraw what) {
    if (what == childredraw::whole) table->Draw();
    if (what == childredraw::rows) table->DrawRows();
    if (what == childredraw::dialog) DrawDialog();
}

// Every forwarded table hears a drag start (each resets what it grabbed);
// the first that took it is the one told.
int32_t KvDialog::grab(int32_t x, int32_t y) {
    // A field that accepts the drag ends the search, so tables, parts and sliders hear nothing of
    // it.
    for (KvEditField* f : ForwardFields())
        if (f->MouseOk4Drag(x, y)) return 1;
    KvTable* grabbed = nullptr;
    // The call must stay to the left of the `grabbed` test, or tables after the first taker would
    // be skipped and keep their old drag state.
    for (KvTable* t : tables())
        if (t->MouseOk4Drag(x, y) && !grabbed) grabbed = t;
    if (grabbed) {
        TableGrabbed(*grabbed);
        return 1;
    }
    for (KvDialogPart* p : forwardparts)
        if (p->MouseOk4Drag(x, y)) return 1;
    for (KvSlider* s : ForwardSliders())
        if (s->MouseDown(x, y)) return 1;
    return 0;
}

int32_t KvDialog::MouseOk4Drag(int32_t x, int32_t y, uint8_t) {
    // The bracket is optional, but both tests read the same flag so that it is closed exactly when
    // it was opened.
    if (forward.bracketok4drag) BeginDraw();
    const int32_t drag = grab(x, y);
    if (forward.bracketok4drag) EndDraw();
    return drag;
}

// Every forwarded slider hears the drag step or the drop (a slider that is
// not dragging ignores it), so none is left believing it still drags.
bool KvDialog::handonsliders(bool drop, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    KvSlider* moved = nullptr;
    for (KvSlider* s : ForwardSliders())
        if ((drop ? s->MouseUp() : s->MouseDrag(x0, y0, x, y)) && !moved) moved = s;
    if (moved) SlidersMoved(drop ? slidermove::drop : slidermove::drag, *moved);
    return moved != nullptr;
}

bool KvDialog::handontables(const std::vector<KvTable*>& ts, bool drop, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    for (KvTable* t : ts) {
        if (!(drop ? t->MouseDrop(x0, y0, x, y) : t->MouseDrag(x0, y0, x, y))) continue;
        // The table is redrawn before the drop hook runs, so anything the hook paints ends up on
        // top. Tables after the one that took the event are not asked.
        redraw(t, drop ? forward.ondrop : forward.ondrag);
        if (drop) TableDropped(*t);
        return true;
    }
    return false;
}

// A drag step and the drop that ends it go the same way: to the first field
// in use that takes it, else to the first table or part that takes it, else
// to the sliders; what took the event is drawn again.
void KvDialog::handon(bool drop, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    const std::vector<KvEditField*> fields = ForwardFields();
    const std::vector<KvTable*> ts = tables();
    // With nothing to forward to, no drawing bracket is opened at all.
    if (fields.empty() && ts.empty() && forwardparts.empty() && ForwardSliders().empty()) return;
    BeginDraw();
    bool took = false;
    for (KvEditField* f : fields) {
        if (!(drop ? f->MouseDrop(x0, y0, x, y) : f->MouseDrag(x0, y0, x, y))) continue;
        f->Draw();
        took = true;
        break;
    }
    // Tables, parts and sliders are tried only when there are no fields. With fields present, an
    // event that none of them takes goes no further.
    if (fields.empty()) {
        took = handontables(ts, drop, x0, y0, x, y);
        // Nothing here redraws a part after its call, whereas fields and tables are redrawn.
        for (KvDialogPart* p : forwardparts) {
            if (took) break;
            if (!(drop ? p->MouseDrop(x0, y0, x, y) : p->MouseDrag(x0, y0, x, y))) continue;
            if (drop) PartDropped(*p);
            took = true;
        }
        if (!took) took = handonsliders(drop, x0, y0, x, y);
    }
    EndDraw();
    if (took) Repaint();
}

void KvDialog::MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) { handon(false, x0, y0, x, y); }

void KvDialog::MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) { handon(true, x0, y0, x, y); }

void KvDialog::MouseWheel(int32_t x, int32_t y, int32_t delta) {
    // This flag switches the wheel off for parts and sliders too, not only for tables.
    if (!forward.wheel) return;
    for (KvTable* t : tables()) {
        // With wheelanywhere set, the first table takes the wheel wherever the pointer is, so
        // parts and sliders are reached only if there is no table.
        if (!forward.wheelanywhere && !t->HitTest(x, y)) continue;
        BeginDraw();
        t->MouseWheel(delta);
        redraw(t, forward.onwheel);
        EndDraw();
        Repaint();
        return;
    }
    for (KvDialogPart* p : forwardparts) {
        // Parts are called inside the bracket because they get no separate redraw; a slider is
        // asked first, and the bracket is opened only if it moved.
        BeginDraw();
        const bool took = p->MouseWheel(x, y, delta);
        EndDraw();
        if (!took) continue;
        Repaint();
        return;
    }
    for (KvSlider* s : ForwardSliders()) {
        if (!s->MouseWheel(x, y, delta)) continue;
        BeginDraw();
        SlidersMoved(slidermove::wheel, *s);
        EndDraw();
        Repaint();
        return;
    }
}
