/*
 * Checks the geometry of the level's models and of the mesh builder that shapes them. Two helpers
 * do the measuring: one counts edges without a matching neighbour, the other sums a signed volume
 * whose sign tells which way the faces look. The model test applies both to every part, the
 * builder tests apply them to a box and an ellipsoid whose results are known.
 */
#include "game/level_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/mesh.h"

namespace {

using engine::Mesh;
using engine::Vector3;

// Positions welded on a 0.1 mm grid, so that the flat-shaded copies of a corner count as one.
using Key = std::tuple<long, long, long>;
Key Weld(Vector3 p) { return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)}; }

// Closed and consistently wound: every directed edge has as many opposite twins.
[[nodiscard]] std::string OpenEdges(const Mesh& mesh) {
    // Each triangle adds its three edges in winding order. In a closed mesh the neighbour runs
    // along a shared edge the other way, so {a, b} and {b, a} occur equally often. A lone square
    // of two triangles pairs its diagonal and reports "4 open edges".
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const Key a = Weld(mesh.positions[mesh.indices[t + static_cast<std::size_t>(k)]]);
            const Key b = Weld(mesh.positions[mesh.indices[t + static_cast<std::size_t>((k + 1) % 3)]]);
            ++edges[{a, b}];
        }
    }
    int open = 0;
    for (const auto& [edge, count] : edges) {
        const auto twin = edges.find({edge.second, edge.first});
        if (twin == edges.end() || twin->second != count) ++open;
    }
    return open == 0 ? "" : std::to_string(open) + " open edges";
}

// Outward normals: the mesh's signed volume is positive for a closed, outward-wound mesh.
[[nodiscard]] float SignedVolume(const Mesh& mesh) {
    double volume = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vector3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                      c = mesh.positions[mesh.indices[t + 2]];
        // The signed volume of the tetrahedron from the origin to the triangle. The parts beyond
        // the surface cancel only in a closed mesh, so the sign means little unless OpenEdges is
        // empty.
        volume += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
    }
    return static_cast<float>(volume);
}

TEST(LevelModelsTest, EveryPartOfEveryModelIsClosedOutwardAndClean) {
    for (const starhop::NamedModel& named : starhop::LevelModels::Get().All()) {
        ASSERT_FALSE(named.model->empty()) << named.name;
        for (const starhop::ModelPart& part : *named.model) {
            SCOPED_TRACE(named.name + "." + part.part);
            const Mesh& mesh = *part.mesh;
            ASSERT_FALSE(mesh.indices.empty());
            ASSERT_EQ(mesh.indices.size() % 3, 0U);
            ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
            // This must hold before the helpers run, as they index the positions without a check;
            // ASSERT_LT leaves the test on a bad index.
            for (const std::uint32_t index : mesh.indices) ASSERT_LT(index, mesh.positions.size());
            EXPECT_EQ(OpenEdges(mesh), "");
            EXPECT_GT(SignedVolume(mesh), 0) << "faces turned inward";
            for (const Vector3& n : mesh.normals) ASSERT_NEAR(n.Magnitude(), 1, 1e-4);
            for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
                const Vector3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                              c = mesh.positions[mesh.indices[t + 2]];
                // The length of the cross product is twice the triangle's area. Slivers need this
                // check of their own: an edge welded to a single point counts as its own twin.
                ASSERT_GT(Vector3::Cross(b - a, c - a).Magnitude(), 1e-7F) << "degenerate triangle " << t / 3;
            }
            for (const Vector3& p : mesh.positions) {
                EXPECT_TRUE(p.x >= mesh.boundsMin.x && p.x <= mesh.boundsMax.x && p.y >= mesh.boundsMin.y &&
                            p.y <= mesh.boundsMax.y && p.z >= mesh.boundsMin.z && p.z <= mesh.boundsMax.z);
            }
        }
    }
}

TEST(LevelModelsTest, FlatNormalsPointOutOfTheirFaces) {
    // The box's top face must face up and its flat normals must agree with the winding.
    engine::MeshBuilder builder;
    builder.Box({0, 0, 0}, {2, 1, 4}, 3);
    const auto mesh = builder.Build("box");
    for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
        const Vector3 a = mesh->positions[mesh->indices[t]], b = mesh->positions[mesh->indices[t + 1]],
                      c = mesh->positions[mesh->indices[t + 2]];
        const Vector3 centre = (a + b + c) / 3;
        // The box is centred on the origin, so a face's centre points outward and must agree with
        // its normal.
        EXPECT_GT(Vector3::Dot(mesh->normals[mesh->indices[t]], centre), 0);
    }
    // 2 x 1 x 4 = 8, so the box takes full sizes, not half sizes.
    EXPECT_NEAR(SignedVolume(*mesh), 8, 1e-4);
}

TEST(LevelModelsTest, PlacementScalesNormalsAsSurfacesNotAsPoints) {
    engine::MeshBuilder builder;
    builder.SetPlacement({1, 0, 0}, engine::Quaternion::identity(), {4, 1, 1});
    builder.Sphere({}, 1, 1);
    const auto mesh = builder.Build("ellipsoid");
    EXPECT_EQ(OpenEdges(*mesh), "");
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
        // The offset is removed first. At (2.83, 0.71, 0) the true normal leans to y, about (0.24,
        // 0.97), while a normal stretched like the point would give (0.97, 0.24) and a dot product
        // near 0.47.
        const Vector3 p = mesh->positions[i] - Vector3{1, 0, 0};
        // The gradient of x²/16 + y² + z² is (x/8, 2y, 2z): the true normal of the ellipsoid.
        const Vector3 expected = Vector3{p.x / 8, 2 * p.y, 2 * p.z}.Normalized();
        EXPECT_NEAR(Vector3::Dot(mesh->normals[i], expected), 1, 1e-3);
    }
}

}  // namespace
