// What the renderer shades with unless told otherwise: traceBack=1, startOffset=-0.001 and
// outputSpace=2, the inward ray from just inside the surface with the results in world space, so
// that backDistance is the thickness along the inward normal.
#pragma once

#include "shader_instance.h"

// Sets those parameters of the instance; throws ParameterError when its declaration lacks one of
// them or gives it another type.
void applyRendererDefaults(ShaderInstance& instance);
