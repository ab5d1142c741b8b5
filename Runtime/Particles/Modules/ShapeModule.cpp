/*
 * Gives new particles their start position and direction on a shape, and estimates the box that
 * particles from it can reach. Simple shapes need only the settings; mesh shapes also need a
 * cached mesh and a table of its triangles sorted by area, which UpdateCachedMesh builds. For
 * those, PrepareUpdate has to run before Start to take hold of the vertex data, and EndUpdate
 * afterwards to release it. All placement draws come from the module's one generator, so changing
 * the number or order of draws for one particle changes every particle after it.
 */
#include "Runtime/Particles/Modules/ShapeModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Services/TriangleStrips.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/ConsistencyClamps.h"
#include "Runtime/Particles/MeshChannelReads.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticlePlaybackState.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/Skinning/SkinJob.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace
{
constexpr float kShapePi = 3.1415927f;
constexpr float kTwoPi = 2.0f * kShapePi;
constexpr ColorRGBA32 kOpaqueWhite{255, 255, 255, 255};

// r x a + (1 - r) x b for the next draw r: r = 0 gives b.
float RangeDraw(XorShiftRandom& random, float a, float b)
{
    const float r = RandomValue01(random.Get());
    return r * a + (1.0f - r) * b;
}

// Takes z evenly from [-1, 1] and then an angle about z. Bands of equal height on a sphere have
// equal area, so the directions are spread evenly. A draw of 0.25 gives z = 0.5 on a ring of
// radius sqrt(0.75), about 0.866.
Vector3f UnitSphereDirection(XorShiftRandom& random)
{
    const float r = RandomValue01(random.Get());
    const float z = 1.0f - r - r;
    const float phi = RangeDraw(random, 0.0f, kTwoPi);
    // The clamp keeps sqrt from a negative argument, which would turn x and y into NaN.
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(s * std::cos(phi), s * std::sin(phi), z);
}

// The square root spreads the points evenly by area: a quarter of them fall within radius 0.5,
// which is a quarter of the disc. Without it they would crowd towards the centre.
Vector2f DiscPoint(XorShiftRandom& random)
{
    const float phi = RangeDraw(random, 0.0f, kTwoPi);
    const float rho = std::sqrt(RangeDraw(random, 0.0f, 1.0f));
    return Vector2f(rho * std::cos(phi), rho * std::sin(phi));
}

// Takes one draw where DiscPoint takes two, so exchanging the two functions shifts the rest of the
// random sequence.
Vector2f RimPoint(XorShiftRandom& random)
{
    const float phi = RangeDraw(random, 0.0f, kTwoPi);
    const Vector2f e(std::cos(phi), std::sin(phi));
    const float length = std::sqrt(e.x * e.x + e.y * e.y);
    return length > 1e-5f ? Vector2f(e.x / length, e.y / length) : Vector2f(0.0f, 0.0f);
}

// A point q on the rim leans by the full angle and one at the centre goes straight along z. Inside
// the disc the result is shorter than 1, so it has to be normalised later: 30 degrees with q =
// (0.5, 0) gives (0.25, 0, 0.866), of length 0.901.
Vector3f ConeDirection(const Vector2f& q, float sinAngle, float cosAngle)
{
    return Vector3f(sinAngle * q.x, sinAngle * q.y, cosAngle);
}

// What the shapes hand the common placement step.
struct Placement
{
    // Only references are held, so a Placement must not outlive the call that builds it, and its
    // draws advance the generator it was given.
    XorShiftRandom& random;
    const ParticlePlaybackState& state;
    ParticleBuffer& buffer;
    const Matrix4x4f& matrix;

    // Position p and direction d of particle i in shape space, with a fresh random direction when
    // asked for.
    void Place(size_t i, Vector3f p, Vector3f d, bool newDirection) const
    {
        if (newDirection)
            d = UnitSphereDirection(random);
        const float length = Magnitude(d);
        // A direction of almost no length becomes zero instead of being divided by it, and the
        // particle then ends up with zero velocity.
        d = length > 1e-5f ? d / length : Vector3f(0.0f, 0.0f, 0.0f);
        // The emitter scale is applied to the position and not to d, so this step stretches the
        // shape without bending the directions.
        p = Scale(p, state.emitterScale);
        const Vector3f offset = matrix.MultiplyVector3(p);
        // The offset is added to the position already in the buffer, while of the old velocity
        // only the speed survives. Both therefore have to be written before placement: an old
        // velocity of length 5 becomes 5 times the new direction.
        buffer.position[i] += offset;
        buffer.velocity[i] = matrix.MultiplyVector3(d) * Magnitude(buffer.velocity[i]);
        if (!buffer.HasAxisOfRotation())
            return;
        // This is the z axis crossed with d, at a right angle to the direction and within the xy
        // plane. When d runs nearly along z the result is too short to use, so the same is tried
        // with the offset, and y is the last resort. The division below therefore never meets a
        // zero length.
        Vector3f axis(-d.y, d.x, 0.0f);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f(-offset.y, offset.x, 0.0f);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f(0.0f, 1.0f, 0.0f);
        buffer.axisOfRotation[i] = axis / Magnitude(axis);
    }
};

// The vertex channels the placement reads: positions and normals as three floats, colours as
// four bytes; a channel in another format counts as missing.
struct MeshChannels
{
    // A null pointer marks a missing channel, and readers test for it before they index.
    StrideIterator<const Vector3f> positions{nullptr, 1};
    StrideIterator<const Vector3f> normals{nullptr, 1};
    StrideIterator<const ColorRGBA32> colors{nullptr, 1};
    uint32_t vertexCount = 0;
};

MeshChannels ChannelsOf(const VertexData& data, bool useColors)
{
    MeshChannels channels;
    channels.vertexCount = data.GetVertexCount();
    channels.positions = ReadableMeshChannel<Vector3f>(data, kShaderChannelVertex, kChannelFormatFloat, 3);
    channels.normals = ReadableMeshChannel<Vector3f>(data, kShaderChannelNormal, kChannelFormatFloat, 3);
    if (useColors)
        channels.colors = ReadableMeshChannel<ColorRGBA32>(data, kShaderChannelColor, kChannelFormatColor, 4);
    return channels;
}

struct MeshVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

// A missing channel or an index out of range leaves zero vectors and opaque white, so callers can
// blend the result without checks of their own.
MeshVertex FetchVertex(const MeshChannels& channels, uint16_t index)
{
    MeshVertex vertex{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), kOpaqueWhite};
    // The table's indices were checked when it was built, but the data read now may have another
    // vertex count.
    if (index >= channels.vertexCount)
        return vertex;
    if (channels.positions.pointer)
        vertex.position = channels.positions[index];
    if (channels.normals.pointer)
        vertex.normal = channels.normals[index];
    if (channels.colors.pointer)
        vertex.color = channels.colors[index];
    return vertex;
}

