/*
 * Builds triangle meshes from simple solids by appending to one mesh held in the builder. The
 * current placement is applied as vertices are added, so SetPlacement affects only what follows
 * it. Flat-faced shapes go through Triangle and Quad, while Sphere and Torus share smooth vertices
 * and add their indices themselves. Before placement, corners run counterclockwise seen from
 * outside, so that normals point outward. Build then copies the result and measures its bounds.
 */
#include "engine/mesh.h"

#include <array>
#include <limits>
#include <map>
#include <utility>

namespace engine {

namespace {
constexpr float kTau = 2 * mathf::PI;

// Angle 0 lies on +x and a quarter turn on -z: Ring(2, PI / 2, 0) is about (0, 0, -2). The negated
// sine makes a triangle of centre, k, k + 1 face up, so a cap facing down swaps its last two
// points.
Vector3 Ring(float radius, float angle, float y) { return {radius * std::cos(angle), y, -radius * std::sin(angle)}; }
}  // namespace

void MeshBuilder::SetPlacement(Vector3 offset, Quaternion rotation, Vector3 scale) {
    offset_ = offset;
    rotation_ = rotation;
    scale_ = scale;
}

// Scales, then rotates, then moves; in another order the scale would act along the turned axes or
// stretch the offset.
Vector3 MeshBuilder::Place(Vector3 p) const { return offset_ + rotation_ * Vector3::Scale(p, scale_); }

// With scale (2, 1, 1) the direction (1, 1, 0) becomes (0.5, 1, 0) before rotation. Each scale
// component must be non-zero.
Vector3 MeshBuilder::PlaceNormal(Vector3 n) const {
    // Normals take the inverse scale so that they stay perpendicular under uneven scaling.
    return (rotation_ * Vector3{n.x / scale_.x, n.y / scale_.y, n.z / scale_.z}).Normalized();
}

// The normal comes from the placed points, so it already includes rotation and scale. Each
// triangle gets its own three vertices, which keeps edges sharp.
void MeshBuilder::Triangle(Vector3 a, Vector3 b, Vector3 c) {
    const Vector3 pa = Place(a), pb = Place(b), pc = Place(c);
    const Vector3 normal = Vector3::Cross(pb - pa, pc - pa).Normalized();
    const auto first = static_cast<std::uint32_t>(mesh_.positions.size());
    for (const Vector3& p : {pa, pb, pc}) {
        mesh_.positions.push_back(p);
        mesh_.normals.push_back(normal);
    }
    mesh_.indices.insert(mesh_.indices.end(), {first, first + 1, first + 2});
}

// Adds no index: the caller notes the vertex count beforehand and adds indices relative to it.
void MeshBuilder::SmoothVertex(Vector3 localPoint, Vector3 localNormal) {
    mesh_.positions.push_back(Place(localPoint));
    mesh_.normals.push_back(PlaceNormal(localNormal));
}

void MeshBuilder::Box(Vector3 c, Vector3 size, int slicesZ) {
    const Vector3 h = size * 0.5f;
    const int slices = std::max(slicesZ, 1);
    // sz runs from -1 to 1 over the slices.
    const auto p = [&](float sx, float sy, float sz) {
        return Vector3{c.x + sx * h.x, c.y + sy * h.y, c.z + sz * h.z};
    };
    Quad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1));      // +z
    Quad(p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1));  // -z
    // Only the four sides along z are sliced. With 4 slices the first runs from sz -1 to -0.5;
    // neighbours compute their common edge from the same number, so they meet exactly.
    for (int k = 0; k < slices; ++k) {
        const float z0 = -1 + 2 * static_cast<float>(k) / static_cast<float>(slices);
        const float z1 = -1 + 2 * static_cast<float>(k + 1) / static_cast<float>(slices);
        Quad(p(1, -1, z1), p(1, -1, z0), p(1, 1, z0), p(1, 1, z1));      // +x
        Quad(p(-1, -1, z0), p(-1, -1, z1), p(-1, 1, z1), p(-1, 1, z0));  // -x
        Quad(p(-1, 1, z1), p(1, 1, z1), p(1, 1, z0), p(-1, 1, z0));      // +y
        Quad(p(-1, -1, z0), p(1, -1, z0), p(1, -1, z1), p(-1, -1, z1));  // -y
    }
}

void MeshBuilder::Frustum(Vector3 c, float bottomRadius, float topRadius, float height, int segments) {
    const float y0 = c.y - height * 0.5f, y1 = c.y + height * 0.5f;
    const Vector3 bottom{c.x, y0, c.z}, top{c.x, y1, c.z};
    for (int k = 0; k < segments; ++k) {
        const float a0 = kTau * static_cast<float>(k) / static_cast<float>(segments);
        const float a1 = kTau * static_cast<float>(k + 1) / static_cast<float>(segments);
        const Vector3 b0 = bottom + Ring(bottomRadius, a0, 0), b1 = bottom + Ring(bottomRadius, a1, 0);
        const Vector3 t0 = top + Ring(topRadius, a0, 0), t1 = top + Ring(topRadius, a1, 0);
        Triangle(bottom, b1, b0);
        // With a zero top radius the upper ring is a single point, so one triangle replaces the
        // side quad and the top cap is left out.
        if (topRadius > 0) {
            Quad(b0, b1, t1, t0);
            Triangle(top, t0, t1);
        } else {
            Triangle(b0, b1, top);
        }
    }
}

