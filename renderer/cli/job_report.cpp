/*
 * Builds the two JSON reports of a job: summaryJson from a JobOutcome once the run has ended, and
 * outputListJson from the planned images before anything is written. Both describe each image the
 * same way: its place from addPlace, its size, and its files named by imageFilePaths. Only the
 * summary checks the files on disk, through fileJson, adding whether each is whole and its size
 * and time. Both begin with the same program, mode and cwd fields.
 */
#include "cli/job_report.h"

#include <sys/stat.h>

#include <filesystem>

#include "base/json_text.h"

namespace {

// The folder relative paths are from.
std::string workingFolder() {
    // The error_code overload does not throw; when the current folder cannot be found it yields an
    // empty path, so "cwd" is then empty.
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// Where an image stands in its job: its UDIM tile or turntable frame.
void addPlace(JsonObject& json, const JobImage& image) {
    // Zero means the image has no tile or no frame, so that key is left out; an image with neither
    // has no place field at all.
    if (image.tile != 0) json.integer("tile", image.tile);
    if (image.frame != 0) json.integer("frame", image.frame);
}

// A file as a farm checks it: whole (written by this run), with its size and modification time.
std::string fileJson(const std::string& kind, const std::string& field, const std::string& path,
                     bool whole) {
    JsonObject json;
    json.text("kind", kind);
    // An empty field leaves "field" out, as for the EXR, which carries no single field.
    if (!field.empty()) json.text("field", field);
    json.text("path", path);
    struct stat status {};
    // A file is reported whole only when the caller says so and stat succeeds, so a file said to
    // be written but now missing shows as not whole, with no size or time.
    whole = whole && ::stat(path.c_str(), &status) == 0;
    json.boolean("whole", whole);
    if (whole) {
        json.integer("bytes", int64_t(status.st_size));
        // The time is in whole nanoseconds: 2 s and 5 ns gives 2000000005.
        json.integer("modifiedNs",
                     int64_t(status.st_mtim.tv_sec) * 1000000000 + int64_t(status.st_mtim.tv_nsec));
    }
    return json.str();
}

// Files come in a fixed order: EXR, PNG, then the maps, with paths.maps[m] paired with
// outputs.maps[m] by index.
std::vector<std::string> filesJson(const ImageFilePaths& paths, const OutputRequest& outputs,
                                   bool whole) {
    std::vector<std::string> files = {fileJson("exr", "", paths.exr, whole),
                                      fileJson("png", outputs.pngField, paths.png, whole)};
    for (std::size_t m = 0; m < paths.maps.size(); ++m)
        files.push_back(fileJson("map", outputs.maps[m].first, paths.maps[m], whole));
    return files;
}

}  // namespace

std::string summaryJson(const JobOutcome& outcome) {
    JsonObject json;
    json.text("program", "vantrel-render");
    json.text("mode", outcome.bake ? "bake" : "render");
    json.text("cwd", workingFolder());
    // Success is read from the exit code alone, not from the error text.
    json.boolean("ok", outcome.exitCode == 0);
    json.integer("exitCode", outcome.exitCode);
    if (!outcome.error.empty()) json.text("error", outcome.error);
    json.number("seconds", outcome.seconds);
    json.number("shadingSeconds", outcome.shadingSeconds);
    json.integer("threads", outcome.threads);
    std::size_t samples = 0;
    // The job's sample total is the sum over the images actually shaded, not over the images
    // planned.
    for (const ImageResult& r : outcome.shaded) samples += r.counts.samples;
    json.integer("samples", int64_t(samples));
    std::vector<std::string> images;
    for (std::size_t i = 0; i < outcome.planned.size(); ++i) {
        const JobImage& image = outcome.planned[i];
        JsonObject item;
        addPlace(item, image);
        item.integer("width", image.width).integer("height", image.height);
        // Images are shaded in plan order, so image i is done exactly when i falls inside the
        // shaded list.
        const bool shaded = i < outcome.shaded.size();
        // An image counts as written once the sink has ended it: every file of it is whole.
        const bool written = outcome.files != nullptr && i < outcome.files->written().size();
        item.boolean("done", shaded && written);
        if (shaded) {
            const ImageCounts& counts = outcome.shaded[i].counts;
            // The same covered count is named for the mode: texels for a bake, pixels for a
            // render.
            item.integer(outcome.bake ? "texelsCovered" : "pixelsHit", int64_t(counts.covered));
            if (outcome.bake) item.integer("texelsPadded", int64_t(counts.padded));
            item.integer("samples", int64_t(counts.samples));
        }
        if (outcome.files != nullptr) {
            // The written flag is passed on as whole, so no file of an image the sink has not
            // ended is checked on disk.
            item.raw("files", jsonArray(filesJson(imageFilePaths(outcome.files->outputs(), image),
                                                  outcome.files->outputs(), written)));
        }
        images.push_back(item.str());
    }
    json.raw("images", jsonArray(images));
    std::vector<std::string> warnings;
    for (const std::string& w : outcome.warnings) warnings.push_back(jsonString(w));
    json.raw("warnings", jsonArray(warnings));
    // The trailing newline ends the file as a text line; outputListJson does the same.
    return json.str() + "\n";
}

std::string outputListJson(bool bake, const std::vector<JobImage>& images,
                           const OutputRequest& outputs) {
    std::vector<std::string> items;
    for (const JobImage& image : images) {
        JsonObject item;
        addPlace(item, image);
        item.integer("width", image.width).integer("height", image.height);
        // Nothing exists yet, so these entries carry only kind, field and path, without the whole,
        // size or time that fileJson adds.
        const ImageFilePaths paths = imageFilePaths(outputs, image);
        std::vector<std::string> files = {
            JsonObject().text("kind", "exr").text("path", paths.exr).str(),
            JsonObject()
                .text("kind", "png")
                .text("field", outputs.pngField)
                .text("path", paths.png)
                .str()};
        for (std::size_t m = 0; m < paths.maps.size(); ++m) {
            files.push_back(JsonObject()
                                .text("kind", "map")
                                .text("field", outputs.maps[m].first)
                                .text("path", paths.maps[m])
                                .str());
        }
        item.raw("files", jsonArray(files));
        items.push_back(item.str());
    }
    // The paths as asked for, <UDIM> and all: what a farm names its own files after.
    std::vector<std::string> maps;
    for (const auto& [field, path] : outputs.maps)
        maps.push_back(JsonObject().text("field", field).text("path", path).str());
    // The unresolved paths from the request, kept apart from the per-image paths listed above.
    const std::string asked = JsonObject()
                                  .text("exr", outputs.exr)
                                  .text("png", outputs.png)
                                  .raw("maps", jsonArray(maps))
                                  .str();
    return JsonObject()
               .text("program", "vantrel-render")
               .text("mode", bake ? "bake" : "render")
               .text("cwd", workingFolder())
               .raw("outputs", asked)
               .raw("images", jsonArray(items))
               .str() +
           "\n";
}
