#ifndef DRAW3D_C_H
#define DRAW3D_C_H

/*
 * draw3d, the C interface: read a machine-embroidery design, paint it as
 * shaded thread into a buffer of RGBA pixels, write the pixels as a PNG file.
 * It compiles as C99 and as C++ and makes exactly the pictures of the draw3d
 * command.
 *
 *     draw3d_design *design = NULL;
 *     char message[256];
 *     if (draw3d_read(bytes, size, "star.dst", &design, message, sizeof message) != 0) {
 *         fprintf(stderr, "%s\n", message);
 *         return 1;
 *     }
 *     draw3d_options options;
 *     draw3d_default_options(&options);
 *     unsigned char *rgba = malloc((size_t)640 * 480 * 4);
 *     int code = draw3d_render(design, &options, 640, 480, rgba, 640 * 4);
 *     if (code == 0)
 *         code = draw3d_write_png("star.png", rgba, 640, 480, 640 * 4);
 *     if (code != 0)
 *         fprintf(stderr, "%s\n", draw3d_error_text(code));
 *     free(rgba);
 *     draw3d_free(design);
 *
 * Results: every function that can fail returns 0 on success and one of the
 * DRAW3D_ERROR_ codes otherwise. A call that fails on its arguments writes
 * nothing through the pointers it was given (except that draw3d_read and
 * draw3d_read_threads put a message into message, and draw3d_read sets
 * *design to NULL, whenever those are usable).
 * No C++ exception and no longjmp leaves any of these functions.
 *
 * Threads: the library keeps no state between calls. Different designs may be
 * read, rendered and freed on different threads at once, and one design may be
 * rendered on several threads at once, since rendering only reads it; freeing a
 * design must not overlap any other call that uses it. Random lightness
 * variation draws on the C runtime's rand(): the library lets one such picture
 * at a time use it, so a seed always gives the same picture, but a caller's own
 * use of rand() on another thread meanwhile makes that picture unrepeatable.
 */

#include <stddef.h>
#include <stdint.h>

#include "platform/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The codes the functions return. */
enum {
    DRAW3D_OK = 0,
    /* A NULL pointer where one is not allowed, a size below 1, or an option
       value outside its range (as draw3d_options describes). */
    DRAW3D_ERROR_ARGUMENT = 1,
    /* options->struct_size is below sizeof(int) or larger than any
       draw3d_options this library knows (a caller built against a newer
       header than the library). */
    DRAW3D_ERROR_VERSION = 2,
    /* The picture has more than 65535 pixels a side or 2^28 pixels in all,
       or the device-context entry would need a buffer that large. */
    DRAW3D_ERROR_TOO_LARGE = 3,
    /* The stride is shorter than a row of pixels (4 bytes a pixel), or so
       long that stride * height does not fit in a ptrdiff_t. */
    DRAW3D_ERROR_STRIDE = 4,
    /* The bytes are not a design the readers can draw: no format recognised,
       the reader refused them, or no stitches. The message says which. */
    DRAW3D_ERROR_DESIGN = 5,
    /* The options ask for what this design cannot give: the device-context
       entry for a design without width or height, a scale for a design
       whose units are not known (for a scale or a physical size), mask or
       ghost with the device-context entry. */
    DRAW3D_ERROR_OPTIONS = 6,
    /* Memory ran out. */
    DRAW3D_ERROR_MEMORY = 7,
    /* The file could not be written; an older file of that name is kept. */
    DRAW3D_ERROR_FILE = 8,
    /* A failure the library did not foresee. */
    DRAW3D_ERROR_INTERNAL = 9,
    /* This build does not write the picture format asked for (see
       draw3d_picture_format_available). */
    DRAW3D_ERROR_UNAVAILABLE = 10,
    /* draw3d_cancel or draw3d_frames_cancel stopped the call; it wrote no
       pixels. */
    DRAW3D_ERROR_CANCELLED = 11
};

/* The two ways the library can draw: a renderer over the picture's buffer
   (the command's default), or its device-context entry, which opens a buffer
   over the design's whole extent (the command's --entry cdc). */
enum {
    DRAW3D_ENTRY_BUILD = 0,
    DRAW3D_ENTRY_CDC = 1
};

/* The looks of draw3d_options.look (--look). */
enum {
    DRAW3D_LOOK_EXACT = 0,
    DRAW3D_LOOK_REALISTIC = 1
};

/* How hard draw3d_write_png_with compresses (--compression): fast (what
   draw3d_write_png does), zlib's usual level, or the smallest file. */
enum {
    DRAW3D_COMPRESSION_FAST = 0,
    DRAW3D_COMPRESSION_DEFAULT = 1,
    DRAW3D_COMPRESSION_SMALL = 2
};