// The triangles of one sub-mesh as a list; false for a topology the placement cannot use.
bool SubMeshTriangles(const Mesh& mesh, uint32_t subMesh, dynamic_array<uint16_t>& scratch, const uint16_t*& indices,
                      size_t& count)
{
    const SubMesh& description = mesh.GetSubMesh(subMesh);
    const uint16_t* data = mesh.GetSubMeshIndexData(subMesh);
    if (!data)
        return false;
    // The sub-mesh never reads past the index buffer, whatever its stored count says.
    const std::vector<uint16_t>& all = mesh.GetIndexBuffer();
    const size_t available = size_t(all.data() + all.size() - data);
    const size_t length = std::min<size_t>(description.indexCount, available);
    if (description.topology == kPrimitiveTriangles)
    {
        indices = data;
        // Whole triangles only: 8 indices give 2 triangles and the last two indices are ignored.
        count = length / 3;
        return true;
    }
    if (description.topology == kPrimitiveTriangleStrip)
    {
        scratch.clear();
        StripToTriangles16(data, length, scratch);
        // The result points into scratch here, so the caller has to finish with it before passing
        // scratch on for the next sub-mesh.
        indices = scratch.data();
        count = scratch.size() / 3;
        return true;
    }
    return false;
}
} // namespace

ShapeModule::ShapeModule(Object* owner)
    : ParticleSystemModule(true),
      m_TriangleTable(kMemDynamicArray),
      m_CumulativeTriangleAreas(kMemDynamicArray),
      m_PoseVertices(kMemTempAlloc),
      m_MeshListener(owner)
{
}

ShapeModule::~ShapeModule()
{
    // Gives back mesh data that is still held when the module is destroyed between PrepareUpdate
    // and EndUpdate.
    EndUpdate();
}

ShapeModule& ShapeModule::operator=(const ShapeModule& other)
{
    if (this == &other)
        return *this;
    // Data acquired from the old mesh has to go first. If it stayed, PrepareUpdate would return
    // early and the old vertices would be read through the new table.
    EndUpdate();
    enabled = other.enabled;
    type = other.type;
    radius = other.radius;
    angle = other.angle;
    length = other.length;
    boxX = other.boxX;
    boxY = other.boxY;
    boxZ = other.boxZ;
    arc = other.arc;
    placementMode = other.placementMode;
    m_Mesh = other.m_Mesh;
    m_MeshRenderer = other.m_MeshRenderer;
    m_SkinnedMeshRenderer = other.m_SkinnedMeshRenderer;
    m_MeshMaterialIndex = other.m_MeshMaterialIndex;
    m_MeshNormalOffset = other.m_MeshNormalOffset;
    randomDirection = other.randomDirection;
    m_UseMeshMaterialIndex = other.m_UseMeshMaterialIndex;
    m_UseMeshColors = other.m_UseMeshColors;
    m_CachedMesh = other.m_CachedMesh;
    m_TotalTriangleArea = other.m_TotalTriangleArea;
    m_CachedMeshBounds = other.m_CachedMeshBounds;
    // The table and its sums travel with the cached mesh they were built from, which saves the
    // copy a rebuild.
    m_TriangleTable = other.m_TriangleTable;
    m_CumulativeTriangleAreas = other.m_CumulativeTriangleAreas;
    // The mesh data is held per update by the module that acquired it.
    return *this;
}

