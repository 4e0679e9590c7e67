// A device context over a 32-bit pixel buffer: the stand-in for the graphics
// device interface the engine was written against.
//
// Pixels: a cairo image surface in CAIRO_FORMAT_RGB24, one uint32_t per
// pixel, 0x00RRGGBB, rows top-down (`stride()` bytes apart).  Colours given
// to this class are COLORREF values 0x00BBGGRR and are converted here.
//
// Drawing rules (those of the interface it stands in for):
// - pens are cosmetic, one pixel wide, solid;
// - `line_to` does not paint the end pixel; the current position moves there;
// - `rectangle` covers columns left..right-1 and rows top..bottom-1: the
//   outermost ring in the pen, the inside in the brush;
// - `ellipse` fits the same box; `polygon` fills by the alternate (even-odd)
//   rule, then outlines in the pen;
// - hatched brushes are 8x8 patterns aligned to the surface origin; their
//   gaps are left alone in transparent background mode and painted in the
//   background colour in opaque mode;
// - text: Liberation Sans with an 11-pixel cell (ascent + descent), anchored
//   at its top-left corner, bytes 1..255 taken as Latin-1, drawn without
//   antialiasing so every text pixel is exactly the text colour;
// - one clipping rectangle limits everything (and the surface itself).
//
// Lines, rectangles, ellipses and polygons are rasterised by our own integer
// code; only text goes through cairo.
//
// Ownership and threads: the owner (the host) creates one per window and
// frees it; the engine only draws on it.  One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace plat::gdi {

