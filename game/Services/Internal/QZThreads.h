#pragma once

// Whether this build may start threads: a browser build without thread support runs everything on the
// main thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define QZ_HAS_THREADS 0
#else
#define QZ_HAS_THREADS 1
#endif
