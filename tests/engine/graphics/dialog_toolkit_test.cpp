/*
 * Exercises the mouse and drawing plumbing that KvDialog offers its derived dialogs, along with
 * the free helpers that make, place and query buttons. Small dialogs fill the base class's
 * forwarding and hint lists with real tables, sliders and edit fields, then feed it drag starts,
 * drags, drops and wheel turns at chosen coordinates. Two things are checked after most steps: the
 * state of the child that should have reacted, and the number of repaints the test host has
 * recorded. A current window of 0 on the host shows that each drawing bracket was closed again. A
 * drag needs its MouseOk4Drag first, since that call settles which child holds it.
 */
#include "engine/graphics/dialog_toolkit.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/graphics/edit_field.h"
#include "engine/graphics/kv_table.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace {

// The handle every dialog gets here. It is nonzero, so a test can tell an open drawing bracket (6)
// from a closed one (0).
constexpr int32_t window = 6;
int32_t cb_create(intptr_t, const char*, int32_t, int32_t, intptr_t*, const char*) { return window; }

// A dialog that only forwards: its child table (3 columns, 30 rows at
// (10, 20), 217 x 156: the scroll bar from x 211 to 227, the body from y 36
// to 176; selecting single rows) or its two edit fields (at (10, 200) and (150, 200), 120 x 20).
struct Forwarder : KvDialog {
    using KvDialog::childredraw;
    // Neither table nor fields are forwarded yet: a fresh Forwarder has empty lists, and each test
    // opts in through one of the use functions.
    Forwarder() : KvDialog("Toolkit", 300, 240, nullptr) {
        table.SetRowCount(30);
        table.selectionmode = 0;  // a drop that ended a drag answers true
        first.SetText("first field");
        second.SetText("second field");
    }
    void usetable() { forwardtable = &table; }
    // List order is not what picks the field: the drag test starts over `second` and leaves
    // `first` untouched.
    void usefields() { forwardfields = {&first, &second}; }
    forwarding& options() { return forward; }
    void usetables() { forwardtables = {&table, &other}; }
    // Draws nothing and only counts, so a test can tell a redraw of the whole dialog from one
    // where a child alone was redrawn and repainted.
    void DrawDialog() override { ++wholedraws; }
    void TableDropped(KvTable& t) override { dropped.push_back(&t); }
    int wholedraws = 0;
    std::vector<KvTable*> dropped;
    // Covers x 240 to 290, clear of `table`, which ends at 227, so a pointer position belongs to
    // one of the two at most.
    KvTable other{2, 240, 20, 50, 156};
    KvTable table{3, 10, 20, 217, 156};
    KvEditFieldJust first{10, 200, 120, 20, "first"};
    KvEditFieldJust second{150, 200, 120, 20, "second"};
};

// A dialog whose hints come from its lists.
struct Hinted : KvDialog {
    Hinted() : KvDialog("Hints", 300, 100, nullptr) {
        // The lists hold pointers to the dialog's own members, so they stay valid as long as the
        // dialog does.
        hintbuttons = {&ok, &cancel};
        hintboxes = {&box};
    }
    KvButton ok{10, 10, 50, 16, kvbuttonnormal, "Accept", "Ok"};
    KvButton cancel{70, 10, 50, 16, kvbuttonnormal, "Leave", "Cancel"};
    KvCheckBox box{10, 40, 16, 16, false, "Tick me", "Box"};
};

// A dialog that forwards to two sliders (0 .. 100, at 50, one a notch) on
// the lines y 20 and y 60; `hidden` takes them both away, and it keeps the
// moves it was told of.
struct SliderDialog : KvDialog {
    using KvDialog::slidermove;
    SliderDialog() : KvDialog("Sliders", 300, 120, nullptr) {
        upper.step = lower.step = 1.0f;
        forwardsliders = {&upper, &lower};
    }
    // The result is a reference, so the empty list has to be static: a local one would be gone
    // before the caller could read it.
    const std::vector<KvSlider*>& ForwardSliders() override {
        static const std::vector<KvSlider*> none;
        return hidden ? none : KvDialog::ForwardSliders();
    }
    // Notes the move first and then passes it on, so the base class's own handling still takes
    // place.
    void SlidersMoved(slidermove what, KvSlider& slider) override {
        moves.push_back(what);
        movers.push_back(&slider);
        KvDialog::SlidersMoved(what, slider);
    }
    KvSlider upper{10, 20, 200, 16, 0.0f, 100.0f, 50.0f, nullptr};
    KvSlider lower{10, 60, 200, 16, 0.0f, 100.0f, 50.0f, nullptr};
    bool hidden = false;
    std::vector<slidermove> moves;
    std::vector<const KvSlider*> movers;
    forwarding& options() { return forward; }
};
using sm = SliderDialog::slidermove;