/* The grounds of draw3d_options.fabric (--fabric). */
enum {
    DRAW3D_FABRIC_NONE = 0,
    DRAW3D_FABRIC_LINEN = 1,
    DRAW3D_FABRIC_TWILL = 2,
    DRAW3D_FABRIC_FELT = 3
};

/* draw3d_options.supersample: as many times as the thread needs (--supersample auto). */
#define DRAW3D_SUPERSAMPLE_AUTO 0
/* draw3d_options.margin: a hundredth of the picture's longer side (--margin auto). */
#define DRAW3D_MARGIN_AUTO (-1)

/* draw3d_options.until_stitch and until_block: every stitch. */
#define DRAW3D_WHOLE_DESIGN (-1)
/* draw3d_options.light (--light): the look's own light (from the upper
   left in the realistic look, none in the exact one), or none. */
#define DRAW3D_LIGHT_LOOK 1000.0
#define DRAW3D_LIGHT_NONE (-1000.0)

/* draw3d_options.mask_color: chosen to show on the background (the command's
   default): black on a light background, white on a dark or transparent one. */
#define DRAW3D_COLOR_AUTO 0xFFFFFFFFu

/* A design as read: its stitches, threads, units and any warnings. Opaque. */
typedef struct draw3d_design draw3d_design;

/*
 * Every setting of a picture, as the command's options give them. Start from
 * draw3d_default_options, then change what is wanted. Colours are 0xRRGGBB.
 * Flags are off when 0 and on otherwise.
 *
 * Versions: struct_size is the size of the struct the caller was built with.
 * Fields are only ever added at the end, in groups that make the struct
 * larger by a multiple of 8 bytes, and are never removed or reordered; a
 * library reads the fields that lie wholly within struct_size and gives the
 * rest their defaults, so a caller built against an older header keeps
 * working with a newer library. A struct_size larger than the library knows
 * gives DRAW3D_ERROR_VERSION.
 */
