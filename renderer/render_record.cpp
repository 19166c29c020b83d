/*
 * Turns a render's record into EXR header attributes under 'vantrel/': the renderer and plug-in,
 * the scene, the sample count, the camera's frame, and every declared parameter as text.
 */
#include "render_record.h"

#include <cstdio>

#include "parameter_values.h"

namespace {

std::string text(const Vec3& v) {
    char out[96];
    // Nine significant digits, comma separated: (1, 0.5, -2) gives '1,0.5,-2'.
    std::snprintf(out, sizeof out, "%.9g,%.9g,%.9g", v.x, v.y, v.z);
    return out;
}

}  // namespace

ExrAttributes exrAttributes(const RenderRecord& r) {
    ExrAttributes a;
    a.push_back({"vantrel/renderer", "vantrel-render " VANTREL_RENDERER_VERSION});
    a.push_back({"vantrel/plugin", r.pluginPath});
    a.push_back({"vantrel/pluginVersion", std::to_string(r.pluginVersion)});
    a.push_back({"vantrel/declaration", r.declarationPath});
    a.push_back({"vantrel/scene", r.sceneSource});
    a.push_back({"vantrel/ground", r.ground ? "yes" : "no"});
    a.push_back({"vantrel/samples", std::to_string(r.samples)});
    // The camera as placed: it looks down its -z axis with +y up.
    const Affine& c = r.camera.cameraToWorld;
    a.push_back({"vantrel/camera/position", text(c.t)});
    // Directions use vector(), which ignores the translation; the camera's z axis is negated to
    // give where it looks.
    a.push_back({"vantrel/camera/direction", text(-c.vector({0, 0, 1}))});
    a.push_back({"vantrel/camera/up", text(c.vector({0, 1, 0}))});
    a.push_back({"vantrel/camera/verticalFov", std::to_string(r.camera.verticalFovDegrees)});

    const auto* block = reinterpret_cast<const char*>(r.instance->parameters());
    for (const DeclaredField& field : r.instance->declaration().parameters) {
        // Each parameter's value is read from the instance's parameter block at its declared
        // offset; a connection of that name replaces it.
        std::string value = parameterValueText(field.type, block + field.offset);
        for (const auto& [name, shader] : r.connections) {
            if (name == field.name) value = "connected to " + shader;  // the last one counts
        }
        a.push_back({"vantrel/parameter/" + field.name, value});
    }
    return a;
}