void ShapeModule::CheckConsistency()
{
    // A value above the last named shape is pulled back to it, so a shape type added after that
    // one needs this bound moved as well.
    type = std::clamp(type, int32_t(kShapeSphere), int32_t(kShapeSkinnedMeshRenderer));
    placementMode = std::clamp(placementMode, int32_t(kPlaceOnVertex), int32_t(kPlaceOnTriangle));
    angle = ClampSetting(angle, 0.0f, 90.0f);
    radius = AtLeastSetting(radius, 0.01f);
    length = AtLeastSetting(length, 0.0f);
    boxX = AtLeastSetting(boxX, 0.0f);
    boxY = AtLeastSetting(boxY, 0.0f);
    boxZ = AtLeastSetting(boxZ, 0.0f);
    arc = ClampSetting(arc, 0.0f, 360.0f);
    // Without a cached mesh the index stays as stored until UpdateCachedMesh can check it. The
    // inner max holds the upper bound at 0 for a mesh without sub-meshes, since std::clamp
    // requires the low bound not to exceed the high one.
    if (m_CachedMesh)
        m_MeshMaterialIndex =
            std::clamp(m_MeshMaterialIndex, 0, std::max(int32_t(m_CachedMesh->GetSubMeshCount()) - 1, 0));
}

void ShapeModule::AwakeFromLoad(const ParticleMainSettings& settings)
{
    m_MeshListener.Unlink();
    UpdateCachedMesh();
    ResetSeed(settings);
}

void ShapeModule::ClearMeshCache()
{
    // The triangle table is left as it is; the null mesh is what keeps PlaceOnMesh from using it.
    m_CachedMesh = nullptr;
    m_CachedMeshBounds = AABB::zero;
}

// Finds the mesh for the current type, takes its bounds, links the listener and rebuilds the
// triangle table. The table depends on the type, the mesh, the material index and the mesh colour
// switch, so a change to one of them takes effect only after this runs again. The last branch also
// serves the simple shapes, so a mesh assigned to one of those is cached too.
void ShapeModule::UpdateCachedMesh()
{
    ClearMeshCache();
    if (type == kShapeMeshRenderer)
    {
        if (MeshRenderer* renderer = m_MeshRenderer.Dereference())
        {
            m_CachedMesh = renderer->GetSharedMesh();
            // Renderer shapes take the renderer's bounds instead of the mesh's;
            // CalculateProceduralBounds later reads whichever was stored.
            renderer->GetLocalAABB(m_CachedMeshBounds);
        }
    }
    else if (type == kShapeSkinnedMeshRenderer)
    {
        if (SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer.Dereference())
        {
            m_CachedMesh = renderer->GetMesh();
            renderer->GetLocalAABB(m_CachedMeshBounds);
        }
    }
    else if (Mesh* mesh = m_Mesh.Dereference())
    {
        m_CachedMesh = mesh;
        m_CachedMeshBounds = mesh->GetLocalAABB();
    }
    if (m_CachedMesh)
    {
        m_CachedMesh->AddUser(m_MeshListener);
        m_MeshMaterialIndex =
            std::clamp(m_MeshMaterialIndex, 0, std::max(int32_t(m_CachedMesh->GetSubMeshCount()) - 1, 0));
    }
    else
        m_MeshListener.Unlink();
    BuildTriangleTable();
}

void ShapeModule::OnMeshDestroyed()
{
    // Clearing the pointer is enough to stop placement, and the next PrepareUpdate looks for a
    // mesh again.
    m_CachedMesh = nullptr;
    m_MeshListener.Unlink();
}

