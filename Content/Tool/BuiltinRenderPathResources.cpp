/*
 * Generates four meshes in code, queues them as built-in resources, and points the graphics
 * settings at the built-in deferred shaders. Each generator returns plain arrays in a MeshData,
 * which AddMesh keeps alive until the mesh object is configured. The shaders themselves aren't
 * added here: SetBuiltinShader looks up their identifiers and adds a step that stores a cross-file
 * reference in the GraphicsSettings manager.
 */
#include "Content/Tool/BuiltinRenderPathResources.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Content/BuiltinShaderSet.h"
#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr const char* kDeferredShaderName = "Hidden/Internal-DeferredShading";
constexpr const char* kDeferredReflectionsShaderName = "Hidden/Internal-DeferredReflections";
constexpr const char* kLegacyDeferredShaderName = "Hidden/Internal-PrePassLighting";

// One normal per position, and three indices per triangle.
struct MeshData
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<uint32_t> indices;
};

// Corners aren't shared between faces, so that each face keeps its own flat normal: 6 faces give
// 24 corners and 36 indices.
MeshData UnitCube()
{
    MeshData mesh;
    const Vector3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int32_t axis = 0; axis < 3; ++axis)
        for (const float sign : {-1.0f, 1.0f})
        {
            const Vector3f n = axes[axis] * sign;
            // u x v points along n, so each face winds outwards.
            const Vector3f u = axes[(axis + 1) % 3] * (0.5f * sign);
            // Only u takes the sign. For the face at -x, u = (0, -0.5, 0) and v = (0, 0, 0.5),
            // whose cross product is (-0.25, 0, 0), outwards again. Flipping both would cancel out
            // and turn the face inwards.
            const Vector3f v = axes[(axis + 2) % 3] * 0.5f;
            const uint32_t base = uint32_t(mesh.positions.size());
            for (const Vector3f& corner : {n * 0.5f - u - v, n * 0.5f + u - v, n * 0.5f + u + v, n * 0.5f - u + v})
            {
                mesh.positions.push_back(corner);
                mesh.normals.push_back(n);
            }
            for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                mesh.indices.push_back(base + i);
        }
    return mesh;
}

// The icosahedron on the unit sphere, split into four triangles per face the given times with the
// new corners pushed out onto the sphere, then scaled so that its nearest face is 1 away.
MeshData Sphere(int32_t subdivisions)
{
    // The golden ratio, about 1.618, which makes the twelve corners below those of a regular
    // icosahedron.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    MeshData mesh;
    for (const Vector3f& corner : {Vector3f(-1, t, 0), Vector3f(1, t, 0), Vector3f(-1, -t, 0), Vector3f(1, -t, 0),
                                   Vector3f(0, -1, t), Vector3f(0, 1, t), Vector3f(0, -1, -t), Vector3f(0, 1, -t),
                                   Vector3f(t, 0, -1), Vector3f(t, 0, 1), Vector3f(-t, 0, -1), Vector3f(-t, 0, 1)})
        mesh.positions.push_back(Normalize(corner));
    mesh.indices = {0, 11, 5, 0, 5, 1,  0, 1, 7,  0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2, 10, 7, 6, 7, 1, 8,
                    3, 9, 4, 3, 4, 2,  3, 2, 6,  3, 6, 8,  3, 8, 9,   4, 9, 5, 2, 4, 11, 6, 2, 10,  8, 6, 7, 9, 8, 1};
    for (int32_t level = 0; level < subdivisions; ++level)
    {
        // Begun anew for each level. It lets the two triangles on either side of an edge share one
        // middle corner, so two levels take 12 corners to 42 and then 162.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&mesh, &middles](uint32_t a, uint32_t b) {
            // Neighbouring triangles walk their common edge in opposite directions; ordering the
            // pair gives both the same key.
            const auto key = std::minmax(a, b);
            const auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            mesh.positions.push_back(Normalize(mesh.positions[a] + mesh.positions[b]));
            const uint32_t index = uint32_t(mesh.positions.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<uint32_t> split;
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        {
            const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the middle one, each wound like the original. The 20
            // faces become 80, then 320.
            for (const uint32_t index : {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca})
                split.push_back(index);
        }
        mesh.indices = std::move(split);
    }
    float nearest = 1.0f;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    {
        const Vector3f& a = mesh.positions[mesh.indices[i]];
        const Vector3f normal = Normalize(Cross(mesh.positions[mesh.indices[i + 1]] - a, mesh.positions[mesh.indices[i + 2]] - a));
        // With a unit normal, the dot product with any corner is the distance from the centre to
        // the face's plane.
        nearest = std::min(nearest, std::abs(Dot(normal, a)));
    }
    for (Vector3f& position : mesh.positions)
    {
        // The normal is taken while the position still has length 1. Dividing afterwards moves the
        // faces out until the mesh encloses the unit sphere; for the plain icosahedron nearest is
        // about 0.795, so its corners end up about 1.258 away.
        mesh.normals.push_back(position);
        position = position / nearest;
    }
    return mesh;
}

MeshData Pyramid()
{
    MeshData mesh;
    // The tip is at the origin and the 2 by 2 base lies at z = 1. The five corners are shared by
    // the faces, so the normals are smooth.
    mesh.positions = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    // Four sides and the base, all wound outwards.
    mesh.indices = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4};
    // The tip has length zero and can't be normalized, so it is given the direction away from the
    // base.
    for (const Vector3f& position : mesh.positions)
        mesh.normals.push_back(Magnitude(position) > 0.0f ? Normalize(position) : Vector3f(0, 0, -1));
    return mesh;
}

