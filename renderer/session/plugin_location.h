// Where the renderer finds its plug-in when no --plugin is given, and its map writer.
#pragma once

#include <filesystem>
#include <string>

// The plug-in that belongs with this executable. A renderer installed or unpacked from a release
// archive, as <prefix>/bin/vantrel-render, takes <prefix>/lib/vantrel/vantrel.so, wherever the
// prefix is; the renderer in the build tree takes the plug-in built with it.
std::string defaultPluginPath();

// The same rule for an executable at `executable` (empty: its location is unknown).
std::string defaultPluginPathFor(const std::filesystem::path& executable);

// The map writer module (map_writer.h) that belongs with this executable, by the same rule: the
// one built with it, or <prefix>/lib/vantrel/vantrel_map_writer.so beside the installed plug-in.
std::string mapWriterPath();
