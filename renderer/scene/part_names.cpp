/*
 * Groups scene objects by a shared base name. baseName drops a purely numeric dot-suffix and then
 * one _low, _high or _cage suffix. nameGroups numbers each distinct base name in order of first
 * appearance. sightLabels picks per-object, per-group or no labels according to RaysSee.
 */
#include "scene/part_names.h"

#include <cctype>
#include <map>

namespace {

// Only the tail is lowercased, so `suffix` must already be lowercase.
bool endsWithAnyCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

std::string baseName(std::string_view name) {
    // Only a dot followed by digits alone is removed: "Arm.001" becomes "Arm", while "Arm." and
    // "Arm.v2" stay. "Arm_LOW.001" ends as "Arm".
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot + 1 < name.size() &&
        name.find_first_not_of("0123456789", dot + 1) == std::string_view::npos) {
        name = name.substr(0, dot);
    }
    // At most one suffix is removed, so "x_low_high" becomes "x_low".
    for (std::string_view suffix : {"_low", "_high", "_cage"}) {
        if (endsWithAnyCase(name, suffix)) {
            name.remove_suffix(suffix.size());
            break;
        }
    }
    return std::string(name);
}

std::vector<uint32_t> nameGroups(const std::vector<SceneObject>& objects) {
    std::map<std::string, uint32_t> numbers;
    std::vector<uint32_t> groups;
    groups.reserve(objects.size());
    for (const SceneObject& object : objects) {
        const auto [at, added] =
            numbers.emplace(baseName(object.partName()), uint32_t(numbers.size()));
        groups.push_back(at->second);
    }
    return groups;
}

const char* raysSeeName(RaysSee sees) {
    switch (sees) {
        case RaysSee::kMesh: return "mesh";
        case RaysSee::kGroup: return "group";
        case RaysSee::kAll: break;
    }
    return "all";
}

std::vector<uint32_t> sightLabels(const std::vector<SceneObject>& objects, RaysSee sees) {
    // kAll falls through both branches and gets an empty list.
    if (sees == RaysSee::kGroup) return nameGroups(objects);
    std::vector<uint32_t> labels;
    if (sees == RaysSee::kMesh) {
        for (uint32_t i = 0; i < uint32_t(objects.size()); ++i) labels.push_back(i);
    }
    return labels;
}