// A part that scrolls itself over x 240 .. 290, y 20 .. 120: it holds a
// drag that starts over it and counts what it took.
struct Part : KvDialogPart {
    static bool over(int32_t x, int32_t y) { return x >= 240 && x <= 290 && y >= 20 && y <= 120; }
    // The single = is an assignment: a start over the part sets `held`, and a start anywhere else
    // clears it, with the same value as the answer.
    bool MouseOk4Drag(int32_t x, int32_t y) override { return held = over(x, y); }
    // The count goes up only while the part is held; the incremented value is nonzero, so the
    // answer is then true.
    bool MouseDrag(int32_t, int32_t, int32_t, int32_t) override { return held && ++drags; }
    // Answers whether a drag was held and lets go of it in one step, so a second drop in a row
    // answers false.
    bool MouseDrop(int32_t, int32_t, int32_t, int32_t) override { return std::exchange(held, false); }
    bool MouseWheel(int32_t x, int32_t y, int32_t) override { return over(x, y) && ++wheels; }
    bool held = false;
    int drags = 0, wheels = 0;
};

// A dialog with all kinds of children: the table at (10, 20), 217 x 156
// (its thumb at x 219), the part, a slider below the part at (240, 150),
// 40 wide (0 .. 100 at 50), and an edit field at (10, 200) that takes the
// drags only while `fieldfocus` is set; it keeps what it was told.
struct Composite : KvDialog {
    Composite() : KvDialog("Composite", 300, 240, nullptr) {
        table.SetRowCount(30);
        table.selectionmode = 0;
        slider.step = 1.0f;
        field.SetText("a field");
        forwardtables = {&table};
        forwardparts = {&part};
        forwardsliders = {&slider};
        forwardfields = {&field};
        // Events and hints use separate lists, so the slider is entered in both.
        hintsliders = {&slider};
    }
    // Answers afresh on each call, so switching `fieldfocus` between two mouse events changes who
    // gets the next one, even in the middle of a drag.
    std::vector<KvEditField*> ForwardFields() override {
        if (fieldfocus) return KvDialog::ForwardFields();
        return {};
    }
    // Only records the table. Moving the focus away from the field is left to the test, which
    // clears `fieldfocus` itself.
    void TableGrabbed(KvTable& t) override { grabbed.push_back(&t); }
    void PartDropped(KvDialogPart& p) override { partdrops.push_back(&p); }
    KvTable table{3, 10, 20, 217, 156};
    Part part;
    KvSlider slider{240, 150, 40, 16, 0.0f, 100.0f, 50.0f, "Turn me"};
    KvEditFieldJust field{10, 200, 120, 20, "field"};
    bool fieldfocus = false;
    std::vector<KvTable*> grabbed;
    std::vector<KvDialogPart*> partdrops;
};

// The host is a member, so it exists before the constructor body installs the window callback, and
// each test starts with a new one and no recorded repaints.
struct Toolkit : ::testing::Test {
    zm_test::test_host host{320, 260};
    Toolkit() { setCreateDialogWindowfunc(cb_create); }
    size_t repaints() const { return host.dialog_repaints.size(); }
};

