// A bake of a model of several parts baked in place: each mesh of LOW takes the meshes of HIGH
// (and of the cage) of its base name (part_names.h), so that "Bolt_low" is projected onto
// "Bolt_high" alone, through "Bolt_cage", and the plug-in's rays there see "Bolt_high" alone,
// however close the other parts stand.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "scene/scene.h"

inline constexpr uint32_t kUnmatched = std::numeric_limits<uint32_t>::max();

// The groups of a bake's parts: numbered in the order LOW's base names first come.
struct MatchedParts {
    std::vector<std::string> names;   // by group: its base name
    std::vector<uint32_t> lowGroup;   // by LOW object
    std::vector<uint32_t> highGroup;  // by HIGH object; kUnmatched where no mesh of LOW matches
    std::vector<uint32_t> cageGroup;  // by cage object, likewise; empty without a cage
};

// A model of the bake as messages name it, with its objects.
struct NamedModel {
    const std::vector<SceneObject>* objects;
    const std::string* name;
};

// Matches the meshes of HIGH and of the cage (`cage.objects` null: none) to LOW's by base name.
// Throws FileError naming HIGH (or the cage) when a mesh of LOW with texture coordinates finds
// none of its base name there, with the names found; a mesh of HIGH or the cage that no mesh of LOW
// matches is left out, with a warning added to `warnings`.
MatchedParts matchParts(NamedModel low, NamedModel high, NamedModel cage,
                        std::vector<std::string>& warnings);
