/*
 * Sets the renderer's three default parameters on a shader instance, each checked against the
 * declaration by name and type.
 */
#include "vantrel_shader.h"

#include <string>

#include "vantrel_host.h"

namespace {

struct DefaultSetting {
    const char* name;
    FieldType type;
    std::string value;
};

}  // namespace

void applyRendererDefaults(ShaderInstance& instance) {
    const DefaultSetting defaults[] = {
        {"traceBack", FieldType::kBoolean, "1"},
        {"startOffset", FieldType::kScalar, "-0.001"},
        {"outputSpace", FieldType::kInteger, std::to_string(outputSpaceWorld)},
    };
    // require checks each name and type before anything is set, so a declaration that does not
    // match fails by throwing.
    for (const DefaultSetting& s : defaults)
        instance.set(instance.require(s.name, s.type).name, s.value);
}
