/*
 * Keeps one list of the renderer's defaults for the vantrel shader, which both applies them to an
 * instance and spells them out as text, so the help text and the applied values come from the same
 * entries.
 */
#include "hosting/vantrel_shader.h"

#include "vantrel_host.h"

namespace {

struct DefaultSetting {
    const char* name;
    FieldType type;
    std::string value;
};

std::vector<DefaultSetting> rendererDefaults() {
    return {
        {"traceBack", FieldType::kBoolean, "1"},
        {"startOffset", FieldType::kScalar, "-0.001"},
        {"outputSpace", FieldType::kInteger, std::to_string(outputSpaceWorld)},
    };
}

}  // namespace

void applyRendererDefaults(ShaderInstance& instance) {
    // require throws FileError before set sees a missing or mistyped default; defaults earlier in
    // the list stay set.
    for (const DefaultSetting& s : rendererDefaults())
        instance.set(instance.require(s.name, s.type).name, s.value);
}

std::string rendererDefaultsText() {
    const std::vector<DefaultSetting> defaults = rendererDefaults();
    std::string text;
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        // The first entry gets no separator, the last " and ", those between ", "; two entries
        // give "a=1 and b=2".
        text += (i == 0                     ? ""
                 : i + 1 == defaults.size() ? " and "
                                            : ", ") +
                std::string(defaults[i].name) + "=" + defaults[i].value;
    }
    return text;
}
