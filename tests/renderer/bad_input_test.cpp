// Input the renderer cannot use ends the run with a clear message and a non-zero exit code, never
// with a crash, and no image is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "gltf_fixture.h"
#include "mesh_model.h"
#include "renderer_process.h"

namespace {

// The shipped declaration with one line replaced (or, with an empty `from`, as it is).
std::string declarationWith(const std::string& from, const std::string& to) {
    // Reads the shipped declaration again on every call, so each case edits its own copy and no
    // case sees another's change.
    std::string text = readText(VANTREL_DECLARATION_PATH);
    // With an empty `from` the text is returned as read; without this check, find would match at 0
    // and replace would put `to` in front of the whole text.
    if (!from.empty()) {
        const std::size_t at = text.find(from);
        // Throwing keeps a case from running the unedited declaration when the text it edits is
        // not there. The exception leaves the case's arguments call inside the test body, and
        // gtest reports it as a failure.
        if (at == std::string::npos) throw std::runtime_error("declaration lacks: " + from);
        // Only the first occurrence is replaced. For example, "version 1" becomes "version 2" in
        // the first place that text appears.
        text.replace(at, from.size(), to);
    }
    return text;
}

// One run the renderer must refuse: the name the test list shows, how to build its command line,
// and how the process must end.
struct BadInput {
    const char* name;
    // The arguments, given the scratch folder (for files the case writes).
    std::function<std::vector<std::string>(const ScratchFolder&)> arguments;
    // The exit status the run must end with. Every case here expects 1, except the malformed
    // command line, which expects 2.
    int exitCode;
    // The pattern is checked with std::regex_search, so it may match anywhere in the output.
    // Literal parentheses have to be escaped, as in the UnknownChannel case.
    const char* message;  // a regular expression the standard error must contain
};

// A model of Debian's assimp-testmodels, by its path under the models folder.
std::function<std::vector<std::string>(const ScratchFolder&)> model(const std::string& path) {
    // The path is captured by value because the returned function outlives the argument string.
    return [path](const ScratchFolder&) {
        // The kTestModels prefix is what the test body looks for when it skips a case whose model
        // folder is not installed.
        return std::vector<std::string>{"--mesh", kTestModels + "/" + path};
    };
}

// Writes the text to vantrel.decl in the scratch folder and passes that file. The expected
// messages name this file.
std::vector<std::string> withDeclaration(const ScratchFolder& scratch, const std::string& text) {
    return {"--declaration", scratch.write("vantrel.decl", text)};
}

// Each entry becomes one instance of the parameterized test, named by its `name`. Names must
// therefore be unique and usable as test names.
const BadInput kBadInputs[] = {
    {"MissingPlugin",
     [](const ScratchFolder& s) {
         // s.file gives a path in the scratch folder without writing anything there, so this
         // plug-in path does not exist.
         return std::vector<std::string>{"--plugin", s.file("absent.so")};
     },
     1, "cannot load the plug-in '.*absent.so': no such file"},
    {"PluginThatIsNotALibrary",
     [](const ScratchFolder& s) {
         // A text file named like a shared library, which must fail to load as one.
         return std::vector<std::string>{"--plugin", s.write("text.so", "not a library\n"),
                                         "--declaration", VANTREL_DECLARATION_PATH};
     },
     1, "cannot load the plug-in '.*text.so': .*text.so"},
    {"PluginWithoutEntryPoints",
     [](const ScratchFolder&) {
         // An existing file that, according to the expected message, does not export
         // 'vantrel_version'.
         return std::vector<std::string>{"--plugin", VANTREL_NOT_A_SHADER_PATH, "--declaration",
                                         VANTREL_DECLARATION_PATH};
     },
     1, "does not export 'vantrel_version': it is not a plug-in of the shader 'vantrel'"},
    {"DeclarationOfAnotherVersion",
     [](const ScratchFolder& s) {
         // The edited declaration claims version 2, and the plug-in reports version 1.
         return withDeclaration(s, declarationWith("version 1", "version 2"));
     },
     1, "is version 1 of 'vantrel', but '.*vantrel.decl' declares version 2"},
    {"DeclarationOfAnotherShader",
     [](const ScratchFolder& s) {
         // Renaming the shader makes the renderer look for 'other_version', which the plug-in does
         // not export.
         return withDeclaration(s, declarationWith("shader vantrel", "shader other"));
     },
     1, "does not export 'other_version'"},
    {"DeclarationWithoutAParameterTheSceneSets",
     [](const ScratchFolder& s) {
         // Keeps the name but changes the type, while the renderer needs traceBack to be a
         // boolean.
         return withDeclaration(
             s, declarationWith("parameter boolean traceBack", "parameter scalar traceBack"));
     },
     1, "does not match this renderer: it has no boolean parameter 'traceBack'"},
    {"DeclarationWithAShorterParameterBlock",
     [](const ScratchFolder& s) {
         // Removes the whole inputPoint line, newline included, so the parameter block the
         // declaration lays out no longer matches the plug-in's.
         return withDeclaration(s, declarationWith("parameter vector inputPoint\n", ""));
     },
     1,
     "does not match the plug-in '.*': it lays out a parameter block of 76 bytes and a result "
     "block of 88 bytes"},
    {"DeclarationWithALongerResultBlock",
     [](const ScratchFolder& s) {
         // Adds one scalar result after hitDerivV. The expected message reports a result block of
         // 92 bytes against the plug-in's 88.
         return withDeclaration(
             s, declarationWith("result vector hitDerivV unit",
                                "result vector hitDerivV unit\nresult scalar extra"));
     },
     1, "a result block of 92 bytes, where version 1 of 'vantrel' uses 88 bytes for each"},
    {"DeclarationWithAnUnknownType",
     [](const ScratchFolder& s) {
         // 'float' is not a type the declaration reader accepts. The message must name the file
         // and a line number.
         return withDeclaration(
             s, declarationWith("parameter scalar startOffset", "parameter float startOffset"));
     },
     1, "vantrel.decl:[0-9]+: unknown type 'float'"},
    {"MissingDeclaration",
     [](const ScratchFolder& s) {
         return std::vector<std::string>{"--declaration", s.file("absent.decl")};
     },
     1, "cannot read the shader declaration '.*absent.decl'"},
    {"MissingMesh",
     [](const ScratchFolder& s) {
         // Each case here gets a mesh path in the scratch folder that was never written.
         return std::vector<std::string>{"--mesh", s.file("absent.obj")};
     },
     1, "cannot use the mesh file '.*absent.obj': no such file"},
    {"MissingMeshByTheOldOption",
     [](const ScratchFolder& s) {
         // The older --obj option must be refused exactly as --mesh is.
         return std::vector<std::string>{"--obj", s.file("absent.obj")};
     },
     1, "cannot use the mesh file '.*absent.obj': no such file"},
    {"MeshThatIsAFolder",
     [](const ScratchFolder& s) {
         // An empty name gives the scratch folder itself, so the mesh path exists but is a folder.
         return std::vector<std::string>{"--mesh", s.file("")};
     },
     1, "cannot use the mesh file '.*': it is a folder"},
    {"FormatAssimpCannotRead", model("invalid/readme.txt"), 1,
     "cannot use the mesh file '.*readme.txt': No suitable reader found"},
    {"EmptyObj", model("invalid/empty.obj"), 1, "cannot use the mesh file '.*empty.obj': .+"},
    {"EmptyPly", model("invalid/empty.ply"), 1, "cannot use the mesh file '.*empty.ply': .+"},
    {"OffWithAnImpossibleFaceCount", model("invalid/OutOfMemory.off"), 1,
     "cannot use the mesh file '.*OutOfMemory.off': reading it would take more than the [0-9]+ MB "
     "of memory a model of its size may take"},
    {"OffWithAFaceOfNoCorners", model("OFF/invalid.off"), 1,
     "cannot use the mesh file '.*invalid.off': OFF: Faces with zero indices aren't allowed"},
    {"ObjPointsOnly", model("OBJ/point_cloud.obj"), 1,
     "cannot use the mesh file '.*point_cloud.obj': it holds no triangles"},
    {"ObjLinesOnly", model("OBJ/testline.obj"), 1,
     "cannot use the mesh file '.*testline.obj': it holds no triangles"},
    {"PlyPointsOnly", model("PLY/points.ply"), 1,
     "cannot use the mesh file '.*points.ply': it holds no triangles"},
    {"ObjFaceWithoutItsVertex", model("invalid/malformed.obj"), 1,
     "cannot use the mesh file '.*malformed.obj': OBJ: Invalid face index"},
    {"GltfWithSomeIndicesOutOfRange", model("glTF2/IndexOutOfRange/IndexOutOfRange.gltf"), 1,
     "cannot use the mesh file '.*IndexOutOfRange.gltf': Some faces had out-of-range indices"},
    {"GltfWithAllIndicesOutOfRange", model("glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf"), 1,
     "cannot use the mesh file '.*AllIndicesOutOfRange.gltf': .+"},
    {"GltfWithoutItsBin", model("glTF2/MissingBin/BoxTextured.gltf"), 1,
     "cannot use the mesh file '.*BoxTextured.gltf': .*could not open referenced file "
     "\"BoxTextured0.bin\""},
    {"GlbWithInfiniteCoordinates", model("glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb"),
     1,
     "cannot use the mesh file '.*BoxWithInfinites.glb': mesh '.*' has a vertex that is not a "
     "finite point"},
    {"GltfWithANodeThatContainsItself", model("glTF2/RecursiveNodes/RecursiveNodes.gltf"), 1,
     "cannot use the mesh file '.*RecursiveNodes.gltf': .*recursive reference"},
    {"GltfNodeThatFlattensItsMesh",
     [](const ScratchFolder& s) {
         // Per the expected message, the transform built from this triple flattens the mesh
         // instead of just moving it.
         return std::vector<std::string>{"--mesh",
                                         s.write("flat.gltf", twoPlacedCubes("[2, 0, 2]"))};
     },
     1,
     "cannot use the mesh file '.*flat.gltf': mesh '.*' is placed by a transform that flattens it"},
    {"GltfNodeScaledBeyondAnyNumber",
     [](const ScratchFolder& s) {
         // 1e39 is beyond the largest 32-bit float, about 3.4e38. Per the expected message, the
         // resulting transform is not finite.
         return std::vector<std::string>{"--mesh",
                                         s.write("huge.gltf", twoPlacedCubes("[1e39, 1, 1]"))};
     },
     1,
     "cannot use the mesh file '.*huge.gltf': mesh '.*' is placed by a transform that is not "
     "finite"},
    {"ColladaOfCamerasOnly", model("Collada/cameras.dae"), 1,
     "cannot use the mesh file '.*cameras.dae': it holds no triangles"},
    {"ObjOfASinglePoint",
     [](const ScratchFolder& s) {
         // Three identical vertices make a triangle at a single point, so the model's bounds have
         // zero size on every axis.
         return std::vector<std::string>{
             "--mesh", s.write("point.obj", "v 1 1 1\nv 1 1 1\nv 1 1 1\nf 1 2 3\n")};
     },
     1, "cannot use the mesh file '.*point.obj': the model has no extent"},
    {"ImageTooLargeForMemory",
     [](const ScratchFolder&) {
         // 65536 × 65536 is 2^32 pixels. Even one 4-byte channel would need 16 GiB, and the run
         // must refuse before writing anything.
         return std::vector<std::string>{"--width", "65536", "--height", "65536"};
     },
     1, "a 65536 x 65536 image of [0-9]+ channels needs [0-9.]+ GB, more than this machine's"},
    {"UnknownChannel",
     [](const ScratchFolder&) {
         // backDistance is a valid name, so only 'thickness' is reported, followed by the list of
         // valid names.
         return std::vector<std::string>{"--channels", "backDistance,thickness"};
     },
     1,
     "--channels: there is no channel or result 'thickness' \\(the results and the "
     "renderer's own: hitColor, .*, position, objectId, coverage\\)"},
    {"CameraAtItsTarget",
     [](const ScratchFolder&) {
         // A camera whose position equals its target has no line of sight.
         return std::vector<std::string>{"--camera-position", "1,2,3", "--camera-target", "1,2,3"};
     },
     1, "the camera's position is its target"},
    {"CameraLookingAlongItsUp",
     [](const ScratchFolder&) {
         // Looking straight down the y axis. The expected refusal implies the default up direction
         // lies along y.
         return std::vector<std::string>{"--camera-position", "0,5,0", "--camera-target", "0,0,0"};
     },
     1, "the camera's up direction lies along its line of sight"},
    {"UnknownParameter",
     [](const ScratchFolder&) {
         // These cases check that a --set value is parsed by its parameter's declared type and
         // refused with both name and value.
         return std::vector<std::string>{"--set", "thickness=1"};
     },
     1, "shader 'vantrel' has no parameter 'thickness' \\(its parameters: traceFront, traceBack"},
    {"BooleanGivenAWord",
     [](const ScratchFolder&) {
         return std::vector<std::string>{"--set", "traceFront=maybe"};
     },
     1, "parameter 'traceFront' is a boolean: 'maybe' is not one"},
    {"IntegerGivenAFraction",
     [](const ScratchFolder&) {
         return std::vector<std::string>{"--set", "outputSpace=1.5"};
     },
     1, "parameter 'outputSpace' is an integer: '1.5' is not one"},
    {"ScalarGivenAWord",
     [](const ScratchFolder&) {
         return std::vector<std::string>{"--set", "startOffset=far"};
     },
     1, "parameter 'startOffset' is a scalar: 'far' is not one"},
    {"VectorGivenTwoNumbers",
     [](const ScratchFolder&) {
         // A vector takes exactly three comma-separated numbers, so two are refused.
         return std::vector<std::string>{"--set", "inputNormal=0,1"};
     },
     1, "parameter 'inputNormal' is a vector: '0,1' is not one \\(three numbers X,Y,Z\\)"},
    {"UnknownBuiltInShader",
     [](const ScratchFolder&) {
         return std::vector<std::string>{"--connect", "backRange=noise:1"};
     },
     1, "'noise:1' is not a built-in shader"},
    {"ConnectionToAnUnknownParameter",
     [](const ScratchFolder&) {
         // The checker source itself is accepted; only the target parameter 'depth' is unknown.
         return std::vector<std::string>{"--connect", "depth=checker:1:0:1"};
     },
     1, "has no parameter 'depth'"},
    {"PreviewOfAnUnknownResult",
     [](const ScratchFolder&) {
         return std::vector<std::string>{"--png-field", "thickness"};
     },
     1, "has no result 'thickness' \\(its results: hitColor, frontDistance"},
    // A malformed command line (every kind is in the parse table of command_line_test.cpp).
    {"UnknownOption",
     [](const ScratchFolder&) {
         // Exit status 2 separates a command line that cannot be parsed from input refused while
         // running.
         return std::vector<std::string>{"--thickness", "4"};
     },
     2, "not expected: .*--thickness"},
};

// gtest shows the case by its name rather than its bytes.
void PrintTo(const BadInput& bad, std::ostream* out) {
    *out << bad.name;
}

// An empty fixture; each test takes its case from GetParam.
class BadInputTest : public ::testing::TestWithParam<BadInput> {};

// A sanitizer's operator new ends the process when memory runs out instead of throwing
// std::bad_alloc, so there a model that asks for more memory than it may have cannot be refused
// with the renderer's message.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTREL_OUT_OF_MEMORY_ENDS_THE_PROCESS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports sanitizers through __has_feature, while GCC defines __SANITIZE_ADDRESS__ or
// __SANITIZE_THREAD__. Both paths set the same macro.
#define VANTREL_OUT_OF_MEMORY_ENDS_THE_PROCESS 1
#endif
#endif
#if defined(VANTREL_OUT_OF_MEMORY_ENDS_THE_PROCESS)
// A constexpr bool lets the test body use an ordinary if instead of preprocessor branches.
constexpr bool kOutOfMemoryEndsTheProcess = true;
#else
constexpr bool kOutOfMemoryEndsTheProcess = false;
#endif

TEST_P(BadInputTest, EndsWithAClearMessageAndNoImage) {
    const BadInput& bad = GetParam();
    // The case is matched by name, so its place in kBadInputs does not matter.
    if (kOutOfMemoryEndsTheProcess && std::string(bad.name) == "OffWithAnImpossibleFaceCount") {
        GTEST_SKIP() << "a sanitizer's operator new ends the process when memory runs out";
    }
    // A fresh scratch folder per run means the missing-file and no-output checks see only this
    // case's files.
    ScratchFolder scratch;
    // Arguments are built before the skip check, which needs the --mesh value.
    std::vector<std::string> arguments = bad.arguments(scratch);
    // The bound i + 1 < size keeps arguments[i + 1] in range, and it does not underflow when the
    // list is empty.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        // Only paths under kTestModels are checked, so scratch paths of missing-file cases never
        // cause a skip. Checking the parent folder means a model file missing from an installed
        // set is still tested rather than skipped.
        if (arguments[i] == "--mesh" && arguments[i + 1].starts_with(kTestModels) &&
            !std::filesystem::exists(std::filesystem::path(arguments[i + 1]).parent_path())) {
            GTEST_SKIP() << arguments[i + 1] << ": the test models are not installed";
        }
    }
    // Both outputs are requested, so the checks below prove neither image was written.
    const std::vector<std::string> outputs = {"--exr", scratch.file("out.exr"), "--png",
                                              scratch.file("out.png")};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());

    // runRenderer runs the renderer in the scratch folder; its result gives whether it exited, its
    // exit code and its standard error.
    const RendererRun run = runRenderer(scratch, arguments);
    // ASSERT stops the test here, because after a crash the exit code and messages mean nothing.
    ASSERT_TRUE(run.exited) << "the renderer crashed: " << run.errors;
    EXPECT_EQ(run.exitCode, bad.exitCode) << run.errors;
    // The case's message is compiled as a regular expression on each run.
    EXPECT_TRUE(std::regex_search(run.errors, std::regex(bad.message)))
        << "expected /" << bad.message << "/ in: " << run.errors;
    // No image may be left behind, even when the refusal comes late in the run.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out.exr")));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out.png")));
}

// The name generator gives each instance its case name instead of an index.
INSTANTIATE_TEST_SUITE_P(Renderer, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