typedef struct draw3d_options {
    int struct_size;

    /* The rectangle of the design to draw, in design units (the command's
       --view), when has_view is on: view_x1 above view_x0 and view_y1 above
       view_y0, all finite. Off (default): the extent of the sewn thread and
       sequins, grown by half the thread width and the largest sequin radius,
       then widened about its centre to the picture's shape inside the
       margin; with the device-context entry, exactly the extent of the
       stitch points. */
    int has_view;
    double view_x0;
    double view_y0;
    double view_x1;
    double view_y1;

    /* The colour the picture starts from (--background), default 0xFFFFFF;
       with transparent on, the picture starts transparent (--background none). */
    uint32_t background;
    int transparent;

    /* Thread colours instead of the design's own (--palette): palette_count
       colours at palette, repeated in turn over the design's colour indices.
       palette_count 0 (default): the design's threads, or a default set of
       distinct thread colours when the file has none. Only the first 256
       colours can ever be used. The library reads the colours during each
       call and keeps no pointer to them. */
    const uint32_t *palette;
    int palette_count;

    /* DRAW3D_ENTRY_BUILD (default) or DRAW3D_ENTRY_CDC (--entry). */
    int entry;

    /* Thread width in design units (--thread-width), finite and above 0,
       default 5. */
    double thread_width;
    /* Least and greatest width of thread on screen, pixels, 0 or more
       (--min-thread-px, --max-thread-px), default 2 and 20. */
    int min_thread_px;
    int max_thread_px;
    /* Thread of up to flat_thread_px pixels (0 or more, default 9) is drawn
       flat when flat_when_thin is on (--flat-thread-px, --flat-when-thin). */
    int flat_thread_px;
    int flat_when_thin;

    /* The longest stitch drawn, design units, 1 or more (--max-stitch-length);
       default 2147483647, every stitch. */
    int max_stitch_length;
    /* Jumps in a row that cut the thread, 0 (never) to 32767
       (--jumps-per-trim), default 3. */
    int jumps_per_trim;
    /* Jumps inside a sequin run drop sequins (--jumps-as-sequins). */
    int jumps_as_sequins;

    /* Vary the lightness at random (--random-variation) instead of by
       position; with has_seed on, rand() is seeded with seed first (--seed),
       so the picture repeats. */
    int random_variation;
    int has_seed;
    uint32_t seed;

    /* Mask and ghost modes and their colours (--mask, --mask-color, --ghost,
       --ghost-color); defaults off, DRAW3D_COLOR_AUTO and 0x808080. Ghost
       mode brings mask mode with it. The modes, and colours other than the
       defaults, need DRAW3D_ENTRY_BUILD. */
    int mask_mode;
    uint32_t mask_color;
    int ghost_mode;
    uint32_t ghost_color;

    /* The finish around the thread; the thread's own pixels
       are the renderer's wherever it covers a pixel wholly. */
    /* Pixels of room around the design when the view is its own extent and
       the entry is DRAW3D_ENTRY_BUILD, inside the picture's size, 0 or more
       (--margin), or DRAW3D_MARGIN_AUTO (default). */
    int margin;
    /* DRAW3D_LOOK_EXACT (default) or DRAW3D_LOOK_REALISTIC (--look): the
       realistic look draws each thread in the colour whose fill has the
       thread's colour, and sets supersample to DRAW3D_SUPERSAMPLE_AUTO (at
       least 2 times), max_thread_px to none, shadow on (set in millimetres)
       and fabric to linen where those fields, background,
       background_opacity and transparent are at their defaults. */
    int look;
    /* Drawn this many times larger and averaged in linear light, 1 to 4, or
       DRAW3D_SUPERSAMPLE_AUTO (--supersample, the default: as many times as
       thread thinner than min_thread_px needs, 1 where none is). */
    int supersample;
    /* A woven ground instead of the background (--fabric): one of
       DRAW3D_FABRIC_, default DRAW3D_FABRIC_NONE; in fabric_color
       (0xRRGGBB) when has_fabric_color is on, else in the weave's own. */
    int fabric;
    int has_fabric_color;
    uint32_t fabric_color;
    /* A soft shadow under the thread (--shadow), default off: offset in
       pixels, -1000 to 1000 each (--shadow-offset, default 2 and 3), how far
       its edge spreads, 0 to 100 pixels (--shadow-blur, default 4), and its
       opacity, 0 to 1 (--shadow-opacity, default 0.35). */
    int shadow;
    int shadow_offset_x;
    int shadow_offset_y;
    int shadow_blur;
    double shadow_opacity;

    /* How opaque the background colour is, 0 to 1, default 1 (--background
       #rrggbbaa gives aa / 255, rounded to the nearest of 256 steps); 0 is
       as transparent. */
    double background_opacity;

    /* Threads that draw the picture together, 1 (default) to 1024, each a
       part of the stitches and then a band of the rows: the pixels are the
       same for any number. With
       random_variation on the picture is drawn on the calling thread alone. */
    int threads;
    /* The most memory drawing one picture may take, in MiB (2^20 bytes),
       counting the stitches, the pixels of the picture and of the entry's
       buffer, and the drawing threads; 0 (default): half of this machine's
       memory. A picture that would need more gives DRAW3D_ERROR_TOO_LARGE.
       Callers built before this field passed 0 here. */
    int memory_limit;

    /* The design as sewn up to a point, in the frame of the whole design:
       its first until_stitch stitch records (0 or more, --until), or its
       records up to the end of colour block until_block (from 1,
       --until-block; a block ends before its colour change record, the last
       with the design). DRAW3D_WHOLE_DESIGN (default) for all of it; set at
       most one. A range past the design's end gives DRAW3D_ERROR_OPTIONS,
       and so does one with DRAW3D_ENTRY_CDC. */
    int until_stitch;
    int until_block;
    /* Light from one side with a sheen across the thread (--light): the
       degrees it comes from, counterclockwise from the right (-360 to 360;
       90 is from the top), DRAW3D_LIGHT_NONE, or DRAW3D_LIGHT_LOOK
       (default): 135 in the realistic look, none in the exact one. Laid on
       the drawing of the build entry only. */
    double light;
} draw3d_options;

/* Sets every field to the command's default and struct_size to
   sizeof(draw3d_options). options must hold this library's whole struct;
   NULL is ignored. From C and C++ the macro below calls
   draw3d_default_options_size with the size the caller was built with, so a
   caller built against an older header is safe with a newer library. */
DRAW3D_C_API void draw3d_default_options(draw3d_options *options);

/* Sets the fields that lie wholly within the first size bytes to their
   defaults and struct_size to size; nothing when options is NULL or size is
   below sizeof(int) or above INT_MAX. A size larger than this library's
   struct leaves the bytes it does not know as they were, and the struct then
   gives DRAW3D_ERROR_VERSION: the library is older than the caller. */
DRAW3D_C_API void draw3d_default_options_size(draw3d_options *options, size_t size);

#define draw3d_default_options(options) draw3d_default_options_size((options), sizeof(draw3d_options))

/*
 * Checks options as draw3d_render does, and says what is wrong in the
 * command's words: a value the command would refuse gets the command's
 * message for it, such as "--thread-width: '-1' is not a positive number";
 * a field that has no option of the command is named by itself, such as
 * "background: 0x1000000 is not a colour 0xRRGGBB". message holds "" when
 * the options are good. message may be NULL only when message_size is 0.
 * Returns 0, DRAW3D_ERROR_ARGUMENT, DRAW3D_ERROR_VERSION or
 * DRAW3D_ERROR_OPTIONS, the code draw3d_render would give.
 */
