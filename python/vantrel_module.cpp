// The Python module's native part, vantrel._vantrel: the renderer's one entrance (a Session) behind
// a few functions that vantrel/__init__.py wraps. A job's options are the command line's own,
// converted and checked by its tables, so that a keyword takes the same values, defaults and
// messages as its option; meshes may be given as numpy arrays; images come back as numpy arrays
// that are views of the session's frames, without a copy.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/file_error.h"
#include "base/request_error.h"
#include "cli/command_line.h"
#include "declaration.h"
#include "frames/output_channels.h"
#include "maps/map_output.h"
#include "scene/mesh_arrays.h"
#include "scene/mesh_file.h"
#include "scene/uv_sets.h"
#include "session/frame_sink.h"
#include "session/plugin_location.h"
#include "session/session.h"
#include "sources/bake/udim_tiles.h"

namespace py = pybind11;

namespace {

// A mesh, read from a file or given as arrays: its objects, copied into each job that uses it.
struct Mesh {
    // Shown by __repr__, joined with "+" by joinedMeshes, and copied into the model request by
    // run.
    std::string name;
    // Copied into each job that uses the mesh; triangle_count counts only the objects whose shape
    // is a TriangleMesh.
    std::vector<SceneObject> objects;
};

// What a job's command line names in place of a mesh file when the mesh is given in memory.
constexpr const char* kGivenMesh = "<given mesh ";

// An array of numbers of `columns` columns (or none), as doubles, checked for its shape and kind.
py::array_t<double, py::array::c_style | py::array::forcecast> numbers(const py::object& object,
                                                                       const char* what,
                                                                       long columns) {
    // ensure gives a null array when the object cannot be turned into an array, so lists of lists
    // are accepted and other objects are refused here.
    const py::array array = py::array::ensure(object);
    if (!array) throw RequestError(std::string(what) + ": not an array of numbers");
    const char kind = array.dtype().kind();
    // Only floating-point, signed and unsigned integer dtypes are accepted; booleans, strings and
    // objects are refused.
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        throw RequestError(std::string(what) + ": expects numbers, not an array of dtype " +
                           std::string(py::str(array.dtype())));
    }
    // The message spells out the shape it got: a (5, 2) array asked for 3 columns reads "expects
    // an array of shape (N, 3), not (5, 2)".
    if (array.ndim() != 2 || array.shape(1) != columns) {
        std::string shape;
        for (py::ssize_t d = 0; d < array.ndim(); ++d)
            shape += (d ? ", " : "") + std::to_string(array.shape(d));
        throw RequestError(std::string(what) + ": expects an array of shape (N, " +
                           std::to_string(columns) + "), not (" + shape + ")");
    }
    // forcecast converts integer or non-contiguous input into C-ordered doubles, so data() can be
    // read as rows of `columns` values.
    return py::array_t<double, py::array::c_style | py::array::forcecast>(array);
}

