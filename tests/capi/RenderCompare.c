/* Renders a design through the C interface and compares the pixels, one by
 * one, with a picture the draw3d command wrote with the same options.
 *
 *     RenderCompare PICTURE.png DESIGN|demo [command options...]
 *
 * With --width or --scale, or neither, the size and view come from
 * draw3d_picture_size, as the command works them out.
 *
 * Then it writes the pixels as a PNG file with the command's physical size
 * beside the command's picture, which must be the same file byte for byte.
 * Exit status 0 when everything is the same; the first difference is
 * printed otherwise. Only plain C99 and the library's C header are used.
 * On Windows, where no libpng is at hand, the files alone are compared: both
 * come from the system's encoder, so equal files mean equal pixels. */
#include <draw3d/draw3d_c.h>

#ifndef _WIN32
#include <png.h>
#endif

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The size of main's palette array and the limit parsePalette stops at. parsePalette gets only a
   pointer, so the two hold together just because both use this number. */
#define MOST_COLOURS 64

/* Returns 1 so that main can hand it straight back as the exit status. The loaders call it only to
   print, since they report failure with 0. A NULL detail leaves out the colon as well. */
static int fail(const char *what, const char *detail)
{
    fprintf(stderr, "RenderCompare: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    return 1;
}

/* Takes six characters that strtoul reads to their end in base 16, with or without a leading #:
   both "#ff8000" and "ff8000" give 0xff8000. Returns 1 on success. *colour is written before the
   end is checked, so its value counts only when 1 comes back. */
static int parseColour(const char *text, uint32_t *colour)
{
    char *end = NULL;
    if (text[0] == '#') {
        ++text;
    }
    if (strlen(text) != 6) {
        return 0;
    }
    *colour = (uint32_t)strtoul(text, &end, 16);
    return *end == '\0';
}

/* Splits the list in place: strtok puts a terminator over each comma it stops at, so the text must
   be writable, as the strings of argv are. "ff0000,00ff00" leaves *count at 2. An empty list, or
   one bad colour, gives 0. */
static int parsePalette(char *text, uint32_t *colours, int *count)
{
    char *item = strtok(text, ",");
    *count = 0;
    /* The count is tested before colours[*count] is written, so the last slot used is 63. Colours
       after the 64th are left unread and are not an error. */
    while (item != NULL && *count < MOST_COLOURS) {
        if (!parseColour(item, &colours[*count])) {
            return 0;
        }
        ++*count;
        item = strtok(NULL, ",");
    }
    return *count > 0;
}

/* The command's options that map onto draw3d_options; returns 0 on an
 * option it does not know. */
static int parseOptions(int argc, char **argv, draw3d_options *options, int *width, int *height,
                        double *pixelsPerMm, uint32_t *palette, const char **colours)
{
    int i;
    for (i = 0; i < argc; ++i) {
        const char *name = argv[i];
        /* Looked up before it is known whether the option takes a value. The plain switches below
           ignore it and continue, so the argument after them is read as the next option. */
        char *value = i + 1 < argc ? argv[i + 1] : NULL;
        if (strcmp(name, "--flat-when-thin") == 0) {
            options->flat_when_thin = 1;
            continue;
        }
        if (strcmp(name, "--jumps-as-sequins") == 0) {
            options->jumps_as_sequins = 1;
            continue;
        }
        if (strcmp(name, "--random-variation") == 0) {
            options->random_variation = 1;
            continue;
        }
        if (strcmp(name, "--mask") == 0) {
            options->mask_mode = 1;
            continue;
        }
        if (strcmp(name, "--ghost") == 0) {
            options->ghost_mode = 1;
            continue;
        }
        if (strcmp(name, "--shadow") == 0) {
            options->shadow = 1;
            continue;
        }
        /* From here on an option needs a value, so one that stands last on the line is refused. */
        if (value == NULL) {
            return 0;
        }
        /* Steps onto the value, and the loop's own step then goes past it: with "--seed 5 --mask"
           i goes from 0 to 1 here, and to 2 for --mask. */
        ++i;
        if (strcmp(name, "--size") == 0) {
            /* "400x300" fills both numbers. This is the only option that sets the height, which is
               how main knows that the size need not be worked out. */
            if (sscanf(value, "%dx%d", width, height) != 2) {
                return 0;
            }
        } else if (strcmp(name, "--colours") == 0) {
            *colours = value;
        } else if (strcmp(name, "--width") == 0) {
            *width = atoi(value);
        } else if (strcmp(name, "--scale") == 0) {
            *pixelsPerMm = atof(value);
        } else if (strcmp(name, "--background") == 0) {
            if (strcmp(value, "none") == 0) {
                options->transparent = 1;
            } else if (strlen(value) == 9 && value[0] == '#') {
                /* #rrggbbaa: the colour and how opaque it is. */
                char alpha[3] = {value[7], value[8], '\0'};
                /* parseColour accepts only six digits, so the "#rrggbb" part is copied out and
                   terminated by itself. "#ff000080" gives the background 0xff0000 and the opacity
                   128 / 255, about 0.502. */
                char colour[8];
                memcpy(colour, value, 7);
                colour[7] = '\0';
                if (!parseColour(colour, &options->background)) {
                    return 0;
                }
                options->background_opacity = (double)strtoul(alpha, NULL, 16) / 255.0;
            } else if (!parseColour(value, &options->background)) {
                return 0;
            }
        } else if (strcmp(name, "--entry") == 0) {
            options->entry = strcmp(value, "cdc") == 0 ? DRAW3D_ENTRY_CDC : DRAW3D_ENTRY_BUILD;
        } else if (strcmp(name, "--view") == 0) {
            options->has_view = 1;
            if (sscanf(value, "%lf,%lf,%lf,%lf", &options->view_x0, &options->view_y0, &options->view_x1,
                       &options->view_y1) != 4) {
                return 0;
            }
        } else if (strcmp(name, "--palette") == 0) {
            if (!parsePalette(value, palette, &options->palette_count)) {
                return 0;
            }
            /* Only the pointer is stored, so the caller's array has to last as long as the options
               are used. parsePalette has already set palette_count. */
            options->palette = palette;
        } else if (strcmp(name, "--thread-width") == 0) {
            options->thread_width = atof(value);
        } else if (strcmp(name, "--min-thread-px") == 0) {
            options->min_thread_px = atoi(value);
        } else if (strcmp(name, "--max-thread-px") == 0) {
            options->max_thread_px = atoi(value);
        } else if (strcmp(name, "--flat-thread-px") == 0) {
            options->flat_thread_px = atoi(value);
        } else if (strcmp(name, "--max-stitch-length") == 0) {
            options->max_stitch_length = atoi(value);
        } else if (strcmp(name, "--jumps-per-trim") == 0) {
            options->jumps_per_trim = atoi(value);
        } else if (strcmp(name, "--seed") == 0) {
            /* Set apart from the number itself, so that --seed 0 counts as a seed given. */
            options->has_seed = 1;
            options->seed = (uint32_t)strtoul(value, NULL, 10);
        } else if (strcmp(name, "--mask-color") == 0) {
            if (!parseColour(value, &options->mask_color)) {
                return 0;
            }
        } else if (strcmp(name, "--ghost-color") == 0) {
            if (!parseColour(value, &options->ghost_color)) {
                return 0;
            }
        } else if (strcmp(name, "--margin") == 0) {
            options->margin = atoi(value);
        } else if (strcmp(name, "--look") == 0) {
            options->look = strcmp(value, "realistic") == 0 ? DRAW3D_LOOK_REALISTIC : DRAW3D_LOOK_EXACT;
        } else if (strcmp(name, "--light") == 0) {
            options->light = strcmp(value, "none") == 0 ? DRAW3D_LIGHT_NONE : atof(value);
        } else if (strcmp(name, "--supersample") == 0) {
            options->supersample = strcmp(value, "auto") == 0 ? DRAW3D_SUPERSAMPLE_AUTO : atoi(value);
        } else if (strcmp(name, "--fabric") == 0) {
            /* NAME or NAME:#rrggbb */
            const char *colon = strchr(value, ':');
            /* The name is measured up to the colon, and the length is compared together with the
               letters, so "linens" does not pass for linen. "felt:#336699" has length 4, and the
               colour is read from the character after the colon. */
            const size_t length = colon != NULL ? (size_t)(colon - value) : strlen(value);
            if (length == 5 && strncmp(value, "linen", 5) == 0) {
                options->fabric = DRAW3D_FABRIC_LINEN;
            } else if (length == 5 && strncmp(value, "twill", 5) == 0) {
                options->fabric = DRAW3D_FABRIC_TWILL;
            } else if (length == 4 && strncmp(value, "felt", 4) == 0) {
                options->fabric = DRAW3D_FABRIC_FELT;
            } else {
                return 0;
            }
            if (colon != NULL) {
                options->has_fabric_color = 1;
                if (!parseColour(colon + 1, &options->fabric_color)) {
                    return 0;
                }
            }
        } else if (strcmp(name, "--shadow-offset") == 0) {
            /* Each of the three options that shape the shadow also switches it on, so --shadow
               need not be given beside them. */
            options->shadow = 1;
            if (sscanf(value, "%d,%d", &options->shadow_offset_x, &options->shadow_offset_y) != 2) {
                return 0;
            }
        } else if (strcmp(name, "--shadow-blur") == 0) {
            options->shadow = 1;
            options->shadow_blur = atoi(value);
        } else if (strcmp(name, "--shadow-opacity") == 0) {
            options->shadow = 1;
            options->shadow_opacity = atof(value);
        } else if (strcmp(name, "--until") == 0) {
            options->until_stitch = atoi(value);
        } else if (strcmp(name, "--until-block") == 0) {
            options->until_block = atoi(value);
        } else {
            return 0;
        }
    }
    return 1;
}

/* Returns a block the caller must free, or NULL when the file cannot be opened, measured or read,
   or memory runs out. *size can be set even when NULL is returned, after a short read for example,
   so callers test the pointer first. */
static unsigned char *readWholeFile(const char *path, size_t *size)
{
    FILE *file = fopen(path, "rb");
    unsigned char *bytes = NULL;
    long length;
    if (file == NULL) {
        return NULL;
    }
    if (fseek(file, 0, SEEK_END) == 0 && (length = ftell(file)) >= 0 && fseek(file, 0, SEEK_SET) == 0) {
        /* The extra byte keeps the request above zero for an empty file. malloc(0) may return
           NULL, which the callers would take for a failed read. */
        bytes = (unsigned char *)malloc((size_t)length + 1);
        if (bytes != NULL && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
            free(bytes);
            bytes = NULL;
        }
        *size = (size_t)length;
    }
    fclose(file);
    return bytes;
}

/* Returns 1 on success and 0 on failure, the reverse of fail. On success the caller owns *design.
   The file's bytes are freed right after the read, so the design must not depend on them later. */
static int loadDesign(const char *path, draw3d_design **design)
{
    char message[512];
    size_t size = 0;
    unsigned char *bytes;
    int code;
    if (strcmp(path, "demo") == 0) {
        code = draw3d_demo(design);
        if (code != DRAW3D_OK) {
            fail("draw3d_demo failed", draw3d_error_text(code));
        }
        return code == DRAW3D_OK;
    }
    bytes = readWholeFile(path, &size);
    if (bytes == NULL) {
        fail("cannot read", path);
        return 0;
    }
    code = draw3d_read(bytes, size, path, design, message, sizeof message);
    free(bytes);
    if (code != DRAW3D_OK) {
        fail("draw3d_read failed", message);
    }
    return code == DRAW3D_OK;
}

/* The threads of a thread-colour file, as the command's --colours gives them. */
static int loadColours(const char *path, draw3d_design *design)
{
    char message[512];
    size_t size = 0;
    unsigned char *bytes = readWholeFile(path, &size);
    int code;
    if (bytes == NULL) {
        fail("cannot read", path);
        return 0;
    }
    code = draw3d_read_threads(design, bytes, size, path, message, sizeof message);
    free(bytes);
    if (code != DRAW3D_OK) {
        fail("draw3d_read_threads failed", message);
    }
    return code == DRAW3D_OK;
}

/* Writes our pixels as the command would and compares the file with its. */
static int writeAndCompare(const char *picture, const draw3d_design *design, const draw3d_options *options,
                           const unsigned char *rgba, int width, int height, ptrdiff_t stride)
{
    char path[4096];
    size_t ourSize = 0;
    size_t theirSize = 0;
    unsigned char *ourBytes;
    unsigned char *theirBytes;
    uint32_t x = 0;
    uint32_t y = 0;
    /* The code picks the writer: with DRAW3D_OK the density goes into the file, with
       DRAW3D_ERROR_OPTIONS the PNG is written without one, and another code is a failure. The
       writer's own result then replaces the code, so the one check below covers both steps. */
    int code = draw3d_pixels_per_metre(design, options, width, height, &x, &y);
    int same;
    /* For "out.png" this is "out.png.c.png". The file is not removed afterwards, so it can be
       looked at when the comparison fails. */
    snprintf(path, sizeof path, "%s.c.png", picture);
    if (code == DRAW3D_OK) {
        code = draw3d_write_png_density(path, rgba, width, height, stride, x, y);
    } else if (code == DRAW3D_ERROR_OPTIONS) {
        code = draw3d_write_png(path, rgba, width, height, stride);
    }
    if (code != DRAW3D_OK) {
        return fail("writing the picture failed", draw3d_error_text(code));
    }
    ourBytes = readWholeFile(path, &ourSize);
    theirBytes = readWholeFile(picture, &theirSize);
    /* The pointers and sizes are tested first, so memcmp never gets NULL or reads beyond the
       shorter file. */
    same = ourBytes != NULL && theirBytes != NULL && ourSize == theirSize && memcmp(ourBytes, theirBytes, ourSize) == 0;
    free(ourBytes);
    free(theirBytes);
    return same ? 0 : fail("the PNG file differs from the command's", path);
}

int main(int argc, char **argv)
{
    /* options.palette points here once --palette is given, and the options are used up to the last
       comparison. */
    static uint32_t palette[MOST_COLOURS];
    draw3d_options options;
    draw3d_design *design = NULL;
#ifndef _WIN32
    png_image image;
#endif
    /* Both buffers start as NULL so that the code at done can free them from wherever it is
       reached; free does nothing with NULL. */
    unsigned char *ours = NULL;
    unsigned char *theirs = NULL;
    int width = 0;
    int height = 0;
    double pixelsPerMm = 0.0;
    const char *colours = NULL;
    /* Failure is assumed until the pixel comparison begins, so a jump to done before that exits
       with 1. */
    int status = 1;
    ptrdiff_t stride;
    int code;
    int y;

    if (argc < 3) {
        return fail("usage: RenderCompare PICTURE.png DESIGN|demo [options...]", NULL);
    }
    /* The defaults come first because parseOptions writes only the fields whose options are given. */
    draw3d_default_options(&options);
    if (!parseOptions(argc - 3, argv + 3, &options, &width, &height, &pixelsPerMm, palette, &colours)) {
        return fail("options not understood", NULL);
    }
    if (!loadDesign(argv[2], &design)) {
        return 1;
    }
    if (colours != NULL && !loadColours(colours, design)) {
        draw3d_free(design);
        return 1;
    }
    /* The height is still 0 unless --size was given. The width and the scale are passed on as they
       are, each 0 when its option is absent. The view that comes back goes into the options, so
       that the rendering uses the same view the size was worked out for. */
    if (height == 0) {
        double view[4];
        code = draw3d_picture_size(design, &options, width, pixelsPerMm, &width, &height, view);
        if (code != DRAW3D_OK) {
            fail("draw3d_picture_size failed", draw3d_error_text(code));
            goto done;
        }
        options.has_view = 1;
        options.view_x0 = view[0];
        options.view_y0 = view[1];
        options.view_x1 = view[2];
        options.view_y1 = view[3];
    }
    /* A stride with a gap after each row, which must be left alone. */
    stride = (ptrdiff_t)width * 4 + 12;
    ours = (unsigned char *)malloc((size_t)stride * (size_t)height);
#ifndef _WIN32
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
#endif
    if (ours == NULL) {
        fail("out of memory", NULL);
        goto done;
    }
    /* A known value in every byte shows afterwards whether the gap was written. At a width of 100
       the stride is 412, and bytes 400 to 411 of each row must still be 0xA5. */
    memset(ours, 0xA5, (size_t)stride * (size_t)height);
    code = draw3d_render(design, &options, width, height, ours, stride);
    if (code != DRAW3D_OK) {
        fail("draw3d_render failed", draw3d_error_text(code));
        goto done;
    }
#ifdef _WIN32
    status = 0;
    /* Only the gaps are looked at here; the picture itself is judged by writeAndCompare. */
    for (y = 0; y < height && status == 0; ++y) {
        const unsigned char *row = ours + (ptrdiff_t)y * stride;
        int x;
        for (x = width * 4; x < stride && status == 0; ++x) {
            if (row[x] != 0xA5) {
                fprintf(stderr, "RenderCompare: row %d written beyond its pixels\n", y);
                status = 1;
            }
        }
    }
#else
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        fail("cannot read the command's picture", image.message);
        goto done;
    }
    /* Set after the header is read and before the pixels are: libpng converts to this format, and
       PNG_IMAGE_SIZE works out the buffer from it at four bytes a pixel. */
    image.format = PNG_FORMAT_RGBA;
    if ((int)image.width != width || (int)image.height != height) {
        fprintf(stderr, "RenderCompare: the command's picture is %ux%u, not %dx%d\n", image.width, image.height,
                width, height);
        /* png_image_finish_read would release what libpng holds for the image, but this path
           leaves before calling it. */
        png_image_free(&image);
        goto done;
    }
    theirs = (unsigned char *)malloc(PNG_IMAGE_SIZE(image));
    if (theirs == NULL || !png_image_finish_read(&image, NULL, theirs, 0, NULL)) {
        fail("cannot decode the command's picture", image.message);
        goto done;
    }
    status = 0;
    for (y = 0; y < height && status == 0; ++y) {
        const unsigned char *row = ours + (ptrdiff_t)y * stride;
        /* The row stride of 0 given to libpng means rows packed without a gap, so their rows start
           every width * 4 bytes and ours every stride bytes. */
        const unsigned char *expected = theirs + (size_t)y * (size_t)width * 4;
        int x;
        for (x = 0; x < width * 4; ++x) {
            if (row[x] != expected[x]) {
                /* x counts bytes, not pixels: byte 10 of a row is channel 2, blue, of pixel 2. */
                fprintf(stderr, "RenderCompare: pixel (%d, %d) channel %d is %u, the command's %u\n", x / 4, y,
                        x % 4, row[x], expected[x]);
                status = 1;
                break;
            }
        }
        /* Passed over when a pixel of this row already differed, so that only the first difference
           is printed. */
        for (x = width * 4; x < stride && status == 0; ++x) {
            if (row[x] != 0xA5) {
                fprintf(stderr, "RenderCompare: row %d written beyond its pixels\n", y);
                status = 1;
            }
        }
    }
#endif
    /* The files are compared only once the check above has found nothing, so a failure from here
       concerns the written file. */
    if (status == 0) {
        status = writeAndCompare(argv[1], design, &options, ours, width, height, stride);
    }
done:
    free(theirs);
    free(ours);
    draw3d_free(design);
    return status;
}
