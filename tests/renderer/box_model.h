// A box whose six faces are separate UV islands, written as an OBJ file: a model whose bakes have
// exact answers (thickness, positions, coverage, padding between islands of different values).
#pragma once

#include <array>
#include <sstream>
#include <string>

inline constexpr double kMargin = 0.05;  // of each island within its cell of texture space

// A face of the box: its outward axis and side, and the cell of a 3 x 2 grid over texture space
// its island fills (less the margin). Neighbouring islands have different thicknesses.
struct Face {
    int axis;
    int side;  // +1 or -1
    int column, row;
};
inline constexpr Face kFaces[] = {{0, +1, 0, 0}, {1, +1, 1, 0}, {2, +1, 2, 0},
                                  {2, -1, 0, 1}, {0, -1, 1, 1}, {1, -1, 2, 1}};

struct Island {
    double u0, v0, u1, v1;
};
inline Island islandOf(const Face& f, double shiftU = 0.0) {
    return {f.column / 3.0 + kMargin + shiftU, f.row / 2.0 + kMargin,
            (f.column + 1) / 3.0 - kMargin + shiftU, (f.row + 1) / 2.0 - kMargin};
}

// The box from `low` to `high`: each face a quad with its own texture coordinates (the face's
// island, its corners in the same order as the positions) and normal. `shiftU` moves face 0's
// island along u; `copyFirst` maps face 4 onto face 0's island as well.
inline std::string boxObjBetween(const std::array<double, 3>& low,
                                 const std::array<double, 3>& high, double shiftU = 0.0,
                                 bool copyFirst = false) {
    std::ostringstream obj;
    obj.precision(17);
    int vertex = 1;
    for (int i = 0; i < 6; ++i) {
        const Face& f = kFaces[i];
        const int a = (f.axis + 1) % 3, b = (f.axis + 2) % 3;  // the face's two other axes
        // Corners in (a, b): (0,0), (1,0), (1,1), (0,1); counter-clockwise seen from outside.
        const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const Island island = islandOf(kFaces[copyFirst && i == 4 ? 0 : i], i == 0 ? shiftU : 0.0);
        for (int c = 0; c < 4; ++c) {
            const int ca = f.side > 0 ? order[c][0] : order[c][1];
            const int cb = f.side > 0 ? order[c][1] : order[c][0];
            double p[3];
            p[f.axis] = f.side > 0 ? high[f.axis] : low[f.axis];
            p[a] = ca ? high[a] : low[a];
            p[b] = cb ? high[b] : low[b];
            obj << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
            obj << "vt " << (ca ? island.u1 : island.u0) << ' ' << (cb ? island.v1 : island.v0)
                << '\n';
        }
        double n[3] = {0, 0, 0};
        n[f.axis] = f.side;
        obj << "vn " << n[0] << ' ' << n[1] << ' ' << n[2] << '\n';
        const int v = vertex;
        obj << "f " << v << '/' << v << '/' << i + 1 << ' ' << v + 1 << '/' << v + 1 << '/' << i + 1
            << ' ' << v + 2 << '/' << v + 2 << '/' << i + 1 << ' ' << v + 3 << '/' << v + 3 << '/'
            << i + 1 << '\n';
        vertex += 4;
    }
    return obj.str();
}

// An OBJ file of boxes, each boxObjBetween's box as an object of its own name, so that a model of
// several named parts can be written: each box's indices follow the earlier boxes', and its
// texture coordinates are squeezed into a strip of u or left out.
class NamedBoxes {
   public:
    // Adds box `name` from `low` to `high`, its islands within u from uRange[0] to uRange[1]
    // (`uvs` false: no texture coordinates).
    NamedBoxes& add(const std::string& name, const std::array<double, 3>& low,
                    const std::array<double, 3>& high, bool uvs = false,
                    std::array<double, 2> uRange = {0.0, 1.0}) {
        std::istringstream box(boxObjBetween(low, high));
        out_.precision(17);
        out_ << "o " << name << '\n';
        for (std::string line; std::getline(box, line);) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "vt") {
                double u = 0, v = 0;
                words >> u >> v;
                if (uvs)
                    out_ << "vt " << uRange[0] + u * (uRange[1] - uRange[0]) << ' ' << v << '\n';
            } else if (kind == "f") {
                out_ << 'f';
                for (std::string corner; words >> corner;) {
                    int v = 0, t = 0, n = 0;
                    char slash = 0;
                    std::istringstream(corner) >> v >> slash >> t >> slash >> n;
                    out_ << ' ' << v + 24 * boxes_ << '/';
                    if (uvs) out_ << t + 24 * uvBoxes_;
                    out_ << '/' << n + 6 * boxes_;
                }
                out_ << '\n';
            } else {
                out_ << line << '\n';
            }
        }
        ++boxes_;
        uvBoxes_ += uvs ? 1 : 0;
        return *this;
    }
    std::string text() const { return out_.str(); }

   private:
    std::ostringstream out_;
    int boxes_ = 0, uvBoxes_ = 0;
};