void AddMesh(PlayerDataDescription& description, const char* name, MeshData data)
{
    // Copies of the configure function share these arrays instead of duplicating them. The name is
    // captured as a bare pointer and must outlive the call, as the string literals passed here do.
    auto shared = std::make_shared<MeshData>(std::move(data));
    description.builtinResources.push_back(
        {"Mesh", GetListedResourceIdentifier(kClassID_Mesh, name), [name, shared](Object& object) {
             auto& mesh = static_cast<Mesh&>(object);
             mesh.SetName(name);
             mesh.SetVertices(shared->positions.data(), uint32_t(shared->positions.size()));
             mesh.SetNormals(shared->normals.data(), uint32_t(shared->normals.size()));
             mesh.SetIndices(shared->indices.data(), uint32_t(shared->indices.size()), 0, kPrimitiveTriangles, 0);
         }});
}

// The graphics settings' shader of that kind: the built-in shader of the name.
void SetBuiltinShader(PlayerDataDescription& description, GraphicsSettings::BuiltinShaderKind kind, const char* name)
{
    const int64_t shader = GetBuiltinShaderIdentifier(name);
    // A negative identifier leaves the setting as it was and adds no step.
    if (shader < 0)
        return;
    // The settings and the shader are in different files, so the shader is referred to by a number
    // obtained now and captured by value for the later step.
    const int32_t placeholder = description.ReferToObjectInFile(BuiltinResources::kResourcePath, shader);
    description.GlobalManager("GraphicsSettings").AddConfigureStep([kind, placeholder](Object& object) {
        static_cast<GraphicsSettings&>(object).GetBuiltinShaderSettings(kind).shader = PPtr<Shader>(placeholder);
    });
}
} // namespace

void AddBuiltinRenderPathResources(PlayerDataDescription& description)
{
    AddMesh(description, "Cube.fbx", UnitCube());
    AddMesh(description, "icosahedron.fbx", Sphere(0));
    AddMesh(description, "icosphere.fbx", Sphere(2));
    AddMesh(description, "pyramid.fbx", Pyramid());
    SetBuiltinShader(description, GraphicsSettings::kDeferred, kDeferredShaderName);
    SetBuiltinShader(description, GraphicsSettings::kDeferredReflections, kDeferredReflectionsShaderName);
    SetBuiltinShader(description, GraphicsSettings::kLegacyDeferred, kLegacyDeferredShaderName);
}