DRAW3D_C_API int draw3d_check_options(const draw3d_options *options, char *message, size_t message_size);

/*
 * Reads a colour as the command's options do: "#rgb", "#rrggbb", "rrggbb" or
 * a colour name of web pages in any case ("navy"); with with_alpha also
 * "#rgba", "#rrggbbaa", "transparent" and "none", as --background takes.
 * *color gets 0xAARRGGBB (alpha 0xFF for an opaque colour). A text it does
 * not take gets the command's message in message, naming option (such as
 * "--background: 'navi' is not a colour: ..."). option, text and color must
 * not be NULL; message may be NULL only when message_size is 0. Returns 0,
 * DRAW3D_ERROR_ARGUMENT or DRAW3D_ERROR_MEMORY.
 */
DRAW3D_C_API int draw3d_parse_color(const char *option, const char *text, int with_alpha, uint32_t *color,
                                  char *message, size_t message_size);

/*
 * Reads a design from the bytes of a file. The format is recognised by
 * content where the file says what it is, otherwise by file_name's extension
 * (file_name is not opened; "" for none), exactly as the command does.
 *
 * On success *design is a new design, to be released with draw3d_free, and
 * message (when message_size is above 0) holds an empty string; a file cut
 * short is drawn as far as its complete records go and keeps its warnings
 * (draw3d_warning). On failure *design is NULL and message holds the
 * command's one-line message without its "draw3d: " prefix, such as
 * "star.dst: not a DST file (at byte 512)", cut to message_size - 1 bytes
 * and always terminated.
 *
 * bytes, file_name and design must not be NULL (bytes may be any non-NULL
 * pointer when size is 0); message may be NULL only when message_size is 0.
 * Returns 0, DRAW3D_ERROR_DESIGN, DRAW3D_ERROR_ARGUMENT or
 * DRAW3D_ERROR_MEMORY.
 */
DRAW3D_C_API int draw3d_read(const void *bytes, size_t size, const char *file_name, draw3d_design **design,
                           char *message, size_t message_size);

/*
 * Reads a design from the file at path (UTF-8 on every platform, Windows
 * too), as draw3d_read reads its bytes, with the command's messages: also
 * "star.dst: cannot open: No such file or directory" when the file cannot be
 * read, or "star.dst: too large for a design (at most 268,435,456 bytes)" and
 * DRAW3D_ERROR_FILE then. A thread-colour file beside the design is not read
 * (draw3d_read_threads gives its colours). path and design must not be NULL;
 * message may be NULL only when message_size is 0. Returns 0,
 * DRAW3D_ERROR_DESIGN, DRAW3D_ERROR_FILE, DRAW3D_ERROR_ARGUMENT or
 * DRAW3D_ERROR_MEMORY.
 */
DRAW3D_C_API int draw3d_read_file(const char *path, draw3d_design **design, char *message, size_t message_size);

/*
 * Gives the design the thread colours of a thread-colour file (.col, .edr or
 * .inf, told by file_name's extension; the file is not opened), as the
 * command's --colours does: colour block b is sewn in thread b, the threads
 * taken in turn again when the file lists fewer. The command also takes such
 * a file of the design's own name from beside a design without colours; a
 * caller that has one passes its bytes here. The file's warnings are added to
 * the design's, each starting with file_name.
 *
 * On failure the design is unchanged and message holds the command's line,
 * such as "star.col: no threads (at line 1)". design, bytes and file_name
 * must not be NULL; message may be NULL only when message_size is 0. Not to
 * be called while the design is used on another thread. A file of more than
 * 256 MiB is refused as draw3d_read refuses one. Returns 0,
 * DRAW3D_ERROR_DESIGN, DRAW3D_ERROR_ARGUMENT or DRAW3D_ERROR_MEMORY.
 */
DRAW3D_C_API int draw3d_read_threads(draw3d_design *design, const void *bytes, size_t size, const char *file_name,
                                   char *message, size_t message_size);

/* The design shipped inside the command (draw3d demo): a flower in satin,
   fill and running stitch with jumps, trims, colour changes and a sequin run.
   design must not be NULL. Returns 0, DRAW3D_ERROR_ARGUMENT or
   DRAW3D_ERROR_MEMORY. */
DRAW3D_C_API int draw3d_demo(draw3d_design **design);

/* Releases a design. NULL is allowed. */
DRAW3D_C_API void draw3d_free(draw3d_design *design);

/* The short name of the design's format, such as "DST"; "" for the demo
   design and for NULL. Valid until the library is unloaded. */
DRAW3D_C_API const char *draw3d_format_name(const draw3d_design *design);

/* The number of stitch records; 0 for NULL. */
DRAW3D_C_API size_t draw3d_stitch_count(const draw3d_design *design);

