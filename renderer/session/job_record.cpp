/*
 * Builds the string attributes recorded in an image's headers. jobAttributes draws on the plug-in
 * host, the job's settings, the scene and the camera, and addBakeAttributes appends a bake's own
 * settings to that list. Doubles are written as the shortest text that reads back exactly.
 */
#include "session/job_record.h"

#include <charconv>

#include "base/names.h"
#include "hosting/parameter_values.h"

namespace {

// The shortest text that reads back to the same double.
std::string text(double v) {
    char out[32];
    // ptr marks the end of what to_chars wrote; 32 chars hold any double's shortest form.
    return std::string(out, std::to_chars(out, out + sizeof out, v).ptr);
}

std::string text(const Vec3& v) {
    return text(v.x) + "," + text(v.y) + "," + text(v.z);
}

}  // namespace

ExrAttributes jobAttributes(const PluginHost& host, const JobSettings& job,
                            const std::string& scene, bool ground, const Camera& camera) {
    ExrAttributes a;
    // VANTREL_RENDERER_VERSION is joined to the literal at compile time, so it must be a string
    // literal.
    a.push_back({"vantrel/renderer", "vantrel-render " VANTREL_RENDERER_VERSION});
    a.push_back({"vantrel/plugin", host.pluginPath()});
    a.push_back({"vantrel/pluginVersion", std::to_string(host.plugin().version)});
    a.push_back({"vantrel/declaration", host.declaration().path});
    a.push_back({"vantrel/scene", scene});
    a.push_back({"vantrel/ground", ground ? "yes" : "no"});
    a.push_back({"vantrel/samples", std::to_string(job.samples)});
    a.push_back({"vantrel/spread", text(job.spread.degrees)});
    a.push_back({"vantrel/distribution", distributionName(job.spread.distribution)});
    // Recorded where it is not the default, so that a run without it writes what it always did.
    if (job.raysSee != RaysSee::kAll) a.push_back({"vantrel/raysSee", raysSeeName(job.raysSee)});
    // The camera as placed: it looks down its -z axis with +y up.
    const Affine& c = camera.cameraToWorld;
    a.push_back({"vantrel/camera/position", text(c.t)});
    a.push_back({"vantrel/camera/direction", text(-c.vector({0, 0, 1}))});
    a.push_back({"vantrel/camera/up", text(c.vector({0, 1, 0}))});
    a.push_back({"vantrel/camera/verticalFov", text(camera.verticalFovDegrees)});

    const ShaderInstance& instance = host.instance();
    // The shader's parameters sit in one byte block; each declared field is read at its offset and
    // turned into text by its type.
    const auto* block = reinterpret_cast<const char*>(instance.parameters());
    for (const DeclaredField& field : instance.declaration().parameters) {
        std::string value = parameterValueText(field.type, block + field.offset);
        // A connection named for the field replaces its value from the block.
        for (const auto& [name, shader] : job.shader.connections) {
            if (name == field.name) value = "connected to " + shader;  // the last one counts
        }
        a.push_back({"vantrel/parameter/" + field.name, value});
    }
    return a;
}

void addBakeAttributes(ExrAttributes& attributes, const BakeRequest& bake,
                       const ProjectionDistances& distances, int tile) {
    attributes.push_back({"vantrel/bake/resolution",
                          std::to_string(bake.width) + "x" + std::to_string(bake.height)});
    // kPaddingAll is recorded as "all" rather than as its number.
    attributes.push_back({"vantrel/bake/padding", bake.padding == kPaddingAll
                                                      ? std::string("all")
                                                      : std::to_string(bake.padding)});
    if (tile != 0) attributes.push_back({"vantrel/bake/udimTile", std::to_string(tile)});
    // The projection's models and distances are written only for a bake onto HIGH, and the cage
    // and matchNames only when given.
    if (bake.high) {
        attributes.push_back({"vantrel/bake/high", bake.high->label()});
        if (bake.cage) attributes.push_back({"vantrel/bake/cage", bake.cage->label()});
        attributes.push_back({"vantrel/bake/front", messageNumber(distances.front)});
        attributes.push_back({"vantrel/bake/rear", messageNumber(distances.rear)});
        if (bake.matchNames) attributes.push_back({"vantrel/bake/matchNames", "yes"});
    }
    // Set 0 is left out, as raysSee's default is, so a bake of the first set records what one
    // without the option does.
    if (bake.uvSet != 0) attributes.push_back({"vantrel/bake/uvSet", std::to_string(bake.uvSet)});
}
