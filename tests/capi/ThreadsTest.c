/* The C interface on several threads at once: designs read and rendered
 * side by side, one design rendered by several threads, and seeded random
 * variation among them, each picture the same as when drawn alone; a crew
 * kept by the caller; and long drawings cancelled from another thread. */
#define _POSIX_C_SOURCE 200809L

#include <draw3d_c.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The small pictures are square with four bytes a pixel and no gap between rows, so BYTES is the
   whole buffer and one memcmp compares a picture. */
#define SIDE 96
#define BYTES (SIDE * SIDE * 4)
#define JOBS 8
#define ROUNDS 4

static const char zigzag[] = "units=10\n0 0\n40 60\n80 0\n120 60\n160 0\n160 0 color color=1\n0 80\n";

/* One for each thread. The design and the expected picture are only read by the jobs. failed is
   written by the job's own thread and read by main after the join, so it needs no lock. */
struct Job {
    const draw3d_design *shared; /* rendered by several jobs at once, or NULL to read zigzag itself */
    int random;
    const unsigned char *expected;
    int failed;
};

/* random turns on the variation and the seed together. The seed is fixed because a varied picture
   can be compared with an earlier one only if both vary alike. */
static void optionsFor(draw3d_options *options, int random)
{
    draw3d_default_options(options);
    options->random_variation = random;
    options->has_seed = random;
    options->seed = 1234;
}

static int render(const draw3d_design *design, int random, unsigned char *rgba)
{
    draw3d_options options;
    optionsFor(&options, random);
    return draw3d_render(design, &options, SIDE, SIDE, rgba, SIDE * 4);
}

/* Draws the same picture ROUNDS times and compares each with the one drawn alone, stopping at the
   first failure. The buffer belongs to this thread, so jobs share nothing they write to. */
static void *runJob(void *argument)
{
    struct Job *job = (struct Job *)argument;
    unsigned char *rgba = (unsigned char *)malloc(BYTES);
    int round;
    if (rgba == NULL) {
        job->failed = 1;
        return NULL;
    }
    for (round = 0; round < ROUNDS && !job->failed; ++round) {
        /* Stays NULL in a job with a shared design, so the draw3d_free at the end of the round
           releases only a design read here and never the one other jobs are drawing. */
        draw3d_design *own = NULL;
        const draw3d_design *design = job->shared;
        if (design == NULL) {
            if (draw3d_read(zigzag, strlen(zigzag), "zigzag.txt", &own, NULL, 0) != DRAW3D_OK) {
                job->failed = 1;
                break;
            }
            design = own;
        }
        /* The pixels are compared only when the rendering succeeded. */
        job->failed = render(design, job->random, rgba) != DRAW3D_OK || memcmp(rgba, job->expected, BYTES) != 0;
        draw3d_free(own);
    }
    free(rgba);
    return NULL;
}

/* Like Job, but both threads also share the crew, which testCrew frees only after joining them. */
struct CrewJob {
    draw3d_crew *crew;
    const draw3d_design *design;
    const unsigned char *expected;
    int failed;
};

/* Pictures on a crew that another thread draws on too, on 1 to 4 of its threads. */
static void *runOnCrew(void *argument)
{
    struct CrewJob *job = (struct CrewJob *)argument;
    unsigned char *rgba = (unsigned char *)malloc(BYTES);
    draw3d_options options;
    int round;
    if (rgba == NULL) {
        job->failed = 1;
        return NULL;
    }
    optionsFor(&options, 0);
    for (round = 0; round < 3 * ROUNDS && !job->failed; ++round) {
        /* The 12 rounds ask for 1, 2, 3 and 4 threads three times over, which stays within the
           crew of 4 that testCrew makes. */
        options.threads = 1 + round % 4;
        job->failed = draw3d_render_with(job->crew, job->design, &options, SIDE, SIDE, rgba, SIDE * 4) != DRAW3D_OK ||
                      memcmp(rgba, job->expected, BYTES) != 0;
    }
    free(rgba);
    return NULL;
}

/* A crew kept by the caller: the pictures of draw3d_render on any number of
   its threads, from two threads taking it in turn; counts out of range and
   no crew refused. */