/* The number of threads the design carries (from its file, or from
   draw3d_read_threads); 0 for a design without colours, which is drawn in a
   default set of distinct thread colours, and for NULL. */
DRAW3D_C_API size_t draw3d_thread_count(const draw3d_design *design);

/* The warnings of the reader (a file cut short, say), each a sentence; 0 and
   NULL for NULL or an index out of range. A warning's text lives as long as
   the design. */
DRAW3D_C_API size_t draw3d_warning_count(const draw3d_design *design);
DRAW3D_C_API const char *draw3d_warning(const draw3d_design *design, size_t index);

/* The number of colour changes among the stitch records, as draw3d info
   counts them; 0 for NULL. */
DRAW3D_C_API size_t draw3d_colour_change_count(const draw3d_design *design);

/* Colour block `block` of the design (from 0; there are
   draw3d_colour_change_count + 1): where it ends, as a count of stitch
   records (before its colour change record; the last block ends with the
   design: until_block = block + 1 draws up to there), and the colour index
   its stitches are sewn in (its first record's), which names a thread of
   draw3d_thread where the design carries that many. end and colour may each
   be NULL. Returns 0, or DRAW3D_ERROR_ARGUMENT for a NULL design or a block
   past the last, writing nothing. */
DRAW3D_C_API int draw3d_colour_block(const draw3d_design *design, size_t block, size_t *end, int *colour);

/* Thread index of those the design carries (see draw3d_thread_count): its
   colour as 0xRRGGBB, its name and its chart code ("" where the file gives
   none; the texts live as long as the design). colour, name and code may
   each be NULL when not wanted. Returns 0, or DRAW3D_ERROR_ARGUMENT for a
   NULL design or an index at or past the count, writing nothing. */
DRAW3D_C_API int draw3d_thread(const draw3d_design *design, size_t index, uint32_t *colour, const char **name,
                             const char **code);

/* The rectangle that draw3d info gives as the design's extent, in design
   units, into extent[0..3] (x0, y0, x1, y1): what the sewn thread and the
   sequin centres cover, as the options' interpreter settings (jumps per
   trim, jumps as sequins) read the stitches; every stitch point when nothing
   is sewn. None of the pointers may be NULL. Returns 0 or a DRAW3D_ERROR_
   code, writing nothing on failure. */
DRAW3D_C_API int draw3d_extent(const draw3d_design *design, const draw3d_options *options, int extent[4]);

/*
 * The design's facts as one line of JSON, as "draw3d info --json" writes
 * them (without the line end; docs/design-info.schema.json describes it):
 * format, file name (file_name of draw3d_read), size in millimetres and
 * design units, the counts of stitches, jumps, trims, colour changes, stops
 * and sequins, the threads it is drawn in with where each came from, the
 * colour blocks in sewing order and the warnings. The options' interpreter
 * settings (jumps per trim, jumps as sequins) read the stitches for the
 * extent, as for draw3d_extent.
 *
 * *length gets the text's length in bytes, without the terminating NUL; when
 * size is above it, text gets the text and its NUL, and otherwise nothing is
 * written into text (call again with size *length + 1). design, options and
 * length must not be NULL, nor text when size is above 0. Returns 0 or a
 * DRAW3D_ERROR_ code, writing nothing on failure.
 */
DRAW3D_C_API int draw3d_info_json(const draw3d_design *design, const draw3d_options *options, char *text,
                                  size_t size, size_t *length);

/*
 * Paints the design into width x height pixels: exactly the pixels the
 * command writes for "draw3d render FILE --size WxH" with the same options.
 * Each pixel is 4 bytes red, green, blue, alpha, not premultiplied; row 0 is
 * the top of the picture and row y starts at rgba + y * stride. Every pixel of
 * the picture is written (the background first), nothing else.
 *
 * design, options and rgba must not be NULL, width and height are 1 or more,
 * at most 65535 each and 2^28 in all; stride is at least width * 4 and
 * stride * height must fit in a ptrdiff_t. Returns 0 or a DRAW3D_ERROR_ code;
 * on failure rgba may hold part of a picture only for DRAW3D_ERROR_INTERNAL,
 * never for a code about the arguments.
 */
DRAW3D_C_API int draw3d_render(const draw3d_design *design, const draw3d_options *options, int width, int height,
                             unsigned char *rgba, ptrdiff_t stride);

/*
 * Threads kept by the caller for one picture after another, so that no
 * picture pays for starting them or for the drawing's memory, which is kept
 * with them too. draw3d_crew_new starts threads - 1 of them (1 to 1024; the
 * calling thread is the last; fewer when the system will have no more) and
 * returns NULL for a count out of range or without the memory.
 * draw3d_render_with is draw3d_render on the crew: the picture on at most
 * options->threads of its threads, the same pixels as draw3d_render gives.
 * Calls on one crew from several threads at once take it in turn. Release
 * it with draw3d_crew_free (NULL is allowed) once no call uses it.
 */
