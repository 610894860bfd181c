/* The C interface on several threads at once: designs read and rendered
 * side by side, one design rendered by several threads, and seeded random
 * variation among them, each picture the same as when drawn alone. */
#define _POSIX_C_SOURCE 200809L

#include <draw3d_c.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SIDE 96
/* 96 * 96 * 4 = 36864 bytes, which holds only while render uses rows of SIDE * 4 bytes with no
   gap. */
#define BYTES (SIDE * SIDE * 4)
#define JOBS 8
#define ROUNDS 4

static const char zigzag[] = "units=10\n0 0\n40 60\n80 0\n120 60\n160 0\n160 0 color color=1\n0 80\n";

/* One thread's order and its result. Only the job's own thread writes to it while it runs, and
   main reads the result after joining, so no lock is needed. */
struct Job {
    const draw3d_design *shared; /* rendered by several jobs at once, or NULL to read zigzag itself */
    int random;
    /* Drawn before any thread starts and only read afterwards, so several jobs may point to the
       same picture. */
    const unsigned char *expected;
    int failed;
};

/* One value switches both the variation and its seed. The fixed seed is what makes a random
   picture repeatable, and so comparable with the one drawn alone. */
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

/* Draws the same picture ROUNDS times, giving the threads more chances to overlap, and stops at
   the first failure. The pixel buffer is the thread's own, so only the shared design and the
   expected picture are used in common. */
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
        draw3d_design *own = NULL;
        const draw3d_design *design = job->shared;
        if (design == NULL) {
            if (draw3d_read(zigzag, strlen(zigzag), "zigzag.txt", &own, NULL, 0) != DRAW3D_OK) {
                job->failed = 1;
                break;
            }
            design = own;
        }
        /* When rendering fails, || skips the comparison, as the buffer may not hold a finished
           picture. */
        job->failed = render(design, job->random, rgba) != DRAW3D_OK || memcmp(rgba, job->expected, BYTES) != 0;
        /* Frees only what this round read. For a shared design own is still NULL, and the design
           must survive because other threads are drawing it. */
        draw3d_free(own);
    }
    free(rgba);
    return NULL;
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

    if (draw3d_demo(&demo) != DRAW3D_OK ||
        draw3d_read(zigzag, strlen(zigzag), "zigzag.txt", &own, NULL, 0) != DRAW3D_OK ||
        render(demo, 0, demoPlain) != DRAW3D_OK || render(demo, 1, demoRandom) != DRAW3D_OK ||
        render(own, 0, zigzagPlain) != DRAW3D_OK) {
        fprintf(stderr, "ThreadsTest: the pictures drawn alone failed\n");
        return 1;
    }
    draw3d_free(own);
    /* If both pictures were equal, the jobs with random variation could not show that the
       variation is repeated correctly. */
    if (memcmp(demoPlain, demoRandom, BYTES) == 0) {
        fprintf(stderr, "ThreadsTest: random variation changed nothing\n");
        return 1;
    }

    for (i = 0; i < JOBS; ++i) {
        /* Out of every four jobs, 0 and 2 draw the shared design plainly, 1 draws it with
           variation and 3 reads its own zigzag. Eight jobs thus give four, two and two. */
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
        /* Joining comes before reading the job's result, and all joins come before the shared
           design is freed. */
        pthread_join(threads[i], NULL);
        if (jobs[i].failed) {
            fprintf(stderr, "ThreadsTest: job %d drew another picture than alone\n", i);
            ++failures;
        }
    }
    draw3d_free(demo);
    return failures == 0 ? 0 : 1;
}
