// The map writer module, loaded when a job writes maps: the formats the image library writes and
// the writing itself (map_writer_interface.h).
#pragma once

#include <functional>
#include <optional>
#include <string>

class MapWriter {
   public:
    // Loads the module; throws std::runtime_error saying why it cannot.
    explicit MapWriter(const std::string& modulePath);
    ~MapWriter();
    MapWriter(const MapWriter&) = delete;
    MapWriter& operator=(const MapWriter&) = delete;

    // The image library's name of the format `path`'s extension names; none when no writer takes
    // it.
    std::optional<std::string> format(const std::string& path) const;

    // Writes `file` in the format of `path`'s extension: `bits` 8, 16 or 32 (float) per channel,
    // each row filled by `row(y, out)`. Throws std::runtime_error saying why it cannot.
    void write(const std::string& path, const std::string& file, int width, int height,
               int channels, int bits, const std::function<void(int, void*)>& row) const;

   private:
    void* module_;
    void* format_;
    void* write_;
};