static int testCrew(const draw3d_design *design, const unsigned char *expected)
{
    struct CrewJob jobs[2];
    pthread_t threads[2];
    int failures = 0;
    int i;
    draw3d_crew *crew = draw3d_crew_new(4);
    unsigned char pixel[4];
    /* A crew of 4 must be made, while 0 and 1025 threads must give NULL and a missing crew its
       error code. The four bytes of pixel are enough for the 1 by 1 picture asked for. */
    if (crew == NULL || draw3d_crew_new(0) != NULL || draw3d_crew_new(1025) != NULL ||
        draw3d_render_with(NULL, design, NULL, 1, 1, pixel, 4) != DRAW3D_ERROR_ARGUMENT) {
        fprintf(stderr, "ThreadsTest: a crew's counts or its absence were not checked\n");
        draw3d_crew_free(crew);
        return 1;
    }
    for (i = 0; i < 2; ++i) {
        jobs[i].crew = crew;
        jobs[i].design = design;
        jobs[i].expected = expected;
        jobs[i].failed = 0;
        if (pthread_create(&threads[i], NULL, runOnCrew, &jobs[i]) != 0) {
            fprintf(stderr, "ThreadsTest: cannot start a thread\n");
            return 1;
        }
    }
    for (i = 0; i < 2; ++i) {
        pthread_join(threads[i], NULL);
        if (jobs[i].failed) {
            fprintf(stderr, "ThreadsTest: a picture on the kept crew differed from draw3d_render's\n");
            ++failures;
        }
    }
    draw3d_crew_free(crew);
    /* Freeing no crew must do nothing; the check is that the call returns. */
    draw3d_crew_free(NULL);
    return failures;
}

/* A design long enough to draw that a cancel from another thread comes
   while it is drawn: a fill of rows across a square, many times over. */
static draw3d_design *longDesign(void)
{
    const int stitches = 600000;
    /* The longest line, such as "1000 998" with its line end, takes 9 characters, so 16 a stitch
       leaves room to spare; the 32 cover the heading and the terminator. A change to the
       coordinates below must keep within this. */
    char *text = (char *)malloc((size_t)stitches * 16 + 32);
    size_t length = 0;
    draw3d_design *design = NULL;
    int i;
    if (text == NULL) {
        return NULL;
    }
    length += (size_t)sprintf(text, "units=10\n");
    for (i = 0; i < stitches; ++i) {
        /* 25 stitches make a row and 500 rows a pass, so 600000 stitches go over the square 48
           times. Even rows run from 0 up to 960 and odd ones from 1000 down to 40, with y rising
           by 2 a row to 998. */
        const int row = (i / 25) % 500;
        const int along = i % 25;
        length += (size_t)sprintf(text + length, "%d %d\n", row % 2 == 0 ? along * 40 : 1000 - along * 40, row * 2);
    }
    if (draw3d_read(text, length, "long.txt", &design, NULL, 0) != DRAW3D_OK) {
        design = NULL;
    }
    free(text);
    return design;
}

enum { LONG_SIDE = 1024, LONG_BYTES = LONG_SIDE * LONG_SIDE * 4 };

/* A drawing of the long design under way, and what cancels it. */
struct Canceller {
    const draw3d_design *design;
    /* NULL except in the cases that draw frames. */
    draw3d_frames *frames;
    void (*cancel)(const struct Canceller *);
    /* Guards drawingDone alone. The other fields are set before the cancelling thread starts and
       stay as they are until it is joined. */
    pthread_mutex_t lock;
    int drawingDone;
};

static void cancelDesign(const struct Canceller *canceller)
{
    draw3d_cancel(canceller->design);
}

static void cancelFrames(const struct Canceller *canceller)
{
    draw3d_frames_cancel(canceller->frames);
}

/* Cancels again and again until the drawing is reported done, because this thread cannot tell when
   the drawing has begun and a single cancel might come too early. The lock is not held during the
   cancel or the pause, so the drawing thread can set drawingDone at once. */
static void *cancelUntilDone(void *argument)
{
    struct Canceller *canceller = (struct Canceller *)argument;
    /* No seconds and 1000000 nanoseconds, which is one millisecond between cancels. */
    const struct timespec pause = {0, 1000000};
    for (;;) {
        int done;
        pthread_mutex_lock(&canceller->lock);
        done = canceller->drawingDone;
        pthread_mutex_unlock(&canceller->lock);
        if (done) {
            return NULL;
        }
        canceller->cancel(canceller);
        nanosleep(&pause, NULL);
    }
}

