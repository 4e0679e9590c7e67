// Surface, state, pixel access, images and text of the device context.
// The shape rasterisers are in device_context_shapes.cpp.
#include "platform/gdi/device_context.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace plat::gdi {
namespace {

constexpr const char* default_face = "Liberation Sans";
constexpr double cell_height = 11.0;  // ascent + descent in pixels

// The font size (em) that gives the default face an 11-pixel cell.
double default_font_size() {
    // The static initialiser runs once, on the first call, and later calls reuse the result.
    // Measuring at 1000 units with metric hinting off gives unrounded proportions, which are then
    // scaled: a measured cell of 1100 gives 11 * 1000 / 1100 = 10.0. If the measured cell is not
    // positive, the size falls back to 11.0 instead of dividing by it.
    static const double size = [] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cairo_t* cr = cairo_create(s);
        cairo_select_font_face(cr, default_face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr, o);
        cairo_font_options_destroy(o);
        cairo_set_font_size(cr, 1000.0);
        cairo_font_extents_t e;
        cairo_font_extents(cr, &e);
        double cell = e.ascent + e.descent;
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        return cell > 0 ? cell_height * 1000.0 / cell : cell_height;
    }();
    return size;
}

// Bytes 1..255 as Latin-1, converted to UTF-8; a zero byte ends the text.
std::string latin1_to_utf8(std::string_view text) {
    std::string out;
    // A Latin-1 byte becomes at most two UTF-8 bytes, so this reservation is enough for the whole
    // loop.
    out.reserve(text.size() * 2);
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test
        // below; the cast keeps them in 128..255.
        auto c = static_cast<unsigned char>(ch);
        if (c == 0) break;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // The top two bits go into the lead byte and the low six into the continuation byte:
            // 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The glyphs of one drawing, moved to its origin (one thread draws on a
// context at a time; the buffer only saves an allocation per text).
std::vector<cairo_glyph_t>& moved_glyphs() {
    // The buffer keeps the glyphs of the previous text, so a caller must clear or assign it before
    // use, and must not hold the reference across another text call on the same thread.
    thread_local std::vector<cairo_glyph_t> glyphs;
    return glyphs;
}

}  // namespace

pen create_pen(uint32_t colour) { return pen{colour & 0xFFFFFFu}; }

brush create_solid_brush(uint32_t colour) {
    return brush{brush::kind::solid, colour & 0xFFFFFFu, hatch_style::cross};
}

// The colour is stored but not painted: `brush_span` returns at once for this kind, and `polygon`
// skips its fill pass.
brush create_null_brush(uint32_t colour) {
    return brush{brush::kind::null, colour & 0xFFFFFFu, hatch_style::cross};
}

brush create_hatch_brush(hatch_style hatch, uint32_t colour) {
    return brush{brush::kind::hatched, colour & 0xFFFFFFu, hatch};
}

bool hatch_bit(hatch_style hatch, int32_t x, int32_t y) {
    // Masking with 7 gives 0..7 for negative coordinates too, so the 8-pixel period continues
    // unbroken across zero. For example, (11, 3) is on `fdiagonal` since 11 - 3 = 8, and (5, 3) on
    // `bdiagonal` since 5 + 3 = 8.
    const bool h = (y & 7) == 0;
    const bool v = (x & 7) == 0;
    const bool f = ((x - y) & 7) == 0;  // down to the right
    const bool b = ((x + y) & 7) == 0;  // up to the right
    switch (hatch) {
        case hatch_style::horizontal: return h;
        case hatch_style::vertical: return v;
        case hatch_style::fdiagonal: return f;
        case hatch_style::bdiagonal: return b;
        case hatch_style::cross: return h || v;
        case hatch_style::diagcross: return f || b;
    }
    return false;
}

// A text laid out at the origin: its bytes, the font style, the advance the
// drawing uses and the glyphs.  `movable` when every glyph sits on whole
// pixels, so that glyphs moved by whole pixels are exactly the ones cairo
// lays out at the new origin.
struct device_context::text_layout {
    std::string text;  // the bytes as given
    // All ones matches no real style, because `set_font_style` keeps only four bits; a fresh
    // layout therefore cannot pass for a cached one.
    uint32_t style = 0xFFFFFFFFu;
    // This can stop short of `text`, since conversion ends at a zero byte; whether there is
    // anything to draw is decided on this string, not on `text`.
    std::string utf8;
    int32_t width = 0;
    bool movable = false;
    std::vector<cairo_glyph_t> glyphs;
};

