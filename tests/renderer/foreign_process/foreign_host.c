/* A program that is not the renderer loads the renderer privately (RTLD_LOCAL, as Python loads an
 * extension module) and has it shade the built-in scene with the plug-in: the plug-in must find
 * the host functions in the host library, whichever kind of plug-in it is. The sphere's thickness
 * along the inward normal is its diameter, 1.8, where the camera sees it head on.
 *   vantrel_foreign_host MODULE PLUGIN DECLARATION */
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>

/* The leak checker of this toolchain misreads the dynamic thread-local storage of threads started
 * by privately loaded modules (the tracer's thread pool) under this C library, and crashes while it
 * stops the world. It is told not to scan thread-local storage, which can only add false reports;
 * the one that follows is the loader's own list of global modules, which the host library joins and
 * which lives as long as the process. */
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
const char* __lsan_default_options(void);
const char* __lsan_default_options(void) {
    return "use_tls=0";
}
const char* __lsan_default_suppressions(void);
const char* __lsan_default_suppressions(void) {
    return "leak:add_to_global_resize\n";
}
#endif
#endif

typedef int (*RenderFn)(const char* plugin, const char* declaration, double* largest, char* error,
                        int errorSize);

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: vantrel_foreign_host MODULE PLUGIN DECLARATION\n");
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "cannot load the renderer module: %s\n", dlerror());
        return 1;
    }
    /* Nothing of the host library is in this process's global scope before the render. */
    if (dlsym(RTLD_DEFAULT, "mi_trace_reflection") != NULL) {
        fprintf(stderr, "the host functions are global before the renderer put them there\n");
        return 1;
    }
    RenderFn render = (RenderFn)dlsym(module, "vantrel_module_render");
    if (!render) {
        fprintf(stderr, "the module lacks its render function\n");
        return 1;
    }
    double largest = 0.0;
    char error[1024] = "";
    if (!render(argv[2], argv[3], &largest, error, (int)sizeof error)) {
        fprintf(stderr, "the render failed: %s\n", error);
        return 1;
    }
    if (!(fabs(largest - 1.8) < 1e-3)) {
        fprintf(stderr, "the sphere's thickness is %.6f, not its diameter 1.8\n", largest);
        return 1;
    }
    printf("shaded in a foreign process: largest thickness %.6f\n", largest);
    return 0;
}
