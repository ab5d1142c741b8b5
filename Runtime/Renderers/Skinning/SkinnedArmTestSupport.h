#pragma once
// The skinned mesh fixture: a two-bone arm lying along +x from its root, half a unit to the
// elbow and half a unit on, 0.2 wide, its shoulder bone at the root and its elbow bone half a
// unit out. Vertices before the elbow follow the shoulder, the elbow's pair both bones, those
// past it the elbow (the last pair through four influences, two of them on one bone), so 1, 2
// and 4 bones a vertex each give their own shape. The expected shapes are worked out from the
// elbow's turn alone, not from matrices.
#include <cmath>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace skinnedarm
{
constexpr int32_t kVertexCount = 10;
constexpr float kElbowX = 0.5f;
constexpr float kHalfWidth = 0.1f;

inline float VertexX(int32_t vertex)
{
    return 0.25f * float(vertex / 2);
}

// The influences of a vertex as stored (four slots).
inline BoneInfluence InfluenceOf(int32_t vertex)
{
    const float x = VertexX(vertex);
    if (x < kElbowX)
        return {{1.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}};
    if (x == kElbowX)
        return {{0.5f, 0.5f, 0.0f, 0.0f}, {0, 1, 0, 0}};
    if (x < 1.0f)
        return {{1.0f, 0.0f, 0.0f, 0.0f}, {1, 0, 0, 0}};
    return {{0.6f, 0.2f, 0.2f, 0.0f}, {1, 0, 1, 0}};
}

inline uint32_t HashOf(const char* name)
{
    return ComputeCRC32(name, std::char_traits<char>::length(name));
}

// The arm mesh: positions, normals towards +z, the strip's triangles, the skin, two bind poses
// and the bones' name hashes ("Shoulder", "Elbow").
inline Mesh& NewArmMesh()
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    std::vector<Vector3f> positions, normals;
    for (int32_t v = 0; v < kVertexCount; ++v)
    {
        positions.emplace_back(VertexX(v), v % 2 ? kHalfWidth : -kHalfWidth, 0.0f);
        normals.emplace_back(0.0f, 0.0f, 1.0f);
    }
    mesh.SetVertices(positions.data(), kVertexCount);
    mesh.SetNormals(normals.data(), kVertexCount);
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i + 1 < kVertexCount / 2; ++i)
        for (const uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u})
            indices.push_back(2 * i + k);
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0);
    std::vector<BoneInfluence> skin;
    for (int32_t v = 0; v < kVertexCount; ++v)
        skin.push_back(InfluenceOf(v));
    mesh.SetBoneWeights(skin.data(), kVertexCount);
    Matrix4x4f bindPoses[2];
    bindPoses[0].SetIdentity();
    bindPoses[1].SetIdentity();
    bindPoses[1].SetTranslate(Vector3f(-kElbowX, 0.0f, 0.0f));
    mesh.SetBindPoses(bindPoses, 2);
    mesh.SetBoneNameHashes({HashOf("Shoulder"), HashOf("Elbow")});
    mesh.RecalculateBounds();
    return mesh;
}

// Where a bind-space point goes under one bone: the shoulder keeps it, the elbow turns it by
// the angle about z around the elbow.
inline Vector3f UnderBone(int32_t bone, const Vector3f& p, float elbowDegrees)
{
    if (bone == 0)
        return p;
    const float radians = elbowDegrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float dx = p.x - kElbowX, dy = p.y;
    return Vector3f(kElbowX + c * dx - s * dy, s * dx + c * dy, p.z);
}

// The analytic deformed position of a vertex in the root's space for a bones-per-vertex count:
// one bone takes the first influence whole, two the first two scaled to one, four all of them.
inline Vector3f ExpectedPosition(int32_t vertex, int32_t bonesPerVertex, float elbowDegrees)
{
    const BoneInfluence influence = InfluenceOf(vertex);
    const Vector3f p(VertexX(vertex), vertex % 2 ? kHalfWidth : -kHalfWidth, 0.0f);
    if (bonesPerVertex == 1)
        return UnderBone(influence.boneIndex[0], p, elbowDegrees);
    const int32_t used = bonesPerVertex == 2 ? 2 : 4;
    float total = 0.0f;
    for (int32_t k = 0; k < used; ++k)
        total += influence.weight[k];
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (int32_t k = 0; k < used; ++k)
        sum = sum + UnderBone(influence.boneIndex[k], p, elbowDegrees) * (influence.weight[k] / total);
    return sum;
}

struct ArmRig
{
    Kolvi::GameObject* holder = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    Transform* shoulder = nullptr;
    Transform* elbow = nullptr;
    Mesh* mesh = nullptr;
};

// The renderer on "Arm" at the position, its bones "Shoulder" (at the root) and "Elbow" below it,
// the elbow turned by the angle.
inline ArmRig NewArmRig(const Vector3f& position, float elbowDegrees, int32_t quality)
{
    ArmRig rig;
    rig.holder = &CreateGameObject("Arm", {"Transform", "SkinnedMeshRenderer"});
    Transform& root = *rig.holder->QueryTransform();
    root.SetPosition(position);
    rig.shoulder = CreateGameObject("Shoulder", {"Transform"}).QueryTransform();
    rig.shoulder->SetParent(&root, kSetParentNoOptions);
    rig.elbow = CreateGameObject("Elbow", {"Transform"}).QueryTransform();
    rig.elbow->SetParent(rig.shoulder, kSetParentNoOptions);
    rig.elbow->SetLocalPosition(Vector3f(kElbowX, 0.0f, 0.0f));
    rig.elbow->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), elbowDegrees * 3.14159265358979f / 180.0f));
    rig.mesh = &NewArmMesh();
    rig.renderer = rig.holder->QueryComponent<SkinnedMeshRenderer>();
    rig.renderer->SetQuality(quality);
    rig.renderer->SetBones({PPtr<Transform>(rig.shoulder), PPtr<Transform>(rig.elbow)});
    rig.renderer->SetSharedMesh(PPtr<Mesh>(rig.mesh));
    rig.renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
    return rig;
}

// The positions of deformed vertices of the arm's first stream.
inline std::vector<Vector3f> PositionsOf(const uint8_t* vertices, uint32_t stride)
{
    std::vector<Vector3f> out(kVertexCount);
    for (int32_t v = 0; v < kVertexCount; ++v)
        std::memcpy(&out[size_t(v)], vertices + size_t(v) * stride, sizeof(Vector3f));
    return out;
}
} // namespace skinnedarm
