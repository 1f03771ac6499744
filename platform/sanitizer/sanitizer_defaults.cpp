// SPDX-License-Identifier: MIT
// Defaults of the sanitizer runtime for every program of the sanitizer build (the program, the
// tests, the probes), so that a run by hand behaves as the suite does. Compiled only with
// QV_SANITIZE; an ASAN_OPTIONS or LSAN_OPTIONS variable still overrides them.

// intercept_tls_get_addr=0: GCC 12's runtime, tracking glibc's dynamic thread-local blocks, takes
// the 16 bytes before a block for a header that glibc 2.25 and later no longer write. When a block
// starts 16 bytes past a page boundary (Mesa's llvmpipe allocates one for LLVM on the first shader
// compile), it reads the allocator's own chunk header instead and the leak check at exit faults
// ("Tracer caught signal 11"), depending only on the heap's layout. Without the interception the
// blocks are still found through the thread's vector of them, so leaks are still reported; only
// the broken guess goes. (use_tls=0 would hide it too, but reports false leaks.)
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// Allocations that system libraries keep for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libdbus\n"
           "leak:libX11\n"
           "leak:libSDL2\n";
}

// Libraries stay loaded to the end: Mesa's driver and the libraries it pulls in are unloaded when
// the GL library is let go, and the leak check at exit could then neither name nor suppress what
// they keep ("<unknown module>").
extern "C" int dlclose(void *)
{
    return 0;
}
