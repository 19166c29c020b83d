// Where the renderer finds its plug-in when none is named, and its map writer: beside the host
// library, in whatever process loaded the renderer (the command line, a Python interpreter, a
// DCC). Installed or unpacked from a release archive, the host library, the plug-in and the map
// writer share <prefix>/lib/vantrel/, wherever the prefix is; in the build tree, the renderer takes
// the plug-in and map writer built with it.
#pragma once

#include <string>

// The plug-in that belongs with this renderer.
std::string defaultPluginPath();

// The map writer module (maps/map_writer.h) that belongs with this renderer.
std::string mapWriterPath();
