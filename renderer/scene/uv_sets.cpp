/*
 * Replaces, in each object whose shape is a TriangleMesh, the coordinates in `uvs` with the chosen
 * set and then empties `moreUvs`, so each mesh keeps one set afterwards; other shapes are skipped.
 */
#include "scene/uv_sets.h"

#include <cmath>
#include <utility>

#include "base/file_error.h"

void chooseUvSet(std::vector<SceneObject>& objects, int set, const std::string& model) {
    for (SceneObject& object : objects) {
        auto* mesh = std::get_if<TriangleMesh>(&object.shape);
        if (mesh == nullptr) continue;
        const auto fail = [&](const std::string& why) {
            return FileError(FileError::File::kMesh, model, "mesh '" + object.name + "' " + why);
        };
        if (set > 0 && !mesh->uvs.empty()) {
            const std::size_t sets = 1 + mesh->moreUvs.size();
            // With two extra sets, `sets` is 3: sets 0 to 2 pass and set 3 throws.
            if (std::size_t(set) >= sets) {
                throw fail("has " + std::to_string(sets) + " texture-coordinate set" +
                           (sets == 1 ? " (set 0)" : "s (0 to " + std::to_string(sets - 1) + ")") +
                           ", not set " + std::to_string(set));
            }
            // moreUvs holds set k at index k - 1, and only the set moved in is checked for finite
            // values.
            mesh->uvs = std::move(mesh->moreUvs[std::size_t(set) - 1]);
            for (std::size_t v = 0; v < mesh->uvs.size(); ++v) {
                const Uv uv = mesh->uvs[v];
                if (!std::isfinite(uv[0]) || !std::isfinite(uv[1]))
                    throw fail("has a texture coordinate that is not a finite number");
            }
        }
        mesh->moreUvs.clear();
        mesh->moreUvs.shrink_to_fit();
    }
}