device_context::device_context(int32_t width, int32_t height) {
    if (!allocate(std::max(width, 1), std::max(height, 1))) {
        // Keep a usable (if tiny) surface so that every call stays safe.
        allocate(1, 1);
    }
}

device_context::~device_context() { release(); }

// The new surface and cairo context are both completed before the old pair is released, so a
// failure at either step returns with the members untouched. `resize` depends on this to keep the
// old picture.
bool device_context::allocate(int32_t width, int32_t height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // Cairo reports failure through an error object rather than a null pointer, and that
        // object is still handed back to destroy.
        cairo_surface_destroy(s);
        return false;
    }
    cairo_t* cr = cairo_create(s);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        return false;
    }
    release();
    surface_ = s;
    cr_ = cr;
    data_ = cairo_image_surface_get_data(s);
    pitch_ = static_cast<size_t>(cairo_image_surface_get_stride(s));
    width_ = width;
    height_ = height;
    // This needs the new `width_` and `height_`, and cuts a clip that survived the resize to the
    // new surface.
    update_visible();
    // The new cairo context has no font, clip or colour from the old one. Resetting these markers
    // makes the next text set all of them again; otherwise the caches would report settings that
    // `cr_` does not have.
    font_ready_ = 0xFFFFFFFFu;
    layout_.reset();
    cairo_clip_set_ = false;
    cairo_source_ = 0xFFFFFFFFu;
    clear(0xFFFFFF);
    return true;
}

// `width_` and `height_` keep their values, so `row` would still accept old row numbers here. The
// caller must either install a new surface straight away, as `allocate` does, or be destroying the
// object.
void device_context::release() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
    data_ = nullptr;
    pitch_ = 0;
}

bool device_context::resize(int32_t width, int32_t height) {
    return allocate(std::max(width, 1), std::max(height, 1));
}

int32_t device_context::stride() const { return static_cast<int32_t>(pitch_); }

uint32_t* device_context::row(int32_t y) {
    // This check is what lets `row_at` go without one; `pixel` and `set_pixel` rely on the null
    // result for their vertical bounds.
    if (y < 0 || y >= height_) return nullptr;
    return row_at(y);
}

const uint32_t* device_context::row(int32_t y) const {
    return const_cast<device_context*>(this)->row(y);
}

uint32_t device_context::pixel(int32_t x, int32_t y) const {
    const uint32_t* r = row(y);
    if (!r || x < 0 || x >= width_) return 0;
    // The top byte of an RGB24 pixel is unused and may hold anything after cairo has drawn, so it
    // is masked off to keep results comparable.
    return r[x] & 0xFFFFFFu;
}

void device_context::set_pixel(int32_t x, int32_t y, uint32_t rgb) {
    uint32_t* r = row(y);
    if (r && x >= 0 && x < width_) r[x] = rgb & 0xFFFFFFu;
}

void device_context::clear(uint32_t colour) {
    const uint32_t rgb = rgb_from_colorref(colour);
    // Rows are filled one by one because the stride may be larger than the width times four bytes.
    for (int32_t y = 0; y < height_; ++y) fill_pixels(row(y), row(y) + width_, rgb);
}

void device_context::copy_out(const rect& r, uint32_t* pixels) const {
    if (!pixels || r.right <= r.left || r.bottom <= r.top) return;
    // The width is taken in 64 bits, since right minus left can exceed the 32-bit range when the
    // edges lie far apart on both sides of zero.
    const int64_t w = int64_t{r.right} - r.left;
    for (int64_t y = r.top; y < r.bottom; ++y) {
        uint32_t* dst = pixels + (y - r.top) * w;
        for (int64_t x = r.left; x < r.right; ++x) {
            dst[x - r.left] = pixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
        }
    }
}