// Finds the tint for a sub-mesh's triangles: the material's _Color first, then _TintColor. Each
// gap on the way, such as a missing renderer, slot or material, ends in opaque white, and so does
// a plain mesh shape, which has no renderer to ask.
ColorRGBA32 ShapeModule::SubMeshColor(uint32_t subMesh) const
{
    if (!m_UseMeshColors)
        return kOpaqueWhite;
    Renderer* renderer = nullptr;
    if (type == kShapeMeshRenderer)
        renderer = m_MeshRenderer.Dereference();
    else if (type == kShapeSkinnedMeshRenderer)
        renderer = m_SkinnedMeshRenderer.Dereference();
    if (!renderer || int32_t(subMesh) >= renderer->GetMaterialCount())
        return kOpaqueWhite;
    Material* material = renderer->GetMaterial(int32_t(subMesh)).Dereference();
    if (!material)
        return kOpaqueWhite;
    // The ids are static, so the names are looked up on the first call that gets this far and not
    // again for each sub-mesh.
    static const int32_t kColor = PropertyNameToId("_Color");
    static const int32_t kTintColor = PropertyNameToId("_TintColor");
    if (material->HasProperty(kColor))
        return ToColor32(material->GetColor(kColor));
    if (material->HasProperty(kTintColor))
        return ToColor32(material->GetColor(kTintColor));
    return kOpaqueWhite;
}

void ShapeModule::BuildTriangleTable()
{
    // Emptying everything first means that each early return leaves an empty table, which
    // PlaceOnMesh takes as nothing to emit from.
    m_TriangleTable.clear();
    m_CumulativeTriangleAreas.clear();
    m_TotalTriangleArea = 0.0f;
    if (!m_CachedMesh)
        return;
    const Mesh& mesh = *m_CachedMesh;
    const uint32_t subMeshCount = mesh.GetSubMeshCount();
    const uint32_t firstSubMesh = m_UseMeshMaterialIndex ? uint32_t(std::max(m_MeshMaterialIndex, 0)) : 0;
    // A chosen index of 2 among 4 sub-meshes gives the range [2, 3). An index of 5 gives first 5
    // and end 4, so the loops do not run and the table stays empty.
    const uint32_t endSubMesh = m_UseMeshMaterialIndex ? std::min(firstSubMesh + 1, subMeshCount) : subMeshCount;
    dynamic_array<uint16_t> scratch(kMemTempAlloc);
    size_t total = 0;
    // This first pass counts the triangles and can reject the mesh before anything is stored, so
    // the table never holds only the part that came before an unusable sub-mesh.
    for (uint32_t i = firstSubMesh; i < endSubMesh; ++i)
    {
        const uint16_t* indices = nullptr;
        size_t count = 0;
        if (!SubMeshTriangles(mesh, i, scratch, indices, count))
        {
            // A topology without triangles: nothing of this mesh can be emitted from.
            m_CachedMesh = nullptr;
            m_MeshListener.Unlink();
            return;
        }
        total += count;
    }
    m_TriangleTable.reserve(total);
    // Vertex colours are not read here; the table carries one material colour per triangle, and
    // PlaceOnMesh reads the vertex colours itself.
    const MeshChannels channels = ChannelsOf(mesh.GetVertexData(), false);
    for (uint32_t i = firstSubMesh; i < endSubMesh; ++i)
    {
        const uint16_t* indices = nullptr;
        size_t count = 0;
        // Strips are converted a second time, because scratch keeps only the last one converted in
        // the counting pass.
        SubMeshTriangles(mesh, i, scratch, indices, count);
        const ColorRGBA32 color = SubMeshColor(i);
        for (size_t t = 0; t < count; ++t)
        {
            const uint16_t* triangle = indices + 3 * t;
            // A triangle reaching past the vertices is left out: nothing reads outside the mesh.
            if (triangle[0] >= channels.vertexCount || triangle[1] >= channels.vertexCount ||
                triangle[2] >= channels.vertexCount)
                continue;
            float area = 0.0f;
            if (channels.positions.pointer)
            {
                const Vector3f p0 = channels.positions[triangle[0]];
                // Half the length of the cross product of two edges: corners (0, 0, 0), (2, 0, 0)
                // and (0, 3, 0) give a cross product of length 6 and an area of 3.
                area = 0.5f * Magnitude(Cross(channels.positions[triangle[1]] - p0, channels.positions[triangle[2]] - p0));
            }
            // A stored mesh may hold corners of no number or beyond range: such a triangle is never
            // picked, and the sort and the pick see ordered areas only.
            if (!std::isfinite(area))
                area = 0.0f;
            // Triangles of zero area are stored as well, so vertex placement, which ignores area,
            // can still land on their corners.
            m_TriangleTable.push_back(ShapeTriangle{color, area, {triangle[0], triangle[1], triangle[2]}});
            m_TotalTriangleArea += area;
        }
    }
    // Sorting the largest first makes slot 0 a sensible fallback for PlaceOnMesh. Keeping equal
    // areas in mesh order makes the same seed pick the same triangles after a rebuild.
    std::stable_sort(m_TriangleTable.begin(), m_TriangleTable.end(),
                     [](const ShapeTriangle& a, const ShapeTriangle& b) { return a.area > b.area; });
    if (!m_CumulativeTriangleAreas.resize_uninitialized(m_TriangleTable.size()))
    {
        // Out of memory: nothing to pick from.
        m_TriangleTable.clear();
        m_TotalTriangleArea = 0.0f;
        return;
    }
    // Areas 3, 2 and 1 become the sums 3, 5 and 6. No area is negative, so the sums never fall,
    // which the binary search in PlaceOnMesh needs. The total was added up in mesh order and can
    // differ from the last sum by rounding.
    float sum = 0.0f;
    for (size_t t = 0; t < m_TriangleTable.size(); ++t)
        m_CumulativeTriangleAreas[t] = sum += m_TriangleTable[t].area;
}