// Checks each array, points a MeshArrays at the converted data, and lets meshFromArrays build one
// object. The raw pointers are valid only while p, t, n and u live, which is until this function
// returns.
Mesh meshFromNumpy(const py::object& positions, const py::object& triangles, const py::object& uvs,
                   const py::object& normals, const py::object& transform,
                   const std::string& name) {
    const auto p = numbers(positions, "positions", 3);
    // Triangles are checked apart from the other arrays because they must be whole numbers; an
    // array of floats is refused here, not converted.
    const py::array triangleArray = py::array::ensure(triangles);
    if (!triangleArray ||
        (triangleArray.dtype().kind() != 'i' && triangleArray.dtype().kind() != 'u')) {
        throw RequestError("triangles: expects an array of whole numbers (vertex indices)");
    }
    if (triangleArray.ndim() != 2 || triangleArray.shape(1) != 3)
        throw RequestError("triangles: expects an array of shape (M, 3)");
    // Converted to C-ordered int64 so that arrays.triangles can read three indices per row.
    const auto t = py::array_t<int64_t, py::array::c_style | py::array::forcecast>(triangleArray);
    MeshArrays arrays;
    arrays.name = name;
    arrays.positions = p.data();
    arrays.vertices = std::size_t(p.shape(0));
    arrays.triangles = t.data();
    arrays.triangleCount = std::size_t(t.shape(0));
    // These hold the converted normals and texture-coordinate arrays so that the pointers stored
    // in `arrays` stay valid until meshFromArrays has read them.
    std::optional<py::array_t<double, py::array::c_style | py::array::forcecast>> n;
    std::vector<py::array_t<double, py::array::c_style | py::array::forcecast>> u;
    // Each per-vertex array needs as many rows as positions has: with 4 vertices, uvs of 3 rows
    // gives "uvs: expects one row per vertex (4), not 3".
    const auto perVertex = [&](const auto& array, const char* what) {
        if (std::size_t(array.shape(0)) != arrays.vertices) {
            throw RequestError(std::string(what) + ": expects one row per vertex (" +
                               std::to_string(arrays.vertices) + "), not " +
                               std::to_string(array.shape(0)));
        }
    };
    // One array of texture coordinates, or a list of sets, the first the one in use.
    if (py::isinstance<py::list>(uvs) || py::isinstance<py::tuple>(uvs)) {
        // A list or tuple with more than kMostUvSets sets is refused before any set is converted.
        const auto sets = uvs.cast<py::sequence>();
        if (sets.size() > std::size_t(kMostUvSets)) {
            throw RequestError("uvs: expects at most " + std::to_string(kMostUvSets) +
                               " texture-coordinate sets, not " + std::to_string(sets.size()));
        }
        // Each set is named uvs[i] in its messages, so a bad second set reports as uvs[1].
        for (std::size_t i = 0; i < sets.size(); ++i) {
            const std::string what = "uvs[" + std::to_string(i) + "]";
            u.push_back(numbers(sets[i], what.c_str(), 2));
            perVertex(u.back(), what.c_str());
        }
    } else if (!uvs.is_none()) {
        // A single array is one set, the one in use.
        u.push_back(numbers(uvs, "uvs", 2));
        perVertex(u.back(), "uvs");
    }
    // The first set goes to arrays.uvs and each later one to moreUvs, in the order given; with no
    // sets both are left as MeshArrays starts them.
    for (std::size_t i = 0; i < u.size(); ++i) {
        if (i == 0) {
            arrays.uvs = u[i].data();
        } else {
            arrays.moreUvs.push_back(u[i].data());
        }
    }
    if (!normals.is_none()) {
        n = numbers(normals, "normals", 3);
        perVertex(*n, "normals");
        arrays.normals = n->data();
    }
    if (!transform.is_none()) {
        // The matrix must have 4 columns and 4 rows, and its last row must be exactly 0, 0, 0, 1,
        // so only affine transforms pass.
        const auto m = numbers(transform, "transform", 4);
        if (m.shape(0) != 4) throw RequestError("transform: expects a 4 x 4 matrix");
        const auto at = [&](int r, int c) { return m.data()[4 * r + c]; };
        if (at(3, 0) != 0.0 || at(3, 1) != 0.0 || at(3, 2) != 0.0 || at(3, 3) != 1.0)
            throw RequestError("transform: its last row must be 0, 0, 0, 1");
        // The upper-left 3 x 3 becomes the linear part and the first three entries of the last
        // column become the translation; a pure move by (1, 2, 3) gives t = {1, 2, 3}.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) arrays.objectToWorld.m[r][c] = at(r, c);
        }
        arrays.objectToWorld.t = {at(0, 3), at(1, 3), at(2, 3)};
    }
    // The mesh takes the given name, and its one object is built while the converted arrays are
    // still alive.
    return {name, {meshFromArrays(arrays)}};
}

