// A caller's own helpers may have any name: the installed headers bring no
// helper of the library's insides (such as its numeric ones) along.
#include <draw3d/draw3d.h>
// The C interface is there when the package was built with its tools.
#if __has_include(<draw3d/draw3d_c.h>)
#include <draw3d/draw3d_c.h>
#endif

static double min(double a, double b)
{
    return b < a ? b : a;
}

static bool IS_ZERO(double value)
{
    return value == 0.0;
}

double callerNumbers(double a, double b)
{
    return IS_ZERO(a) ? b : min(a, b);
}
