/* Every function of the C interface, from C, given what it must refuse: each
 * gives its documented code and writes nothing. Also the struct_size rules of
 * draw3d_options and the messages of draw3d_read.
 *
 *     ArgumentsTest SCRATCH_FOLDER */
#define _POSIX_C_SOURCE 200809L

#include <draw3d_c.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
/* _mkdir takes no permission argument, so the mode exists only in the other branch. Callers ignore
   the result, which lets a folder that is already there pass; a folder that could not be made
   shows up when a file in it fails to open. */
#define makeFolder(path) _mkdir(path)
#else
#define makeFolder(path) mkdir((path), 0755)
#endif

/* Counts failed checks over the whole run; main turns it into the exit code. Some tests also
   borrow its address as a non-null pointer that is never followed, to prove that a refused call
   resets its output to NULL. */
static int failures = 0;

/* Reports and counts a failure but does not leave the test, so later lines still run. Code that
   cannot go on after a failure, such as one with a NULL FILE, needs its own if. The do/while makes
   the macro one statement, usable after an if without braces. */
#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) {                                                      \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                          \
        }                                                                        \
    } while (0)

/* Runs the call once and keeps its result, so a call that writes a file or allocates is not
   repeated to print the message. An argument must not mention a variable named got: inside the
   macro that name means the macro's own variable. */