// The overload without a position leaves the button at x 0 and a given y of 0, stored as 1; it is
// meant to be placed later, for instance by buttonrow.
TEST_F(Toolkit, NewButtonIsSixteenHighWithItsWidthHintAndLabel) {
    const auto later = newbutton(60, "Save the file", "Save");
    EXPECT_EQ(later->x, 0);
    EXPECT_EQ(later->y, 1) << "the stored top is one below the given y";
    EXPECT_EQ(later->width, 60);
    EXPECT_EQ(later->height, 16);
    EXPECT_EQ(later->style, kvbuttonnormal);
    EXPECT_STREQ(later->hint, "Save the file");
    EXPECT_STREQ(later->label, "Save");

    const auto placed = newbutton(240, 216, 50, "Close the dialog (ESC)", "Close", kvbuttondisabled);
    EXPECT_EQ(placed->x, 240);
    EXPECT_EQ(placed->y, 217);
    EXPECT_EQ(placed->width, 50);
    EXPECT_EQ(placed->style, kvbuttondisabled);
}

// The first button ends at the right edge and each next one ends a gap of 10 before its neighbour:
// 290 - 60 = 230, 230 - 10 - 50 = 170, 170 - 10 - 40 = 120. The given y of 200 is stored as 201,
// as with newbutton.
TEST_F(Toolkit, ButtonRowRunsLeftwardsFromTheRightEdge) {
    auto a = newbutton(60, nullptr, "A"), b = newbutton(50, nullptr, "B"), c = newbutton(40, nullptr, "C");
    buttonrow({a.get(), b.get(), c.get()}, 290, 200, 10);
    EXPECT_EQ(a->x, 230);
    EXPECT_EQ(b->x, 170);
    EXPECT_EQ(c->x, 120);
    for (const KvButton* k : {a.get(), b.get(), c.get()}) EXPECT_EQ(k->y, 201);
    EXPECT_EQ(b->width, 50) << "each keeps its width";
}

TEST_F(Toolkit, HintsComeFromTheButtonsThenTheBoxesInTheirOrder) {
    Hinted d;
    EXPECT_STREQ(d.MouseHint(30, 17), "Accept");
    EXPECT_STREQ(d.MouseHint(90, 17), "Leave");
    EXPECT_STREQ(d.MouseHint(15, 48), "Tick me");
    EXPECT_EQ(d.MouseHint(200, 80), nullptr);
    d.cancel.visible = 0;
    EXPECT_EQ(d.MouseHint(90, 17), nullptr) << "a hidden button has no hint";
    // The hidden button comes first in the list and is passed over without ending the search.
    EXPECT_STREQ(buttonhint({&d.cancel, &d.ok}, 30, 17), "Accept");
    EXPECT_EQ(buttonhint({}, 30, 17), nullptr);

    KvDialog plain("Plain", 100, 100, nullptr);
    EXPECT_EQ(plain.MouseHint(30, 17), nullptr);
}

TEST_F(Toolkit, PressedDrawsClosesTheBracketAndRepaintsOnlyOnAClick) {
    Hinted d;
    const auto t = static_cast<int32_t>(host.now_ms());
    // A click is a press and a release, so both are scripted beforehand, 50 ms apart and counted
    // from the host's own clock.
    host.script_mouse({{t, 30, 18, true}, {t + 50, 30, 18, false}});
    d.BeginDraw();
    // No EndDraw follows a hit, because Pressed has already closed the bracket. After a miss the
    // caller still has to close it, as below.
    EXPECT_TRUE(d.Pressed(d.ok, 30, 18));
    EXPECT_EQ(host.current_window(), 0) << "the bracket was closed";
    EXPECT_EQ(repaints(), 1u);

    d.BeginDraw();
    EXPECT_FALSE(d.Pressed(d.ok, 200, 80));
    EXPECT_EQ(host.current_window(), window) << "a miss leaves the bracket open";
    d.EndDraw();
    EXPECT_EQ(repaints(), 1u);

    d.cancel.style = kvbuttondisabled;
    // The click is scripted right on the disabled button, so the null answer comes from its style
    // and not from a lack of mouse events.
    host.script_mouse({{t + 100, 90, 18, true}, {t + 150, 90, 18, false}});
    d.BeginDraw();
    EXPECT_EQ(d.Pressed({&d.cancel, &d.ok}, 90, 18), nullptr) << "a disabled button is never pressed";
    d.EndDraw();
    host.script_mouse({{t + 200, 30, 18, true}, {t + 250, 30, 18, false}});
    d.BeginDraw();
    // The list form answers with the button that was hit, so a dialog can test all its buttons in
    // one call.
    EXPECT_EQ(d.Pressed({&d.cancel, &d.ok}, 30, 18), &d.ok);
    EXPECT_EQ(repaints(), 2u);
}

