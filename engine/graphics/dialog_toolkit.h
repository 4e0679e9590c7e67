// The dialog toolkit: what the engine's dialog windows share.
//
// `KvDialog` is a `GADialogWindow` that hands its drags, drops and wheel to
// its children and repaints.  A drag start goes, in this order, to the edit
// fields in use (`forwardfields`, or `ForwardFields` when that depends on
// the focus: the first that starts a drag has it), to the tables
// (`forwardtable`, or `ForwardTable` when the table in use changes, else
// `forwardtables`: each hears it, the first that takes it is told to
// `TableGrabbed`), to the parts that scroll or split themselves
// (`forwardparts`, `KvDialogPart`: a view, a panel) and to the sliders
// (`forwardsliders`, or `ForwardSliders`).  A drag step or the drop goes to
// the fields in use when there are any, else to the first table, then part,
// that takes it, else to the sliders: a drag moves each that is dragging, a
// drop ends it, and `SlidersMoved` draws what follows from the change.  The
// wheel scrolls the table under the pointer, else the first part that takes
// it, else turns the first slider under it.  `forward` says how a table is
// redrawn; the carets of `forwardfields` blink.  A dialog that forwards so
// declares none of the four drag operations; without a child they do what
// `GADialogWindow`'s do: nothing.
//
// A button press inside the dialog's mouse-down bracket is `Pressed`; the
// hints of the dialog's buttons, check boxes and sliders come from the
// lists it fills (`hintbuttons`, `hintboxes`, `hintsliders`).
//
// `newbutton` makes a push button from its width, hint and label (one call
// per button; the owner places it later with `KvButton::SetBounds`, or
// passes the position at once), `buttonhint` finds the hint under the
// pointer among a dialog's buttons and `buttonrow` lays buttons out along
// a line from the right edge leftwards.
//
// Threads: the host's GUI thread only, like every dialog.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit_part.h"
#include "engine/graphics/dialog_window.h"

class KvTable;
class KvEditField;
class KvSlider;

// A push button 16 pixels high at (x, y) (0, 0 when the dialog lays it out
// later).  hint and label as for `KvButton`.
std::unique_ptr<KvButton> newbutton(int32_t width, const char* hint, const char* label, uint8_t style = kvbuttonnormal);
std::unique_ptr<KvButton> newbutton(int32_t x, int32_t y, int32_t width, const char* hint, const char* label,
                                    uint8_t style = kvbuttonnormal);

// The hint of the first of `buttons` that has one at (x, y); null for none.
const char* buttonhint(std::initializer_list<const KvButton*> buttons, int32_t x, int32_t y);

// The bar of a splitter between two panes, 5 pixels high from the line y
// across x 0 .. width: a grey edge around a light inside (on the current
// device).
void drawsplitbar(int32_t width, int32_t y);

// Places `buttons` (each keeps its width, 16 pixels high) on the line y,
// the first with its right edge at `right`, each next one `gap` pixels left
// of the one before.
void buttonrow(std::initializer_list<KvButton*> buttons, int32_t right, int32_t y, int32_t gap);

class KvDialog : public GADialogWindow {
public:
    using GADialogWindow::GADialogWindow;

    // The first image: `Redraw`.
    void FormCreate() override;
    // The carets of the forwarded edit fields blink; repainted when one drew.
    void SpendTime() override;
    // The hint of the first of `hintbuttons`, then of `hintboxes`, then of
    // `hintsliders`, under the point; null for none.
    const char* MouseHint(int32_t x, int32_t y) override;
    // The forwarded field, table, part or slider that starts a drag at the
    // point.
    int32_t MouseOk4Drag(int32_t x, int32_t y, uint8_t modifiers) override;
    // The child that is dragging follows the pointer; repainted when it
    // moved.
    void MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    // The child that was dragging ends the drag; repainted when it took it.
    void MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    // The forwarded table scrolls when the pointer lies over it, else the
    // first forwarded part that takes the wheel, else the first forwarded
    // slider under it turns (when the dialog forwards the wheel).
    void MouseWheel(int32_t x, int32_t y, int32_t delta) override;