// COLORREF 0x00BBGGRR <-> pixel 0x00RRGGBB.
constexpr uint32_t rgb_from_colorref(uint32_t c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr uint32_t colorref_from_rgb(uint32_t p) { return rgb_from_colorref(p); }

// A pixel 0x00RRGGBB in a host bitmap of 15 (5-5-5) or 16 (5-6-5) bits a
// pixel and back; the low bits a narrower channel drops come back as 0.
constexpr uint16_t pixel_to_16(uint32_t rgb, int32_t depth) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (depth == 15) return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
constexpr uint32_t pixel_from_16(uint16_t p, int32_t depth) {
    const uint32_t r = ((depth == 15 ? p >> 10 : p >> 11) & 0x1F) << 3;
    const uint32_t g = depth == 15 ? ((p >> 5) & 0x1F) << 3 : ((p >> 5) & 0x3F) << 2;
    const uint32_t b = (p & 0x1F) << 3;
    return (r << 16) | (g << 8) | b;
}

// Sets pixels first..last-1 to `rgb`.  Wide spans are the bulk of a
// window's repaint (backgrounds, panels, table rows): they are stored 16
// bytes at a time instead of one pixel at a time.
inline void fill_pixels(uint32_t* first, uint32_t* last, uint32_t rgb) {
    typedef uint32_t block __attribute__((vector_size(16)));
    const block b = {rgb, rgb, rgb, rgb};
    for (; last - first >= 16; first += 16) {
        __builtin_memcpy(first, &b, sizeof b);
        __builtin_memcpy(first + 4, &b, sizeof b);
        __builtin_memcpy(first + 8, &b, sizeof b);
        __builtin_memcpy(first + 12, &b, sizeof b);
    }
    for (; last - first >= 4; first += 4) __builtin_memcpy(first, &b, sizeof b);
    for (; first < last; ++first) *first = rgb;
}

struct point {
    int32_t x;
    int32_t y;
};

struct rect {
    int32_t left;
    int32_t top;
    int32_t right;   // exclusive
    int32_t bottom;  // exclusive
};

enum class hatch_style { horizontal, vertical, fdiagonal, bdiagonal, cross, diagcross };

// A cosmetic one-pixel solid pen.
struct pen {
    uint32_t colour = 0;  // COLORREF
};

struct brush {
    enum class kind { solid, null, hatched };
    kind type = kind::solid;
    uint32_t colour = 0xFFFFFF;  // COLORREF
    hatch_style hatch = hatch_style::cross;
};

pen create_pen(uint32_t colour);
brush create_solid_brush(uint32_t colour);
brush create_null_brush(uint32_t colour);
brush create_hatch_brush(hatch_style hatch, uint32_t colour);

// Hatch pattern bit of pixel (x, y) in surface coordinates.
bool hatch_bit(hatch_style hatch, int32_t x, int32_t y);

enum class bk_mode { transparent, opaque };

// Font style bits.
enum : uint32_t { font_bold = 1, font_italic = 2, font_underline = 4, font_strikeout = 8 };

class device_context {
public:
    // A white surface of the given size (sizes below 1 become 1).
    device_context(int32_t width, int32_t height);
    ~device_context();
    device_context(const device_context&) = delete;
    device_context& operator=(const device_context&) = delete;

    // A new white surface of the given size; the drawing state (pen, brush,
    // colours, font, clip) is kept.  False, keeping the old surface, when it
    // cannot be allocated.
    bool resize(int32_t width, int32_t height);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t stride() const;  // bytes between rows

    // ---- pixels (0x00RRGGBB) -----------------------------------------------
    // Reads and writes ignore the clip; outside the surface a read gives 0
    // and a write does nothing.
    uint32_t pixel(int32_t x, int32_t y) const;
    void set_pixel(int32_t x, int32_t y, uint32_t rgb);
    uint32_t* row(int32_t y);  // null outside the surface
    const uint32_t* row(int32_t y) const;
    // Fills the whole surface with a COLORREF (no clip).
    void clear(uint32_t colour);
    // Copies columns left..right-1, rows top..bottom-1 to/from `pixels`
    // ((right - left) a row, no padding).  Pixels outside the surface read
    // as 0 and are not written.  Nothing for an empty rectangle.
    void copy_out(const rect& r, uint32_t* pixels) const;
    void copy_in(const rect& r, const uint32_t* pixels);
    // The cairo surface (for the host's own painting and for images).
    cairo_surface_t* surface() const { return surface_; }
    // Writes the surface as a PNG file through a temporary file in the same
    // folder; false when any step fails (the old file is left).
    bool write_png(const char* path) const;

    // ---- state --------------------------------------------------------------
    // Each select returns the previous object.
    pen select_pen(const pen& p);
    brush select_brush(const brush& b);
    const pen& current_pen() const { return pen_; }
    const brush& current_brush() const { return brush_; }
    uint32_t set_text_colour(uint32_t colour);  // returns the previous
    uint32_t text_colour() const { return text_colour_; }
    uint32_t set_bk_colour(uint32_t colour);
    bk_mode set_bk_mode(bk_mode mode);
    bk_mode background_mode() const { return bk_mode_; }
    // Low four bits: bold, italic, underline, strike-out.
    void set_font_style(uint32_t bits);
    uint32_t font_style() const { return font_style_; }

    // One clipping rectangle (exclusive right and bottom), or none.
    void set_clip(const rect& r);
    void clear_clip();
    // True and the rectangle when a clip is set.
    bool get_clip(rect* r) const;

    // ---- drawing --------------------------------------------------------------
    void move_to(int32_t x, int32_t y);
    point current_position() const { return position_; }
    void line_to(int32_t x, int32_t y);
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void polygon(const point* points, int32_t count);
    // Text with its top-left corner at (x, y).
    void text_out(int32_t x, int32_t y, std::string_view text);
    // The same as `text_out` at each of `count` corners in turn (a halo, a
    // doubled stroke), drawn together when that paints the same pixels.
    void text_out_copies(const point* corners, int32_t count, std::string_view text);
    // Width in pixels of `text` in the current font (the advance the drawing
    // uses, so that text drawn after it starts where this ends).
    int32_t text_width(std::string_view text);
    // Height of a text cell (ascent + descent) in the current font.
    int32_t text_height();

private:
    bool allocate(int32_t width, int32_t height);
    void release();
    void plot(int64_t x, int64_t y, uint32_t rgb);
    // Spans cover x0..x1-1; all three are cut to the visible area.
    void hspan(int64_t x0, int64_t x1, int64_t y, uint32_t rgb);
    void brush_span(int64_t x0, int64_t x1, int64_t y);
    void draw_line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t rgb);
    bool prepare_font();
    struct text_layout;
    // The glyphs and advance of `text` in the current font (prepared).
    const text_layout& layout(std::string_view text);
    // Sets the clip and source colour of `cr_` for a text inside `v`.
    void prepare_cairo_text(const rect& v);
    rect visible() const { return visible_; }  // clip intersected with the surface
    void update_visible();
    uint32_t* row_at(int64_t y) { return reinterpret_cast<uint32_t*>(data_ + static_cast<size_t>(y) * pitch_); }

    cairo_surface_t* surface_ = nullptr;
    // The surface's pixels and row pitch, kept from its allocation so that
    // the rasterisers reach a row without asking cairo at every pixel.
    uint8_t* data_ = nullptr;
    size_t pitch_ = 0;
    rect visible_{0, 0, 0, 0};
    cairo_t* cr_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    pen pen_{};
    brush brush_{};
    uint32_t text_colour_ = 0;
    uint32_t bk_colour_ = 0xFFFFFF;
    bk_mode bk_mode_ = bk_mode::opaque;
    uint32_t font_style_ = 0;
    uint32_t font_ready_ = 0xFFFFFFFFu;  // style the cairo font is set up for
    // The last text laid out: painters draw one text several times in a
    // row (halos, doubled strokes), each time only moved.
    std::unique_ptr<text_layout> layout_;
    // The clip and the source colour (COLORREF, or all ones for none)
    // set in `cr_` by the last text.
    bool cairo_clip_set_ = false;
    rect cairo_clip_{0, 0, 0, 0};
    uint32_t cairo_source_ = 0xFFFFFFFFu;
    double font_ascent_ = 0;
    double font_height_ = 0;
    bool clipped_ = false;
    rect clip_{0, 0, 0, 0};
    point position_{0, 0};
};

}  // namespace plat::gdi
