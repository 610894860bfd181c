#include "bench/Baselines.h"

#include <cairo.h>

#include <cmath>

namespace {

void setColour(cairo_t* cr, unsigned long colour)
{
    cairo_set_source_rgb(cr, static_cast<double>(colour & 0xFF) / 255.0,
                         static_cast<double>((colour >> 8) & 0xFF) / 255.0,
                         static_cast<double>((colour >> 16) & 0xFF) / 255.0);
}

}  // namespace

void strokeBandsWithCairo(const DrawList& list, DrawBuffer& picture)
{
    // Cairo's 32-bit pixels are blue, green, red, alpha in memory on a
    // little-endian machine, as the buffer's are. Its pixel centres lie at
    // half coordinates, the renderer's at whole ones: hence the half-pixel shift.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(picture.getPixels()), CAIRO_FORMAT_ARGB32, picture.getWidth(),
        picture.getHeight(), picture.getWidth() * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, 0.5, 0.5);
    cairo_set_line_width(cr, list.threadPixels);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (const Band& band : list.bands) {
        setColour(cr, band.colour);
        cairo_move_to(cr, band.x0, band.y0);
        cairo_line_to(cr, band.x1, band.y1);
        cairo_stroke(cr);
    }
    for (const Ring& ring : list.rings) {
        setColour(cr, ring.colour);
        cairo_new_sub_path(cr);
        cairo_arc(cr, ring.x, ring.y, ring.radius, 0.0, 2.0 * M_PI);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}
