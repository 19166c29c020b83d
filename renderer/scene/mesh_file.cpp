#include "scene/mesh_file.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/LogStream.hpp>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string_view>
#include <type_traits>

namespace {

// assimp reports some damage only in its log and reads on: a glTF face whose indices are out of
// range is dropped with a warning, an OFF header that claims more faces than there are is an
// error message and a shorter mesh. Such a model is not the one the file describes, so these
// messages refuse it. Other error messages stay harmless (an OBJ without a named object, a
// material that is missing and falls back to the default colour).
class DamageLog : public Assimp::LogStream {
   public:
    void write(const char* message) override {
        static constexpr const char* kDamage[] = {"out of range", "out-of-range", "is incorrect",
                                                  "aren't allowed"};
        std::string text = message;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        bool damage = false;
        for (const char* marker : kDamage)
            damage = damage || text.find(marker) != std::string::npos;
        if (damage && first.empty()) {
            const std::size_t colon = text.find(": ");
            first = colon == std::string::npos ? text : text.substr(colon + 2);
        }
    }
    std::string first;  // the first such message, without its severity and thread
};

// Installs the log for one import and removes it again, whatever happens.
class ImportLog {
   public:
    ImportLog() {
        Assimp::DefaultLogger::create("", Assimp::Logger::NORMAL, 0);
        Assimp::DefaultLogger::get()->attachStream(&log_,
                                                   Assimp::Logger::Warn | Assimp::Logger::Err);
    }
    ~ImportLog() {
        Assimp::DefaultLogger::get()->detachStream(&log_,
                                                   Assimp::Logger::Warn | Assimp::Logger::Err);
        Assimp::DefaultLogger::kill();
    }
    ImportLog(const ImportLog&) = delete;
    ImportLog& operator=(const ImportLog&) = delete;
    const std::string& damage() const { return log_.first; }

   private:
    DamageLog log_;
};

// Some readers believe the counts a file's header claims and allocate for them: an OFF file of a
// few hundred bytes that claims 353 billion faces makes assimp take 16 GB before it finds out,
// and a smaller machine would end the run in its out-of-memory killer. While a file is read, the
// process may therefore take only a budget of address space beyond what it has: an allocation
// past it fails at once, assimp reports it, and the file is refused.
class ImportMemoryLimit {
   public:
    explicit ImportMemoryLimit(std::uintmax_t modelBytes)
        : budget_(std::max<std::uintmax_t>(kLeastBudget, modelBytes * kBytesPerFileByte)) {
        if (getrlimit(RLIMIT_AS, &saved_) != 0) return;
        std::ifstream statm("/proc/self/statm");
        std::uintmax_t pages = 0;
        if (!(statm >> pages)) return;
        const std::uintmax_t limit = pages * std::uintmax_t(sysconf(_SC_PAGE_SIZE)) + budget_;
        if (saved_.rlim_cur != RLIM_INFINITY && saved_.rlim_cur <= limit) return;
        rlimit tighter = saved_;
        tighter.rlim_cur = rlim_t(limit);
        active_ = setrlimit(RLIMIT_AS, &tighter) == 0;
    }
    ~ImportMemoryLimit() {
        if (active_) setrlimit(RLIMIT_AS, &saved_);
    }
    ImportMemoryLimit(const ImportMemoryLimit&) = delete;
    ImportMemoryLimit& operator=(const ImportMemoryLimit&) = delete;
    std::uintmax_t budget() const { return budget_; }

   private:
    // Room for what real models of the size take: text expands, compressed files more so.
    static constexpr std::uintmax_t kLeastBudget = std::uintmax_t(2) << 30;
    static constexpr std::uintmax_t kBytesPerFileByte = 64;
    std::uintmax_t budget_;
    rlimit saved_{};
    bool active_ = false;
};

// The bytes a model may bring along: its file and the files beside it (a glTF's buffers, an
// OBJ's materials), counted over at most a thousand of them.
std::uintmax_t modelBytes(const std::string& path) {
    std::error_code error;
    std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error) bytes = 0;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error), end;
    for (int counted = 0; !error && entry != end && counted < 1000;
         entry.increment(error), ++counted) {
        if (entry->path() == std::filesystem::path(path)) continue;
        const std::uintmax_t size = entry->is_regular_file(error) ? entry->file_size(error) : 0;
        if (!error) bytes += size;
    }
    return bytes;
}

Affine toAffine(const aiMatrix4x4& m) {
    Affine a;
    const ai_real rows[3][4] = {
        {m.a1, m.a2, m.a3, m.a4}, {m.b1, m.b2, m.b3, m.b4}, {m.c1, m.c2, m.c3, m.c4}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) a.m[r][c] = double(rows[r][c]);
    }
    a.t = {double(m.a4), double(m.b4), double(m.c4)};
    return a;
}