// One model of several meshes' parts, each keeping its name: what a bake matches parts by.
Mesh joinedMeshes(const std::vector<const Mesh*>& meshes) {
    // An empty list is refused instead of giving a model with no objects.
    if (meshes.empty()) throw RequestError("a model of no meshes: give at least one");
    Mesh joined;
    for (const Mesh* mesh : meshes) {
        // Names are joined with "+" and objects are appended in the order given: meshes "body" and
        // "head" give "body+head".
        joined.name += (joined.name.empty() ? "" : "+") + mesh->name;
        joined.objects.insert(joined.objects.end(), mesh->objects.begin(), mesh->objects.end());
    }
    return joined;
}

// Field name -> numpy arrays, each a view of the frame: (height, width) for one channel,
// (height, width, components) for a vector or colour. Row 0 is the image's top (v = 1 in a bake).
py::dict arraysOf(std::shared_ptr<Frame> frame) {
    // The capsule owns a copy of the shared_ptr and is the base of every array made here, so the
    // frame's values live until the last array is freed.
    py::capsule owner(new std::shared_ptr<Frame>(frame),
                      [](void* p) { delete static_cast<std::shared_ptr<Frame>*>(p); });
    const std::size_t n = frame->channels.size();
    // The values are interleaved, with n floats per pixel: for 4 channels and width 100, each
    // pixel is 16 bytes and each row is 1600 bytes.
    const auto rowStride = py::ssize_t(sizeof(float) * n * std::size_t(frame->width));
    const auto pixelStride = py::ssize_t(sizeof(float) * n);
    py::dict fields;
    // c moves by the length of each run of neighbouring channels that share a group, and each run
    // becomes one field.
    for (std::size_t c = 0; c < n;) {
        // Channels grouped a, a, a, b give one field a of 3 components, then one field b of 1.
        std::size_t components = 1;
        while (c + components < n &&
               frame->channels[c + components].group == frame->channels[c].group)
            ++components;
        // The array starts at the run's first channel in pixel 0; the pixel and row strides skip
        // the other channels, and the component stride is one float.
        float* first = frame->values.data() + c;
        const py::ssize_t h = frame->height, w = frame->width;
        py::array array =
            components == 1
                ? py::array_t<float>({h, w}, {rowStride, pixelStride}, first, owner)
                : py::array_t<float>({h, w, py::ssize_t(components)},
                                     {rowStride, pixelStride, py::ssize_t(sizeof(float))}, first,
                                     owner);
        // A later run whose group has the same name replaces the earlier entry.
        fields[py::str(frame->channels[c].group)] = array;
        c += components;
    }
    return fields;
}

// Raised for a file (a mesh, the plug-in, a map) that cannot be used or written.
PyObject* inputError = nullptr;

