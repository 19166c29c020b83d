// What the renderer knows of the vantrel shader in particular; everything else it learns from the
// shader's declaration. Every job shades with traceBack=1, startOffset=-0.001 and outputSpace=2
// before the user's settings, the inward ray from just inside the surface with the results in
// world space, so that backDistance is the thickness along the inward normal; the PNG picture
// shows that thickness unless asked for another field.
#pragma once

#include "shader_instance.h"

inline constexpr const char* kPreviewField = "backDistance";

// Sets those parameters of the instance; throws FileError when its declaration lacks one of them
// or gives it another type.
void applyRendererDefaults(ShaderInstance& instance);