bool isFinite(const aiMatrix4x4& m) {
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            if (!std::isfinite(m[r][c])) return false;
        }
    }
    return true;
}

bool isAffine(const aiMatrix4x4& m) {
    return m.d1 == 0 && m.d2 == 0 && m.d3 == 0 && m.d4 == 1;
}

Color diffuseColor(const aiScene& scene, const aiMesh& mesh) {
    if (mesh.mMaterialIndex >= scene.mNumMaterials) return kDefaultMeshColor;
    aiColor4D c;
    if (scene.mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, c) != AI_SUCCESS) {
        return kDefaultMeshColor;
    }
    if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b)) return kDefaultMeshColor;
    return Color{float(c.r), float(c.g), float(c.b), 1.0f};
}

// Vertices above which a mesh's normals and texture coordinates are copied on a thread of their
// own.
constexpr unsigned kCopiedAside = 1u << 16;

// One texture-coordinate set of a mesh, as assimp keeps it (single precision: kept as they are,
// they lose nothing). Clears `finite` when a coordinate is not a finite number.
TextureCoordinates uvSet(const aiMesh& mesh, unsigned set, bool& finite) {
    static_assert(std::is_same_v<ai_real, float>);
    std::vector<std::array<float, 2>> uvs;
    uvs.reserve(mesh.mNumVertices);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        const aiVector3D& t = mesh.mTextureCoords[set][v];
        finite = finite && std::isfinite(t.x) && std::isfinite(t.y);
        uvs.push_back({float(t.x), float(t.y)});
    }
    return TextureCoordinates(std::move(uvs));
}

// A mesh's vertex normals, made unit (a broken one becomes zero: the ray tracer falls back to the
// triangle's own normal for it), and its texture-coordinate sets. False when a coordinate of the
// first set is not a finite number (the others are checked when a bake chooses one).
bool copyNormalsAndUvs(const aiMesh& mesh, TriangleMesh& out) {
    if (mesh.HasNormals()) {
        out.normals.reserve(mesh.mNumVertices);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const aiVector3D& n = mesh.mNormals[v];
            const Vec3 normal{double(n.x), double(n.y), double(n.z)};
            out.normals.push_back(isFinite(normal) ? normalized(normal) : Vec3{});
        }
    }
    bool finite = true;
    const unsigned sets = mesh.GetNumUVChannels();
    if (sets > 0) out.uvs = uvSet(mesh, 0, finite);
    for (unsigned set = 1; set < sets; ++set) {
        bool ignored = true;
        out.moreUvs.push_back(uvSet(mesh, set, ignored));
    }
    return finite;
}

class Loader {
   public:
    Loader(const std::string& path, const aiScene& scene) : path_(path), scene_(scene) {}

    std::vector<SceneObject> objects() {
        place(*scene_.mRootNode, aiMatrix4x4(), 0);
        if (objects_.empty()) throw fail("it holds no triangles");
        return std::move(objects_);
    }

   private:
    FileError fail(const std::string& why) const {
        return FileError(FileError::File::kMesh, path_, why);
    }

