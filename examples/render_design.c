/* Reads an embroidery design file, paints it as the draw3d command does and
 * writes the picture as a PNG file, through the C interface alone.
 *
 *     render_design IN OUT.png [WIDTH]
 *
 * Without WIDTH the picture has the command's default size; the file is the
 * one "draw3d render IN --width WIDTH" writes. Build it
 * with: cc -std=c99 render_design.c $(pkg-config --cflags --libs draw3d-c) */
#include <draw3d/draw3d_c.h>

#include <stdio.h>
#include <stdlib.h>

static unsigned char *readFile(const char *path, size_t *size)
{
    FILE *file = fopen(path, "rb");
    unsigned char *bytes = NULL;
    long length;
    if (file == NULL) {
        return NULL;
    }
    if (fseek(file, 0, SEEK_END) == 0 && (length = ftell(file)) >= 0 && fseek(file, 0, SEEK_SET) == 0) {
        /* One byte more, so that an empty file still gets a buffer. */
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

int main(int argc, char **argv)
{
    draw3d_design *design = NULL;
    draw3d_options options;
    char message[256];
    unsigned char *bytes;
    unsigned char *rgba;
    size_t size = 0;
    size_t i;
    double view[4];
    int width = argc > 3 ? atoi(argv[3]) : 0;
    int height = 0;
    int code;

    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: render_design IN OUT.png [WIDTH]\n");
        return 2;
    }
    bytes = readFile(argv[1], &size);
    if (bytes == NULL) {
        fprintf(stderr, "render_design: cannot read %s\n", argv[1]);
        return 1;
    }
    code = draw3d_read(bytes, size, argv[1], &design, message, sizeof message);
    free(bytes);
    if (code != DRAW3D_OK) {
        fprintf(stderr, "render_design: %s\n", message);
        return 1;
    }
    for (i = 0; i < draw3d_warning_count(design); ++i) {
        fprintf(stderr, "render_design: %s: warning: %s\n", argv[1], draw3d_warning(design, i));
    }

    /* The size the command would choose, and the view that goes with it. */
    draw3d_default_options(&options);
    code = draw3d_picture_size(design, &options, width, 0.0, &width, &height, view);
    if (code == DRAW3D_OK) {
        options.has_view = 1;
        options.view_x0 = view[0];
        options.view_y0 = view[1];
        options.view_x1 = view[2];
        options.view_y1 = view[3];
        rgba = (unsigned char *)malloc((size_t)width * (size_t)height * 4);
        code = rgba == NULL ? DRAW3D_ERROR_MEMORY : draw3d_render(design, &options, width, height, rgba, width * 4);
        if (code == DRAW3D_OK) {
            /* With the physical size when the design's units are known, as the command writes it. */
            uint32_t xPerMetre = 0;
            uint32_t yPerMetre = 0;
            if (draw3d_pixels_per_metre(design, &options, width, height, &xPerMetre, &yPerMetre) == DRAW3D_OK) {
                code = draw3d_write_png_density(argv[2], rgba, width, height, width * 4, xPerMetre, yPerMetre);
            } else {
                code = draw3d_write_png(argv[2], rgba, width, height, width * 4);
            }
        }
        free(rgba);
    }
    draw3d_free(design);
    if (code != DRAW3D_OK) {
        fprintf(stderr, "render_design: %s\n", draw3d_error_text(code));
        return 1;
    }
    printf("%s: %dx%d\n", argv[2], width, height);
    return 0;
}