// Runs a job: the command line of `arguments` (its mode, then its options), with the meshes given
// in memory, on a thread of its own while this one, holding the interpreter, calls `progress` and
// watches for Ctrl-C. Returns what the sink kept.
py::object run(const std::vector<std::string>& arguments, const std::map<std::string, Mesh*>& given,
               const py::object& progress) {
    // "vantrel" stands first, in the program name's place, so that the parser reads `arguments` as
    // the options that follow it.
    std::vector<const char*> argv = {"vantrel"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    CommandLine line;
    try {
        // A usage mistake becomes a RequestError, which the translator raises in Python as
        // ValueError.
        line = parseCommandLine(int(argv.size()), argv.data());
    } catch (const UsageError& e) {
        throw RequestError(e.what());
    }
    // The meshes given in memory take the places the command line holds for them.
    const auto take = [&](ModelRequest& model) {
        // Only a model whose file names a key of `given` is replaced; an emptied file marks that
        // its objects are already in hand.
        const auto found = given.find(model.file);
        if (found == given.end()) return;
        model.objects = found->second->objects;
        model.name = found->second->name;
        model.file.clear();
    };
    // A bake can take up to three models (mesh, high, cage), a render only its optional model.
    std::visit(
        [&](auto& command) {
            if constexpr (std::is_same_v<std::decay_t<decltype(command)>, BakeCommand>) {
                take(command.job.mesh);
                if (command.job.high) take(*command.job.high);
                if (command.job.cage) take(*command.job.cage);
            } else if (command.job.model) {
                take(*command.job.model);
            }
        },
        line.command);
    const bool bake = line.isBake();
    const bool udim = bake && std::get<BakeCommand>(line.command).job.udim;
    const bool frames = !bake && std::get<RenderCommand>(line.command).job.frames > 0;
    // With no channels asked for, `kept` below stays empty.
    const std::vector<std::string> asked =
        std::visit([](const auto& command) { return command.outputs.channels; }, line.command);

    // The job, on a thread of its own.
    std::unique_ptr<Session> session;
    // Both are set on the worker and read here only after join, when the worker has finished
    // writing them.
    std::unique_ptr<FrameSink> sink;
    // `stop` is set here and read by the session through control.stop; `done` is set under the
    // mutex so the wait's predicate cannot miss it.
    std::atomic<bool> stop{false}, done{false};
    std::atomic<std::size_t> tilesDone{0}, tiles{0};
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable finished;
    // Any exception, from making the session as well as from running it, goes into `failure`, and
    // `done` is always set and signalled, so the loop below ends even when the job fails.
    std::thread worker([&] {
        try {
            session = std::visit(
                [](auto& c) { return std::make_unique<Session>(std::move(c.job)); }, line.command);
            std::vector<std::size_t> kept;
            if (!asked.empty()) {
                // The asked names become indices into the session's channels, which the sink
                // keeps.
                for (const OutputChannel& c : outputChannels(session->channels(), asked, false))
                    kept.push_back(c.index);
            }
            sink = std::make_unique<FrameSink>(session->channels(), kept);
            RunControl control;
            control.stop = &stop;
            // Runs on the worker; it stores the counts in atomics for the loop below to read.
            control.progress = [&](std::size_t d, std::size_t total) {
                tiles = total;
                tilesDone = d;
            };
            session->run(*sink, control);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    });
    std::optional<py::error_already_set> interrupted;
    std::size_t shown = 0;
    // Each pass waits up to 50 ms without the interpreter lock, then, holding it, checks for
    // signals and reports progress; it ends on the pass that sees `done`.
    while (true) {
        {
            // Releasing the lock while waiting lets other Python threads run; the wait returns at
            // once when `done` is set.
            py::gil_scoped_release unlocked;
            std::unique_lock lock(mutex);
            finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done.load(); });
        }
        // Only the first interruption is kept, and later signals are ignored.
        if (PyErr_CheckSignals() != 0 && !interrupted) {
            interrupted.emplace();  // Ctrl-C: the job stops between tiles
            stop = true;
        }
        // The count is read once, so the value compared and the value reported are the same.
        const std::size_t now = tilesDone;
        // Progress is reported only when the count has changed, the total is known and nothing has
        // interrupted: 3 of 12 tiles gives 0.25.
        if (!interrupted && !progress.is_none() && tiles > 0 && now != shown) {
            shown = now;
            try {
                progress(double(now) / double(tiles.load()));
            } catch (py::error_already_set& e) {
                interrupted.emplace(std::move(e));  // a callback that raises stops the job too
                stop = true;
            }
        }
        // `done` is checked after the progress step, so the last count reached is reported before
        // the loop ends.
        if (done) break;
    }
    {
        py::gil_scoped_release unlocked;
        worker.join();
    }
    // An interruption is raised before the job's own failure, so a job stopped by Ctrl-C or by a
    // raising callback reports that and not what the stop led to.
    if (interrupted) throw std::move(*interrupted);
    if (failure) std::rethrow_exception(failure);
    // Each warning becomes a UserWarning; when warnings are turned into errors, PyErr_WarnEx fails
    // and its exception is raised.
    for (const std::string& warning : session->takeWarnings()) {
        if (PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 1) != 0) throw py::error_already_set();
    }

    // Each frame is moved out of the sink into a shared Frame, which the arrays then keep alive.
    std::vector<FrameSink::Image>& images = sink->images();
    const auto arrays = [](FrameSink::Image& image) {
        return arraysOf(std::make_shared<Frame>(std::move(image.frame)));
    };
    // A UDIM bake gives a dict keyed by tile number and a render of frames gives one keyed by
    // frame number; any other job gives the fields of its first image.
    if (udim || frames) {
        py::dict each;
        for (FrameSink::Image& image : images)
            each[py::int_(udim ? image.image.tile : image.image.frame)] = arrays(image);
        return each;
    }
    return arrays(images.front());
}