TEST_F(Toolkit, PressedCloseClosesWithItsCodeOnlyOnAClickAndTheFirstImageIsTheWholeDialog) {
    // Static because the callback is a plain function pointer and its lambda can capture nothing;
    // cleared since the contents would outlive one run of the test.
    static std::vector<int32_t> closes;
    closes.clear();
    const auto before = setCloseDialogWindowfunc([](int32_t, int32_t code) { closes.push_back(code); });
    Hinted d;
    const auto t = static_cast<int32_t>(host.now_ms());
    d.BeginDraw();
    EXPECT_FALSE(d.PressedClose(d.ok, 200, 80, 0));
    EXPECT_TRUE(closes.empty()) << "a miss closes nothing";
    d.EndDraw();
    host.script_mouse({{t, 30, 18, true}, {t + 50, 30, 18, false}});
    d.BeginDraw();
    EXPECT_TRUE(d.PressedClose(d.ok, 30, 18, 1));
    EXPECT_EQ(closes, std::vector<int32_t>{1});
    EXPECT_EQ(host.current_window(), 0) << "the bracket was closed";
    EXPECT_EQ(repaints(), 1u);
    // Puts the earlier callback back, so later tests do not report into this list.
    setCloseDialogWindowfunc(before);

    Forwarder f;
    f.FormCreate();
    EXPECT_EQ(f.wholedraws, 1);
    // One repaint came from the button click above and one from FormCreate.
    EXPECT_EQ(repaints(), 2u);
    f.Redraw();
    EXPECT_EQ(f.wholedraws, 2);
    EXPECT_EQ(repaints(), 3u);
    EXPECT_EQ(host.current_window(), 0);
}

TEST_F(Toolkit, WithoutAChildTheDragEventsDoNothing) {
    Forwarder d;
    EXPECT_EQ(d.MouseOk4Drag(220, 60, 0), 0);
    d.MouseDrag(220, 60, 220, 120);
    d.MouseDrop(220, 60, 220, 120);
    d.MouseWheel(100, 100, -1);
    d.SpendTime();
    // With no child listed, neither the drag events nor SpendTime may cause a repaint.
    EXPECT_EQ(repaints(), 0u);
    EXPECT_EQ(d.table.scrollbar->Offset(), 0);
}

TEST_F(Toolkit, TheChildTableTakesTheThumbDragAndTheWheelOverIt) {
    Forwarder d;
    d.usetable();
    // The thumb sits at the top of the track, just below the arrow.
    ASSERT_EQ(d.MouseOk4Drag(219, 60, 0), 1);
    // Moves the pointer 40 pixels down the track. The drag and the drop each cost one repaint.
    d.MouseDrag(219, 60, 219, 100);
    const int32_t dragged = d.table.scrollbar->Offset();
    EXPECT_GT(dragged, 0);
    EXPECT_EQ(repaints(), 1u);
    d.MouseDrop(219, 60, 219, 100);
    EXPECT_EQ(repaints(), 2u);
    d.MouseDrag(219, 60, 219, 140);
    EXPECT_EQ(d.table.scrollbar->Offset(), dragged) << "after the drop the thumb stays";
    EXPECT_EQ(repaints(), 2u) << "nothing moved, nothing repainted";
    EXPECT_EQ(host.current_window(), 0);

    d.MouseWheel(100, 100, -1);
    // A notch of -1 scrolls down, and 28 for two rows makes a row 14 high.
    EXPECT_EQ(d.table.scrollbar->Offset(), dragged + 28) << "two rows a notch";
    EXPECT_EQ(repaints(), 3u);
    d.MouseWheel(280, 230, -1);
    EXPECT_EQ(d.table.scrollbar->Offset(), dragged + 28) << "not over the table";
    // Same position as the notch that scrolled before, so only the switched-off option can explain
    // the unchanged offset.
    d.options().wheel = false;
    d.MouseWheel(100, 100, -1);
    EXPECT_EQ(d.table.scrollbar->Offset(), dragged + 28) << "a dialog that keeps the wheel";
    EXPECT_EQ(repaints(), 3u);
}

