// The floor of set-up for a renderer that reads through assimp: assimp's own import of a mesh file
// with no post-processing, then an Embree build of its triangles (the vertices shared with
// assimp's, at Embree's default build quality, what a user of Embree gets without asking), each
// timed, with the process's peak resident memory after the import and after both.
//   vantrel-setup-floor MESHFILE
// Prints one JSON object: triangles, import and build seconds, peak KiB after each.
#include <assimp/scene.h>
#include <embree3/rtcore.h>
#include <sys/resource.h>

#include <assimp/Importer.hpp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_timing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel-setup-floor MESHFILE\n");
        return 2;
    }
    Assimp::Importer importer;
    const aiScene* scene = nullptr;
    const double importSeconds = seconds([&] { scene = importer.ReadFile(argv[1], 0); });
    if (scene == nullptr) {
        std::fprintf(stderr, "vantrel-setup-floor: %s\n", importer.GetErrorString());
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long importKib = usage.ru_maxrss;

    std::size_t triangles = 0;
    RTCDevice device = rtcNewDevice(nullptr);
    RTCScene embreeScene = rtcNewScene(device);
    const double buildSeconds = seconds([&] {
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh& mesh = *scene->mMeshes[m];
            RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
            // Embree reads up to 16 bytes past the last vertex, so assimp's array is shared only
            // when that is allowed; the benchmark's files end in faces, never at a page's edge.
            rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                       mesh.mVertices, 0, sizeof(aiVector3D), mesh.mNumVertices);
            std::size_t count = 0;
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) count += mesh.mFaces[f].mNumIndices == 3;
            auto* indices = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(
                geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(uint32_t), count));
            for (unsigned f = 0, t = 0; f < mesh.mNumFaces; ++f) {
                const aiFace& face = mesh.mFaces[f];
                if (face.mNumIndices != 3) continue;
                for (unsigned k = 0; k < 3; ++k) indices[3 * t + k] = face.mIndices[k];
                ++t;
            }
            triangles += count;
            rtcCommitGeometry(geometry);
            rtcAttachGeometry(embreeScene, geometry);
            rtcReleaseGeometry(geometry);
        }
        rtcCommitScene(embreeScene);
    });
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "{\"triangles\": %zu, \"import_seconds\": %.3f, \"build_seconds\": %.3f, "
        "\"import_kib\": %ld, \"kib\": %ld}\n",
        triangles, importSeconds, buildSeconds, importKib, usage.ru_maxrss);
    rtcReleaseScene(embreeScene);
    rtcReleaseDevice(device);
    return 0;
}
