/* Marks what a module exports; everything else is built hidden. A library whose exports other
 * modules link against imports them there: on Windows a DLL's functions are exported when it is
 * built and imported everywhere else, e.g.
 *     #ifdef mylibrary_EXPORTS  (CMake defines it while it builds the library)
 *     #define MYLIBRARY_API VANTREL_EXPORT
 *     #else
 *     #define MYLIBRARY_API VANTREL_IMPORT
 *     #endif */
#ifndef VANTREL_EXPORT_H
#define VANTREL_EXPORT_H

#if defined(_WIN32)
#define VANTREL_EXPORT __declspec(dllexport)
#define VANTREL_IMPORT __declspec(dllimport)
#else
#define VANTREL_EXPORT __attribute__((visibility("default")))
#define VANTREL_IMPORT __attribute__((visibility("default")))
#endif

#endif