typedef struct draw3d_crew draw3d_crew;
DRAW3D_C_API draw3d_crew *draw3d_crew_new(int threads);
DRAW3D_C_API void draw3d_crew_free(draw3d_crew *crew);
DRAW3D_C_API int draw3d_render_with(draw3d_crew *crew, const draw3d_design *design, const draw3d_options *options,
                                    int width, int height, unsigned char *rgba, ptrdiff_t stride);

/* From any thread: stops the calls that are drawing the design
   (draw3d_render, draw3d_thumbnail, draw3d_paint_hdc and draw3d_frames_render
   of its sequences) at their next pause between parts and bands of the
   drawing, or stretches of its stitches; each returns DRAW3D_ERROR_CANCELLED
   soon after, writing no pixels. Calls made afterwards draw as usual. With
   random_variation on, a drawing stops only between its steps. The design
   must stay valid until the call returns; NULL is ignored. */
DRAW3D_C_API void draw3d_cancel(const draw3d_design *design);

/*
 * The design as it is sewn, frame after frame, each drawn on from the frame
 * before instead of from the start: a sequence of frames costs about one
 * picture of the whole design and the pixels of each frame. Frame `end` is
 * exactly the picture draw3d_render gives with until_stitch = end and the
 * same options, width and height; until_stitch and until_block of the
 * options are checked as draw3d_render checks them but not used.
 *
 * draw3d_frames_start: arguments as for draw3d_render; random_variation is
 * refused with DRAW3D_ERROR_OPTIONS (the C runtime's rand() would be held
 * from one call to the next). On success *frames is a new sequence, to be
 * released with draw3d_frames_free before the design; on failure NULL.
 *
 * draw3d_frames_render: paints the design as sewn up to its first end stitch
 * records into rgba (laid out as for draw3d_render, at the sequence's width
 * and height), 0 to draw3d_stitch_count. An end below the last frame's
 * (draw3d_frames_drawn) is drawn on from the nearest of the places the
 * sequence keeps to go back to: up to 8, evenly over the stitches, as many
 * as copies of the drawing fit in 64 MiB (a picture too large for one is
 * drawn from the start again). An end past the stitch count is
 * DRAW3D_ERROR_ARGUMENT. A
 * sequence is used by one thread at a time (but for draw3d_frames_cancel);
 * after DRAW3D_ERROR_MEMORY or DRAW3D_ERROR_INTERNAL it cannot go on. Returns 0 or a DRAW3D_ERROR_ code.
 */
typedef struct draw3d_frames draw3d_frames;
DRAW3D_C_API int draw3d_frames_start(const draw3d_design *design, const draw3d_options *options, int width,
                                     int height, draw3d_frames **frames);
DRAW3D_C_API int draw3d_frames_render(draw3d_frames *frames, size_t end, unsigned char *rgba, ptrdiff_t stride);
DRAW3D_C_API size_t draw3d_frames_drawn(const draw3d_frames *frames);
/* From any thread: stops the draw3d_frames_render of this sequence under way,
   and no other drawing of its design, as draw3d_cancel stops a call; the
   next draw3d_frames_render goes on from the stitch the cancelled one had
   reached. The sequence must stay valid until the call returns; NULL is
   ignored. */
DRAW3D_C_API void draw3d_frames_cancel(const draw3d_frames *frames);
/* Releases a sequence; NULL is allowed. */
DRAW3D_C_API void draw3d_frames_free(draw3d_frames *frames);

/*
 * The picture the command makes without --size: with width above 0, that
 * width and the height that follows the design (--width); else with
 * pixels_per_mm above 0 (and finite), that many pixels a millimetre
 * (--scale; needs the design's units); else 1024 pixels on the longer side
 * (one pixel a design unit with the device-context entry). Give at most one
 * of width and pixels_per_mm.
 *
 * Puts the picture's size into *picture_width and *picture_height and the
 * rectangle of the design it shows into view[0..3] (x0, y0, x1, y1).
 * draw3d_render with that view in options (has_view on) and that size makes
 * the command's picture. None of the pointers may be NULL. Returns 0,
 * DRAW3D_ERROR_ARGUMENT, DRAW3D_ERROR_VERSION, DRAW3D_ERROR_TOO_LARGE or
 * DRAW3D_ERROR_OPTIONS.
 */
DRAW3D_C_API int draw3d_picture_size(const draw3d_design *design, const draw3d_options *options, int width,
                                   double pixels_per_mm, int *picture_width, int *picture_height, double view[4]);

