/*
 * Matches the meshes of HIGH and an optional cage to LOW's by base name. LOW's base names define
 * the groups in order of first appearance; each HIGH and cage object is then looked up among them,
 * and those that match none are marked kUnmatched and warned about. A baked LOW group that is
 * missing from HIGH or the cage throws. HIGH is checked before the cage, so a problem with HIGH is
 * reported first.
 */
#include "sources/bake/part_matching.h"

#include <algorithm>

#include "base/file_error.h"
#include "base/names.h"
#include "scene/part_names.h"

namespace {

// The group of each of `model`'s objects among LOW's groups; the names of those that match none
// are added to `unmatched`.
std::vector<uint32_t> groupsOf(const std::vector<SceneObject>& objects,
                               const std::vector<std::string>& groups,
                               std::vector<std::string>& unmatched) {
    std::vector<uint32_t> result;
    for (const SceneObject& object : objects) {
        // Linear search, and the first equal name wins; names in `groups` are distinct because
        // matchParts adds each only once.
        const auto found = std::find(groups.begin(), groups.end(), baseName(object.partName()));
        result.push_back(found == groups.end() ? kUnmatched : uint32_t(found - groups.begin()));
        // The warning quotes the full part name, not the base name that was looked up.
        if (found == groups.end()) unmatched.push_back("'" + object.partName() + "'");
    }
    return result;
}

// Refuses `other` when a baked mesh of LOW finds no mesh of its group there.
void requireEveryGroup(const MatchedParts& parts, NamedModel low, NamedModel other,
                       const std::vector<uint32_t>& otherGroup) {
    for (std::size_t o = 0; o < low.objects->size(); ++o) {
        // A mesh without texture coordinates is not baked, and needs nothing to project onto.
        const auto* mesh = std::get_if<TriangleMesh>(&(*low.objects)[o].shape);
        // LOW meshes without texture coordinates are skipped, so their groups may be missing from
        // the other model without error.
        if (mesh == nullptr || mesh->uvs.empty()) continue;
        const uint32_t group = parts.lowGroup[o];
        // One object of the group in the other model is enough; how many there are is not checked.
        if (std::find(otherGroup.begin(), otherGroup.end(), group) != otherGroup.end()) continue;
        // Lists every object of the other model, matched or not, so the message shows which names
        // were found.
        const std::string names = joinedNames(*other.objects, [](const SceneObject& object) {
            return "'" + object.partName() + "'";
        });
        throw FileError(FileError::File::kMesh, *other.name,
                        "no mesh of it matches mesh '" + (*low.objects)[o].partName() + "' of '" +
                            *low.name + "' by name (base name '" + parts.names[group] +
                            "'); its meshes are " + names);
    }
}

void warnUnmatched(const std::vector<std::string>& unmatched, NamedModel model, NamedModel low,
                   std::vector<std::string>& warnings) {
    if (unmatched.empty()) return;
    warnings.push_back("meshes " + joinedNames(unmatched) + " of '" + *model.name +
                       "' match no mesh of '" + *low.name + "' by name and are left out");
}

}  // namespace

MatchedParts matchParts(NamedModel low, NamedModel high, NamedModel cage,
                        std::vector<std::string>& warnings) {
    MatchedParts parts;
    for (const SceneObject& object : *low.objects) {
        const std::string name = baseName(object.partName());
        auto found = std::find(parts.names.begin(), parts.names.end(), name);
        // New base names are appended, so base names A, B, A give names {A, B} and groups 0, 1, 0.
        if (found == parts.names.end()) found = parts.names.insert(parts.names.end(), name);
        parts.lowGroup.push_back(uint32_t(found - parts.names.begin()));
    }
    std::vector<std::string> unmatched;
    parts.highGroup = groupsOf(*high.objects, parts.names, unmatched);
    requireEveryGroup(parts, low, high, parts.highGroup);
    warnUnmatched(unmatched, high, low, warnings);
    if (cage.objects != nullptr) {
        // The list is shared with HIGH's pass and cleared, so the cage warning names only cage
        // meshes.
        unmatched.clear();
        parts.cageGroup = groupsOf(*cage.objects, parts.names, unmatched);
        requireEveryGroup(parts, low, cage, parts.cageGroup);
        warnUnmatched(unmatched, cage, low, warnings);
    }
    return parts;
}