// Writes a map of one field's array, as the command line's --map does.
void writeMap(const py::object& values, const std::string& path, const py::object& range,
              const py::object& depth, const py::object& tile, bool dither) {
    // forcecast turns any numeric input into C-ordered float32, so data() can be handed to the map
    // as interleaved rows.
    const auto array =
        py::array_t<float, py::array::c_style | py::array::forcecast>(py::array::ensure(values));
    if (!array || (array.ndim() != 2 && array.ndim() != 3))
        throw RequestError("write_map: expects an array of shape (H, W) or (H, W, C)");
    const int height = int(array.shape(0)), width = int(array.shape(1));
    // A 2-D array is one component per pixel.
    const int components = array.ndim() == 3 ? int(array.shape(2)) : 1;
    // 2 components are refused, as are any counts other than 1, 3 and 4.
    if (components != 1 && components != 3 && components != 4)
        throw RequestError("write_map: expects 1, 3 or 4 components, not " +
                           std::to_string(components));
    std::string file = path;
    // A given tile is put into the path by udimTilePath; a path that holds the placeholder without
    // a tile is refused, since it would name no file.
    if (!tile.is_none()) {
        file = udimTilePath(path, tile.cast<int>());
    } else if (file.find(kUdimPlaceholder) != std::string::npos) {
        throw RequestError("write_map: " + path + " holds " + kUdimPlaceholder +
                           ": give the tile it stands for");
    }
    // The values as a frame's channels: a number, a vector or a colour.
    using Kind = FrameChannel::Kind;
    // 1 component is written as a number, 3 as a vector and 4 as a colour.
    const Kind kind = components == 1   ? Kind::kNumber
                      : components == 3 ? Kind::kVectorPart
                                        : Kind::kColorPart;
    std::vector<FrameChannel> channels;
    // Each component is channel "value.c" in group "value", at byte offset 4 * c within the pixel:
    // 3 components sit at 0, 4 and 8.
    for (int c = 0; c < components; ++c) {
        channels.push_back({"value." + std::to_string(c), "value",
                            FrameChannel::Source::kResultFloat, std::size_t(4 * c), kind, false});
    }
    std::optional<MapRange> mapRange;
    if (!range.is_none()) {
        const auto [low, high] = range.cast<std::pair<double, double>>();
        // !(high > low) also refuses NaN, and isfinite(high - low) refuses infinite ends and a
        // difference that overflows: (0, 1) passes, (1, 1) does not.
        if (!(high > low) || !std::isfinite(high - low))
            throw RequestError("--map-range expects LOW:HIGH with LOW < HIGH");
        mapRange = MapRange{low, high};
    }
    std::optional<int> bits;
    if (!depth.is_none()) {
        bits = depth.cast<int>();
        if (*bits != 8 && *bits != 16)
            throw RequestError("--map-depth: expects 8 or 16, not '" + std::to_string(*bits) + "'");
    }
    const MapWriter writer(mapWriterPath());
    // The plan takes the file's format from its extension, along with the depth, range and dither
    // given.
    const MapPlan plan = planMap(writer, channels, "value", file, bits, mapRange, dither);
    MapImage map(plan, width, height);
    // The whole array is added at the map's origin, with `components` values per pixel.
    map.add(0, 0, width, height, array.data(), std::size_t(components));
    WholeFile whole(FileError::File::kMap, file);
    // The interpreter lock is released only for the file write, after every Python object has been
    // read.
    py::gil_scoped_release unlocked;
    map.write(whole);
    whole.name();
}

}  // namespace

