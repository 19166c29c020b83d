// A mesh's texture coordinates, one per vertex, kept in single precision when that loses nothing
// (as for every coordinate read from a mesh file, whose formats hold floats): half the memory of a
// sculpt's coordinates, the same numbers.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

using Uv = std::array<double, 2>;

class TextureCoordinates {
   public:
    TextureCoordinates() = default;
    // Single precision if every coordinate is a float exactly, else as given.
    TextureCoordinates(std::vector<Uv> uvs) {  // NOLINT: a list of coordinates is one
        for (const Uv& uv : uvs) {
            if (double(float(uv[0])) != uv[0] || double(float(uv[1])) != uv[1]) {
                doubles_ = std::move(uvs);
                return;
            }
        }
        floats_.reserve(uvs.size());
        for (const Uv& uv : uvs) floats_.push_back({float(uv[0]), float(uv[1])});
    }
    explicit TextureCoordinates(std::vector<std::array<float, 2>> uvs) : floats_(std::move(uvs)) {}

    bool empty() const { return floats_.empty() && doubles_.empty(); }
    std::size_t size() const { return floats_.empty() ? doubles_.size() : floats_.size(); }
    Uv operator[](std::size_t vertex) const {
        if (floats_.empty()) return doubles_[vertex];
        return {double(floats_[vertex][0]), double(floats_[vertex][1])};
    }

    // Calls `read(coordinates)` with the vector they are kept in, of std::array<float, 2> or of
    // Uv: for work on millions of them in the precision they have.
    template <class Read>
    void read(Read read) const {
        if (floats_.empty()) {
            read(doubles_);
        } else {
            read(floats_);
        }
    }

   private:
    std::vector<std::array<float, 2>> floats_;  // or
    std::vector<Uv> doubles_;
};