TEST_F(Toolkit, ADialogMayRedrawItselfWholeAndTakeTheWheelAnywhere) {
    using redraw = Forwarder::childredraw;
    Forwarder d;
    d.usetable();
    // Drag, drop and wheel each have their own setting. Set to `dialog`, an event runs DrawDialog
    // once and repaints once, hence three of each at the end.
    d.options().ondrag = d.options().ondrop = d.options().onwheel = redraw::dialog;
    d.options().wheelanywhere = true;
    ASSERT_EQ(d.MouseOk4Drag(219, 60, 0), 1);
    d.MouseDrag(219, 60, 219, 100);
    EXPECT_EQ(d.wholedraws, 1);
    d.MouseDrop(219, 60, 219, 100);
    EXPECT_EQ(d.wholedraws, 2);
    const int32_t before = d.table.scrollbar->Offset();
    d.MouseWheel(280, 230, -1);
    EXPECT_EQ(d.table.scrollbar->Offset(), before + 28) << "not over the table, scrolled all the same";
    EXPECT_EQ(d.wholedraws, 3);
    EXPECT_EQ(repaints(), 3u);
    EXPECT_EQ(host.current_window(), 0);
}

TEST_F(Toolkit, OfSeveralTablesTheOneWhoseThumbWasGrabbedTakesTheDragAndTheWheelScrollsTheOneUnderIt) {
    Forwarder d;
    d.usetables();
    d.other.SetRowCount(30);
    ASSERT_EQ(d.MouseOk4Drag(219, 60, 0), 1);
    d.MouseDrag(219, 60, 219, 100);
    const int32_t dragged = d.table.scrollbar->Offset();
    EXPECT_GT(dragged, 0);
    EXPECT_EQ(d.other.scrollbar->Offset(), 0) << "the other table is left alone";
    d.MouseDrop(219, 60, 219, 100);
    // The drop is reported once, for the table that held the drag and not for every table in the
    // list.
    EXPECT_EQ(d.dropped, std::vector<KvTable*>{&d.table});
    EXPECT_EQ(repaints(), 2u);

    // x 260 is over `other` only; the later point (295, 230) lies to the right of and below both
    // tables.
    d.MouseWheel(260, 100, -1);
    EXPECT_EQ(d.other.scrollbar->Offset(), 28);
    EXPECT_EQ(d.table.scrollbar->Offset(), dragged);
    d.MouseWheel(295, 230, -1);
    EXPECT_EQ(d.other.scrollbar->Offset(), 28) << "over neither table";
    EXPECT_EQ(repaints(), 3u);
    EXPECT_EQ(host.current_window(), 0);
}

TEST_F(Toolkit, TheFieldThatStartedTheDragTakesItAndTheCaretsBlink) {
    Forwarder d;
    d.usefields();
    EXPECT_EQ(d.MouseOk4Drag(100, 260, 0), 0) << "outside both fields";
    // (160, 210) lies in `second`, which spans x 150 to 270 and y 200 to 220, and the drag to x
    // 230 stays inside it.
    ASSERT_EQ(d.MouseOk4Drag(160, 210, 0), 1);
    EXPECT_EQ(d.second.dragselecting, 1);
    EXPECT_EQ(d.first.dragselecting, 0);
    d.MouseDrag(160, 210, 230, 210);
    EXPECT_TRUE(d.second.HasSelection());
    EXPECT_FALSE(d.first.HasSelection()) << "the other field is left alone";
    EXPECT_EQ(repaints(), 1u);
    d.MouseDrop(160, 210, 230, 210);
    EXPECT_EQ(d.second.dragselecting, 0);
    EXPECT_EQ(repaints(), 2u);
    d.MouseDrop(160, 210, 230, 210);
    EXPECT_EQ(repaints(), 2u) << "no drag, nothing to repaint";

    // Without a selection a blinking caret draws its field.
    d.first.SetText("a");
    // Caret and both selection ends at 0 mean an empty selection, the state in which the caret
    // blinks.
    d.first.caret = d.first.anchor = d.first.selend = 0;
    d.SpendTime();
    EXPECT_EQ(repaints(), 3u);
    EXPECT_EQ(host.current_window(), 0);
}

