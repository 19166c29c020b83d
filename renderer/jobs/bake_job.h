// One bake: the plug-in run at the surface points of a mesh's texture space, texel by texel, into
// tiled EXR images (one per UDIM tile with --udim) and PNG pictures.
#pragma once

#include "command_line.h"

// Throws std::runtime_error (or one of its kinds) with a message for the user when anything the
// options name cannot be used; nothing is written then.
void runBakeJob(const Options& options);
