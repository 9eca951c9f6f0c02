#pragma once

// Mesa's GLX driver, which the module loads for its display, keeps a few
// allocations in globals it never frees and is unloaded with the module, so
// LeakSanitizer reports them with frames it can no longer name. While one
// of these lives (declared before everything the bundle allocates), what is
// allocated is left out of the leak check; use after free and overflows are
// still caught, and the GUI's own tests check its code for leaks in process.
#if defined(__SANITIZE_ADDRESS__)
#define X11_GL_DRIVER_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define X11_GL_DRIVER_LEAK_CHECK 1
#endif
#endif
#ifndef X11_GL_DRIVER_LEAK_CHECK
#define X11_GL_DRIVER_LEAK_CHECK 0
#endif
#if X11_GL_DRIVER_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

struct MIgnoreGlDriverLeaks
{
#if X11_GL_DRIVER_LEAK_CHECK
    MIgnoreGlDriverLeaks()
    {
        __lsan_disable();
    }
    ~MIgnoreGlDriverLeaks()
    {
        __lsan_enable();
    }
    MIgnoreGlDriverLeaks(MIgnoreGlDriverLeaks const&) = delete;
    MIgnoreGlDriverLeaks& operator=(MIgnoreGlDriverLeaks const&) = delete;
#endif
};