static int drawRender(const struct Canceller *canceller, unsigned char *rgba)
{
    draw3d_options options;
    draw3d_default_options(&options);
    return draw3d_render(canceller->design, &options, LONG_SIDE, LONG_SIDE, rgba, LONG_SIDE * 4);
}

static int drawThumbnail(const struct Canceller *canceller, unsigned char *rgba)
{
    uint32_t xPerMetre;
    uint32_t yPerMetre;
    return draw3d_thumbnail(canceller->design, LONG_SIDE, LONG_SIDE, 1, rgba, LONG_SIDE * 4, &xPerMetre, &yPerMetre);
}

static int drawFrames(const struct Canceller *canceller, unsigned char *rgba)
{
    /* Asking for the frame at the last stitch gives the complete picture, which testCancel can
       compare with that of draw3d_render. */
    return draw3d_frames_render(canceller->frames, draw3d_stitch_count(canceller->design), rgba, LONG_SIDE * 4);
}

/* The drawing's code while a second thread cancels it all along; *untouched
   says whether the pixels were left as they were. */
static int drawCancelled(struct Canceller *canceller, int (*draw)(const struct Canceller *, unsigned char *),
                         unsigned char *rgba, int *untouched)
{
    pthread_t thread;
    int code;
    size_t i;
    /* A known value in every byte, so that a pixel written by the cancelled drawing shows up. */
    memset(rgba, 0x5A, LONG_BYTES);
    pthread_mutex_init(&canceller->lock, NULL);
    canceller->drawingDone = 0;
    if (pthread_create(&thread, NULL, cancelUntilDone, canceller) != 0) {
        fprintf(stderr, "ThreadsTest: cannot start a thread\n");
        exit(1);
    }
    code = draw(canceller, rgba);
    pthread_mutex_lock(&canceller->lock);
    canceller->drawingDone = 1;
    pthread_mutex_unlock(&canceller->lock);
    /* The join comes before the return so that no late cancel can hit the next drawing, which
       testCancel expects to succeed. */
    pthread_join(thread, NULL);
    pthread_mutex_destroy(&canceller->lock);
    *untouched = 1;
    for (i = 0; i < LONG_BYTES; ++i) {
        *untouched = *untouched && rgba[i] == 0x5A;
    }
    return code;
}

/* draw3d_cancel and draw3d_frames_cancel from a second thread: the drawing
   under way stops with its code and writes no pixel; the next call draws as
   usual, a sequence of frames on from where it stopped. */
