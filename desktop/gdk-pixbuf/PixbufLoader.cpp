// The gdk-pixbuf loader: GTK programs (image viewers, file choosers, the
// pixbuf thumbnailer) open a design as a picture at the size they ask for.
// It runs inside the host program: every failure is a GError, never an
// exception or an abort, and memory is bounded before anything is drawn.
// Loaders are handed no GCancellable; a host that pushes one as the thread's
// current cancellable (g_cancellable_push_current) stops the drawing with it,
// and the thumbnails' time limit stops it otherwise.

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND
#include <gio/gio.h>

#include "api/Files.h"
#include "api/Thumbnail.h"
#include "desktop/DesktopTypes.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

using namespace draw3d;

namespace {

struct Load {
    GdkPixbufModuleSizeFunc size;
    GdkPixbufModulePreparedFunc prepared;
    GdkPixbufModuleUpdatedFunc updated;
    gpointer caller;
    std::vector<unsigned char> bytes;
};

void setError(GError** error, GdkPixbufError code, const char* message)
{
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message);
}

gpointer beginLoad(GdkPixbufModuleSizeFunc size, GdkPixbufModulePreparedFunc prepared,
                   GdkPixbufModuleUpdatedFunc updated, gpointer caller, GError** error)
{
    Load* load = new (std::nothrow) Load{size, prepared, updated, caller, {}};
    if (load == nullptr) {
        setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "not enough memory to read a design");
    }
    return load;
}

gboolean loadIncrement(gpointer context, const guchar* bytes, guint count, GError** error)
{
    Load* load = static_cast<Load*>(context);
    if (load->bytes.size() + count > kMaxInputBytes) {
        setError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "the file is too large for a design");
        return FALSE;
    }
    try {
        load->bytes.insert(load->bytes.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "not enough memory to read the design");
        return FALSE;
    }
    return TRUE;
}

// The pixels, straight alpha, into a pixbuf of their size.
GdkPixbuf* pixbufOf(const DrawBuffer& pixels)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, pixels.getWidth(), pixels.getHeight());
    if (pixbuf == nullptr) {
        return nullptr;
    }
    guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < pixels.getHeight(); ++y) {
        const _DRAWRGBAQUAD* from = pixels.getPixels() + static_cast<std::size_t>(y) * pixels.getWidth();
        guchar* to = rows + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < pixels.getWidth(); ++x) {
            to[4 * x] = from[x].red;
            to[4 * x + 1] = from[x].green;
            to[4 * x + 2] = from[x].blue;
            to[4 * x + 3] = from[x].alpha;
        }
    }
    return pixbuf;
}

gboolean stopLoad(gpointer context, GError** error)
{
    const std::unique_ptr<Load> load(static_cast<Load*>(context));
    try {
        // The loader is not told the file's name: the content says the format.
        DesignThumbnail thumbnail(load->bytes, std::string(), "the design", kThumbnailMemoryLimit);
        // g_cancellable_is_cancelled may be asked from any thread.
        GCancellable* cancellable = g_cancellable_get_current();
        if (cancellable != nullptr) {
            thumbnail.stopWhen([cancellable] { return g_cancellable_is_cancelled(cancellable) != FALSE; });
        }
        const Box natural = thumbnail.naturalSize();
        int width = natural.width;
        int height = natural.height;
        if (load->size != nullptr) {
            load->size(&width, &height, load->caller);
        }
        if (width <= 0 || height <= 0) {
            // The caller wanted the size alone.
            return TRUE;
        }
        const Picture picture = thumbnail.drawAtSize(Box{width, height});
        GdkPixbuf* pixbuf = pixbufOf(picture.pixels);
        if (pixbuf == nullptr) {
            setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "not enough memory for the picture");
            return FALSE;
        }
        if (load->prepared != nullptr) {
            load->prepared(pixbuf, nullptr, load->caller);
        }
        if (load->updated != nullptr) {
            load->updated(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), load->caller);
        }
        g_object_unref(pixbuf);
        return TRUE;
    } catch (const ThumbnailStopped& failure) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CANCELLED, failure.what());
    } catch (const ThumbnailError& failure) {
        setError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, failure.what());
    } catch (const std::bad_alloc&) {
        setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "not enough memory to draw the design");
    } catch (const std::exception& failure) {
        setError(error, GDK_PIXBUF_ERROR_FAILED, failure.what());
    }
    return FALSE;
}

// The signatures of the formats that have one, for gdk-pixbuf's own
// sniffing; mask 'z' is a zero byte.
GdkPixbufModulePattern kSignatures[] = {
    {const_cast<char*>("#PES"), nullptr, 100},   {const_cast<char*>("#PEC"), nullptr, 100},
    {const_cast<char*>("#PHB"), nullptr, 100},   {const_cast<char*>("#PHC"), nullptr, 100},
    {const_cast<char*>("#PMV"), nullptr, 100},   {const_cast<char*>("%vsm%"), nullptr, 100},
    {const_cast<char*>("%Vp4%"), nullptr, 100},  {const_cast<char*>("%spx%"), nullptr, 100},
    {const_cast<char*>("JEMD"), nullptr, 100},   {const_cast<char*>("HSING"), nullptr, 100},
    {const_cast<char*>("[\xaf\xc8z"), const_cast<char*>("   z"), 100},
    {const_cast<char*>("]\xfc\xc8z"), const_cast<char*>("   z"), 100},
    {const_cast<char*>("]\xfc\x90\x01"), nullptr, 100},
    {const_cast<char*>("LA:"), nullptr, 50},     {nullptr, nullptr, 0},
};

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module)
{
    module->begin_load = beginLoad;
    module->stop_load = stopLoad;
    module->load_increment = loadIncrement;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info)
{
    info->name = const_cast<gchar*>("draw3d");
    info->signature = kSignatures;
    info->description = const_cast<gchar*>("Embroidery design");
    info->mime_types = const_cast<gchar**>(kDesktopMimeTypes);
    info->extensions = const_cast<gchar**>(kDesktopExtensions);
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<gchar*>("LGPL");
}

}