// Acquires the vertex data of a mesh shape for one update, and for a skinned mesh also its current
// pose. When data is already held it returns at once, so repeated calls before EndUpdate acquire
// it only once.
void ShapeModule::PrepareUpdate()
{
    if (!IsMeshShape() || m_MeshData)
        return;
    // When the renderer is gone its mesh must not stay in use. With the cache dropped, the lookup
    // below runs again, finds no renderer and leaves nothing to emit from.
    if ((type == kShapeMeshRenderer && !m_MeshRenderer.Dereference()) ||
        (type == kShapeSkinnedMeshRenderer && !m_SkinnedMeshRenderer.Dereference()))
        ClearMeshCache();
    if (!m_CachedMesh)
        UpdateCachedMesh();
    if (!m_CachedMesh)
        return;
    m_MeshData = m_CachedMesh->AcquireSharedMeshData();
    if (type == kShapeSkinnedMeshRenderer)
        if (SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer.Dereference())
            SkinCurrentPose(*renderer);
}

// Skins the mesh into m_PoseVertices. When there is no usable record or no memory, the stride is
// not set, and with the 0 left by EndUpdate PlaceOnMesh reads the unskinned vertices instead.
void ShapeModule::SkinCurrentPose(SkinnedMeshRenderer& renderer)
{
    SkinJob* record = renderer.PrepareSkin(kSkinLeaveOutputBuffer, nullptr);
    if (!record)
        return;
    // The pose is read only when it is the cached mesh's, vertex for vertex.
    const bool usable = record->boneCount > 0 && record->sourceVertices && record->destinationStride > 0 &&
                        renderer.GetMesh() == m_CachedMesh && uint32_t(record->vertexCount) == m_CachedMesh->GetVertexCount();
    if (usable && m_PoseVertices.resize_uninitialized(size_t(record->vertexCount) * size_t(record->destinationStride)))
    {
        m_PoseStride = uint32_t(record->destinationStride);
        // The mark for a pose without normals is -1, because 0 is a possible offset.
        m_PoseNormalOffset = record->hasNormals ? record->normalOffset : -1;
        // The address is taken after the resize, which may move the buffer, and before
        // SkinVertices writes through it.
        record->destinationVertices = m_PoseVertices.data();
        SkinVertices(*record);
    }
    // The record is destroyed whether or not it was used, so no return may be added between the
    // null check and this line.
    DestroySkinJob(record);
}

// Finds the transform that goes with a renderer shape, or null for the other shapes and for a
// missing renderer or object.
Transform* ShapeModule::GetRendererEmitterTransform() const
{
    if (type == kShapeMeshRenderer)
    {
        MeshRenderer* renderer = m_MeshRenderer.Dereference();
        const Kolvi::GameObject* gameObject = renderer ? renderer->GetGameObjectPtr() : nullptr;
        return gameObject ? gameObject->QueryTransform() : nullptr;
    }
    if (type != kShapeSkinnedMeshRenderer)
        return nullptr;
    SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer.Dereference();
    if (!renderer)
        return nullptr;
    // For a skinned mesh the root bone comes first; the renderer's own object serves only when
    // there is none.
    if (Transform* root = renderer->GetRootBoneTransform())
        return root;
    const Kolvi::GameObject* gameObject = renderer->GetGameObjectPtr();
    return gameObject ? gameObject->QueryTransform() : nullptr;
}

// Drops the pose and releases the vertex data. The pointer is cleared after the release, so a
// second call does not release again, which the destructor and the assignment rely on.
void ShapeModule::EndUpdate()
{
    m_PoseVertices.clear();
    m_PoseStride = 0;
    m_PoseNormalOffset = -1;
    if (!m_MeshData)
        return;
    m_MeshData->Release(kMemVertexData);
    m_MeshData = nullptr;
}