static int testCancel(void)
{
    static const struct {
        const char *name;
        int (*draw)(const struct Canceller *, unsigned char *);
        void (*cancel)(const struct Canceller *);
    } cases[] = {
        {"draw3d_render by draw3d_cancel", drawRender, cancelDesign},
        {"draw3d_thumbnail by draw3d_cancel", drawThumbnail, cancelDesign},
        {"draw3d_frames_render by draw3d_cancel", drawFrames, cancelDesign},
        {"draw3d_frames_render by draw3d_frames_cancel", drawFrames, cancelFrames},
    };
    struct Canceller canceller;
    draw3d_options options;
    unsigned char *rgba = (unsigned char *)malloc(LONG_BYTES);
    unsigned char *whole = (unsigned char *)malloc(LONG_BYTES);
    int failures = 0;
    size_t c;
    canceller.design = longDesign();
    if (rgba == NULL || whole == NULL || canceller.design == NULL) {
        fprintf(stderr, "ThreadsTest: no long design to cancel\n");
        return 1;
    }
    draw3d_cancel(NULL);
    draw3d_frames_cancel(NULL);
    draw3d_default_options(&options);
    /* Drawn before any cancelling thread exists, as the picture that later drawings must match. */
    if (draw3d_render(canceller.design, &options, LONG_SIDE, LONG_SIDE, whole, LONG_SIDE * 4) != DRAW3D_OK) {
        fprintf(stderr, "ThreadsTest: the long design is not drawn\n");
        return 1;
    }
    for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
        int untouched;
        int code;
        canceller.frames = NULL;
        canceller.cancel = cases[c].cancel;
        /* Each frames case starts a sequence of its own, and the cancelled drawing and the one
           after it both use it, which tests that a sequence goes on after a cancel. */
        if (cases[c].draw == drawFrames &&
            draw3d_frames_start(canceller.design, &options, LONG_SIDE, LONG_SIDE, &canceller.frames) != DRAW3D_OK) {
            fprintf(stderr, "ThreadsTest: %s: no sequence of frames\n", cases[c].name);
            ++failures;
            continue;
        }
        code = drawCancelled(&canceller, cases[c].draw, rgba, &untouched);
        if (code != DRAW3D_ERROR_CANCELLED || !untouched) {
            fprintf(stderr, "ThreadsTest: %s: the cancelled drawing gave %d (%s), pixels %s\n", cases[c].name, code,
                    draw3d_error_text(code), untouched ? "untouched" : "written");
            ++failures;
        }
        code = cases[c].draw(&canceller, rgba);
        if (code != DRAW3D_OK) {
            fprintf(stderr, "ThreadsTest: %s: the drawing after the cancel gave %d\n", cases[c].name, code);
            /* The thumbnail comes from another call that does not take these options, so it only
               has to succeed. */
            ++failures;
        } else if (cases[c].draw != drawThumbnail && memcmp(rgba, whole, LONG_BYTES) != 0) {
            fprintf(stderr, "ThreadsTest: %s: the drawing after the cancel is not the whole design's\n",
                    cases[c].name);
            ++failures;
        }
        draw3d_frames_free(canceller.frames);
    }
    /* The field is const because the drawings only read the design, but this function owns it, so
       the cast is needed to free it. */
    draw3d_free((draw3d_design *)canceller.design);
    free(whole);
    free(rgba);
    return failures;
}

int main(void)
{
    static unsigned char demoPlain[BYTES];
    static unsigned char demoRandom[BYTES];
    static unsigned char zigzagPlain[BYTES];
    draw3d_design *demo = NULL;
    draw3d_design *own = NULL;
    struct Job jobs[JOBS];
    pthread_t threads[JOBS];
    int failures = 0;
    int i;

    /* These pictures are drawn before any thread starts and serve as the expected ones for the
       jobs. */
    if (draw3d_demo(&demo) != DRAW3D_OK ||
        draw3d_read(zigzag, strlen(zigzag), "zigzag.txt", &own, NULL, 0) != DRAW3D_OK ||
        render(demo, 0, demoPlain) != DRAW3D_OK || render(demo, 1, demoRandom) != DRAW3D_OK ||
        render(own, 0, zigzagPlain) != DRAW3D_OK) {
        fprintf(stderr, "ThreadsTest: the pictures drawn alone failed\n");
        return 1;
    }
    draw3d_free(own);
    /* If the two were equal, the random jobs could not show whether their variation had leaked
       into the plain ones or got lost. */
    if (memcmp(demoPlain, demoRandom, BYTES) == 0) {
        fprintf(stderr, "ThreadsTest: random variation changed nothing\n");
        return 1;
    }

    for (i = 0; i < JOBS; ++i) {
        /* Of the 8 jobs, 3 and 7 read the zigzag themselves, 1 and 5 draw the demo with variation,
           and 0, 2, 4 and 6 draw it plain. Six threads thus share one design with differing
           options. */
        jobs[i].shared = i % 4 == 3 ? NULL : demo;
        jobs[i].random = i % 4 == 1;
        jobs[i].expected = i % 4 == 3 ? zigzagPlain : (i % 4 == 1 ? demoRandom : demoPlain);
        jobs[i].failed = 0;
        if (pthread_create(&threads[i], NULL, runJob, &jobs[i]) != 0) {
            fprintf(stderr, "ThreadsTest: cannot start a thread\n");
            return 1;
        }
    }
    for (i = 0; i < JOBS; ++i) {
        pthread_join(threads[i], NULL);
        if (jobs[i].failed) {
            fprintf(stderr, "ThreadsTest: job %d drew another picture than alone\n", i);
            ++failures;
        }
    }
    /* The demo is still needed here, so it is freed only after the crew test. */
    failures += testCrew(demo, demoPlain);
    draw3d_free(demo);
    failures += testCancel();
    return failures == 0 ? 0 : 1;
}
