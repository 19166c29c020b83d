// One camera render: the scene (built-in or a mesh file) rendered with the plug-in into an EXR
// image and a PNG picture.
#pragma once

#include "jobs/job_requests.h"

// Throws FileError, ParameterError or another std::runtime_error with a message for the user when
// anything the request names cannot be used; nothing is written then.
void runRenderJob(const RenderRequest& request);