    // Inside an open drawing bracket: when `button` was clicked at (x, y),
    // draws it, closes the bracket, repaints and answers true (the caller
    // then acts and returns); else false with the bracket still open.
    bool Pressed(KvButton& button, int32_t x, int32_t y);
    // The same over `buttons` in their order: the one clicked, or null.
    KvButton* Pressed(std::initializer_list<KvButton*> buttons, int32_t x, int32_t y);
    // `Pressed`, and then the dialog closes with `code`.
    bool PressedClose(KvButton& button, int32_t x, int32_t y, uint8_t code);

    // Paints the whole dialog (`DrawDialog`) in its own drawing bracket and
    // repaints.
    void Redraw();

protected:
    // What is painted again after a forwarded table took a drag, a drop or
    // a wheel turn: nothing, its rows, the table, or the whole dialog
    // (`DrawDialog`).  Edit fields are always drawn again.
    enum class childredraw : uint8_t { none, rows, whole, dialog };
    struct forwarding {
        bool bracketok4drag = false;  // ask the table inside a drawing bracket
        childredraw ondrag = childredraw::none;
        childredraw ondrop = childredraw::whole;
        childredraw onwheel = childredraw::none;
        bool wheel = true;           // the wheel scrolls the table under the pointer
        bool wheelanywhere = false;  // ... or wherever the pointer lies
    };

    // Paints the whole client area inside the caller's bracket.  Base:
    // nothing.
    virtual void DrawDialog();

    // The table that takes the events now; null for none (then
    // `forwardtables` take them).  Base: `forwardtable`.
    virtual KvTable* ForwardTable();
    // The first forwarded table that took a drag start (the focus may
    // follow it).  Base: nothing.
    virtual void TableGrabbed(KvTable& table);
    // Inside the drawing bracket, after a forwarded table took a drop and
    // was drawn again.  Base: nothing.
    virtual void TableDropped(KvTable& table);
    // Inside the drawing bracket, after a forwarded part took a drop (and
    // drew itself).  Base: nothing.
    virtual void PartDropped(KvDialogPart& part);
    // The edit fields that take the drags now.  Base: `forwardfields`.
    virtual std::vector<KvEditField*> ForwardFields();

    // What a forwarded slider took.
    enum class slidermove : uint8_t { drag, drop, wheel };
    // The sliders that take the events now.  Base: `forwardsliders`.
    virtual const std::vector<KvSlider*>& ForwardSliders();
    // Inside the drawing bracket, after `slider` (the first forwarded one
    // that did) took `what` (a slider draws its own thumb while it is
    // dragged).  Base: after a drop or a wheel turn each forwarded slider is
    // drawn again.
    virtual void SlidersMoved(slidermove what, KvSlider& slider);

    // The controls whose hints the dialog shows, in the order they are
    // asked; the dialog's own (not owned), set once they exist.
    std::vector<const KvButton*> hintbuttons;
    std::vector<const KvCheckBox*> hintboxes;
    std::vector<const KvSlider*> hintsliders;

    KvTable* forwardtable = nullptr;          // the dialog's own; not owned
    std::vector<KvTable*> forwardtables;      // the dialog's own; not owned
    std::vector<KvEditField*> forwardfields;  // the dialog's own; not owned
    std::vector<KvDialogPart*> forwardparts;  // the dialog's own; not owned
    std::vector<KvSlider*> forwardsliders;    // the dialog's own; not owned
    forwarding forward;

private:
    void redraw(KvTable* table, childredraw what);
    int32_t grab(int32_t x, int32_t y);
    void handon(bool drop, int32_t x0, int32_t y0, int32_t x, int32_t y);
    bool handontables(const std::vector<KvTable*>& tables, bool drop, int32_t x0, int32_t y0, int32_t x, int32_t y);
    bool handonsliders(bool drop, int32_t x0, int32_t y0, int32_t x, int32_t y);
    std::vector<KvTable*> tables();
};