void device_context::copy_in(const rect& r, const uint32_t* pixels) {
    if (!pixels || r.right <= r.left || r.bottom <= r.top) return;
    const int64_t w = int64_t{r.right} - r.left;
    // Only the loop bounds are cut to the surface; the source index stays relative to the uncut
    // rectangle. With left = -3 the first column written is 0 and it reads src[3], so the image is
    // cropped rather than shifted.
    const int64_t y0 = std::max<int64_t>(r.top, 0), y1 = std::min<int64_t>(r.bottom, height_);
    const int64_t x0 = std::max<int64_t>(r.left, 0), x1 = std::min<int64_t>(r.right, width_);
    for (int64_t y = y0; y < y1; ++y) {
        const uint32_t* src = pixels + (y - r.top) * w;
        uint32_t* dst = row(static_cast<int32_t>(y));
        for (int64_t x = x0; x < x1; ++x) dst[x] = src[x - r.left] & 0xFFFFFFu;
    }
}

bool device_context::write_png(const char* path) const {
    if (!path || !*path) return false;
    const std::string target(path);
    const std::string temp = target + ".tmp";
    // Pending cairo drawing has to reach the pixels before they are encoded.
    cairo_surface_flush(surface_);
    if (cairo_surface_write_to_png(surface_, temp.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::remove(temp.c_str());
        return false;
    }
    // The target is replaced only after the complete image has been written, and a failed rename
    // removes the temporary file as well.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

pen device_context::select_pen(const pen& p) {
    pen old = pen_;
    pen_ = p;
    return old;
}

brush device_context::select_brush(const brush& b) {
    brush old = brush_;
    brush_ = b;
    return old;
}

uint32_t device_context::set_text_colour(uint32_t colour) {
    uint32_t old = text_colour_;
    // With the top byte cleared, a text colour can never equal the all-ones marker in
    // `cairo_source_`, so the first text after an allocation always sets its colour.
    text_colour_ = colour & 0xFFFFFFu;
    return old;
}

uint32_t device_context::set_bk_colour(uint32_t colour) {
    uint32_t old = bk_colour_;
    bk_colour_ = colour & 0xFFFFFFu;
    return old;
}

bk_mode device_context::set_bk_mode(bk_mode mode) {
    bk_mode old = bk_mode_;
    bk_mode_ = mode;
    return old;
}

// Keeping four bits also keeps the style distinct from the all-ones value that marks `font_ready_`
// as not set up.
void device_context::set_font_style(uint32_t bits) { font_style_ = bits & 0xFu; }

void device_context::set_clip(const rect& r) {
    clipped_ = true;
    // The rectangle is stored uncut: `get_clip` returns it as given, and a later resize to a
    // larger surface can reveal more of it.
    clip_ = r;
    update_visible();
}

void device_context::clear_clip() {
    clipped_ = false;
    clip_ = rect{0, 0, 0, 0};
    update_visible();
}

bool device_context::get_clip(rect* r) const {
    // A null `r` is allowed for callers that only want to know whether a clip is set.
    if (r) *r = clipped_ ? clip_ : rect{0, 0, 0, 0};
    return clipped_;
}

// A clip outside the surface leaves an inverted rectangle: on a surface 100 wide, a clip of
// 150..200 gives left 150 and right 100. Users must therefore test for right > left and bottom >
// top, or compare against both edges, and not assume a non-negative size. Call this after every
// change to the size or the clip.
void device_context::update_visible() {
    rect v{0, 0, width_, height_};
    if (clipped_) {
        v.left = std::max(v.left, clip_.left);
        v.top = std::max(v.top, clip_.top);
        v.right = std::min(v.right, clip_.right);
        v.bottom = std::min(v.bottom, clip_.bottom);
    }
    visible_ = v;
}

bool device_context::prepare_font() {
    // A cairo context that has entered an error state stays in it, so the status is checked even
    // when the font is already set up.
    if (font_ready_ == font_style_) return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    cairo_select_font_face(cr_, default_face,
                           (font_style_ & font_italic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (font_style_ & font_bold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_options_t* o = cairo_font_options_create();
    // Aliased glyphs on whole-pixel advances: every text pixel is exactly
    // the text colour, and widths are whole pixels that add up.
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr_, o);
    cairo_font_options_destroy(o);
    cairo_set_font_size(cr_, default_font_size());
    cairo_font_extents_t e;
    // The extents depend on the face, the options and the size, so all three must be set before
    // this call.
    cairo_font_extents(cr_, &e);
    // `font_ready_` is left unchanged on failure, so the next call tries the setup again instead
    // of trusting old metrics.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) return false;
    // A whole-number ascent puts the baseline, and with it every movable glyph, on a pixel row.
    font_ascent_ = std::round(e.ascent);
    font_height_ = std::round(e.ascent) + std::round(e.descent);
    font_ready_ = font_style_;
    return true;
}

// `prepare_font` must have succeeded first, because the cache key uses `font_ready_` and the
// measuring uses the font in `cr_`. There is one cached layout, so the returned reference shows
// different contents after a call with another text or style.
const device_context::text_layout& device_context::layout(std::string_view text) {
    if (!layout_) layout_ = std::make_unique<text_layout>();
    text_layout& t = *layout_;
    if (t.style == font_ready_ && t.text == text) return t;
    t.text.assign(text);
    t.style = font_ready_;
    t.utf8 = latin1_to_utf8(text);
    t.width = 0;
    t.movable = false;
    t.glyphs.clear();
    // An empty text is cached with width 0 and no glyphs; the drawing methods return early on it.
    if (t.utf8.empty()) return t;
    cairo_text_extents_t e;
    cairo_text_extents(cr_, t.utf8.c_str(), &e);
    // The advance, not the inked width, is used, so trailing blanks count. A non-finite value
    // becomes 0 because rounding it to an integer has no defined result.
    t.width = std::isfinite(e.x_advance) ? static_cast<int32_t>(std::lround(e.x_advance)) : 0;
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // Starting from a null pointer, cairo may allocate the glyph array, which is copied and then
    // freed below. On failure `movable` stays false and `text_out` lets cairo lay out the text
    // itself.
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr_), 0.0, 0.0, t.utf8.data(),
                                         static_cast<int>(t.utf8.size()), &glyphs, &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS) {
        t.glyphs.assign(glyphs, glyphs + count);
        // A glyph at x = 6.0 passes and one at 6.5 fails. The 1e9 limit keeps the later sum with a
        // 32-bit origin exact in a double, and a NaN position fails the comparisons too.
        t.movable = std::all_of(t.glyphs.begin(), t.glyphs.end(), [](const cairo_glyph_t& g) {
            return std::fabs(g.x) < 1e9 && std::fabs(g.y) < 1e9 && g.x == std::floor(g.x) && g.y == std::floor(g.y);
        });
    }
    cairo_glyph_free(glyphs);
    return t;
}

int32_t device_context::text_width(std::string_view text) {
    if (!prepare_font()) return 0;
    return layout(text).width;
}

int32_t device_context::text_height() {
    if (!prepare_font()) return 0;
    return static_cast<int32_t>(font_height_);
}

void device_context::prepare_cairo_text(const rect& v) {
    // The cairo context keeps the clip and the colour of the last text:
    // most texts of a paint share both.
    if (!cairo_clip_set_ || cairo_clip_.left != v.left || cairo_clip_.top != v.top || cairo_clip_.right != v.right ||
        cairo_clip_.bottom != v.bottom) {
        // `cairo_clip` intersects with the clip already in force, so without the reset the area
        // could only shrink from text to text. The new path drops leftovers that would otherwise
        // join the rectangle.
        cairo_reset_clip(cr_);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, v.left, v.top, v.right - v.left, v.bottom - v.top);
        cairo_clip(cr_);
        cairo_clip_ = v;
        cairo_clip_set_ = true;
    }
    const uint32_t c = text_colour_;
    if (cairo_source_ != c) {
        // Red is the lowest byte of a COLORREF: 0x000080FF gives red 1.0, green 128 / 255 and blue
        // 0.
        cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
        cairo_source_ = c;
    }
}

void device_context::text_out_copies(const point* corners, int32_t count, std::string_view text) {
    if (!corners || count <= 0 || !prepare_font()) return;
    const text_layout& t = layout(text);
    if (t.utf8.empty()) return;
    // Glyph pixels are all or nothing in the one colour, so copies drawn
    // together cover the union of the copies drawn one by one.  An opaque
    // background box would cover the copies before it: drawn one by one.
    if (bk_mode_ == bk_mode::opaque || !t.movable) {
        // `text_out` finds the same text and style in the cache, so the layout is not repeated for
        // each corner.
        for (int32_t k = 0; k < count; ++k) text_out(corners[k].x, corners[k].y, text);
        return;
    }
    const int32_t width = t.width;
    const int32_t ascent = static_cast<int32_t>(font_ascent_);
    const rect v = visible();
    if (v.right > v.left && v.bottom > v.top) {
        // The rasterisers write pixels directly through `data_`, so cairo is told about it before
        // drawing; the flush afterwards completes its work before the next direct access.
        cairo_surface_mark_dirty(surface_);
        prepare_cairo_text(v);
        std::vector<cairo_glyph_t>& moved = moved_glyphs();
        moved.clear();
        for (int32_t k = 0; k < count; ++k) {
            // Cairo places glyphs by their baseline while corners are top-left, hence the ascent:
            // a corner at y = 20 with ascent 9 gives baseline 29. Adding in double avoids 32-bit
            // overflow.
            const double dx = corners[k].x, dy = static_cast<double>(corners[k].y) + ascent;
            for (const cairo_glyph_t& g : t.glyphs) moved.push_back(cairo_glyph_t{g.index, g.x + dx, g.y + dy});
        }
        cairo_show_glyphs(cr_, moved.data(), static_cast<int>(moved.size()));
        cairo_surface_flush(surface_);
    }
    const uint32_t rgb = rgb_from_colorref(text_colour_);
    for (int32_t k = 0; k < count; ++k) {
        const int64_t x = corners[k].x, y = corners[k].y;
        // With y = 20 and ascent 9 the underline is row 30. The strike-out is row 27, as 9 * 3 /
        // 10 truncates to 2. `hspan` does its own clipping, so these lines need no visibility
        // test.
        if (font_style_ & font_underline) hspan(x, x + width, y + ascent + 1, rgb);
        if (font_style_ & font_strikeout) hspan(x, x + width, y + ascent - (ascent * 3) / 10, rgb);
    }
}

void device_context::text_out(int32_t x, int32_t y, std::string_view text) {
    if (!prepare_font()) return;
    const text_layout& t = layout(text);
    if (t.utf8.empty()) return;
    const int32_t width = t.width;
    const int32_t cell = static_cast<int32_t>(font_height_);
    const int32_t ascent = static_cast<int32_t>(font_ascent_);

    if (bk_mode_ == bk_mode::opaque) {
        const uint32_t bk = rgb_from_colorref(bk_colour_);
        // The box goes down before the glyphs so that they stay on top; it covers the advance
        // width and rows y..y + cell - 1.
        for (int32_t r = 0; r < cell; ++r) hspan(x, int64_t{x} + width, int64_t{y} + r, bk);
    }

    const rect v = visible();
    if (v.right > v.left && v.bottom > v.top) {
        cairo_surface_mark_dirty(surface_);
        prepare_cairo_text(v);
        if (t.movable) {
            // The glyphs laid out once, moved to this origin.
            std::vector<cairo_glyph_t>& moved = moved_glyphs();
            moved.assign(t.glyphs.begin(), t.glyphs.end());
            const double dx = x, dy = static_cast<double>(y) + ascent;
            for (cairo_glyph_t& g : moved) {
                g.x += dx;
                g.y += dy;
            }
            cairo_show_glyphs(cr_, moved.data(), static_cast<int>(moved.size()));
        } else {
            cairo_move_to(cr_, x, static_cast<double>(y) + ascent);
            cairo_show_text(cr_, t.utf8.c_str());
            // `cairo_show_text` leaves a current point after the text; clearing it keeps it out of
            // later paths.
            cairo_new_path(cr_);
        }
        cairo_surface_flush(surface_);
    }

    const uint32_t rgb = rgb_from_colorref(text_colour_);
    if (font_style_ & font_underline) hspan(x, int64_t{x} + width, int64_t{y} + ascent + 1, rgb);
    if (font_style_ & font_strikeout) hspan(x, int64_t{x} + width, int64_t{y} + ascent - (ascent * 3) / 10, rgb);
}

}  // namespace plat::gdi