TEST_F(Toolkit, TheSliderWhoseThumbWasGrabbedFollowsTheDragAndTheWheelTurnsTheOneUnderThePointer) {
    SliderDialog d;
    const int32_t thumb = d.lower.ThumbCentre();
    // The sliders cover y 20 to 36 and 60 to 76, so y 40 misses both although x is right on the
    // thumb.
    EXPECT_EQ(d.MouseOk4Drag(thumb, 40, 0), 0) << "between the sliders";
    ASSERT_EQ(d.MouseOk4Drag(thumb, 68, 0), 1);
    EXPECT_EQ(d.upper.dragging, 0);
    d.MouseDrag(thumb, 68, thumb + 40, 68);
    EXPECT_GT(d.lower.value, 50.0f);
    EXPECT_EQ(d.upper.value, 50.0f) << "the other slider is left alone";
    EXPECT_EQ(repaints(), 1u);
    d.MouseDrop(thumb, 68, thumb + 40, 68);
    EXPECT_EQ(d.lower.dragging, 0);
    EXPECT_EQ(repaints(), 2u);
    EXPECT_EQ(d.moves, (std::vector<sm>{sm::drag, sm::drop}));
    const float dropped = d.lower.value;
    // No MouseOk4Drag came before this pair, so no slider is being dragged and neither call is
    // recorded in `moves`.
    d.MouseDrag(thumb, 68, thumb + 80, 68);
    d.MouseDrop(thumb, 68, thumb + 80, 68);
    EXPECT_EQ(d.lower.value, dropped) << "after the drop the thumb stays";
    EXPECT_EQ(repaints(), 2u) << "nothing moved, nothing repainted";

    d.MouseWheel(100, 28, 2);
    // The wheel runs against the value: two notches of step 1 take 50 down to 48.
    EXPECT_EQ(d.upper.value, 48.0f) << "a step a notch";
    EXPECT_EQ(d.lower.value, dropped);
    EXPECT_EQ(repaints(), 3u);
    EXPECT_EQ(d.moves.back(), sm::wheel);
    EXPECT_EQ(d.movers, (std::vector<const KvSlider*>{&d.lower, &d.lower, &d.upper})) << "each move names its slider";
    d.MouseWheel(100, 100, 2);
    EXPECT_EQ(repaints(), 3u) << "over no slider";
    EXPECT_EQ(host.current_window(), 0);
}

TEST_F(Toolkit, SlidersThatAreDisabledOrNotForwardedNowTakeNothing) {
    SliderDialog d;
    const int32_t thumb = d.upper.ThumbCentre();
    d.upper.enabled = false;
    EXPECT_EQ(d.MouseOk4Drag(thumb, 28, 0), 0);
    d.MouseWheel(thumb, 28, 1);
    EXPECT_EQ(d.upper.value, 50.0f);

    d.upper.enabled = true;
    d.hidden = true;
    // Enabled again but missing from the forwarded list, the slider gets neither the drag start
    // nor the wheel.
    EXPECT_EQ(d.MouseOk4Drag(thumb, 28, 0), 0);
    d.MouseWheel(thumb, 28, 1);
    EXPECT_EQ(d.upper.value, 50.0f);

    d.hidden = false;
    ASSERT_EQ(d.MouseOk4Drag(thumb, 28, 0), 1);
    // The start was accepted while the slider was listed. The drag that follows looks at the list
    // again and finds nobody to move.
    d.hidden = true;
    d.MouseDrag(thumb, 28, thumb + 40, 28);
    EXPECT_EQ(d.upper.value, 50.0f) << "a slider taken away mid-drag no longer moves";
    d.hidden = false;
    d.options().wheel = false;
    d.MouseWheel(thumb, 28, 1);
    EXPECT_EQ(d.upper.value, 50.0f) << "a dialog that keeps the wheel";
    // The accepted drag start is not a move either: only a drag, drop or wheel turn that reaches a
    // slider is recorded.
    EXPECT_TRUE(d.moves.empty());
    EXPECT_EQ(repaints(), 0u);
}