#define CHECK_CODE(call, code)                                                                   \
    do {                                                                                         \
        const int got = (call);                                                                  \
        if (got != (code)) {                                                                     \
            fprintf(stderr, "%s:%d: %s gave %d (%s), not %s\n", __FILE__, __LINE__, #call, got,  \
                    draw3d_error_text(got), #code);                                              \
            ++failures;                                                                          \
        }                                                                                        \
    } while (0)

#define SIDE 24
/* Four bytes a pixel with no padding between rows: 24 * 4 = 96 bytes. The stride tests work around
   this exact value, for example 95 as one byte too short. */
#define STRIDE (SIDE * 4)
/* The marker byte for memory that a call must leave alone. It is neither 0 nor 255, so a cleared
   or fully opaque pixel is told apart from an untouched one. */
#define FILL 0x5A

/* One picture of 24 rows by 96 bytes, 2304 in all, shared by the tests. Its content carries over
   from one test to the next, so each use that depends on it fills it first. */
static unsigned char pixels[SIDE * STRIDE];

static void fillPixels(void)
{
    memset(pixels, FILL, sizeof pixels);
}

/* Gives 1 when each byte still holds FILL, else 0 at the first that differs. It says something
   only after fillPixels with no successful drawing in between. */
static int pixelsUntouched(void)
{
    size_t i;
    for (i = 0; i < sizeof pixels; ++i) {
        if (pixels[i] != FILL) {
            return 0;
        }
    }
    return 1;
}

/* A closed square of side 40, given as five points because the first is repeated at the end. The
   units line matters: picture sizes by density and pixels per metre are refused for designs read
   without one. */
static const char squareText[] = "units=10\n0 0\n40 0\n40 40\n0 40\n0 0\n";

/* Reads a text that must be accepted and hands the design to the caller, who frees it with
   draw3d_free. A refusal is counted as a failure here and NULL is returned, so the caller's own
   checks then fail as well. */
static draw3d_design *readText(const char *text, const char *name)
{
    draw3d_design *design = NULL;
    char message[128];
    CHECK_CODE(draw3d_read(text, strlen(text), name, &design, message, sizeof message), DRAW3D_OK);
    return design;
}

static void testTexts(void)
{
    int code;
    /* The text for a number that is no code serves as the sample that real codes must differ from. */
    const char *unknown = draw3d_error_text(-1);
    CHECK(draw3d_version() != NULL && strlen(draw3d_version()) > 0);
    CHECK(unknown != NULL && draw3d_error_text(1000) != NULL);
    /* Relies on the codes being consecutive, with DRAW3D_ERROR_UNAVAILABLE the highest. A code
       added after it is not covered until this bound is moved. */
    for (code = DRAW3D_OK; code <= DRAW3D_ERROR_UNAVAILABLE; ++code) {
        const char *text = draw3d_error_text(code);
        CHECK(text != NULL && strlen(text) > 0 && strcmp(text, unknown) != 0);
        if (code > DRAW3D_OK) {
            /* Compares each text with that of the code just before it, which catches a text
               repeated for two neighbouring codes. DRAW3D_OK is left out as it has no predecessor. */
            CHECK(strcmp(text, draw3d_error_text(code - 1)) != 0);
        }
    }
}

static void testDefaults(void)
{
    draw3d_options options;
    unsigned char older[sizeof(draw3d_options)];
    /* The size of a struct that ends just before thread_width: it holds struct_size and whatever
       else comes ahead of that field. */
    const size_t olderSize = offsetof(draw3d_options, thread_width);
    size_t i;

    /* A NULL struct must be accepted without a crash by all three forms. Parentheses around a name
       keep a function-like macro of that name from being expanded, so the second call reaches the
       function itself. */
    draw3d_default_options(NULL);
    (draw3d_default_options)(NULL);
    draw3d_default_options_size(NULL, sizeof options);
    /* The exported function itself, as a binding calls it, writes this struct whole. */
    memset(&options, 0, sizeof options);
    (draw3d_default_options)(&options);
    /* The struct was zeroed beforehand, so a non-zero thread_width shows that fields after
       struct_size were written although struct_size came in as 0. */
    CHECK(options.struct_size == (int)sizeof options && options.thread_width > 0.0);
    draw3d_default_options(&options);
    CHECK(options.struct_size == (int)sizeof options);
    /* The defaults are compared exactly, doubles included: the library must hold the same values
       as these literals. Changing a default in the library means changing it here too. */
    CHECK(options.thread_width == 5.0 && options.min_thread_px == 2 && options.max_thread_px == 20);
    CHECK(options.margin == DRAW3D_MARGIN_AUTO && options.look == DRAW3D_LOOK_EXACT &&
          options.supersample == DRAW3D_SUPERSAMPLE_AUTO);
    CHECK(options.fabric == DRAW3D_FABRIC_NONE && !options.has_fabric_color && !options.shadow);
    /* 0.35 has no exact binary form, but the same literal gives the same double on both sides, so
       == holds as long as the value is stored and not computed. */
    CHECK(options.shadow_offset_x == 2 && options.shadow_offset_y == 3 && options.shadow_blur == 4 &&
          options.shadow_opacity == 0.35);
    CHECK(options.flat_thread_px == 9 && options.jumps_per_trim == 3 && options.background == 0xFFFFFF);
    CHECK(!options.transparent && !options.has_view && options.palette == NULL && options.palette_count == 0);
    CHECK(options.entry == DRAW3D_ENTRY_BUILD && options.max_stitch_length == 2147483647);
    CHECK(options.mask_color == DRAW3D_COLOR_AUTO && options.ghost_color == 0x808080);
    CHECK(options.background_opacity == 1.0 && options.threads == 1 && options.memory_limit == 0);

    /* An older caller's struct: nothing written beyond its size. */
    memset(older, FILL, sizeof older);
    /* The buffer is as large as the full struct although a smaller size is announced, so a write
       beyond that size lands in bytes the loop below inspects and not in foreign memory. */
    draw3d_default_options_size((draw3d_options *)older, olderSize);
    /* struct_size must record the size the caller announced, not the library's own, since later
       calls judge by it which fields exist. */
    CHECK(((draw3d_options *)older)->struct_size == (int)olderSize);
    for (i = olderSize; i < sizeof older; ++i) {
        CHECK(older[i] == FILL);
    }
    /* Too small to hold even struct_size: nothing written. */
    memset(older, FILL, sizeof older);
    /* One byte less than an int, so struct_size itself would not fit; the first byte is enough to
       see whether it was written. */
    draw3d_default_options_size((draw3d_options *)older, sizeof(int) - 1);
    CHECK(older[0] == FILL);
}

static void testRead(void)
{
    /* Starts as a non-null address that is never followed. Finding NULL after a refused call then
       proves that draw3d_read cleared the output; a start value of NULL would prove nothing. */
    draw3d_design *design = (draw3d_design *)&failures;
    char message[256];
    char small[8];
    const char *nothing = "";

    CHECK_CODE(draw3d_read(NULL, 4, "a.txt", &design, message, sizeof message), DRAW3D_ERROR_ARGUMENT);
    CHECK(design == NULL);
    /* Set again because the call above has just cleared it. */
    design = (draw3d_design *)&failures;
    CHECK_CODE(draw3d_read(squareText, strlen(squareText), NULL, &design, message, sizeof message),
               DRAW3D_ERROR_ARGUMENT);
    CHECK(design == NULL);
    CHECK_CODE(draw3d_read(squareText, strlen(squareText), "a.txt", NULL, message, sizeof message),
               DRAW3D_ERROR_ARGUMENT);
    /* A NULL message buffer is refused when its size is not 0. With size 0 it is allowed, as the
       empty.txt call further down shows by getting as far as the design error. */
    CHECK_CODE(draw3d_read(squareText, strlen(squareText), "a.txt", &design, NULL, 10), DRAW3D_ERROR_ARGUMENT);
    CHECK(design == NULL);

    /* No format says it takes the bytes: the command's message. */
    CHECK_CODE(draw3d_read("hello", 5, "notes.zzz", &design, message, sizeof message), DRAW3D_ERROR_DESIGN);
    CHECK(design == NULL);
    /* 27 is the length of the expected beginning, up to and including the space after the second
       colon; the rest of the wording is left free. */
    CHECK(strncmp(message, "notes.zzz: unknown format: ", 27) == 0);
    /* A text line the reader refuses: the line is named. */
    CHECK_CODE(draw3d_read("# 0 0\nzero 1\n", 13, "bad.txt", &design, message, sizeof message), DRAW3D_ERROR_DESIGN);
    /* The 13 bytes are two lines. The first begins with # and is accepted, the second starts with
       a word where a number belongs, so the line named is 2, counted from 1. */
    CHECK(strncmp(message, "bad.txt:2: ", 11) == 0);
    /* Cut to the room given, always terminated. */
    CHECK_CODE(draw3d_read("hello", 5, "notes.zzz", &design, small, sizeof small), DRAW3D_ERROR_DESIGN);
    /* Eight bytes hold seven characters and the terminator, so "notes.zzz: ..." is cut to
       "notes.z". */
    CHECK(strcmp(small, "notes.z") == 0);
    CHECK_CODE(draw3d_read("hello", 5, "notes.zzz", &design, small, 1), DRAW3D_ERROR_DESIGN);
    /* Room for one byte leaves space for the terminator alone. */
    CHECK(small[0] == '\0');
    CHECK_CODE(draw3d_read(nothing, 0, "empty.txt", &design, NULL, 0), DRAW3D_ERROR_DESIGN);
    CHECK(design == NULL);
    /* Without a name the message does not start with an empty one. */
    CHECK_CODE(draw3d_read(nothing, 0, "", &design, message, sizeof message), DRAW3D_ERROR_DESIGN);
    CHECK(strncmp(message, "unknown format: its content does not say", 40) == 0);
    /* Sizes past the largest design are refused before any byte is read. */
    CHECK_CODE(draw3d_read(nothing, SIZE_MAX, "huge.dst", &design, message, sizeof message), DRAW3D_ERROR_DESIGN);
    /* The buffer behind this call is an empty string while SIZE_MAX bytes are announced, so the
       size has to be judged before the content is looked at. */
    CHECK(strstr(message, "too large") != NULL);

    CHECK_CODE(draw3d_read(squareText, strlen(squareText), "square.txt", &design, message, sizeof message),
               DRAW3D_OK);
    /* message still held the "too large" text from the call before, so an empty string here shows
       that success clears it. */
    CHECK(design != NULL && message[0] == '\0');
    CHECK(strcmp(draw3d_format_name(design), "TXT") == 0);
    /* All five lines with coordinates count as stitches, the starting point included; the units
       line does not. */
    CHECK(draw3d_stitch_count(design) == 5 && draw3d_warning_count(design) == 0);
    CHECK(draw3d_warning(design, 0) == NULL);
    draw3d_free(design);

    /* The query functions take NULL as a design with nothing in it: an empty name, zero counts and
       no warning, where functions that return a code answer DRAW3D_ERROR_ARGUMENT. */
    CHECK(strcmp(draw3d_format_name(NULL), "") == 0 && draw3d_stitch_count(NULL) == 0);
    CHECK(draw3d_warning_count(NULL) == 0 && draw3d_warning(NULL, 0) == NULL);
    draw3d_free(NULL);
    CHECK_CODE(draw3d_demo(NULL), DRAW3D_ERROR_ARGUMENT);
}

static void testThreads(void)
{
    /* The first line gives the number of threads and one line for each follows. Here the number
       matches the lines. */
    static const char colours[] = "2\n1,200,16,46\n2,25,70,170\n";
    /* Announces three threads but lists one, which makes it a list cut short. */
    static const char shortList[] = "3\n1,200,16,46\n";
    draw3d_design *design = readText("0 0\n10 0\n10 0 color color=1\n10 10\n", "two.txt");
    char message[256];

    /* The design has a colour change yet no thread list: the count stays 0 until a list has been
       read. */
    CHECK(draw3d_thread_count(design) == 0 && draw3d_thread_count(NULL) == 0);
    CHECK_CODE(draw3d_read_threads(NULL, colours, strlen(colours), "t.col", message, sizeof message),
               DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_read_threads(design, NULL, 4, "t.col", message, sizeof message), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_read_threads(design, colours, strlen(colours), NULL, message, sizeof message),
               DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_read_threads(design, colours, strlen(colours), "t.col", NULL, 4), DRAW3D_ERROR_ARGUMENT);
    /* Not a thread-colour file by its name, or not one by its content: the design keeps its colours. */
    CHECK_CODE(draw3d_read_threads(design, colours, strlen(colours), "t.txt", message, sizeof message),
               DRAW3D_ERROR_DESIGN);
    /* The bytes are the same ones accepted further down as t.col, so it is the name that gets them
       refused. */
    CHECK(strncmp(message, "t.txt: not a thread-colour file", 31) == 0);
    CHECK_CODE(draw3d_read_threads(design, "x\n", 2, "t.col", message, sizeof message), DRAW3D_ERROR_DESIGN);
    /* The file name must open the message and the line number must appear in it, so that a user
       can find the bad line. */
    CHECK(strncmp(message, "t.col: ", 7) == 0 && strstr(message, "(at line 1)") != NULL);
    CHECK_CODE(draw3d_read_threads(design, colours, SIZE_MAX, "huge.col", message, sizeof message),
               DRAW3D_ERROR_DESIGN);
    CHECK(strncmp(message, "huge.col: is ", 13) == 0 && strstr(message, "too large") != NULL);
    /* Checked after all the refusals together: none of them may have left threads or a warning
       behind on the design. */
    CHECK(draw3d_thread_count(design) == 0 && draw3d_warning_count(design) == 0);

    CHECK_CODE(draw3d_read_threads(design, colours, strlen(colours), "t.col", message, sizeof message), DRAW3D_OK);
    CHECK(draw3d_thread_count(design) == 2 && message[0] == '\0');
    /* A list cut short still gives its threads, with a warning naming the file. */
    CHECK_CODE(draw3d_read_threads(design, shortList, strlen(shortList), "short.col", NULL, 0), DRAW3D_OK);
    /* One thread, not three: a list read later replaces the earlier one and is not added to it.
       The message buffer was NULL with size 0, so the warning is found through the design. */
    CHECK(draw3d_thread_count(design) == 1 && draw3d_warning_count(design) == 1);
    CHECK(strncmp(draw3d_warning(design, 0), "short.col: ", 11) == 0);
    draw3d_free(design);
}

static void testWarnings(void)
{
    /* A DST file that ends inside a record: read as far as it goes, with a warning. */
    unsigned char dst[512 + 14];
    /* One whole three-byte record, written four times below. */
    const unsigned char record[3] = {1, 1, 3};
    draw3d_design *design = NULL;
    char message[128];
    int i;
    memset(dst, ' ', 512);
    memcpy(dst, "LA:cut", 6);
    for (i = 0; i < 4; ++i) {
        /* The records start at 512, 515, 518 and 521, so the last one ends at byte 523. */
        memcpy(dst + 512 + 3 * i, record, 3);
    }
    /* Two bytes of a fifth record, at 524 and 525, where the file ends. The third byte is missing,
       so the record cannot be decoded. */
    dst[524] = 1;
    dst[525] = 1;
    CHECK_CODE(draw3d_read(dst, sizeof dst, "cut.dst", &design, message, sizeof message), DRAW3D_OK);
    CHECK(draw3d_stitch_count(design) == 4 && draw3d_warning_count(design) == 1);
    /* The warning must give 524, the offset at which the incomplete record begins. */
    CHECK(draw3d_warning(design, 0) != NULL && strstr(draw3d_warning(design, 0), "524") != NULL);
    CHECK(draw3d_warning(design, 1) == NULL);
    draw3d_free(design);
}

/* The facts as JSON: the length asked first, then the text, nothing written past the size given. */
static void testInfoJson(void)
{
    /* After C has undone its escapes the thread name reads a\"b between quotes, that is, a quote
       inside the name escaped for the text format. The same name has to come out escaped again in
       the JSON. */
    static const char text[] = "thread #102030 name=\"a\\\"b\"\n0 0\n10 0 jump\n10 0 color\n10 20\n";
    draw3d_design *design = NULL;
    draw3d_options options;
    char json[1024];
    size_t length = 0;
    size_t shorter = 0;
    char message[128];
    draw3d_default_options(&options);
    /* An array and not a pointer, so sizeof gives its length; the 1 taken off is the terminator,
       which is not part of the file. */
    CHECK_CODE(draw3d_read(text, sizeof text - 1, "two.txt", &design, message, sizeof message), DRAW3D_OK);
    CHECK_CODE(draw3d_info_json(NULL, &options, json, sizeof json, &length), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_info_json(design, NULL, json, sizeof json, &length), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_info_json(design, &options, json, sizeof json, NULL), DRAW3D_ERROR_ARGUMENT);
    /* A NULL buffer goes with size 0 alone, which asks for the length. With size 1 there would be
       something to write and nowhere to put it. */
    CHECK_CODE(draw3d_info_json(design, &options, NULL, 1, &length), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_info_json(design, &options, NULL, 0, &length), DRAW3D_OK);
    CHECK(length > 0 && length < sizeof json);
    memset(json, FILL, sizeof json);
    /* A size equal to the length is one byte short, as the terminator needs room too. The call
       still succeeds and reports the length, but writes nothing, not even a shortened text. */
    CHECK_CODE(draw3d_info_json(design, &options, json, length, &shorter), DRAW3D_OK);
    CHECK(shorter == length && (unsigned char)json[0] == FILL);
    /* The smallest size that works: the text and its terminator fit exactly, and the byte after
       them must keep its fill. */
    CHECK_CODE(draw3d_info_json(design, &options, json, length + 1, &shorter), DRAW3D_OK);
    CHECK(strlen(json) == length && (unsigned char)json[length + 1] == FILL);
    CHECK(strncmp(json, "{\"file\":\"two.txt\",\"format\":\"TXT\",", 32) == 0);
    CHECK(strstr(json, "\"name\":\"a\\\"b\"") != NULL);
    CHECK(strstr(json, "\"colour_changes\":1,") != NULL && strstr(json, "\"jumps\":1,") != NULL);
    /* Of the four points, the jump and the colour change are not counted as stitches, which leaves
       one in each block. The colour line names no colour number, and both blocks are expected on
       thread 0. */
    CHECK(strstr(json, "\"blocks\":[{\"thread\":0,\"stitches\":1},{\"thread\":0,\"stitches\":1}]") != NULL);
    /* The options are validated here as well, although no picture is drawn. */
    options.jumps_per_trim = -1;
    CHECK_CODE(draw3d_info_json(design, &options, json, sizeof json, &length), DRAW3D_ERROR_ARGUMENT);
    draw3d_free(design);
}

/* One option out of its range: the code, and no pixel written. */
static void checkBadOption(const draw3d_design *design, const draw3d_options *options, int code, int line)
{
    /* The code and the pixels are judged together, so an option refused with the right code after
       drawing has begun still fails. The line comes from the caller, as __LINE__ in here would be
       the same for all options. */
    int got;
    fillPixels();
    got = draw3d_render(design, options, SIDE, SIDE, pixels, STRIDE);
    if (got != code || !pixelsUntouched()) {
        fprintf(stderr, "%s:%d: an option gave %d (%s), not %d, or wrote pixels\n", __FILE__, line, got,
                draw3d_error_text(got), code);
        ++failures;
    }
}

/* Starts from the defaults and applies one change, so the refusal can come from that change alone.
   The caller must have a variable named design. Several assignments have to stand in parentheses,
   because a bare comma would split them into separate macro arguments. */
#define BAD_OPTION(change, code)                        \
    do {                                                \
        draw3d_options bad;                             \
        draw3d_default_options(&bad);                   \
        change;                                         \
        checkBadOption(design, &bad, code, __LINE__);   \
    } while (0)

static void testRender(void)
{
    draw3d_design *design = readText(squareText, "square.txt");
    /* A vertical line: its points all have x = 0, so it has height but no width. It is used for
       the entry that needs an extent. */
    draw3d_design *line = readText("0 0\n0 10\n0 20\n", "line.txt");
    draw3d_options options;
    /* The first colour is valid and the second is one past 0xFFFFFF, so the palette is refused
       only if its later entries are checked too. */
    const uint32_t colours[2] = {0xFF0000, 0x1000000};
    static unsigned char reference[SIDE * STRIDE];

    draw3d_default_options(&options);
    /* One fill covers the whole run of refused calls; a write by any of them is seen in the single
       check that follows. */
    fillPixels();
    CHECK_CODE(draw3d_render(NULL, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_render(design, NULL, SIDE, SIDE, pixels, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, NULL, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_render(design, &options, 0, SIDE, pixels, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_render(design, &options, SIDE, -3, pixels, STRIDE), DRAW3D_ERROR_ARGUMENT);
    /* The announced picture is far larger than the buffer, so it has to be refused before a pixel
       is drawn. The stride is right for the width, which leaves the size as the reason. */
    CHECK_CODE(draw3d_render(design, &options, 65536, 1, pixels, 65536 * 4), DRAW3D_ERROR_TOO_LARGE);
    /* 20000 * 20000 is 400 million pixels, 1.6 billion bytes at four a pixel. */
    CHECK_CODE(draw3d_render(design, &options, 20000, 20000, pixels, 80000), DRAW3D_ERROR_TOO_LARGE);
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, pixels, STRIDE - 1), DRAW3D_ERROR_STRIDE);
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, pixels, -STRIDE), DRAW3D_ERROR_STRIDE);
    /* Long enough for a row, but 23 such steps to the last row go beyond what a pointer difference
       can express. */
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, pixels, PTRDIFF_MAX), DRAW3D_ERROR_STRIDE);
    /* Its text names both ways a stride can be wrong. */
    CHECK(strstr(draw3d_error_text(DRAW3D_ERROR_STRIDE), "shorter than a row") != NULL &&
          strstr(draw3d_error_text(DRAW3D_ERROR_STRIDE), "past the end of memory") != NULL);
    CHECK(pixelsUntouched());

    BAD_OPTION(bad.struct_size = 0, DRAW3D_ERROR_VERSION);
    /* A struct larger than the library's own is refused: it may carry fields the library does not
       know, and ignoring them silently could give a different picture. */
    BAD_OPTION(bad.struct_size = (int)sizeof bad + 8, DRAW3D_ERROR_VERSION);
    BAD_OPTION(bad.thread_width = 0.0, DRAW3D_ERROR_ARGUMENT);
    /* NAN compares false with everything, so a test such as "width <= 0" lets it through; it needs
       a check of its own. */
    BAD_OPTION(bad.thread_width = NAN, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.thread_width = INFINITY, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.min_thread_px = -1, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.max_thread_px = -1, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.flat_thread_px = -1, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.max_stitch_length = 0, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.jumps_per_trim = -1, DRAW3D_ERROR_ARGUMENT);
    /* One past 32767. The case before it covers the other end of the range. */
    BAD_OPTION(bad.jumps_per_trim = 32768, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.entry = 2, DRAW3D_ERROR_ARGUMENT);
    /* One past 0xFFFFFF, the largest colour of three bytes. */
    BAD_OPTION(bad.background = 0x1000000, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.mask_color = 0x1000000, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.background_opacity = -0.25, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.background_opacity = 1.5, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.background_opacity = NAN, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.threads = 0, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.threads = 1025, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.memory_limit = -1, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.ghost_color = 0xFFFFFFFF, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.palette_count = -1, DRAW3D_ERROR_ARGUMENT);
    /* palette is still NULL from the defaults, so the count promises two colours that are not
       there. */
    BAD_OPTION(bad.palette_count = 2, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION((bad.palette = colours, bad.palette_count = 2), DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION((bad.has_view = 1, bad.view_x1 = 10.0, bad.view_y1 = 0.0), DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION((bad.has_view = 1, bad.view_x1 = NAN, bad.view_y1 = 10.0), DRAW3D_ERROR_ARGUMENT);
    /* Both edges are finite, but their distance is 2e308, more than the largest double of about
       1.8e308, and becomes infinite. The width has to be checked as well as the corners. */
    BAD_OPTION((bad.has_view = 1, bad.view_x0 = -1e308, bad.view_x1 = 1e308, bad.view_y1 = 1.0),
               DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.margin = -2, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.look = 2, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.supersample = 5, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.supersample = -1, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.fabric = 4, DRAW3D_ERROR_ARGUMENT);
    /* Refused although has_fabric_color is off by default: a value out of range counts even where
       it would not be used. */
    BAD_OPTION(bad.fabric_color = 0x1000000, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.shadow_offset_x = 1001, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.shadow_blur = -1, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.shadow_blur = 101, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.shadow_opacity = 1.5, DRAW3D_ERROR_ARGUMENT);
    BAD_OPTION(bad.shadow_opacity = NAN, DRAW3D_ERROR_ARGUMENT);
    /* DRAW3D_ERROR_OPTIONS, not DRAW3D_ERROR_ARGUMENT: the complaint is about using the option
       together with this entry. */
    BAD_OPTION((bad.entry = DRAW3D_ENTRY_CDC, bad.mask_mode = 1), DRAW3D_ERROR_OPTIONS);
    /* This colour is within range; it is refused because it was changed from its default while the
       entry is DRAW3D_ENTRY_CDC. */
    BAD_OPTION((bad.entry = DRAW3D_ENTRY_CDC, bad.ghost_color = 0x123456), DRAW3D_ERROR_OPTIONS);
    /* The device-context entry draws over exactly the extent, which a line has not. */
    fillPixels();
    draw3d_default_options(&options);
    options.entry = DRAW3D_ENTRY_CDC;
    CHECK_CODE(draw3d_render(line, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_ERROR_OPTIONS);
    CHECK(pixelsUntouched());
    /* Its buffer covers the whole design at the picture's scale: a zoomed view
       of a large design needs far more than the picture, and the limit counts it. */
    {
        /* options still selects DRAW3D_ENTRY_CDC from the block above. Moving this part behind the
           next draw3d_default_options would test the other entry instead. */
        draw3d_design *large = readText("0 0\n30000 30000\n0 30000\n", "large.txt");
        options.has_view = 1;
        options.view_x0 = 0.0;
        options.view_y0 = 0.0;
        options.view_x1 = 100.0;
        options.view_y1 = 100.0;
        /* Stays the same for both renders below, so the view alone decides between refusal and
           success. */
        options.memory_limit = 64;
        /* 100 units over 24 pixels is 0.24 pixels a unit, so the design of 30000 units needs a
           buffer of about 7200 pixels a side for a picture of 24. */
        CHECK_CODE(draw3d_render(large, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_ERROR_TOO_LARGE);
        CHECK(pixelsUntouched());
        options.view_x1 = 3000.0;
        options.view_y1 = 3000.0;
        /* With 3000 units in view the scale drops to 0.008 pixels a unit and the whole design
           takes about 240 pixels a side, which the same limit allows. */
        CHECK_CODE(draw3d_render(large, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_OK);
        draw3d_free(large);
    }

    /* An older caller's struct: the fields beyond its size are defaulted,
       whatever the bytes there hold. */
    draw3d_default_options(&options);
    /* The picture of the plain defaults, drawn after the reset has removed the entry, view and
       limit set above. */
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, reference, STRIDE), DRAW3D_OK);
    options.struct_size = (int)offsetof(draw3d_options, thread_width);
    /* This value and the next two would each be refused if they were read, so success already
       shows that they are ignored; the comparison then shows that defaults took their place. */
    options.thread_width = -1.0;
    options.jumps_per_trim = -5;
    options.mask_color = 0x1000000;
    fillPixels();
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_OK);
    CHECK(memcmp(pixels, reference, sizeof pixels) == 0);
    /* ... but the fields within it are read. */
    options.struct_size = (int)sizeof options;
    /* All three bad values have to be replaced now that struct_size covers them again. Thread
       width and background differ from the defaults; the other two return to them. */
    options.thread_width = 3.0;
    options.jumps_per_trim = 3;
    options.mask_color = DRAW3D_COLOR_AUTO;
    options.background = 0x000000;
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_OK);
    CHECK(memcmp(pixels, reference, sizeof pixels) != 0);
    /* Inside the square, away from its thread (which, thinner than the least
       width, is supersampled and covers the corner pixels in part). */
    {
        /* Row 12, column 12: byte 12 * 96 + 12 * 4 = 1200. */
        const unsigned char *middle = pixels + (SIDE / 2) * STRIDE + (SIDE / 2) * 4;
        /* The background shows here, black and fully opaque. With all three colour bytes 0, the
           check does not depend on their order. */
        CHECK(middle[0] == 0 && middle[1] == 0 && middle[2] == 0 && middle[3] == 255);
    }

    draw3d_free(line);
    draw3d_free(design);
}

static void testPictureSize(void)
{
    draw3d_design *design = readText(squareText, "square.txt");
    draw3d_design *noUnits = readText("0 0\n40 0\n40 20\n", "plain.txt");
    draw3d_options options;
    /* An impossible size, so that a refused call that writes its outputs anyway is noticed. */
    int width = -7;
    int height = -7;
    double view[4] = {0.0, 0.0, 0.0, 0.0};

    draw3d_default_options(&options);
    CHECK_CODE(draw3d_picture_size(NULL, &options, 0, 0.0, &width, &height, view), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_picture_size(design, NULL, 0, 0.0, &width, &height, view), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_picture_size(design, &options, 0, 0.0, NULL, &height, view), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_picture_size(design, &options, 0, 0.0, &width, NULL, view), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_picture_size(design, &options, 0, 0.0, &width, &height, NULL), DRAW3D_ERROR_ARGUMENT);
    /* The two numbers are the longer side in pixels and the density, and 0 means not given.
       Negative and non-finite values are refused. */
    CHECK_CODE(draw3d_picture_size(design, &options, -1, 0.0, &width, &height, view), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_picture_size(design, &options, 0, -2.0, &width, &height, view), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_picture_size(design, &options, 0, NAN, &width, &height, view), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_picture_size(design, &options, 0, INFINITY, &width, &height, view), DRAW3D_ERROR_ARGUMENT);
    /* Each value is acceptable alone; given together they are two competing ways to set the size. */
    CHECK_CODE(draw3d_picture_size(design, &options, 100, 4.0, &width, &height, view), DRAW3D_ERROR_ARGUMENT);
    /* This design has no units line, so its real size is unknown and a density cannot be turned
       into pixels. */
    CHECK_CODE(draw3d_picture_size(noUnits, &options, 0, 4.0, &width, &height, view), DRAW3D_ERROR_OPTIONS);
    CHECK_CODE(draw3d_picture_size(design, &options, 0, 1e6, &width, &height, view), DRAW3D_ERROR_TOO_LARGE);
    options.struct_size = 0;
    CHECK_CODE(draw3d_picture_size(design, &options, 0, 0.0, &width, &height, view), DRAW3D_ERROR_VERSION);
    /* Covers all the refusals above at once: none may have touched the outputs. */
    CHECK(width == -7 && height == -7 && view[0] == 0.0 && view[2] == 0.0);

    /* The default: 1024 pixels on the longer side of a square grown by half
       the thread, with a margin of 10 pixels (a hundredth): 1004 pixels for 45 units. */
    draw3d_default_options(&options);
    CHECK_CODE(draw3d_picture_size(design, &options, 0, 0.0, &width, &height, view), DRAW3D_OK);
    CHECK(width == 1024 && height == 1024);
    /* The square runs from -2.5 to 42.5 with half the thread added. Ten pixels of margin are 10 *
       45 / 1004, about 0.448 units, so the view goes from about -2.948 to 42.948. The comparison
       is exact, so a library formula that rounds differently would fail. */
    CHECK(view[0] == -2.5 - 10.0 * 45.0 / 1004.0 && view[2] == 42.5 + 10.0 * 45.0 / 1004.0);
    CHECK_CODE(draw3d_picture_size(noUnits, &options, 200, 0.0, &width, &height, view), DRAW3D_OK);
    /* The extent with thread is 45 by 25 units. A margin of 2 pixels leaves 196 for the 45 units;
       the 25 units take 25 * 196 / 45 = 108.9, rounded to 109, and with both margins 113. */
    CHECK(width == 200 && height == 113);
    options.margin = 0;
    CHECK_CODE(draw3d_picture_size(design, &options, 0, 0.0, &width, &height, view), DRAW3D_OK);
    /* Without a margin the view is exactly the extent with half the thread added, while the
       picture keeps its default size. */
    CHECK(width == 1024 && height == 1024 && view[0] == -2.5 && view[1] == -2.5 && view[2] == 42.5);

    draw3d_free(noUnits);
    draw3d_free(design);
}

static void testDensity(void)
{
    draw3d_design *design = readText(squareText, "square.txt");
    draw3d_design *noUnits = readText("0 0\n40 0\n40 20\n", "plain.txt");
    draw3d_options options;
    /* Both start at 7, so the check after the refusals can tell whether any of them wrote a
       density. */
    uint32_t x = 7;
    uint32_t y = 7;

    draw3d_default_options(&options);
    CHECK_CODE(draw3d_pixels_per_metre(NULL, &options, SIDE, SIDE, &x, &y), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_pixels_per_metre(design, NULL, SIDE, SIDE, &x, &y), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_pixels_per_metre(design, &options, 0, SIDE, &x, &y), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_pixels_per_metre(design, &options, SIDE, SIDE, NULL, &y), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_pixels_per_metre(design, &options, SIDE, SIDE, &x, NULL), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_pixels_per_metre(design, &options, 65536, 1, &x, &y), DRAW3D_ERROR_TOO_LARGE);
    CHECK_CODE(draw3d_pixels_per_metre(noUnits, &options, SIDE, SIDE, &x, &y), DRAW3D_ERROR_OPTIONS);
    options.struct_size = 0;
    CHECK_CODE(draw3d_pixels_per_metre(design, &options, SIDE, SIDE, &x, &y), DRAW3D_ERROR_VERSION);
    CHECK(x == 7 && y == 7);
    draw3d_default_options(&options);
    CHECK_CODE(draw3d_pixels_per_metre(design, &options, SIDE, SIDE, &x, &y), DRAW3D_OK);
    /* A square design in a square picture has the same scale both ways. The lower bound catches a
       result in the wrong unit, not a small deviation. */
    CHECK(x > 1000 && x == y);

    fillPixels();
    CHECK_CODE(draw3d_write_png_density(NULL, pixels, SIDE, SIDE, STRIDE, x, y), DRAW3D_ERROR_ARGUMENT);
    /* A density has two parts, and one of them being 0 is an error. These names have no folder,
       but every call using them is refused, so no file should appear in the working folder. */
    CHECK_CODE(draw3d_write_png_density("d.png", pixels, SIDE, SIDE, STRIDE, 0, y), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_png_density("d.png", pixels, SIDE, SIDE, STRIDE, x, 0), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_png_density("d.png", pixels, SIDE, SIDE, 4, x, y), DRAW3D_ERROR_STRIDE);
    CHECK_CODE(draw3d_write_png_with("w.png", pixels, SIDE, SIDE, STRIDE, 0, y, DRAW3D_COMPRESSION_FAST, 1),
               DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_png_with("w.png", pixels, SIDE, SIDE, STRIDE, x, y, -1, 1), DRAW3D_ERROR_ARGUMENT);
    /* One past the last compression level; the call before it takes the one below the first. */
    CHECK_CODE(draw3d_write_png_with("w.png", pixels, SIDE, SIDE, STRIDE, x, y, DRAW3D_COMPRESSION_SMALL + 1, 1),
               DRAW3D_ERROR_ARGUMENT);
    /* The thread count has the same bounds as in the render options: 0 and 1025 are both refused. */
    CHECK_CODE(draw3d_write_png_with("w.png", pixels, SIDE, SIDE, STRIDE, x, y, DRAW3D_COMPRESSION_FAST, 0),
               DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_png_with("w.png", pixels, SIDE, SIDE, STRIDE, x, y, DRAW3D_COMPRESSION_FAST, 1025),
               DRAW3D_ERROR_ARGUMENT);
    /* With both densities 0 the density is simply left out, which is allowed, so the missing path
       is the one thing wrong here. */
    CHECK_CODE(draw3d_write_png_with(NULL, pixels, SIDE, SIDE, STRIDE, 0, 0, DRAW3D_COMPRESSION_FAST, 1),
               DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_png_with("w.png", pixels, SIDE, SIDE, 4, 0, 0, DRAW3D_COMPRESSION_FAST, 1),
               DRAW3D_ERROR_STRIDE);
    draw3d_free(noUnits);
    draw3d_free(design);
}

/* Gives 1 if the file starts with these bytes, whatever follows; a file that cannot be opened or
   is too short gives 0. size must not exceed the 16 bytes of held. */
static int fileBegins(const char *path, const char *head, size_t size)
{
    char held[16];
    int same;
    FILE *file = fopen(path, "rb");
    if (file == NULL) {
        return 0;
    }
    /* The comparison runs only after a full read, so bytes of held that were not filled are not
       looked at. The result is kept so that the file is closed either way. */
    same = fread(held, 1, size, file) == size && memcmp(held, head, size) == 0;
    fclose(file);
    return same;
}

/* Pictures by name or by format, each format only where the build has it; a refused picture leaves the older file. */
static void testWritePicture(const char *folder, const char *older)
{
    /* Both tables are indexed by the format number, so their order must follow PNG, WebP, JPEG as
       the constants do. */
    static const char *const extensions[] = {"png", "webp", "jpg"};
    /* The opening bytes of each kind of file. None contains a zero byte, which lets strlen give
       their length. */
    static const char *const heads[] = {"\x89PNG", "RIFF", "\xff\xd8\xff"};
    char path[512];
    int format;
    size_t i;
    /* Byte 3 of each pixel is its opacity. The fill value would make the pixels partly
       transparent, which JPEG cannot store. */
    for (i = 3; i < sizeof pixels; i += 4) {
        pixels[i] = 255;
    }
    CHECK(draw3d_picture_format_available(DRAW3D_PICTURE_PNG) == 1);
    /* Choosing by name is a way to ask and not a format, so it is not reported as available;
       neither is 3, one past JPEG. */
    CHECK(draw3d_picture_format_available(DRAW3D_PICTURE_BY_NAME) == 0 && draw3d_picture_format_available(3) == 0);
    CHECK(strstr(draw3d_design_extensions(), "dst") != NULL && strstr(draw3d_design_extensions(), "txt") != NULL);
    for (format = DRAW3D_PICTURE_PNG; format <= DRAW3D_PICTURE_JPEG; ++format) {
        const int available = draw3d_picture_format_available(format);
        /* A build without a format must say so with its own code, so the test passes on any set of
           formats as long as the two functions agree. */
        const int expected = available ? DRAW3D_OK : DRAW3D_ERROR_UNAVAILABLE;
        snprintf(path, sizeof path, "%s/by-name.%s", folder, extensions[format]);
        CHECK_CODE(draw3d_write_picture(path, pixels, SIDE, SIDE, STRIDE, 0, 0, DRAW3D_PICTURE_BY_NAME, 0), expected);
        CHECK(!available || fileBegins(path, heads[format], strlen(heads[format])));
        /* No extension at all, so the format argument must decide by itself. Each round replaces
           the file of the round before. */
        snprintf(path, sizeof path, "%s/by-format", folder);
        /* 3780 pixels a metre is about 96 to the inch. */
        CHECK_CODE(draw3d_write_picture(path, pixels, SIDE, SIDE, STRIDE, 3780, 3780, format, 0), expected);
        CHECK(!available || fileBegins(path, heads[format], strlen(heads[format])));
        /* PNG is left out because it takes no quality; a quality of 50 with PNG is refused below. */
        if (format != DRAW3D_PICTURE_PNG) {
            CHECK_CODE(draw3d_write_picture(path, pixels, SIDE, SIDE, STRIDE, 0, 0, format, 75), expected);
        }
    }
    CHECK_CODE(draw3d_write_picture(older, pixels, SIDE, SIDE, STRIDE, 0, 0, DRAW3D_PICTURE_PNG, 50),
               DRAW3D_ERROR_ARGUMENT);
    /* The code is expected whether or not the build has WebP, so the quality must be checked
       before availability. */
    CHECK_CODE(draw3d_write_picture(older, pixels, SIDE, SIDE, STRIDE, 0, 0, DRAW3D_PICTURE_WEBP, 101),
               DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_picture(older, pixels, SIDE, SIDE, STRIDE, 0, 0, -2, 0), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_picture(older, pixels, SIDE, SIDE, STRIDE, 0, 0, 3, 0), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_picture(older, pixels, SIDE, SIDE, STRIDE, 1, 0, DRAW3D_PICTURE_PNG, 0),
               DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_picture(NULL, pixels, SIDE, SIDE, STRIDE, 0, 0, DRAW3D_PICTURE_PNG, 0),
               DRAW3D_ERROR_ARGUMENT);
    snprintf(path, sizeof path, "%s/no-extension", folder);
    CHECK_CODE(draw3d_write_picture(path, pixels, SIDE, SIDE, STRIDE, 0, 0, DRAW3D_PICTURE_BY_NAME, 0),
               DRAW3D_ERROR_ARGUMENT);
    snprintf(path, sizeof path, "%s/picture.gif", folder);
    CHECK_CODE(draw3d_write_picture(path, pixels, SIDE, SIDE, STRIDE, 0, 0, DRAW3D_PICTURE_BY_NAME, 0),
               DRAW3D_ERROR_ARGUMENT);
    /* A build without JPEG would answer with another code, so the case is skipped there. */
    if (draw3d_picture_format_available(DRAW3D_PICTURE_JPEG)) {
        /* The pixels are not all opaque: JPEG cannot hold them. */
        snprintf(path, sizeof path, "%s/see-through.jpg", folder);
        /* A single pixel that is barely transparent is enough to refuse the picture; it is made
           opaque again afterwards. */
        pixels[3] = 254;
        CHECK_CODE(draw3d_write_picture(path, pixels, SIDE, SIDE, STRIDE, 0, 0, DRAW3D_PICTURE_BY_NAME, 0),
                   DRAW3D_ERROR_ARGUMENT);
        pixels[3] = 255;
    }
    if (draw3d_picture_format_available(DRAW3D_PICTURE_WEBP)) {
        /* WebP allows 16383 pixels a side. The call announces 65536 bytes where the buffer has
           2304, so the refusal must come before the pixels are read. */
        CHECK_CODE(draw3d_write_picture(older, pixels, 16384, 1, 16384 * 4, 0, 0, DRAW3D_PICTURE_WEBP, 0),
                   DRAW3D_ERROR_TOO_LARGE);
    }
}

/* Gives 1 if the file consists of exactly these bytes. It reads up to 64, so size must be below 64
   for extra bytes at the end to be noticed. */
static int fileHolds(const char *path, const unsigned char *bytes, size_t size)
{
    unsigned char held[64];
    size_t got;
    FILE *file = fopen(path, "rb");
    if (file == NULL) {
        return 0;
    }
    got = fread(held, 1, sizeof held, file);
    fclose(file);
    return got == size && memcmp(held, bytes, size) == 0;
}

static void testWritePng(const char *folder)
{
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    /* Written and compared with sizeof, so the terminator is part of the file: 17 bytes. */
    const unsigned char older[] = "an older picture";
    char path[1024];
    char missing[1024];
    FILE *file;
    struct stat status;

    makeFolder(folder);
    snprintf(path, sizeof path, "%s/picture.png", folder);
    /* The folder in the middle is not created by the test, so the file cannot be opened for
       writing. */
    snprintf(missing, sizeof missing, "%s/no such folder/picture.png", folder);
    file = fopen(path, "wb");
    CHECK(file != NULL);
    if (file == NULL) {
        return;
    }
    fwrite(older, 1, sizeof older, file);
    fclose(file);

    /* Needed because earlier tests leave other content in the shared buffer. */
    fillPixels();
    CHECK_CODE(draw3d_write_png(NULL, pixels, SIDE, SIDE, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_png("", pixels, SIDE, SIDE, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_png(path, NULL, SIDE, SIDE, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_png(path, pixels, 0, SIDE, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_png(path, pixels, SIDE, 0, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_png(path, pixels, 65536, 1, 65536 * 4), DRAW3D_ERROR_TOO_LARGE);
    CHECK_CODE(draw3d_write_png(path, pixels, SIDE, SIDE, STRIDE - 4), DRAW3D_ERROR_STRIDE);
    CHECK_CODE(draw3d_write_png(missing, pixels, SIDE, SIDE, STRIDE), DRAW3D_ERROR_FILE);
    /* The target is the scratch folder itself, which exists but is no file. */
    CHECK_CODE(draw3d_write_png(folder, pixels, SIDE, SIDE, STRIDE), DRAW3D_ERROR_FILE);
    /* After all the refusals the earlier file must be whole: a writer that opened or emptied it
       before checking its arguments would fail here. */
    CHECK(fileHolds(path, older, sizeof older));
    /* The failed write to the folder's own path must not have removed or replaced the folder. */
    CHECK(stat(folder, &status) == 0 && S_ISDIR(status.st_mode));

    CHECK_CODE(draw3d_write_png(path, pixels, SIDE, SIDE, STRIDE), DRAW3D_OK);
    /* path now holds a real picture. The call also leaves the shared pixels fully opaque, and the
       last write below uses them that way. */
    testWritePicture(folder, path);
    CHECK_CODE(draw3d_write_png_with(path, pixels, SIDE, SIDE, STRIDE, 0, 0, DRAW3D_COMPRESSION_SMALL, 8), DRAW3D_OK);
    file = fopen(path, "rb");
    CHECK(file != NULL);
    if (file != NULL) {
        unsigned char head[8];
        /* Checks the eight-byte PNG signature only, not the picture inside. */
        CHECK(fread(head, 1, sizeof head, file) == sizeof head && memcmp(head, png, sizeof png) == 0);
        fclose(file);
    }
}

static void testWriteDesign(const char *folder)
{
    const unsigned char older[] = "an older design";
    char path[1024];
    char missing[1024];
    char other[1024];
    char message[256];
    FILE *file;
    draw3d_design *design = NULL;
    draw3d_design *back = NULL;
    unsigned char bytes[8192];
    size_t size;

    makeFolder(folder);
    snprintf(path, sizeof path, "%s/design.dst", folder);
    snprintf(missing, sizeof missing, "%s/no such folder/design.dst", folder);
    snprintf(other, sizeof other, "%s/design.xyz", folder);
    file = fopen(path, "wb");
    CHECK(file != NULL);
    if (file == NULL) {
        return;
    }
    fwrite(older, 1, sizeof older, file);
    fclose(file);

    /* The caller owns the demo design and frees it at the end, like one that was read. */
    CHECK_CODE(draw3d_demo(&design), DRAW3D_OK);
    CHECK_CODE(draw3d_write_design(NULL, path, message, sizeof message), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_design(design, NULL, message, sizeof message), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_design(design, "", message, sizeof message), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_design(design, path, NULL, 1), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_write_design(design, other, message, sizeof message), DRAW3D_ERROR_ARGUMENT);
    /* An extension that cannot be written is an argument error, and the message must list what
       can, .dst among it. */
    CHECK(strstr(message, ".dst") != NULL);
    CHECK_CODE(draw3d_write_design(design, missing, message, sizeof message), DRAW3D_ERROR_FILE);
    /* path was also given to a refused call above, the one with a NULL message of size 1, and its
       old content must have survived. */
    CHECK(fileHolds(path, older, sizeof older));

    /* The demo's sequins cannot go into a PES file; DST holds them. */
    snprintf(other, sizeof other, "%s/design.PES", folder);
    /* The capitals in the name show that the extension is matched whatever its case. The call
       succeeds although part of the design is left out; the message then carries a warning, not an
       error. */
    CHECK_CODE(draw3d_write_design(design, other, message, sizeof message), DRAW3D_OK);
    CHECK(strstr(message, "sequin") != NULL);
    CHECK_CODE(draw3d_write_design(design, path, message, sizeof message), DRAW3D_OK);
    /* Empty because nothing was lost, and because the sequin warning of the call before must have
       been cleared. */
    CHECK(message[0] == '\0');
    file = fopen(path, "rb");
    CHECK(file != NULL);
    if (file != NULL) {
        size = fread(bytes, 1, sizeof bytes, file);
        fclose(file);
        /* More than the 512 bytes of a DST header, so records follow it. Less than the buffer,
           which proves that the whole file was read. */
        CHECK(size > 512 && size < sizeof bytes && memcmp(bytes, "LA:", 3) == 0);
        CHECK_CODE(draw3d_read(bytes, size, path, &back, message, sizeof message), DRAW3D_OK);
        CHECK(draw3d_colour_change_count(back) == draw3d_colour_change_count(design));
        /* Each colour change starts another thread, so there is one thread more than there are
           changes: two changes would give three. */
        CHECK(draw3d_thread_count(back) == draw3d_colour_change_count(design) + 1);
        draw3d_free(back);
    }
    draw3d_free(design);
}

/* A design read from its path: a name beyond ASCII (UTF-8, on Windows too),
 * a missing file and a file of no design, each with the command's message. */
static void testReadFile(const char *folder)
{
    char path[1024];
    char missing[1024];
    char message[256];
    draw3d_design *design = NULL;
    /* Non-null and never followed, so that a pointer left unset by the call can be told from one
       that was set to NULL. */
    draw3d_design *back = (draw3d_design *)&failures;

    makeFolder(folder);
    /* The escapes are the UTF-8 bytes of an accented e on both sides of a t. The library writes
       the file under this name first, so writing and reading must treat the name alike. */
    snprintf(path, sizeof path, "%s/rose \xc3\xa9t\xc3\xa9.dst", folder);
    snprintf(missing, sizeof missing, "%s/no such design.dst", folder);
    CHECK_CODE(draw3d_demo(&design), DRAW3D_OK);
    CHECK_CODE(draw3d_write_design(design, path, message, sizeof message), DRAW3D_OK);
    CHECK_CODE(draw3d_read_file(path, &back, message, sizeof message), DRAW3D_OK);
    CHECK(back != NULL && message[0] == '\0');
    CHECK(back != NULL && strcmp(draw3d_format_name(back), "DST") == 0);
    CHECK(back != NULL && draw3d_stitch_count(back) > 0);
    draw3d_free(back);
    draw3d_free(design);

    back = (draw3d_design *)&failures;
    CHECK_CODE(draw3d_read_file(missing, &back, message, sizeof message), DRAW3D_ERROR_FILE);
    CHECK(back == NULL);
    /* The message starts with the whole path. It has 256 bytes, so the scratch folder's path must
       be short enough to leave room for the path and the text after it. */
    CHECK(strncmp(message, missing, strlen(missing)) == 0);
    CHECK(strstr(message, ": cannot open") != NULL);
    /* A folder is refused with the file code, not the design code: there is no content to judge. */
    CHECK_CODE(draw3d_read_file(folder, &back, message, sizeof message), DRAW3D_ERROR_FILE);

    CHECK_CODE(draw3d_read_file(NULL, &back, message, sizeof message), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_read_file(path, NULL, message, sizeof message), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_read_file(path, &back, NULL, 4), DRAW3D_ERROR_ARGUMENT);
    CHECK(back == NULL);
}

/* Ranges past the design's end, and the sequence of frames: each frame the
   render up to it, going back too, the last the whole picture. */
static void testFrames(void)
{
    static unsigned char expected[SIDE * STRIDE];
    /* Six points with the colour change on the fourth, so three belong to the first block and
       three to the second. */
    draw3d_design *design = readText("units=10\n0 0\n40 0\n40 40\n0 40 color color=1\n0 0 color=1\n20 20 color=1\n", "frames.txt");
    draw3d_frames *frames = (draw3d_frames *)&failures;
    draw3d_options options;
    size_t end = 0;
    int colour = -1;
    draw3d_default_options(&options);
    CHECK(draw3d_stitch_count(design) == 6);
    CHECK_CODE(draw3d_colour_block(design, 0, &end, &colour), DRAW3D_OK);
    /* end is the number of stitches up to the end of the block, not the index of its last one: 3
       here, and 6 for the second block, which equals the whole count. */
    CHECK(end == 3 && colour == 0);
    CHECK_CODE(draw3d_colour_block(design, 1, &end, &colour), DRAW3D_OK);
    CHECK(end == 6 && colour == 1);
    CHECK_CODE(draw3d_colour_block(design, 2, &end, &colour), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_colour_block(NULL, 0, &end, &colour), DRAW3D_ERROR_ARGUMENT);

    fillPixels();
    /* One more than the six stitches. A range past this design's end gives DRAW3D_ERROR_OPTIONS,
       as it would be valid for a longer design. */
    options.until_stitch = 7;
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_ERROR_OPTIONS);
    options.until_stitch = DRAW3D_WHOLE_DESIGN;
    options.until_block = 3;
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_ERROR_OPTIONS);
    /* Each limit is valid alone, but the two together are refused as an argument error. */
    options.until_stitch = 2;
    options.until_block = 1;
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_ERROR_ARGUMENT);
    /* Negative and not the whole-design constant, so it is wrong for any design, hence the
       argument code. */
    options.until_stitch = -2;
    options.until_block = DRAW3D_WHOLE_DESIGN;
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_ERROR_ARGUMENT);
    options.until_stitch = 3;
    /* Three stitches are a valid range here; it is the entry that does not draw part of a design. */
    options.entry = DRAW3D_ENTRY_CDC;
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, pixels, STRIDE), DRAW3D_ERROR_OPTIONS);
    CHECK(pixelsUntouched());

    draw3d_default_options(&options);
    /* A sequence must give the same picture as a separate render up to the same stitch, so random
       variation is refused at the start. */
    options.random_variation = 1;
    CHECK_CODE(draw3d_frames_start(design, &options, SIDE, SIDE, &frames), DRAW3D_ERROR_OPTIONS);
    CHECK(frames == NULL);
    options.random_variation = 0;
    CHECK_CODE(draw3d_frames_start(NULL, &options, SIDE, SIDE, &frames), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_frames_start(design, &options, 0, SIDE, &frames), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_frames_start(design, &options, SIDE, SIDE, &frames), DRAW3D_OK);
    CHECK(frames != NULL && draw3d_frames_drawn(frames) == 0);
    /* The first frame is compared with an independent render limited to the same three stitches,
       byte for byte. */
    CHECK_CODE(draw3d_frames_render(frames, 3, pixels, STRIDE), DRAW3D_OK);
    options.until_stitch = 3;
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, expected, STRIDE), DRAW3D_OK);
    CHECK(memcmp(pixels, expected, sizeof pixels) == 0);
    /* Goes back from three stitches to two: the third must vanish, which adding to the previous
       frame could not achieve. */
    CHECK_CODE(draw3d_frames_render(frames, 2, pixels, STRIDE), DRAW3D_OK);
    options.until_stitch = 2;
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, expected, STRIDE), DRAW3D_OK);
    CHECK(memcmp(pixels, expected, sizeof pixels) == 0);
    CHECK(draw3d_frames_drawn(frames) == 2);
    fillPixels();
    /* Past the end is an argument error here, where draw3d_render answers the same number with
       DRAW3D_ERROR_OPTIONS. */
    CHECK_CODE(draw3d_frames_render(frames, 7, pixels, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK_CODE(draw3d_frames_render(frames, 6, pixels, STRIDE - 1), DRAW3D_ERROR_STRIDE);
    CHECK_CODE(draw3d_frames_render(NULL, 6, pixels, STRIDE), DRAW3D_ERROR_ARGUMENT);
    CHECK(pixelsUntouched());
    /* The sequence must still work after the refused calls and jump from two stitches to all six. */
    CHECK_CODE(draw3d_frames_render(frames, 6, pixels, STRIDE), DRAW3D_OK);
    options.until_stitch = DRAW3D_WHOLE_DESIGN;
    CHECK_CODE(draw3d_render(design, &options, SIDE, SIDE, expected, STRIDE), DRAW3D_OK);
    /* The last frame must equal the render with no limit at all, not merely one limited to six
       stitches. */
    CHECK(memcmp(pixels, expected, sizeof pixels) == 0);
    CHECK(draw3d_frames_drawn(frames) == 6);
    /* The frames are released before the design they were started from. */
    draw3d_frames_free(frames);
    draw3d_frames_free(NULL);
    draw3d_free(design);
}

/* Exit code 0 means that all checks passed, 1 that some failed and 2 that the command line was
   wrong. */
int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: ArgumentsTest SCRATCH_FOLDER\n");
        return 2;
    }
    testTexts();
    testDefaults();
    testRead();
    /* Comes before the other tests that write files and creates the scratch folder; each of them
       tries to create it again, so their order does not matter for that. */
    testReadFile(argv[1]);
    testWarnings();
    testInfoJson();
    testThreads();
    testRender();
    testPictureSize();
    testDensity();
    testFrames();
    testWritePng(argv[1]);
    testWriteDesign(argv[1]);
    if (failures > 0) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    return 0;
}
