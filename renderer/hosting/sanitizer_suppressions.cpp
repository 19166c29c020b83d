// What ThreadSanitizer is told by the executable itself. GCC says it is on by a macro, clang by
// __has_feature.
#if defined(__SANITIZE_THREAD__)
#define VANTREL_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTREL_THREAD_SANITIZER 1
#endif
#endif

// Under ThreadSanitizer: Embree and the TBB threads it builds with, and OpenImageIO's own thread
// pool, are not instrumented, so their own synchronisation is invisible and their allocations
// look like races. Their reports are dropped; races in the renderer's and the plug-in's code are
// still reported.
#if defined(VANTREL_THREAD_SANITIZER)
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "called_from_lib:libembree3.so.3\n"
           "called_from_lib:libtbb.so.12\n"
           "called_from_lib:libOpenImageIO.so.2.4\n"
           "called_from_lib:libOpenImageIO_Util.so.2.4\n"
           "race:libembree3.so.3\n"
           "race:libtbb.so.12\n"
           "race:libOpenImageIO.so.2.4\n"
           "race:libOpenImageIO_Util.so.2.4\n";
}
#endif
