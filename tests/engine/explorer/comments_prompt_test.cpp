/*
 * Checks the colour swatch of the comments prompt by clicking in and around it and reading back
 * the drawn pixels.
 */
#include "engine/explorer/comments_prompt.h"

#include <gtest/gtest.h>

#include "engine/explorer/root_explorer.h"
#include "tests/engine/explorer/explorer_host.h"

namespace gdi = plat::gdi;

namespace {

using zm_explorer_test::explorerhost;

uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

TEST(CommentsPrompt, TheSwatchAsksForAColourAndItsBorderGoesToTheField) {
    explorerhost eh(false);
    KvGetTextAndColor d("Comments", 400, 60, "Comments", "My comments", 16711680);
    d.FormCreate();
    // Label "Comments" 48 pixels wide: the field and swatch start at 68.
    ASSERT_EQ(d.field->x, 68);
    gdi::device_context& dc = eh.host.dc(zm_explorer_test::dialogwindow);
    EXPECT_EQ(dc.pixel(76, 38), px(16711680)) << "the swatch in the colour";

    // A cancelled picker changes nothing.
    d.MouseDown(76, 38, 0, 0);
    EXPECT_EQ(d.colour, 16711680);
    eh.colourpicked = true;
    eh.pickedcolour = 0x0000FF;
    // The four points are the middles of the left, right, top and bottom edges of a swatch from 68
    // to 84 and 30 to 46. The picker is set to return red, so an unchanged colour shows that the
    // edges don't ask it.
    for (auto [x, y] : {std::pair{68, 38}, {84, 38}, {76, 30}, {76, 46}}) {
        d.MouseDown(x, y, 0, 0);
        EXPECT_EQ(d.colour, 16711680) << x << "," << y << " is the border";
    }
    d.MouseDown(76, 38, 0, 0);
    EXPECT_EQ(d.colour, 0x0000FF);
    EXPECT_EQ(dc.pixel(76, 38), px(0x0000FF));

    // No colour: an empty swatch.
    KvGetTextAndColor none("Comments", 400, 60, "Comments", "", kvnocolour);
    none.FormCreate();
    // The second prompt draws on the same device context, so dc shows its swatch.
    EXPECT_EQ(dc.pixel(76, 38), px(0xFFFFFF));
}

}  // namespace