// Places the particles from begin to the end of the buffer and leaves the earlier ones alone, so
// the new particles must already be in the buffer with their start speed set.
void ShapeModule::Start(const ParticlePlaybackState& state, ParticleBuffer& buffer, const Matrix4x4f& matrix,
                        size_t begin)
{
    const size_t count = buffer.GetParticleCount();
    const Placement place{random, state, buffer, matrix};
    const float R = radius;
    const float alpha = angle / 360.0f * 2.0f * kShapePi;
    const float sinAngle = std::sin(alpha);
    const float cosAngle = std::cos(alpha);
    const float A = arc / 360.0f * 2.0f * kShapePi;
    switch (type)
    {
        case kShapeSphere:
        case kShapeHemisphere:
            for (size_t i = begin; i < count; ++i)
            {
                const Vector3f u = UnitSphereDirection(random);
                // The cube root spreads the points evenly through the volume: an eighth of them
                // lie within half the radius, since the cube root of 0.125 is 0.5.
                Vector3f p = u * (R * std::pow(RandomValue01(random.Get()), 0.33333334f));
                // Mirroring the lower half upwards keeps the spread even and uses the same draws
                // as the full sphere.
                if (type == kShapeHemisphere)
                    p.z = std::fabs(p.z);
                place.Place(i, p, p, randomDirection);
            }
            break;
        case kShapeSphereShell:
        case kShapeHemisphereShell:
            for (size_t i = begin; i < count; ++i)
            {
                Vector3f p = UnitSphereDirection(random) * R;
                if (type == kShapeHemisphereShell)
                    p.z = std::fabs(p.z);
                // The position doubles as the direction, pointing out from the centre; Place
                // brings it to length 1.
                place.Place(i, p, p, randomDirection);
            }
            break;
        case kShapeCone:
            for (size_t i = begin; i < count; ++i)
            {
                const Vector2f q = DiscPoint(random);
                // A random direction on a cone is a second disc point to lean towards, so the
                // particle still leaves within the cone's angle. This is why Place is told not to
                // draw a direction of its own.
                const Vector2f leaning = randomDirection ? DiscPoint(random) : q;
                place.Place(i, Vector3f(R * q.x, R * q.y, 0.0f), ConeDirection(leaning, sinAngle, cosAngle), false);
            }
            break;
        case kShapeConeShell:
            for (size_t i = begin; i < count; ++i)
            {
                const Vector2f e = RimPoint(random);
                const Vector2f leaning = randomDirection ? DiscPoint(random) : e;
                place.Place(i, Vector3f(R * e.x, R * e.y, 0.0f), ConeDirection(leaning, sinAngle, cosAngle), false);
            }
            break;
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
            for (size_t i = begin; i < count; ++i)
            {
                const Vector2f q = type == kShapeConeVolume ? DiscPoint(random) : RimPoint(random);
                const Vector3f d = ConeDirection(q, sinAngle, cosAngle);
                const float along = length * RandomValue01(random.Get());
                const float size = Magnitude(d);
                Vector3f p(R * q.x, R * q.y, 0.0f);
                // Moves the point from the base disc along its own direction. Dividing by size
                // makes the step exactly as long as drawn: a length of 4 and a draw of 0.5 move it
                // 2 units.
                if (size > 1e-5f)
                    p += d * (along / size);
                place.Place(i, p, d, randomDirection);
            }
            break;
        case kShapeBox:
            for (size_t i = begin; i < count; ++i)
            {
                // Separate locals fix the order of the draws as x, y, z; C++ would not fix it for
                // the arguments of one constructor call.
                const float x = RangeDraw(random, -boxX * 0.5f, boxX * 0.5f);
                const float y = RangeDraw(random, -boxY * 0.5f, boxY * 0.5f);
                const float z = RangeDraw(random, -boxZ * 0.5f, boxZ * 0.5f);
                place.Place(i, Vector3f(x, y, z), Vector3f(0.0f, 0.0f, 1.0f), randomDirection);
            }
            break;
        case kShapeCircle:
        case kShapeCircleEdge:
            for (size_t i = begin; i < count; ++i)
            {
                const float theta = RangeDraw(random, 0.0f, A);
                // The radius is drawn evenly and not by area, so particles lie denser near the
                // centre than DiscPoint would place them.
                const float rho = type == kShapeCircle ? RangeDraw(random, 0.00001f, R) : R;
                const Vector3f p(rho * std::cos(theta), rho * std::sin(theta), 0.0f);
                place.Place(i, p, p, randomDirection);
            }
            break;
        case kShapeSingleSidedEdge:
            for (size_t i = begin; i < count; ++i)
                place.Place(i, Vector3f(RangeDraw(random, -R, R), 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
                            randomDirection);
            break;
        default:
            PlaceOnMesh(state, buffer, matrix, begin);
    }
}

void ShapeModule::PlaceOnMesh(const ParticlePlaybackState& state, ParticleBuffer& buffer, const Matrix4x4f& matrix,
                              size_t begin)
{
    // With nothing to emit from, the new particles keep the position and velocity they came with.
    if (!m_CachedMesh || !m_MeshData || m_TriangleTable.empty())
        return;
    MeshChannels channels = ChannelsOf(m_MeshData->vertexData, m_UseMeshColors);
    // A skinned mesh in its current pose: its colours stay the mesh's.
    if (m_PoseStride > 0 && !m_PoseVertices.empty() && m_PoseVertices.size() / m_PoseStride == channels.vertexCount)
    {
        const uint8_t* pose = m_PoseVertices.data();
        channels.positions = {reinterpret_cast<const Vector3f*>(pose), m_PoseStride};
        // A pose without normals also hides the mesh's own, which do not follow the pose. Normals
        // then read as zero, and without randomDirection the particles get no velocity.
        channels.normals = m_PoseNormalOffset < 0
                               ? StrideIterator<const Vector3f>{nullptr, 1}
                               : StrideIterator<const Vector3f>{reinterpret_cast<const Vector3f*>(pose + m_PoseNormalOffset),
                                                                m_PoseStride};
    }
    const bool vertexColors = channels.colors.pointer != nullptr;
    const size_t tableSize = m_TriangleTable.size();
    const float* sums = m_CumulativeTriangleAreas.data();
    const Placement place{random, state, buffer, matrix};
    for (size_t i = begin, count = buffer.GetParticleCount(); i < count; ++i)
    {
        Vector3f position;
        Vector3f normal;
        ColorRGBA32 color;
        if (placementMode == kPlaceOnVertex)
        {
            // Counts every corner of every triangle: with 10 triangles k = 17 is corner 2 of
            // triangle 5. A vertex shared by several triangles is picked more often, and the
            // 64-bit arithmetic keeps the product from overflowing.
            const uint64_t k = uint64_t(random.Get()) % (3 * uint64_t(tableSize));
            const ShapeTriangle& triangle = m_TriangleTable[size_t(k / 3)];
            const MeshVertex vertex = FetchVertex(channels, triangle.indices[k % 3]);
            position = vertex.position;
            normal = vertex.normal;
            color = vertexColors ? vertex.color : triangle.color;
        }
        else
        {
            // The first triangle whose running sum of areas reaches the drawn area; the largest
            // when rounding leaves the sum short of it.
            const float target = RangeDraw(random, 0.0f, m_TotalTriangleArea);
            // With the sums 3, 5 and 6 a target of 4 picks slot 1, so a triangle's chance is its
            // share of the total area.
            const float* reached = std::lower_bound(sums, sums + tableSize, target);
            const size_t chosen = reached == sums + tableSize ? 0 : size_t(reached - sums);
            const ShapeTriangle& triangle = m_TriangleTable[chosen];
            const MeshVertex v0 = FetchVertex(channels, triangle.indices[0]);
            const MeshVertex v1 = FetchVertex(channels, triangle.indices[1]);
            const MeshVertex v2 = FetchVertex(channels, triangle.indices[2]);
            float weights[3];
            weights[0] = RandomValue01(random.Get());
            weights[1] = RandomValue01(random.Get());
            if (weights[0] + weights[1] > 1.0f)
            {
                // Two free weights cover a parallelogram; folding the far half back keeps the
                // spread over the triangle even. Draws of 0.7 and 0.6 become 0.3 and 0.4, which
                // leaves 0.3 for the third corner.
                weights[0] = 1.0f - weights[0];
                weights[1] = 1.0f - weights[1];
            }
            weights[2] = 1.0f - weights[0] - weights[1];
            if (placementMode == kPlaceOnEdge)
            {
                // The edge opposite vertex u mod 3: its weight goes half to each of the others.
                const uint32_t opposite = random.Get() % 3;
                const float half = weights[opposite] * 0.5f;
                // Weights of 0.2, 0.3 and 0.5 with corner 2 opposite become 0.45, 0.55 and 0,
                // which still add up to 1.
                weights[opposite] = 0.0f;
                weights[(opposite + 1) % 3] += half;
                weights[(opposite + 2) % 3] += half;
            }
            position = v0.position * weights[0] + v1.position * weights[1] + v2.position * weights[2];
            normal = v0.normal * weights[0] + v1.normal * weights[1] + v2.normal * weights[2];
            if (vertexColors)
            {
                auto mix = [&weights](uint8_t c0, uint8_t c1, uint8_t c2) {
                    return ColorChannelToByte(
                        (weights[0] * float(c0) + weights[1] * float(c1) + weights[2] * float(c2)) / 255.0f);
                };
                color = ColorRGBA32(mix(v0.color.r, v1.color.r, v2.color.r), mix(v0.color.g, v1.color.g, v2.color.g),
                                    mix(v0.color.b, v1.color.b, v2.color.b), mix(v0.color.a, v1.color.a, v2.color.a));
            }
            else
                color = triangle.color;
        }
        // The blended normal is not yet normalised here, so where unit normals diverge the shift
        // is shorter than the offset setting.
        position += normal * m_MeshNormalOffset;
        place.Place(i, position, normal, randomDirection);
        // The mesh colour modulates what the buffer already holds, so the start colour has to be
        // written before this.
        buffer.color[i] = ModulateColor(buffer.color[i], color);
    }
}

// Builds the box of the shape itself first, then the range of directions it emits in, and finally
// widens the box by the two travel distances along those directions.
void ShapeModule::CalculateProceduralBounds(MinMaxAABB& box, const Vector3f& emitterScale, float (&travel)[2]) const
{
    const float R = radius;
    const float alpha = angle / 360.0f * 2.0f * kShapePi;
    const float sinAngle = std::sin(alpha);
    Vector3f lo;
    Vector3f hi;
    switch (type)
    {
        case kShapeSphere:
        case kShapeSphereShell:
            lo = Vector3f(-R, -R, -R);
            hi = Vector3f(R, R, R);
            break;
        case kShapeHemisphere:
        case kShapeHemisphereShell:
            lo = Vector3f(-R, -R, 0.0f);
            hi = Vector3f(R, R, R);
            break;
        case kShapeCone:
        case kShapeConeShell:
            lo = Vector3f(-R, -R, 0.0f);
            hi = Vector3f(R, R, 0.0f);
            break;
        case kShapeBox:
            lo = Vector3f(-boxX * 0.5f, -boxY * 0.5f, -boxZ * 0.5f);
            hi = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
            break;
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
        {
            // This is the cone's radius at its far end: R = 1, length 4 and 30 degrees give L = 1
            // + 4 x 0.5 = 3 and a height of about 3.46.
            const float L = R + length * sinAngle;
            lo = Vector3f(-L, -L, 0.0f);
            hi = Vector3f(L, L, length * std::cos(alpha));
            break;
        }
        case kShapeCircle:
        case kShapeCircleEdge:
            // A flat shape gets 0.1 on either side of its plane, so its box has some depth.
            lo = Vector3f(-R, -R, -0.1f);
            hi = Vector3f(R, R, 0.1f);
            break;
        case kShapeSingleSidedEdge:
            lo = Vector3f(-R, -0.1f, -0.1f);
            hi = Vector3f(R, 0.1f, 0.1f);
            break;
        default:
            // These bounds are zero after ClearMeshCache, so a shape whose mesh was not found
            // shrinks to the origin.
            lo = m_CachedMeshBounds.GetMin();
            hi = m_CachedMeshBounds.GetMax();
    }
    lo = Scale(lo, emitterScale);
    hi = Scale(hi, emitterScale);

    const bool cone = type == kShapeCone || type == kShapeConeShell || type == kShapeConeVolume ||
                      type == kShapeConeVolumeShell;
    // The full range stays in force for spheres, circles and meshes, which no branch below
    // narrows.
    Vector3f dmin(-1.0f, -1.0f, -1.0f);
    Vector3f dmax(1.0f, 1.0f, 1.0f);
    if (randomDirection)
    {
        // Start keeps these two cones within their angle even with a random direction. The cone
        // volumes take a direction from the whole sphere and so keep the full range.
        if (type == kShapeCone || type == kShapeConeShell)
        {
            dmin = Vector3f(-sinAngle, -sinAngle, 0.0f);
            dmax = Vector3f(sinAngle, sinAngle, 1.0f);
        }
        // This changes the caller's array. A random direction has no forward side, so a travel of
        // -3 reaches as far as one of 3.
        travel[0] = std::fabs(travel[0]);
        travel[1] = std::fabs(travel[1]);
    }
    else if (type == kShapeHemisphere || type == kShapeHemisphereShell)
        dmin.z = 0.0f;
    else if (cone)
    {
        dmin = Vector3f(-sinAngle, -sinAngle, 0.0f);
        dmax = Vector3f(sinAngle, sinAngle, 1.0f);
    }
    else if (type == kShapeBox)
    {
        dmin = Vector3f(0.0f, 0.0f, 0.0f);
        dmax = Vector3f(0.0f, 0.0f, 1.0f);
    }
    else if (type == kShapeSingleSidedEdge)
    {
        dmin = Vector3f(0.0f, 0.0f, 0.0f);
        dmax = Vector3f(0.0f, 1.0f, 0.0f);
    }
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        // A sphere of radius 1 with travel[1] = 5 reaches from -6 to 6. The min and max keep a
        // negative travel from shrinking the box.
        lo[axis] = std::min(lo[axis], lo[axis] + dmin[axis] * travel[1]);
        hi[axis] = std::max(hi[axis], hi[axis] + dmax[axis] * travel[1]);
        // travel[0] is measured from the origin and not from the shape's faces. A negative value
        // swaps the ends, so both are compared: directions 0 to 1 with -2 cover -2 to 0.
        const float a = dmin[axis] * travel[0];
        const float b = dmax[axis] * travel[0];
        lo[axis] = std::min(lo[axis], std::min(a, b));
        hi[axis] = std::max(hi[axis], std::max(a, b));
    }
    box.m_Min = lo;
    box.m_Max = hi;
}