void MeshBuilder::Sphere(Vector3 c, float radius, int subdivisions) {
    // With this ratio the twelve points are the corners of a regular icosahedron.
    const float t = (1 + std::sqrt(5.0f)) / 2;
    std::vector<Vector3> points = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3& p : points) p = p.Normalized();
    std::vector<std::array<std::uint32_t, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                                       {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                       {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                                       {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    // Each pass splits every face into four: 20 faces become 80, then 320, while 12 points become
    // 42, then 162.
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
        const auto middle = [&](std::uint32_t a, std::uint32_t b) {
            // Two neighbouring faces name their common edge in opposite directions; the sorted key
            // gives both the same midpoint, so they share its vertex.
            const auto key = std::minmax(a, b);
            const auto found = middles.find(key);
            if (found != middles.end()) return found->second;
            // Normalizing pushes the midpoint from the flat edge out to the unit sphere.
            points.push_back(((points[a] + points[b]) * 0.5f).Normalized());
            const auto index = static_cast<std::uint32_t>(points.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<std::array<std::uint32_t, 3>> finer;
        for (const auto& f : faces) {
            const std::uint32_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            finer.push_back({f[0], ab, ca});
            finer.push_back({f[1], bc, ab});
            finer.push_back({f[2], ca, bc});
            finer.push_back({ab, bc, ca});
        }
        faces = std::move(finer);
    }
    const auto first = static_cast<std::uint32_t>(mesh_.positions.size());
    for (const Vector3& p : points) SmoothVertex(c + p * radius, p);
    for (const auto& f : faces) mesh_.indices.insert(mesh_.indices.end(), {first + f[0], first + f[1], first + f[2]});
}

void MeshBuilder::StarPrism(Vector3 c, float outerRadius, float innerRadius, float depth, int points) {
    const int corners = points * 2;
    const float half = depth * 0.5f;
    const Vector3 front{c.x, c.y, c.z + half}, back{c.x, c.y, c.z - half};
    // Even corners take the outer radius, odd ones the inner. With 5 points the corners are 36
    // degrees apart and corner 0 points up at 90 degrees. Corner 10 closes the outline on corner
    // 0, and being even it gets the same radius.
    const auto corner = [&](int k, float z) {
        const float angle = mathf::PI / 2 + kTau * static_cast<float>(k) / static_cast<float>(corners);
        const float r = k % 2 == 0 ? outerRadius : innerRadius;
        return Vector3{c.x + r * std::cos(angle), c.y + r * std::sin(angle), c.z + z};
    };
    for (int k = 0; k < corners; ++k) {
        const Vector3 f0 = corner(k, half), f1 = corner(k + 1, half);
        const Vector3 b0 = corner(k, -half), b1 = corner(k + 1, -half);
        Triangle(front, f0, f1);
        Triangle(back, b1, b0);
        Quad(f1, f0, b0, b1);
    }
}

// The widest ring lies at the height of `c`; quads rise from it to the flat table, and triangles
// run down to the tip.
void MeshBuilder::Gem(Vector3 c, float radius, float tableRadius, float crownHeight, float pavilionHeight, int facets) {
    const Vector3 girdle = c, table{c.x, c.y + crownHeight, c.z}, tip{c.x, c.y - pavilionHeight, c.z};
    for (int k = 0; k < facets; ++k) {
        const float a0 = kTau * static_cast<float>(k) / static_cast<float>(facets);
        const float a1 = kTau * static_cast<float>(k + 1) / static_cast<float>(facets);
        const Vector3 g0 = girdle + Ring(radius, a0, 0), g1 = girdle + Ring(radius, a1, 0);
        const Vector3 t0 = table + Ring(tableRadius, a0, 0), t1 = table + Ring(tableRadius, a1, 0);
        Quad(g0, g1, t1, t0);
        Triangle(table, t0, t1);
        Triangle(g1, g0, tip);
    }
}

void MeshBuilder::Torus(Vector3 c, float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
    const auto first = static_cast<std::uint32_t>(mesh_.positions.size());
    for (int i = 0; i < majorSegments; ++i) {
        const float u = kTau * static_cast<float>(i) / static_cast<float>(majorSegments);
        const Vector3 out{std::cos(u), 0, -std::sin(u)};
        for (int j = 0; j < minorSegments; ++j) {
            const float v = kTau * static_cast<float>(j) / static_cast<float>(minorSegments);
            // `out` is horizontal and of unit length, so mixing it with the vertical by cosine and
            // sine gives a unit normal.
            const Vector3 normal = out * std::cos(v) + Vector3{0, std::sin(v), 0};
            SmoothVertex(c + out * majorRadius + normal * minorRadius, normal);
        }
    }
    // Vertices lie ring by ring, and the remainders join the last to the first. With 16 by 8
    // segments, at(2, 5) is first + 21 and at(16, 3) is first + 3.
    const auto at = [&](int i, int j) {
        return first + static_cast<std::uint32_t>((i % majorSegments) * minorSegments + (j % minorSegments));
    };
    for (int i = 0; i < majorSegments; ++i) {
        for (int j = 0; j < minorSegments; ++j) {
            const std::uint32_t a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            mesh_.indices.insert(mesh_.indices.end(), {a, b, d, a, d, e});
        }
    }
}

// Works on a copy, so the builder keeps its content and can go on adding.
std::shared_ptr<const Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<Mesh>(mesh_);
    mesh->name = std::move(name);
    constexpr float big = std::numeric_limits<float>::max();
    Vector3 lo{big, big, big}, hi{-big, -big, -big};
    for (const Vector3& p : mesh->positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // The bounds start inside out so that the first point sets both corners; with no points they
    // would stay so, hence the zero box.
    if (mesh->positions.empty()) lo = hi = {};
    mesh->boundsMin = lo;
    mesh->boundsMax = hi;
    return mesh;
}

}  // namespace engine
