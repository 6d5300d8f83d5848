#pragma once
// Triangle meshes and the builder our procedural models are made with. Every primitive the
// builder adds is closed and outward-facing, so a model made of them is closed too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

struct Mesh {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;        // one per position, unit length
    std::vector<std::uint32_t> indices;  // three per triangle, counter-clockwise seen from outside
    Vector3 boundsMin, boundsMax;

    [[nodiscard]] std::size_t TriangleCount() const { return indices.size() / 3; }
    // Radius of the sphere around the bounds' centre that holds the mesh.
    [[nodiscard]] float BoundsRadius() const { return (boundsMax - boundsMin).Magnitude() * 0.5f; }
};

class MeshBuilder {
public:
    // Later primitives are placed by this offset, rotation and scale (applied scale first).
    void SetPlacement(Vector3 offset, Quaternion rotation = Quaternion::identity(), Vector3 scale = Vector3::one());
    void ResetPlacement() { SetPlacement({}); }

    // An axis-aligned box (before placement) with flat faces. Long boxes can be cut into slices
    // along z, so that a bending vertex shader has vertices to bend along their length.
    void Box(Vector3 center, Vector3 size, int slicesZ = 1);
    // A frustum along +y from `center` - height/2 to + height/2; a top radius of 0 makes a cone.
    void Frustum(Vector3 center, float bottomRadius, float topRadius, float height, int segments);
    void Cylinder(Vector3 center, float radius, float height, int segments) {
        Frustum(center, radius, radius, height, segments);
    }
    // A subdivided icosahedron with smooth normals.
    void Sphere(Vector3 center, float radius, int subdivisions);
    // A star of `points` points in the xy plane, `depth` thick along z, flat faces.
    void StarPrism(Vector3 center, float outerRadius, float innerRadius, float depth, int points);
    // A cut gem: a crown (frustum) above a pointed pavilion (cone), along +y.
    void Gem(Vector3 center, float radius, float tableRadius, float crownHeight, float pavilionHeight, int facets);
    // A ring around the y axis, smooth normals.
    void Torus(Vector3 center, float majorRadius, float minorRadius, int majorSegments, int minorSegments);

    [[nodiscard]] std::shared_ptr<const Mesh> Build(std::string name) const;
    [[nodiscard]] bool empty() const { return mesh_.indices.empty(); }

private:
    void Triangle(Vector3 a, Vector3 b, Vector3 c);  // flat, after placement
    void SmoothVertex(Vector3 localPoint, Vector3 localNormal);
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    [[nodiscard]] Vector3 Place(Vector3 p) const;
    [[nodiscard]] Vector3 PlaceNormal(Vector3 n) const;

    Mesh mesh_;
    Vector3 offset_;
    Quaternion rotation_;
    Vector3 scale_ = Vector3::one();
};

}  // namespace engine
