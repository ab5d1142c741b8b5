/*
 * Turns per-sample object counts on a terrain into meshes, built for one patch and one render mode
 * at a time. A patch holds a list of layer slots and, in step with it, one block of counts per
 * slot. CheckConsistency has to run before meshes are built, because the mesh code indexes counts
 * and prototypes without checking them again. RefreshPrototypes copies the prototypes' geometry,
 * packs their textures into one atlas and moves the UVs into it. BuildPatchMesh then counts what a
 * patch may hold, sizes its arrays by that and fills them, with heights and normals from the
 * owner's heightmap.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"

// True when the patches form a full square and each patch has one block of counts per slot. With
// 16 samples a side and 3 slots, a patch must hold 3 * 256 = 768 counts.
bool DetailDatabase::HasConsistentGrid() const
{
    // Negative sizes go first: cast to uint64_t they would turn into huge values. The 64-bit
    // products below cannot overflow for 32-bit sides.
    if (m_PatchCount < 0 || m_PatchSamples < 0)
        return false;
    if (uint64_t(m_Patches.size()) != uint64_t(m_PatchCount) * uint64_t(m_PatchCount))
        return false;
    const uint64_t countsPerSlot = uint64_t(m_PatchSamples) * uint64_t(m_PatchSamples);
    for (const DetailPatch& patch : m_Patches)
        if (uint64_t(patch.numberOfObjects.size()) != uint64_t(patch.layerIndices.size()) * countsPerSlot)
            return false;
    return true;
}

// Drops slots whose layer has no prototype, together with their counts, so that later lookups in
// m_DetailPrototypes stay in range. The erase of a whole block relies on HasConsistentGrid having
// passed.
void DetailDatabase::RemoveInvalidLayers()
{
    const size_t prototypes = m_DetailPrototypes.size();
    const size_t countsPerSlot = size_t(m_PatchSamples) * size_t(m_PatchSamples);
    // A set, so a layer missing in many patches is logged once.
    std::set<int32_t> invalid;
    for (DetailPatch& patch : m_Patches)
    {
        // The slot advances only when it is kept. After an erase the next layer slides into the
        // same slot and must be tested there: with two prototypes, layers {0, 7, 1} lose the 7 and
        // slot 1 is looked at again, now holding 1.
        for (size_t slot = 0; slot < patch.layerIndices.size();)
        {
            if (patch.layerIndices[slot] < prototypes)
            {
                ++slot;
                continue;
            }
            invalid.insert(patch.layerIndices[slot]);
            patch.layerIndices.erase(patch.layerIndices.begin() + slot);
            // The counts lie block after block in slot order, so the block of this slot has to go
            // too, or the later slots would read their neighbour's counts.
            const auto counts = patch.numberOfObjects.begin() + slot * countsPerSlot;
            patch.numberOfObjects.erase(counts, counts + countsPerSlot);
        }
    }
    for (const int32_t index : invalid)
        KV_LOG_ERROR_OBJECT("Detail removed: invalid detail layer " + std::to_string(index), m_Owner->GetInstanceID());
}

// A grid of the wrong shape cannot be repaired slot by slot, so it is dropped whole; the
// prototypes stay.
void DetailDatabase::CheckConsistency()
{
    if (!HasConsistentGrid())
    {
        KV_LOG_ERROR_OBJECT("Terrain data's detail patches do not match their stored counts (" +
                                std::to_string(m_Patches.size()) + " patches for a side of " +
                                std::to_string(m_PatchCount) + ", " + std::to_string(m_PatchSamples) +
                                " samples a patch side); its details are removed",
                            m_Owner->GetInstanceID());
        m_Patches.clear();
        // With a side of 0, BuildPatchMesh turns down any coordinates, so nothing reaches the
        // emptied patch list.
        m_PatchCount = 0;
        return;
    }
    RemoveInvalidLayers();
}

namespace
{
// The ordered dither: B[x & 7][y & 7], 1 .. 64.
constexpr uint8_t kDither[8][8] = {{1, 49, 13, 61, 4, 52, 16, 64}, {33, 17, 45, 29, 36, 20, 48, 32},
                                   {9, 57, 5, 53, 12, 60, 8, 56},  {41, 25, 37, 21, 44, 28, 40, 24},
                                   {3, 51, 15, 63, 2, 50, 14, 62}, {35, 19, 47, 31, 34, 18, 46, 30},
                                   {11, 59, 7, 55, 10, 58, 6, 54}, {43, 27, 39, 23, 42, 26, 38, 22}};

const char* const kPatchVertexLimitWarning =
    "The combined number of detail object vertices in one single patch is exceeding the limit (65k). Try "
    "decreasing detail density or detail resolution per patch.";

// How many objects a sample of `count` holds at the density, dithered by its place.
int32_t DitheredCount(int32_t count, float density, int32_t x, int32_t y)
{
    // The offset runs from 1/128 to 127/128 and the cast cuts off the fraction. At density 1 a
    // count therefore stays as it is; a count of 1 at density 0.5 becomes 1 where the matrix holds
    // 33 or more, which is half of the 64 cells. Counting and generating both call this with the
    // same arguments in mind: place within the patch, not on the terrain.
    return int32_t(float(count) * density + (float(kDither[x & 7][y & 7]) - 0.5f) * 0.015625f);
}

// A random fraction in [0, 1) from the generator's next value.
float RandomFraction(Rand& random)
{
    // 23 bits fit a float's significand, so the conversion itself does not round.
    return float(random.Get() & 0x7FFFFF) * std::bit_cast<float>(0x34000001u);
}

// Each channel of the prototype's vertex colours scaled by the object's colour.
void ModulateDetailColors(const dynamic_array<ColorRGBA32>& prototypeColors, ColorRGBA32* out, const ColorRGBA32& tint)
{
    // Writes one colour per entry of prototypeColors, so that array must be as long as the
    // prototype's vertices; SetupPrototypes sizes them alike.
    for (size_t i = 0; i < prototypeColors.size(); ++i)
    {
        const ColorRGBA32& c = prototypeColors[i];
        // The + 1 lets a full tint leave a colour unchanged: (255 + 1) * 160 >> 8 = 160, while a
        // tint of 127 halves it to 80. Alpha is scaled the same way, so an alpha of 0 stays 0.
        out[i] = ColorRGBA32(uint8_t(((tint.r + 1) * c.r) >> 8), uint8_t(((tint.g + 1) * c.g) >> 8),
                             uint8_t(((tint.b + 1) * c.b) >> 8), uint8_t(((tint.a + 1) * c.a) >> 8));
    }
}

// A prototype without vertices is how an unusable one is marked: both passes over a patch skip it,
// and its layer keeps its slot and index.
void ClearPrototypeMesh(DetailPrototype& prototype)
{
    prototype.vertices.clear();
    prototype.normals.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}
} // namespace

Texture2D* DetailDatabase::GetAtlasTexture() const
{
    return m_Atlas.Dereference();
}

void DetailDatabase::Cleanup()
{
    DestroyIfAlive(m_Atlas);
}

// BuildPatchMesh does not refresh by itself, so this has to run before it for changed prototypes
// to show in new meshes.
void DetailDatabase::UpdateIfDirty()
{
    if (m_Dirty)
        RefreshPrototypes();
}

// Rebuilds the geometry of the prototypes from their source mesh or as a quad, and answers their
// textures by prototype index, null where there is none. The UVs are written afresh in the
// prototype's own space, which MapUVsToAtlas depends on.
void DetailDatabase::SetupPrototypes(dynamic_array<Texture2D*>& textures)
{
    static const int32_t mainTexture = PropertyNameToId("_MainTex");
    textures.clear();
    textures.resize(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        Kolvi::GameObject* object = prototype.prototype;
        if (object && prototype.usePrototypeMesh != 0)
        {
            Renderer* renderer = object->QueryComponent<Renderer>();
            // Just one material is accepted, since a prototype has room for one texture in the
            // atlas.
            Material* material = renderer && renderer->GetMaterialCount() == 1
                                     ? static_cast<Material*>(PPtr<Material>(renderer->GetMaterialID(0)))
                                     : nullptr;
            MeshFilter* filter = object->QueryComponent<MeshFilter>();
            Mesh* mesh = filter ? filter->GetSharedMesh() : nullptr;
            const uint32_t count = mesh ? mesh->GetVertexCount() : 0;
            std::vector<uint32_t> indices;
            if (mesh)
                mesh->GetTriangles(indices);
            // Without a material, vertices, a first UV set or triangles the prototype is emptied.
            // Passing this test also makes mesh non-null and uvs[0] valid below.
            if (!material || count == 0 || !mesh->HasChannel(kShaderChannelTexCoord0) || indices.empty())
            {
                ClearPrototypeMesh(prototype);
                continue;
            }
            prototype.vertices.resize(count);
            mesh->GetVertices(prototype.vertices.data());
            prototype.colors.resize(count, ColorRGBA32(255, 255, 255, 255));
            if (mesh->HasChannel(kShaderChannelColor))
                mesh->GetColors32(prototype.colors.data());
            prototype.normals.resize(count, Vector3f(0.0f, 1.0f, 0.0f));
            if (mesh->HasChannel(kShaderChannelNormal))
                mesh->GetNormals(prototype.normals.data());
            prototype.uvs.resize(count);
            mesh->GetUVs(0, &prototype.uvs[0].x, 2);
            prototype.triangles.clear();
            for (const uint32_t index : indices)
                prototype.triangles.push_back(uint16_t(index));
            // A main texture of another type becomes null here; the geometry is kept all the same.
            textures[i] = dynamic_cast<Texture2D*>(material->GetTexture(mainTexture));
        }
        else if (prototype.usePrototypeMesh == 0 && static_cast<Texture2D*>(prototype.prototypeTexture))
        {
            // One unit wide around x = 0 and standing on y = 0, so scaling it by height grows it
            // up from the ground. The corner order, from bottom left over the top to bottom right,
            // is the one GeneratePatchMesh uses for billboard corners.
            prototype.vertices = {{-0.5f, 0.0f, 0.0f}, {-0.5f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {0.5f, 0.0f, 0.0f}};
            prototype.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255),
                                ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
            prototype.uvs = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
            prototype.triangles = {0, 1, 2, 2, 3, 0};
            // A quad has no normals of its own; a lit mesh of it faces up.
            prototype.normals.clear();
            prototype.normals.resize(4, Vector3f(0.0f, 1.0f, 0.0f));
            textures[i] = prototype.prototypeTexture;
        }
        else
        {
            ClearPrototypeMesh(prototype);
        }
    }
}

// Expects m_Atlas to be alive, which RefreshPrototypes sees to. The rects come back in the order
// of the textures, hence also of the prototypes.
void DetailDatabase::PackAtlas(const dynamic_array<Texture2D*>& textures, dynamic_array<Rectf>& rects)
{
    // The atlas has a single colour space, so one texture with a non-zero one decides for them
    // all.
    bool srgb = false;
    for (Texture2D* texture : textures)
        srgb = srgb || (texture && texture->GetStoredColorSpace() != 0);
    Texture2D& atlas = *m_Atlas.Dereference();
    atlas.SetStoredColorSpace(srgb ? 1 : 0);
    rects.clear();
    rects.resize(textures.size(), Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    if (!textures.empty())
        ::PackAtlas(atlas, 2048, int32_t(textures.size()), textures.data(), rects.data(), 0, true, false);
}

// Moves the UVs in place from the texture's space into its rect: with a rect at (0.5, 0) of size
// 0.25 x 0.5, the UV (1, 1) becomes (0.75, 0.5). Running it twice without SetupPrototypes between
// would shrink them into the rect again.
void DetailDatabase::MapUVsToAtlas(const dynamic_array<Rectf>& rects)
{
    for (size_t i = 0; i < m_DetailPrototypes.size() && i < rects.size(); ++i)
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(rects[i].x + rects[i].width * uv.x, rects[i].y + rects[i].height * uv.y);
}

// The order matters: the textures must be known before packing, and the rects before the UVs can
// move.
void DetailDatabase::RefreshPrototypes()
{
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    SetupPrototypes(textures);
    // A living atlas is packed anew rather than replaced, so a pointer from GetAtlasTexture still
    // names the same object after a refresh.
    if (!m_Atlas.Dereference())
    {
        Texture2D* atlas = CreateObject<Texture2D>(kMemBaseObject);
        atlas->Reset();
        atlas->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kMipmapMask, 1);
        atlas->SetHideFlags(kTerrainHideFlags);
        atlas->SetWrapMode(1);
        m_Atlas = PPtr<Texture2D>(atlas);
    }
    dynamic_array<Rectf> rects(kMemTempAlloc);
    PackAtlas(textures, rects);
    MapUVsToAtlas(rects);
    m_Dirty = false;
}

// The first of two passes: works out how many objects each slot may write and the array sizes that
// follow. Slots of another render mode or with an emptied prototype stay at 0.
void DetailDatabase::CountPatchVertices(const DetailPatch& patch, int32_t renderMode, float density,
                                        dynamic_array<int32_t>& objectsPerSlot, int32_t& vertexCount,
                                        int32_t& indexCount) const
{
    vertexCount = indexCount = 0;
    const int32_t samples = m_PatchSamples;
    objectsPerSlot.clear();
    objectsPerSlot.resize(patch.layerIndices.size(), 0);
    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[slot]];
        const int32_t n = int32_t(prototype.vertices.size());
        if (prototype.renderMode != renderMode || n == 0)
            continue;
        const uint8_t* counts = patch.numberOfObjects.data() + slot * size_t(samples) * size_t(samples);
        int32_t sum = 0;
        for (int32_t y = 0; y < samples; ++y)
            for (int32_t x = 0; x < samples; ++x)
                if (const int32_t c = counts[y * samples + x])
                    sum += DitheredCount(c, density, x, y);
        // Earlier slots take their room first, and a slot gets whole objects only. With 100
        // vertices left and 30 per object the limit is 100 / 30 = 3; if 5 were wanted, 3 are kept
        // and 90 vertices reserved.
        const int32_t limit = (kMaxPatchVertices - vertexCount) / n;
        if (sum > limit)
            KV_LOG_WARNING(kPatchVertexLimitWarning);
        // The lower bound keeps a negative sum, as a negative density would give, from shrinking
        // the totals.
        const int32_t kept = std::max(0, std::min(sum, limit));
        objectsPerSlot[slot] = kept;
        vertexCount += kept * n;
        indexCount += kept * int32_t(prototype.triangles.size());
    }
}

// Answers null for coordinates outside the grid and for a patch with nothing to draw in this
// render mode. The new mesh is not stored here, so the caller has to keep track of it and destroy
// it.
Mesh* DetailDatabase::BuildPatchMesh(int32_t x, int32_t y, const Vector3f& terrainSize, int32_t renderMode,
                                     float density)
{
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return nullptr;
    dynamic_array<int32_t> objectsPerSlot(kMemTempAlloc);
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    CountPatchVertices(Patch(x, y), renderMode, density, objectsPerSlot, vertexCount, indexCount);
    // GeneratePatchMesh takes the address of the first UV, so it must not be called with empty
    // arrays.
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kTerrainHideFlags);
    // The density must be the one used for counting, as the reserved sizes were worked out with
    // it.
    GeneratePatchMesh(*mesh, x, y, terrainSize, renderMode, objectsPerSlot, vertexCount, indexCount, density);
    return mesh;
}

// The second pass: walks the slots and samples in the same order as CountPatchVertices and writes
// the objects one after another behind two cursors. It reseeds the shared m_Random as it goes.
void DetailDatabase::GeneratePatchMesh(Mesh& mesh, int32_t px, int32_t py, const Vector3f& terrainSize,
                                       int32_t renderMode, const dynamic_array<int32_t>& objectsPerSlot,
                                       int32_t vertexCount, int32_t indexCount, float density)
{
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    const DetailPatch& patch = Patch(px, py);
    const int32_t samples = m_PatchSamples;
    const int32_t patches = m_PatchCount;
    // The width of one sample when the whole terrain is 1 wide: 16 samples in each of 4 patches
    // give 1/64.
    const float step = 1.0f / float(samples * patches);
    const bool billboards = renderMode == kDetailBillboard;
    dynamic_array<Vector3f> positions(size_t(vertexCount), kMemTempAlloc);
    dynamic_array<Vector3f> normals(size_t(vertexCount), kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(size_t(vertexCount), kMemTempAlloc);
    dynamic_array<Vector2f> uvs(size_t(vertexCount), kMemTempAlloc);
    dynamic_array<Vector2f> placements(size_t(vertexCount), kMemTempAlloc);
    dynamic_array<Vector4f> tangents(billboards ? size_t(vertexCount) : 0, kMemTempAlloc);
    dynamic_array<uint32_t> indices(size_t(indexCount), kMemTempAlloc);
    int32_t vertexCursor = 0;
    int32_t indexCursor = 0;
    float largestHalfWidth = 0.0f;
    float largestHeight = 0.0f;
    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[slot]];
        const int32_t n = int32_t(prototype.vertices.size());
        const int32_t triangleIndices = int32_t(prototype.triangles.size());
        if (prototype.renderMode != renderMode || n == 0)
            continue;
        // The count is the cap: what it reserved is all this slot may write.
        int32_t objectsLeft = objectsPerSlot[slot];
        const uint8_t* counts = patch.numberOfObjects.data() + slot * size_t(samples) * size_t(samples);
        for (int32_t y = 0; y < samples && objectsLeft > 0; ++y)
            for (int32_t x = 0; x < samples && objectsLeft > 0; ++x)
            {
                const int32_t c = counts[y * samples + x];
                if (c == 0)
                    continue;
                // Seeding by patch, slot and sample makes the result repeatable, whatever was
                // built before. An object's place depends on the seed and its number k alone, so a
                // lower density takes objects away without moving the rest. The slot counts here,
                // not the layer, so a layer that changes slot gets new places.
                m_Random.SetSeed(
                    uint32_t((py + patches * px) * 1013 + int32_t(slot) * samples * samples + y * samples + x));
                const int32_t limit = (kMaxPatchVertices - vertexCursor) / n;
                const int32_t objects = DitheredCount(std::min(c, limit), density, x, y);
                for (int32_t k = 0; k < objects; ++k)
                {
                    // Stops before an object that would not fit whole into the reserved arrays.
                    // Zeroing objectsLeft also ends both sample loops, but for this slot only;
                    // what gets cut lies in the last rows of the patch.
                    if (objectsLeft == 0 || vertexCursor + n > vertexCount ||
                        indexCursor + triangleIndices > indexCount)
                    {
                        objectsLeft = 0;
                        break;
                    }
                    --objectsLeft;
                    const float r1 = RandomFraction(m_Random);
                    const float r2 = RandomFraction(m_Random);
                    // Patch, sample and jitter add up in the 0 to 1 space of the terrain: patch 1
                    // of 4, sample 8 of 16 and r1 = 0.5 give 0.25 + 8/64 + 0.5/64 = 0.3828, or
                    // 382.8 on a terrain 1000 wide. The interpolated height is used unscaled.
                    const float nx = float(px) / float(patches) + float(x) * step + r1 * step;
                    const float nz = float(py) / float(patches) + float(y) * step + r2 * step;
                    const Vector3f base(nx * terrainSize.x, heightmap.GetInterpolatedHeight(nx, nz),
                                        nz * terrainSize.z);
                    // Smooth noise over the terrain position, so objects close together look
                    // alike. The one value drives both colour and size: towards 1 means the
                    // healthy colour and the maximum size.
                    const float healthy =
                        PerlinNoise::NoiseNormalized(base.x * prototype.noiseSpread, base.z * prototype.noiseSpread);
                    const float dry = 1.0f - healthy;
                    const ColorRGBAf blend(prototype.healthyColor.r * healthy + prototype.dryColor.r * dry,
                                           prototype.healthyColor.g * healthy + prototype.dryColor.g * dry,
                                           prototype.healthyColor.b * healthy + prototype.dryColor.b * dry,
                                           prototype.healthyColor.a * healthy + prototype.dryColor.a * dry);
                    const ColorRGBA32 tint = ToColor32(blend);
                    Vector3f* outPositions = positions.data() + vertexCursor;
                    Vector3f* outNormals = normals.data() + vertexCursor;
                    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
                    if (billboards)
                    {
                        const float halfWidth =
                            prototype.minWidth * 0.5f + (prototype.maxWidth - prototype.minWidth) * 0.5f * healthy;
                        const float height =
                            prototype.minHeight + (prototype.maxHeight - prototype.minHeight) * healthy;
                        largestHalfWidth = std::max(largestHalfWidth, halfWidth);
                        largestHeight = std::max(largestHeight, height);
                        // All vertices of a billboard sit at its base, and the tangent's x and y
                        // carry the offset of each corner. Vertices past the fourth, which a mesh
                        // prototype can bring, get no offset.
                        const Vector4f corners[4] = {{-halfWidth, 0.0f, 0.0f, 0.0f},
                                                     {-halfWidth, height, 0.0f, 0.0f},
                                                     {halfWidth, height, 0.0f, 0.0f},
                                                     {halfWidth, 0.0f, 0.0f, 0.0f}};
                        for (int32_t v = 0; v < n; ++v)
                        {
                            outPositions[v] = base;
                            tangents[size_t(vertexCursor + v)] = v < 4 ? corners[v] : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
                        }
                    }
                    else
                    {
                        // The quaternion (0, sin a, 0, cos a) turns by 2a about the y axis, so
                        // angles up to pi cover the full circle: a = pi/2 is a half turn.
                        const float turn = RandomFraction(m_Random) * float(M_PI);
                        rotation = Quaternionf(0.0f, std::sin(turn), 0.0f, std::cos(turn));
                        const float width = dry * prototype.minWidth + healthy * prototype.maxWidth;
                        const float height = dry * prototype.minHeight + healthy * prototype.maxHeight;
                        // x and z share the width, and scaling comes before the turn, so the
                        // object keeps its proportions whichever way it faces.
                        const Vector3f scale(width, height, width);
                        for (int32_t v = 0; v < n; ++v)
                            outPositions[v] =
                                base + RotateVectorByQuat(rotation, Scale(prototype.vertices[size_t(v)], scale));
                    }
                    for (int32_t v = 0; v < n; ++v)
                    {
                        uvs[size_t(vertexCursor + v)] = prototype.uvs[size_t(v)];
                        // The second UV set holds the object's place on the terrain, the same for
                        // its every vertex.
                        placements[size_t(vertexCursor + v)] = Vector2f(nx, nz);
                    }
                    ModulateDetailColors(prototype.colors, colors.data() + vertexCursor, tint);
                    if (renderMode == kDetailMeshLit)
                    {
                        // Lit meshes keep their own normals, turned along with the object; the
                        // other modes take the terrain's normal at the base for the whole object.
                        for (int32_t v = 0; v < n; ++v)
                            outNormals[v] = RotateVectorByQuat(rotation, prototype.normals[size_t(v)]);
                    }
                    else
                    {
                        const Vector3f terrainNormal = heightmap.GetInterpolatedNormal(nx, nz);
                        for (int32_t v = 0; v < n; ++v)
                            outNormals[v] = terrainNormal;
                    }
                    // Prototype indices count from 0, so they are shifted by the object's first
                    // vertex. The cursors may move on only after this.
                    for (int32_t t = 0; t < triangleIndices; ++t)
                        indices[size_t(indexCursor + t)] =
                            uint32_t(prototype.triangles[size_t(t)]) + uint32_t(vertexCursor);
                    vertexCursor += n;
                    indexCursor += triangleIndices;
                }
            }
    }
    // Objects can fall short of the reservation, so only the filled front of the arrays is handed
    // over.
    const uint32_t written = uint32_t(vertexCursor);
    mesh.Clear(false);
    mesh.SetVertices(positions.data(), written);
    mesh.SetNormals(normals.data(), written);
    mesh.SetColors32(colors.data(), written);
    mesh.SetUVs(0, &uvs[0].x, 2, written);
    mesh.SetUVs(1, &placements[0].x, 2, written);
    if (billboards)
        mesh.SetTangents(tangents.data(), written);
    mesh.SetTriangles(indices.data(), uint32_t(indexCursor), 0);
    mesh.RecalculateBounds();
    if (billboards)
    {
        // The quads open up only in the vertex shader: the box makes room for them.
        const float tallest = largestHeight;
        // Sideways the room is at least the height, enough even for a quad tipped flat.
        const float widest = std::max(tallest, largestHalfWidth);
        AABB bounds = mesh.GetLocalAABB();
        // Raising the centre and the half-height by the same amount leaves the bottom where it was
        // and lifts the top by the full height: for a tallest quad of 2, both grow by 1 and the
        // top rises by 2.
        bounds.m_Center.y += tallest * 0.5f;
        bounds.m_Extent += Vector3f(widest, tallest * 0.5f, widest);
        mesh.SetBounds(bounds);
    }
}