    void place(const aiNode& node, aiMatrix4x4 parentToWorld, int depth) {
        // assimp refuses cyclic node graphs; the depth limit keeps a pathological one finite.
        if (depth > 256) throw fail("its nodes are nested more than 256 deep");
        const aiMatrix4x4 nodeToWorld = parentToWorld * node.mTransformation;
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            if (node.mMeshes[i] >= scene_.mNumMeshes) {
                throw fail("node '" + std::string(node.mName.C_Str()) +
                           "' refers to a mesh the file does not have");
            }
            const aiMesh& mesh = *scene_.mMeshes[node.mMeshes[i]];
            if (!(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;  // points, lines
            add(node, mesh, nodeToWorld);
        }
        for (unsigned c = 0; c < node.mNumChildren; ++c) {
            place(*node.mChildren[c], nodeToWorld, depth + 1);
        }
    }

    void add(const aiNode& node, const aiMesh& mesh, const aiMatrix4x4& meshToWorld) {
        const std::string name = mesh.mName.length ? mesh.mName.C_Str() : node.mName.C_Str();
        const auto meshFail = [&](const std::string& why) {
            return fail("mesh '" + name + "' " + why);
        };
        if (!isFinite(meshToWorld)) throw meshFail("is placed by a transform that is not finite");
        if (!isAffine(meshToWorld)) throw meshFail("is placed by a projective transform");
        const Affine objectToWorld = toAffine(meshToWorld);
        if (!std::isfinite(objectToWorld.determinant())) {
            throw meshFail("is placed by a transform that is not finite");
        }
        if (objectToWorld.determinant() == 0.0) {
            throw meshFail("is placed by a transform that flattens it");
        }

        TriangleMesh out;
        // A large mesh's normals and texture coordinates are copied on a second thread meanwhile
        // (its future waits for it, should a check below throw).
        auto normalsAndUvs = std::async(
            mesh.mNumVertices >= kCopiedAside ? std::launch::async : std::launch::deferred,
            [&] { return copyNormalsAndUvs(mesh, out); });
        out.positions.reserve(mesh.mNumVertices);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const aiVector3D& p = mesh.mVertices[v];
            const Vec3 point{double(p.x), double(p.y), double(p.z)};
            if (!isFinite(point)) throw meshFail("has a vertex that is not a finite point");
            out.positions.push_back(point);
        }
        out.triangles.reserve(mesh.mNumFaces);
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            if (face.mNumIndices != 3) continue;  // a point or a line beside the triangles
            std::array<uint32_t, 3> triangle{};
            for (int k = 0; k < 3; ++k) {
                if (face.mIndices[k] >= mesh.mNumVertices) {
                    throw meshFail("has a face that refers to a vertex it does not have");
                }
                triangle[std::size_t(k)] = face.mIndices[k];
            }
            out.triangles.push_back(triangle);
        }
        if (!normalsAndUvs.get()) {
            throw meshFail("has a texture coordinate that is not a finite number");
        }
        if (out.triangles.empty()) return;
        // The part is the node's: the object an artist named, whatever its mesh is called.
        const std::string part = node.mName.length ? node.mName.C_Str() : std::string();
        objects_.push_back({name, objectToWorld, diffuseColor(scene_, mesh), std::move(out),
                            part == name ? std::string() : part});
    }

    const std::string& path_;
    const aiScene& scene_;
    std::vector<SceneObject> objects_;
};

// Whether an incomplete scene has cameras or lights and no mesh but the placeholders assimp
// builds from the node tree of a file without meshes (of its "SkeletonMaterial").
bool onlyCamerasAndLights(const aiScene& scene) {
    if (scene.mNumCameras == 0 && scene.mNumLights == 0) return false;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        aiString material;
        const unsigned index = scene.mMeshes[m]->mMaterialIndex;
        if (index >= scene.mNumMaterials ||
            scene.mMaterials[index]->Get(AI_MATKEY_NAME, material) != AI_SUCCESS ||
            std::string_view(material.C_Str()) != "SkeletonMaterial") {
            return false;
        }
    }
    return true;
}

// The file's objects, read through an importer that is gone when this returns.
std::vector<SceneObject> importMeshFile(const std::string& path) {
    const auto fail = [&](const std::string& why) {
        return FileError(FileError::File::kMesh, path, why);
    };
    std::error_code error;
    if (!std::filesystem::exists(path, error)) throw fail("no such file");
    if (std::filesystem::is_directory(path, error)) throw fail("it is a folder");
    if (!std::ifstream(path, std::ios::binary)) throw fail("it cannot be opened for reading");

    Assimp::Importer importer;
    // Points and lines are left out: only triangles are rendered.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const aiScene* scene = nullptr;
    std::string damage;
    std::uintmax_t budget = 0;
    {
        ImportLog log;
        const ImportMemoryLimit limit(modelBytes(path));
        budget = limit.budget();
        scene =
            importer.ReadFile(path, aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                        aiProcess_SortByPType | aiProcess_ValidateDataStructure);
        damage = log.damage();
    }
    if (scene == nullptr) {
        const std::string why = importer.GetErrorString();
        if (why.find("No meshes remaining") != std::string::npos ||
            why.find("contains no faces") != std::string::npos) {
            throw fail("it holds no triangles");
        }
        if (why.find("bad_alloc") != std::string::npos) {
            throw fail("reading it would take more than the " + std::to_string(budget >> 20) +
                       " MB of memory a model of its size may take: it claims more than it holds");
        }
        throw fail(why.empty() ? "assimp cannot read it" : why);
    }
    if (!damage.empty()) throw fail(damage);
    if (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) {
        // A file of cameras or lights alone is marked incomplete for want of meshes: say so.
        throw fail(onlyCamerasAndLights(*scene) ? "it holds no triangles, only cameras and lights"
                                                : "assimp read it only in part");
    }
    if (scene->mRootNode == nullptr) throw fail("it places no mesh");
    return Loader(path, *scene).objects();
}

}  // namespace

std::vector<SceneObject> loadMeshFile(const std::string& path) {
    std::vector<SceneObject> objects = importMeshFile(path);
    // The importer's scene is freed in many small blocks that the allocator would keep for the
    // process; hand their pages back before the ray tracer's structures are built.
    malloc_trim(0);
    return objects;
}