/*
 * The thumbnail of "draw3d thumbnail -s WxH": the design fitted inside
 * box_width x box_height, its longer side filling the box, on a transparent
 * ground in the realistic look without a shadow; in the design's own threads
 * or those draw3d_read_threads gave it. draw3d_thumbnail_size puts the
 * picture's size into *width and *height; draw3d_thumbnail paints it into
 * rgba (that size, laid out as draw3d_render's, stride at least width * 4)
 * on threads threads (1 to 1024; the same pixels for any number) and puts its
 * physical size, pixels a metre, into *x_per_metre and *y_per_metre (0 when
 * the design's units are not known): with those, draw3d_write_picture writes
 * the command's very PNG. The box is limited as draw3d_render's sizes; no
 * pointer may be NULL. Returns 0 or a DRAW3D_ERROR_ code (DRAW3D_ERROR_STRIDE
 * for a stride below the picture's row), writing nothing on failure.
 */
DRAW3D_C_API int draw3d_thumbnail_size(const draw3d_design *design, int box_width, int box_height, int *width,
                                       int *height);
DRAW3D_C_API int draw3d_thumbnail(const draw3d_design *design, int box_width, int box_height, int threads,
                                  unsigned char *rgba, ptrdiff_t stride, uint32_t *x_per_metre,
                                  uint32_t *y_per_metre);

/* The rectangle of the design, in design units, that draw3d_render shows at
   width x height with these options, into view[0..3] (x0, y0, x1, y1): the
   options' own view when has_view is on, else the design's framing (its
   extent with the margin, widened to the picture's shape). A viewer that
   zooms or pans starts from it. Arguments as for draw3d_render; view must
   not be NULL. Returns 0 or a DRAW3D_ERROR_ code, writing nothing on failure. */
DRAW3D_C_API int draw3d_view(const draw3d_design *design, const draw3d_options *options, int width, int height,
                           double view[4]);

/*
 * Writes the pixels (laid out as draw3d_render writes them) as an 8-bit PNG
 * file at path (RGB when every pixel is opaque, else RGBA), as the command writes its pictures: to a temporary file
 * beside it, then renamed into place, so that a failure leaves neither a
 * partial file nor a damaged older one. path (not empty) and rgba must not
 * be NULL; the sizes and stride are limited as for draw3d_render. No pHYs
 * chunk is written (see draw3d_write_png_density). Not in a build without a
 * PNG writer, such as the WebAssembly module, whose callers have their
 * platform's own. Returns 0,
 * DRAW3D_ERROR_ARGUMENT, DRAW3D_ERROR_TOO_LARGE, DRAW3D_ERROR_STRIDE,
 * DRAW3D_ERROR_MEMORY or DRAW3D_ERROR_FILE.
 */
DRAW3D_C_API int draw3d_write_png(const char *path, const unsigned char *rgba, int width, int height,
                                ptrdiff_t stride);

#if defined(_WIN32)
struct HDC__; /* a Windows device context: HDC, as <windows.h> declares it */

/*
 * Windows: paints the design's picture of width x height pixels, exactly the
 * pixels draw3d_render gives with the same options, onto the device context
 * dc with its top-left corner at (x, y), in the device's own pixels whatever
 * the DC's mapping, which is left as it was. Each pixel is combined with the
 * device's by the raster operation rop, as BitBlt does (0 means SRCCOPY);
 * what lies off the device's surface is dropped.
 *
 * dc, design and options must not be NULL; width and height are limited as
 * for draw3d_render. Returns 0, a code of draw3d_render, or
 * DRAW3D_ERROR_ARGUMENT when dc is no device context or the device refuses
 * the picture.
 */
DRAW3D_C_API int draw3d_paint_hdc(struct HDC__ *dc, const draw3d_design *design, const draw3d_options *options,
                                  int x, int y, int width, int height, unsigned long rop);
#endif

/*
 * The physical size the command writes into its picture of the design at
 * width x height with these options (a PNG pHYs chunk): pixels per metre
 * along x and y. Returns DRAW3D_ERROR_OPTIONS, and writes nothing, when the
 * design's units are not known (the command then writes none); otherwise as
 * draw3d_render for its arguments.
 */
DRAW3D_C_API int draw3d_pixels_per_metre(const draw3d_design *design, const draw3d_options *options, int width,
                                         int height, uint32_t *x_per_metre, uint32_t *y_per_metre);

/* draw3d_write_png with a pHYs chunk of x_per_metre and y_per_metre pixels
   a metre (each 1 or more): with the numbers from draw3d_pixels_per_metre,
   the very file the command writes. */
DRAW3D_C_API int draw3d_write_png_density(const char *path, const unsigned char *rgba, int width, int height,
                                          ptrdiff_t stride, uint32_t x_per_metre, uint32_t y_per_metre);