PYBIND11_MODULE(_vantrel, m) {
    m.doc() = "The vantrel renderer's native part; use the vantrel package.";
    // An OSError that says what the renderer says (OSError's own text would put its empty errno
    // and the file name in place of the message).
    py::dict scope;
    // The class is made with Python code in a scratch dict; its __str__ returns the renderer's
    // message alone.
    py::exec(R"(
class InputError(OSError):
    """A file that cannot be used or written: a mesh, the plug-in or its declaration, a map.
    Its `filename` names the file."""
    __module__ = "vantrel"

    def __str__(self):
        return self.args[0] if self.args else ""
)",
             py::globals(), scope);
    // release() keeps one reference for the module's lifetime, so the global stays valid for the
    // translator.
    inputError = py::object(scope["InputError"]).release().ptr();
    m.attr("InputError") = py::handle(inputError);
    // A FileError becomes InputError with its filename set, a DeclarationError becomes InputError,
    // a RequestError becomes ValueError, and RunStopped becomes KeyboardInterrupt; anything else
    // is left to the other translators.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const FileError& e) {
            py::object error = py::reinterpret_borrow<py::object>(inputError)(e.what());
            error.attr("filename") = e.path;
            PyErr_SetObject(inputError, error.ptr());
        } catch (const DeclarationError& e) {
            PyErr_SetString(inputError, e.what());
        } catch (const RequestError& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const RunStopped&) {
            PyErr_SetNone(PyExc_KeyboardInterrupt);
        }
    });

    py::class_<Mesh>(m, "Mesh")
        .def(py::init(&meshFromNumpy), py::arg("positions"), py::arg("triangles"),
             py::arg("uvs") = py::none(), py::arg("normals") = py::none(),
             py::arg("transform") = py::none(), py::arg("name") = "mesh")
        .def_static(
            "load",
            [](const std::string& path) {
                // The file is read without the interpreter lock, and the mesh is named by its
                // path.
                py::gil_scoped_release unlocked;
                return Mesh{path, loadMeshFile(path)};
            },
            py::arg("path"))
        .def_readonly("name", &Mesh::name)
        .def_property_readonly("triangle_count",
                               [](const Mesh& mesh) {
                                   // Objects whose shape is not a TriangleMesh add nothing to the
                                   // count.
                                   std::size_t count = 0;
                                   for (const SceneObject& o : mesh.objects) {
                                       if (const auto* t = std::get_if<TriangleMesh>(&o.shape))
                                           count += t->triangles.size();
                                   }
                                   return count;
                               })
        .def("__repr__", [](const Mesh& mesh) { return "<vantrel.Mesh '" + mesh.name + "'>"; });

    // The names with a leading underscore are for the package's wrappers, which build the argument
    // lists and the given meshes.
    m.def("_joined", &joinedMeshes, py::arg("meshes"));
    m.attr("_GIVEN_MESH") = kGivenMesh;
    m.def("_run", &run, py::arg("arguments"), py::arg("given"), py::arg("progress"));
    m.def("write_map", &writeMap, py::arg("values"), py::arg("path"), py::kw_only(),
          py::arg("range") = py::none(), py::arg("depth") = py::none(),
          py::arg("tile") = py::none(), py::arg("dither") = false,
          "Writes one field's array as a map, as the command line's --map does: its format from "
          "the extension (.png, .tif, .tga, .exr, ...), integer formats on `range` (LOW, HIGH) "
          "with `depth` 8 or 16 bits, dithered before rounding with `dither` (--map-dither); "
          "<UDIM> in `path` is `tile`.");
    // The defaults are read from default-built requests, so the package's keywords default to what
    // the command line does; "resolution" is the bake's width.
    m.def("_defaults", [] {
        const BakeRequest bake;
        const RenderRequest render;
        py::dict d;
        d["samples"] = bake.samples;
        d["spread"] = bake.spread.degrees;
        d["distribution"] = distributionName(bake.spread.distribution);
        d["threads"] = bake.threads;
        d["resolution"] = bake.width;
        d["padding"] = bake.padding;
        d["rays_see"] = raysSeeName(bake.raysSee);
        d["uv_set"] = bake.uvSet;
        d["width"] = render.width;
        d["height"] = render.height;
        return d;
    });
}