TEST_F(Toolkit, ThePartTakesWhatNoTableTookAndTheSliderWhatThePartRefused) {
    Composite d;
    ASSERT_EQ(d.MouseOk4Drag(260, 60, 0), 1) << "over the part";
    EXPECT_TRUE(d.grabbed.empty()) << "no table took the start";
    d.MouseDrag(260, 60, 260, 90);
    EXPECT_EQ(d.part.drags, 1);
    EXPECT_EQ(d.table.scrollbar->Offset(), 0);
    EXPECT_EQ(repaints(), 1u);
    d.MouseDrop(260, 60, 260, 90);
    EXPECT_EQ(d.partdrops, std::vector<KvDialogPart*>{&d.part});
    EXPECT_EQ(repaints(), 2u);
    // The part let go at the first drop and now answers false, so PartDropped is not called and
    // nothing is repainted.
    d.MouseDrop(260, 60, 260, 90);
    EXPECT_EQ(d.partdrops.size(), 1u) << "a part that held nothing takes no drop";
    EXPECT_EQ(repaints(), 2u);

    ASSERT_EQ(d.MouseOk4Drag(219, 60, 0), 1) << "the table's thumb";
    EXPECT_EQ(d.grabbed, std::vector<KvTable*>{&d.table});
    // The table accepted the start, so the part did not end up holding a drag as well.
    EXPECT_FALSE(d.part.held);
    d.MouseDrag(219, 60, 219, 100);
    EXPECT_GT(d.table.scrollbar->Offset(), 0);
    EXPECT_EQ(d.part.drags, 1) << "the table took it first";
    d.MouseDrop(219, 60, 219, 100);

    d.MouseWheel(100, 100, -1);
    EXPECT_EQ(d.part.wheels, 0) << "over the table";
    d.MouseWheel(260, 60, -1);
    EXPECT_EQ(d.part.wheels, 1);
    // y 158 is below the part, which ends at 120, and inside the slider at x 240 to 280, y 150 to
    // 166. Two notches take it from 50 to 48.
    d.MouseWheel(250, 158, 2);
    EXPECT_EQ(d.slider.value, 48.0f) << "the part refused, the slider under the pointer turned";
    EXPECT_STREQ(d.MouseHint(250, 158), "Turn me");
    EXPECT_EQ(host.current_window(), 0);
}

TEST_F(Toolkit, FieldsInUseTakeTheDragsAloneAndTheOthersOnlyWhileTheyAreOutOfUse) {
    Composite d;
    EXPECT_EQ(d.MouseOk4Drag(40, 210, 0), 0) << "the field is out of use";
    d.fieldfocus = true;
    ASSERT_EQ(d.MouseOk4Drag(40, 210, 0), 1);
    d.MouseDrag(40, 210, 100, 210);
    EXPECT_TRUE(d.field.HasSelection());
    // The pointer ends on the table's scroll bar, yet the drag stays with the field it started in.
    d.MouseDrag(40, 210, 219, 100);
    EXPECT_EQ(d.table.scrollbar->Offset(), 0) << "over the table the field keeps the drag";
    d.MouseDrop(40, 210, 219, 100);
    EXPECT_EQ(d.field.dragselecting, 0);

    ASSERT_EQ(d.MouseOk4Drag(219, 60, 0), 1) << "the table still hears a drag start";
    EXPECT_EQ(d.grabbed, std::vector<KvTable*>{&d.table});
    // Without this the field list would still be in use and would keep the drag from the table,
    // even though the table accepted the start.
    d.fieldfocus = false;  // the owner moves its focus to the table it was told of
    d.MouseDrag(219, 60, 219, 100);
    EXPECT_GT(d.table.scrollbar->Offset(), 0);
    EXPECT_EQ(host.current_window(), 0);
}

}  // namespace