/* draw3d_write_png_density compressed as compression says (one of
   DRAW3D_COMPRESSION_) on up to threads threads (1 to 1024; the file's bytes
   are the same for any number), with no pHYs chunk when x_per_metre and
   y_per_metre are both 0. Returns as draw3d_write_png_density, or
   DRAW3D_ERROR_ARGUMENT for a compression or threads out of range. On
   Windows the system's encoder compresses as it chooses, on one thread.
   Like the other PNG writers, not in the WebAssembly module. */
DRAW3D_C_API int draw3d_write_png_with(const char *path, const unsigned char *rgba, int width, int height,
                                       ptrdiff_t stride, uint32_t x_per_metre, uint32_t y_per_metre,
                                       int compression, int threads);

/* The extensions of the design files the readers know, lower case and
   without the dot, separated by spaces ("dst exp txt pes ..."), in the order
   draw3d --help lists the formats. Never NULL; static. */
DRAW3D_C_API const char *draw3d_design_extensions(void);

/* The picture formats of draw3d_write_picture (--format): by the path's
   extension (.png, .webp, .jpg or .jpeg), PNG, WebP or JPEG. */
enum {
    DRAW3D_PICTURE_BY_NAME = -1,
    DRAW3D_PICTURE_PNG = 0,
    DRAW3D_PICTURE_WEBP = 1,
    DRAW3D_PICTURE_JPEG = 2
};

/* 1 when this build writes the format (one of DRAW3D_PICTURE_ but
   BY_NAME), else 0. PNG is always written but in the WebAssembly module,
   which writes no files; WebP and JPEG where the library was built with
   libwebp and libjpeg: not in the Windows DLLs as cross-built here. */
DRAW3D_C_API int draw3d_picture_format_available(int format);

/*
 * Writes the pixels (laid out as draw3d_render writes them) as a picture
 * file at path, as the command does for "-o path" (with --format and
 * --quality): the format one of DRAW3D_PICTURE_, chosen by path's extension
 * for DRAW3D_PICTURE_BY_NAME. PNG as draw3d_write_png_with at its defaults;
 * WebP lossless with quality 0, lossy at quality 1 to 100, the alpha kept
 * (at most 16383 pixels a side); JPEG at quality 1 to 100 (0: 90) for
 * opaque pixels only, which it has no alpha for. With x_per_metre and
 * y_per_metre (both 0 for none) PNG gets a pHYs chunk and JPEG its density
 * in dots per centimetre; WebP has no such field. Written to a temporary
 * file and renamed into place, as draw3d_write_png. Returns 0,
 * DRAW3D_ERROR_ARGUMENT (also for an extension that names no picture
 * format, a quality with PNG, a pixel that is not opaque in a JPEG),
 * DRAW3D_ERROR_UNAVAILABLE, DRAW3D_ERROR_TOO_LARGE, DRAW3D_ERROR_STRIDE,
 * DRAW3D_ERROR_MEMORY or DRAW3D_ERROR_FILE. Not in the WebAssembly module.
 */
DRAW3D_C_API int draw3d_write_picture(const char *path, const unsigned char *rgba, int width, int height,
                                      ptrdiff_t stride, uint32_t x_per_metre, uint32_t y_per_metre, int format,
                                      int quality);
/*
 * Writes the design as a file for an embroidery machine, or as stitch text,
 * as "draw3d convert IN path" does: the format is told by path's extension,
 * .dst, .exp, .jef, .pes (version 1) or .txt, in any case. The file is
 * written as draw3d_write_png writes, to a temporary file renamed into
 * place. Moves longer than a format's records are split; the threads go
 * where the format holds them (DST's header, JEF's and PES's chart indices,
 * the nearest of the chart's colours); a design not in 0.1 mm is scaled to
 * it. JEF and PES designs are centred on the hoop's centre.
 *
 * On success message holds what the format could not keep (sequins in a
 * format without them, say), sentences each ending in a newline, or an empty
 * string. On failure message holds the command's line, such as "star.pes:
 * not converted to PES: ..."; an older file of that name is kept. design
 * and path (not empty) must not be NULL; message may be NULL only when
 * message_size is 0. Returns 0, DRAW3D_ERROR_ARGUMENT (also for an extension
 * of no format written), DRAW3D_ERROR_DESIGN (the design cannot be written
 * in the format: beyond its coordinates, or too many colour blocks),
 * DRAW3D_ERROR_MEMORY or DRAW3D_ERROR_FILE.
 */
DRAW3D_C_API int draw3d_write_design(const draw3d_design *design, const char *path, char *message,
                                     size_t message_size);

/* A sentence for a code, such as "a picture too large to hold"; a sentence
   saying the code is unknown for any other value. Never NULL; static. */
DRAW3D_C_API const char *draw3d_error_text(int code);

/* The library's version, such as "0.1.0". Never NULL; static. */
DRAW3D_C_API const char *draw3d_version(void);

#ifdef __cplusplus
}
#endif

#endif
