// One bake: the plug-in run at the surface points of a mesh's texture space, texel by texel, into
// tiled EXR images (one per UDIM tile with --udim) and PNG pictures.
#pragma once

#include "jobs/job_requests.h"

// Throws FileError, ParameterError or another std::runtime_error with a message for the user when
// anything the request names cannot be used; nothing is written then.
void runBakeJob(const BakeRequest& request);

// The tiles runBakeJob would bake, printed one a line to standard output; nothing is written.
// Throws as runBakeJob does for what it checks: the plug-in, the channels and maps, the mesh.
void listBakeTiles(const BakeRequest& request);
