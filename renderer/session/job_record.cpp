#include "session/job_record.h"

#include <charconv>

#include "hosting/parameter_values.h"

namespace {

// The shortest text that reads back to the same double.
std::string text(double v) {
    char out[32];
    return std::string(out, std::to_chars(out, out + sizeof out, v).ptr);
}

std::string text(const Vec3& v) {
    return text(v.x) + "," + text(v.y) + "," + text(v.z);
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
    a.push_back({"vantrel/spread", text(r.spreadDegrees)});
    a.push_back({"vantrel/distribution", r.distribution});
    // The camera as placed: it looks down its -z axis with +y up.
    const Affine& c = r.camera.cameraToWorld;
    a.push_back({"vantrel/camera/position", text(c.t)});
    a.push_back({"vantrel/camera/direction", text(-c.vector({0, 0, 1}))});
    a.push_back({"vantrel/camera/up", text(c.vector({0, 1, 0}))});
    a.push_back({"vantrel/camera/verticalFov", text(r.camera.verticalFovDegrees)});

    const auto* block = reinterpret_cast<const char*>(r.instance->parameters());
    for (const DeclaredField& field : r.instance->declaration().parameters) {
        std::string value = parameterValueText(field.type, block + field.offset);
        for (const auto& [name, shader] : r.connections) {
            if (name == field.name) value = "connected to " + shader;  // the last one counts
        }
        a.push_back({"vantrel/parameter/" + field.name, value});
    }
    return a;
}
