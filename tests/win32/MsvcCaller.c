/*
 * A caller of the C interface as a program built with the Microsoft compiler
 * sees it: compiled for the MSVC ABI, with no headers but draw3d_c.h and no C
 * runtime, linked against the import library. It paints the built-in design
 * onto a memory DC through draw3d_paint_hdc and checks the device's pixels
 * against draw3d_render's. Exit code 0 when everything holds.
 */
#include <draw3d_c.h>

/* The few Win32 calls it makes, declared as the system's headers do. */
typedef void *HANDLE;
typedef struct HDC__ *HDC;
typedef void *HGDIOBJ;
typedef unsigned long DWORD;

typedef struct {
    DWORD biSize;
    long biWidth;
    long biHeight;
    unsigned short biPlanes;
    unsigned short biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    long biXPelsPerMeter;
    long biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct {
    BITMAPINFOHEADER bmiHeader;
    DWORD bmiColors[1];
} BITMAPINFO;

__declspec(dllimport) HDC __stdcall CreateCompatibleDC(HDC dc);
__declspec(dllimport) HGDIOBJ __stdcall CreateDIBSection(HDC dc, const BITMAPINFO *info, unsigned usage, void **bits,
                                                         HANDLE section, DWORD offset);
__declspec(dllimport) HGDIOBJ __stdcall SelectObject(HDC dc, HGDIOBJ object);
__declspec(dllimport) int __stdcall GetDIBits(HDC dc, HGDIOBJ bitmap, unsigned start, unsigned lines, void *bits,
                                             BITMAPINFO *info, unsigned usage);
__declspec(dllimport) int __stdcall SetViewportOrgEx(HDC dc, int x, int y, void *previous);
__declspec(dllimport) HANDLE __stdcall GetProcessHeap(void);
__declspec(dllimport) void *__stdcall HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);

/* What the Microsoft C runtime defines for programs that use floating point. */
int _fltused = 0;

#define SRCCOPY 0x00CC0020UL
#define SRCINVERT 0x00660046UL
#define HEAP_ZERO_MEMORY 0x00000008UL

enum { WIDTH = 120, HEIGHT = 90, X = 7, Y = 5, SURFACE_WIDTH = 140, SURFACE_HEIGHT = 100 };

static BITMAPINFO surfaceInfo(void)
{
    BITMAPINFO info = {{0}, {0}};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = SURFACE_WIDTH;
    info.bmiHeader.biHeight = -SURFACE_HEIGHT;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

/* 0 when the surface holds the picture at (X, Y) in blue, green, red, alpha
   order and start's bytes everywhere else. */
static unsigned compare(const unsigned char *surface, const unsigned char *rgba, unsigned char start)
{
    int x;
    int y;
    for (y = 0; y < SURFACE_HEIGHT; ++y) {
        for (x = 0; x < SURFACE_WIDTH; ++x) {
            const unsigned char *device = surface + ((size_t)y * SURFACE_WIDTH + (size_t)x) * 4;
            const int inside = x >= X && x < X + WIDTH && y >= Y && y < Y + HEIGHT;
            const unsigned char *picture = rgba + ((size_t)(y - Y) * WIDTH + (size_t)(x - X)) * 4;
            const unsigned char expected[4] = {inside ? picture[2] : start, inside ? picture[1] : start,
                                               inside ? picture[0] : start, inside ? picture[3] : start};
            int channel;
            for (channel = 0; channel < 4; ++channel) {
                if (device[channel] != expected[channel]) {
                    return 1;
                }
            }
        }
    }
    return 0;
}

void callerMain(void)
{
    const size_t surfaceBytes = (size_t)SURFACE_WIDTH * SURFACE_HEIGHT * 4;
    BITMAPINFO info = surfaceInfo();
    draw3d_options options;
    draw3d_design *design = NULL;
    unsigned char *rgba;
    unsigned char *readBack;
    unsigned char *bits = NULL;
    size_t i;
    HDC dc;
    HGDIOBJ bitmap;

    rgba = (unsigned char *)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (size_t)WIDTH * HEIGHT * 4);
    readBack = (unsigned char *)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, surfaceBytes);
    if (rgba == NULL || readBack == NULL) {
        ExitProcess(10);
    }
    /* The struct as this compiler lays it out is the one the library knows. */
    draw3d_default_options(&options);
    if (options.struct_size != (int)sizeof(draw3d_options) || options.thread_width <= 0.0) {
        ExitProcess(11);
    }
    options.background = 0x203040;
    if (draw3d_demo(&design) != DRAW3D_OK || draw3d_stitch_count(design) == 0) {
        ExitProcess(12);
    }
    if (draw3d_render(design, &options, WIDTH, HEIGHT, rgba, (ptrdiff_t)WIDTH * 4) != DRAW3D_OK) {
        ExitProcess(13);
    }

    dc = CreateCompatibleDC(NULL);
    bitmap = CreateDIBSection(dc, &info, 0, (void **)&bits, NULL, 0);
    if (dc == NULL || bitmap == NULL || bits == NULL) {
        ExitProcess(14);
    }
    SelectObject(dc, bitmap);
    for (i = 0; i < surfaceBytes; ++i) {
        bits[i] = 0x5A;
    }
    /* Device pixels, whatever the DC's own origin. */
    SetViewportOrgEx(dc, 30, -20, NULL);

    if (draw3d_paint_hdc(dc, design, &options, X, Y, WIDTH, HEIGHT, 0) != DRAW3D_OK) {
        ExitProcess(15);
    }
    if (GetDIBits(dc, bitmap, 0, SURFACE_HEIGHT, readBack, &info, 0) != SURFACE_HEIGHT) {
        ExitProcess(16);
    }
    if (compare(readBack, rgba, 0x5A) != 0) {
        ExitProcess(17);
    }
    /* Inverting twice by the source gives the surface back. */
    if (draw3d_paint_hdc(dc, design, &options, X, Y, WIDTH, HEIGHT, SRCINVERT) != DRAW3D_OK ||
        draw3d_paint_hdc(dc, design, &options, X, Y, WIDTH, HEIGHT, SRCINVERT) != DRAW3D_OK ||
        GetDIBits(dc, bitmap, 0, SURFACE_HEIGHT, readBack, &info, 0) != SURFACE_HEIGHT ||
        compare(readBack, rgba, 0x5A) != 0) {
        ExitProcess(18);
    }
    if (draw3d_paint_hdc(NULL, design, &options, X, Y, WIDTH, HEIGHT, SRCCOPY) != DRAW3D_ERROR_ARGUMENT ||
        draw3d_paint_hdc(dc, design, &options, X, Y, 0, HEIGHT, SRCCOPY) != DRAW3D_ERROR_ARGUMENT) {
        ExitProcess(19);
    }
    draw3d_free(design);
    ExitProcess(0);
}
