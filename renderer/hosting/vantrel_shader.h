// What the renderer knows of the vantrel shader in particular; everything else it learns from the
// shader's declaration. Every job shades with the renderer's defaults (traceBack=1,
// startOffset=-0.001, outputSpace=2) before the user's settings: the inward ray from just inside
// the surface with the results in world space, so that backDistance is the thickness along the
// inward normal; the PNG picture shows that thickness unless asked for another field.
#pragma once

#include <string>

#include "hosting/shader_instance.h"

inline constexpr const char* kPreviewField = "backDistance";

// Sets the renderer's defaults on the instance; throws FileError when its declaration lacks one
// of them or gives it another type.
void applyRendererDefaults(ShaderInstance& instance);

// The defaults as the help text gives them: "traceBack=1, startOffset=-0.001 and outputSpace=2".
std::string rendererDefaultsText();
