/*
 * Builds very small lighting scenes from hand-made byte streams, sends them through an update
 * manager and compares the committed pixels and probe coefficients with values worked out by hand.
 * The stream helpers lay out serialised data, the scene class reads it into objects and queues
 * them on a manager, and SolveAndCommit steps that manager until the results can be read. Scenes
 * are declared before their managers, so a manager is gone before the buffers and probe output it
 * was given. Some tests skip the manager and call the material, albedo or allocator functions
 * directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "Host/GIKit/KitTestSupport.h"

namespace gikit::testing
{
namespace
{
// The second word is the complement of the first, so distinct values give distinct GUIDs and even
// Guid(0) is not all zero. Guid(1) is the words 1 and 0xFFFFFFFFFFFFFFFE.
Hash128 Guid(uint64_t value)
{
    Hash128 guid;
    guid.u64[0] = value;
    guid.u64[1] = ~value;
    return guid;
}

// Commands find their target by these GUIDs. The core, the input workspace and the material data
// all carry kSystemGuid, so they describe one system; tests use other values, such as Guid(77),
// for something that does not exist.
const Hash128 kSystemGuid = Guid(1);
const Hash128 kEnvironmentGuid = Guid(2);
const Hash128 kProbeSetGuid = Guid(3);
const Hash128 kMaterialGuid = Guid(4);

// The fields are written back to back, so their order and widths are the format. There is one
// 32-bit point index per output texel, but the count is not checked against width x height here,
// which lets a test build a core with a short or out-of-range list.
std::vector<uint8_t> SystemCoreStream(int32_t width, int32_t height, int32_t flags, int32_t pointCount,
                                      const std::vector<uint32_t>& indices, uint32_t version = kRadSystemCoreVersion)
{
    StreamWriter writer;
    writer.Put(kGeoMagic).Put(version).Put(kSystemGuid).Put(width).Put(height).Put(flags).Put(pointCount).PutZeros(16);
    // The second block has four bytes of content, so the reader has to step over a filled block
    // before it meets the two empty ones.
    uint32_t skipped = 7;
    writer.PutBlock(indices.data(), int32_t(indices.size() * 4)).PutBlock(&skipped, 4).PutEmptyBlock().PutEmptyBlock();
    return writer.Take();
}

// The points are written as raw memory, so the layout of InputPoint is also the layout in the
// stream. Block lengths are in bytes, not in points.
std::vector<uint8_t> InputWorkspaceStream(const std::vector<InputPoint>& points)
{
    StreamWriter writer;
    writer.Put(kGeoMagic).Put(kInputWorkspaceVersion).Put(kSystemGuid);
    writer.PutBlock(points.data(), int32_t(points.size() * sizeof(InputPoint)));
    for (int i = 0; i < 4; ++i)
        writer.PutEmptyBlock();
    return writer.Take();
}

// Entry k is the material of point k, so callers pass as many GUIDs as the workspace has points.
// The list sits between two empty blocks, and moving it would change which block is read as
// materials.
std::vector<uint8_t> MaterialDataStream(const std::vector<Hash128>& materials)
{
    StreamWriter writer;
    writer.Put(kGeoMagic).Put(kMaterialDataVersion).Put(kSystemGuid).PutEmptyBlock();
    writer.PutBlock(materials.data(), int32_t(materials.size() * sizeof(Hash128))).PutEmptyBlock();
    return writer.Take();
}

// Only the probe count varies. AllocateProbeSet is later asked for the same number of probes, and
// a different number is refused.
std::vector<uint8_t> ProbeSetCoreStream(int32_t probeCount)
{
    StreamWriter writer;
    writer.Put(kGeoMagic).Put(kRadProbeSetCoreVersion).Put(kProbeSetGuid).Put(probeCount).PutZeros(108);
    for (int i = 0; i < 6; ++i)
        writer.PutEmptyBlock();
    return writer.Take();
}

// Environment faces of 2 x 2 texels, face f of value faceValues[f].
std::vector<float> EnvironmentTexels(const float (&faceValues)[6])
{
    // Four floats per texel and four texels per face give 6 x 4 x 4 = 96 floats, face after face.
    // Face 2 is +Y, which is why the scene's sky sets only the third value.
    std::vector<float> texels;
    for (float value : faceValues)
        for (int t = 0; t < 4; ++t)
            texels.insert(texels.end(), {value, value, value, 1.0f});
    return texels;
}

// Two points at (0, 0, 0) and (1, 0, 0) facing +Y that see each other fully, an output of
// 4 x 2 texels mapped to points 0, 0, 1, 1 per row, albedo 128 / 255 and a sky lit from +Y only.
class TwoPointScene
{
public:
    // With flags 1 the system also gets the directional output, so one solve makes two commits
    // instead of one. The normal given here replaces that of point 0 only; point 1 keeps facing
    // +Y.
    explicit TwoPointScene(int32_t flags = 0, const std::array<float, 3>& firstNormal = {0, 1, 0})
    {
        // The u values are the texel centres of a 2 x 1 image: 0.25 x 2 = 0.5 falls in texel 0 and
        // 0.75 x 2 = 1.5 in texel 1, so each point has a texel of its own.
        points = {{{0, 0, 0}, {firstNormal[0], firstNormal[1], firstNormal[2]}, 0.25f, 0.5f},
                  {{1, 0, 0}, {0, 1, 0}, 0.75f, 0.5f}};
        core = ReadFrom<RadSystemCore>(SystemCoreStream(4, 2, flags, 2, {0, 0, 1, 1, 0, 0, 1, 1}), ReadRadSystemCore);
        workspace = ReadFrom<InputWorkspace>(InputWorkspaceStream(points), ReadInputWorkspace);
        materialData = ReadFrom<ClusterAlbedoWorkspaceMaterialData>(MaterialDataStream({kMaterialGuid, kMaterialGuid}),
                                                                    ReadClusterAlbedoWorkspaceMaterialData);
        probeCore = ReadFrom<RadProbeSetCore>(ProbeSetCoreStream(1), ReadRadProbeSetCore);
    }
    // Objects read from streams go back through ReleaseDataObject and GeoAlloc blocks through
    // GeoFree, so the two kinds must not be swapped. The three material buffers are still null
    // when BuildMaterials was not called.
    ~TwoPointScene()
    {
        GeoFree(dynamicWorkspace);
        GeoFree(albedo);
        GeoFree(emissive);
        ReleaseDataObject(core);
        ReleaseDataObject(workspace);
        ReleaseDataObject(materialData);
        ReleaseDataObject(probeCore);
    }

    // Builds the albedo and emission buffers from 2 x 1 images.
    void BuildMaterials(const uint8_t (&albedoTexels)[8], const uint8_t (&emissionTexels)[8])
    {
        // Each object is built in a block whose size comes from the matching Calc function. The
        // pointer returned here is the one later given to GeoFree.
        dynamicWorkspace = CreateDynamicMaterialWorkspace(
            materialData, workspace, GeoAlloc(CalcDynamicMaterialWorkspaceSize(materialData, workspace)));
        albedo = CreateAlbedoBuffer(core, GeoAlloc(CalcAlbedoBufferSize(core)));
        emissive = CreateEmissiveBuffer(core, GeoAlloc(CalcEmissiveBufferSize(core)));
        ASSERT_NE(dynamicWorkspace, nullptr);
        ASSERT_NE(albedo, nullptr);
        ASSERT_NE(emissive, nullptr);
        // The image is two texels wide and one high, with rows of 2 x 4 = 8 bytes.
        ASSERT_TRUE(InitialiseAlbedoBufferFromTexture(dynamicWorkspace, {albedoTexels, 2, 1, 8}, albedo));
        // The colour is multiplied by alpha / 255 and by the 97 passed here, so a red of 255 at
        // alpha 51 emits 1 x 0.2 x 97 = 19.4.
        ASSERT_TRUE(InitialiseEmissiveBufferFromTexture(dynamicWorkspace, {emissionTexels, 2, 1, 8}, 97.0f, emissive));
    }

    // Allocates and adds the system (and a probe at (0, 1, 0)), lit by the sky with +Y at 1.
    PixelSystem* AddTo(MultithreadCpuUpdateManager& manager)
    {
        // The visibility size has to be the square of the point count, here 2 x 2 = 4 bytes;
        // otherwise no system comes back and this method returns null.
        auto* system = static_cast<PixelSystem*>(
            manager.AllocateSystem(core, workspace, visibility, sizeof visibility));
        if (!system)
            return nullptr;
        EXPECT_TRUE(manager.EnqueueAddSystem(system));
        // The settings name the system by GUID, so they are queued after the command that adds it.
        // They take effect when the worker runs them, which is why SolveAndCommit begins with a
        // flush.
        manager.EnqueueSetSystemEnvironment(kSystemGuid, kEnvironmentGuid);
        if (albedo)
        {
            EXPECT_TRUE(manager.EnqueueSetSystemAlbedoData(kSystemGuid, {.albedo = albedo, .emissive = emissive, .flags = 1}));
        }
        std::vector<float> sky = EnvironmentTexels({0, 0, 1, 0, 0, 0});
        EXPECT_TRUE(manager.EnqueueUpdateEnvironment(kEnvironmentGuid, 2, sky.data()));
        const float probePosition[4] = {0, 1, 0, 0};
        // Positions take four floats per probe. The results are written to probeOutput inside the
        // scene, so the scene has to outlive the manager.
        ProbeSet* probeSet = manager.AllocateProbeSet(probeCore, probePosition, 1, probeOutput);
        EXPECT_TRUE(manager.EnqueueAddProbeSet(probeSet));
        manager.EnqueueSetProbeSetEnvironment(kProbeSetGuid, kEnvironmentGuid);
        return system;
    }

    std::vector<InputPoint> points;
    RadSystemCore* core = nullptr;
    InputWorkspace* workspace = nullptr;
    ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    RadProbeSetCore* probeCore = nullptr;
    DynamicMaterialWorkspace* dynamicWorkspace = nullptr;
    AlbedoBuffer* albedo = nullptr;
    EmissiveBuffer* emissive = nullptr;
    // One byte per pair of points, 255 for full sight. The diagonal is 0, so a point gathers no
    // bounce from itself, and the two points light only each other.
    uint8_t visibility[4] = {0, 255, 255, 0};
    // Nine second-order spherical harmonics coefficients for each of three colour channels.
    float probeOutput[27] = {};
};

constexpr uint8_t kGreyAlbedo[8] = {128, 128, 128, 255, 128, 128, 128, 255};
constexpr uint8_t kNoEmission[8] = {};

// The direction is the way the light travels, here straight down. Expected probe values therefore
// use the opposite vector, (0, 1, 0), which points towards the light.
LightRecord DirectionalLight(const Hash128& guid, float intensity)
{
    LightRecord light;
    light.type = kLightTypeDirectional;
    light.direction = Vector3f(0, -1, 0);
    light.colour = ColorRGBAf{intensity, intensity, intensity, 1};
    light.guid = guid;
    return light;
}

// Solves once: the first update starts the solve, the second commits it.
void SolveAndCommit(MultithreadCpuUpdateManager& manager)
{
    // The first flush applies the queued commands, so the solve that follows sees them all. The
    // second waits for that solve to finish, since an update during a running solve commits
    // nothing. The last leaves the manager idle, so the test can read pixels and probe output.
    manager.FlushAndWait();
    manager.Update();
    manager.FlushAndWait();
    manager.Update();
    manager.FlushAndWait();
}

// The count is in texels, not bytes: eight RGBA texels fill the 4 x 2 output with 32 bytes.
std::vector<uint8_t> Repeated(std::initializer_list<uint8_t> texel, int count)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes.insert(bytes.end(), texel);
    return bytes;
}

using UpdateManagerTest = KitTest;

TEST_F(UpdateManagerTest, TwoPointsGatherTheirNeighboursBounceInRgbm)
{
    TwoPointScene scene;
    scene.BuildMaterials(kGreyAlbedo, kNoEmission);
    {
        PixelManager manager({}, 4, 2);
        PixelSystem* system = scene.AddTo(manager);
        ASSERT_NE(system, nullptr);
        SolveAndCommit(manager);
        // S = 1, R = 128 / 255, I = 1 + R / 2: alpha ceil(I x 51) = 64, rgb round(I x 13005 / 64).
        EXPECT_EQ(system->textures[kIrradianceOutput]->pixels, Repeated({254, 254, 254, 64}, 8));
        EXPECT_EQ(system->commitCount, 1);
        SphericalHarmonicsL2 expected;
        // Only one of the six faces is lit, at 1, so the ambient term is their mean, 1 / 6. The
        // probe expects sky and direct light only, with no bounce from the points.
        expected.AddAmbient(ColorRGBAf{1.0f / 6, 1.0f / 6, 1.0f / 6, 1});
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(scene.probeOutput[i], expected.sh[i], 1e-6) << i;

        manager.EnqueueCommand(std::make_unique<UpdateLightCommandGeneric>(DirectionalLight(Guid(9), 1.0f)));
        SolveAndCommit(manager);
        // The light doubles the bounce: I = 1 + R: alpha 77.
        EXPECT_EQ(system->textures[kIrradianceOutput]->pixels, Repeated({254, 254, 254, 77}, 8));
        // Added on top of the ambient term, because the new light joins the sky instead of
        // replacing it.
        expected.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf{1, 1, 1, 1});
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(scene.probeOutput[i], expected.sh[i], 1e-6) << i;
    }
    // The manager released its system and probe set; the scene releases the rest.
}

// The record's reserved words and flags pass through to the stand-in, which reads only the
// buffers: another record of the same buffers solves to the same bytes.
TEST_F(UpdateManagerTest, OnlyTheAlbedoRecordsBuffersReachTheSolve)
{
    TwoPointScene scene;
    scene.BuildMaterials(kGreyAlbedo, kNoEmission);
    PixelManager manager({}, 4, 2);
    PixelSystem* system = scene.AddTo(manager);
    ASSERT_NE(system, nullptr);
    SolveAndCommit(manager);
    const std::vector<uint8_t> solved = system->textures[kIrradianceOutput]->pixels;
    EXPECT_EQ(solved, Repeated({254, 254, 254, 64}, 8));
    // The equal pixels below would also hold if nothing had been solved. The commit count tells
    // the two apart: setting the record again must start a solve even though the buffers are the
    // same.
    const int32_t commits = system->commitCount;
    EXPECT_TRUE(manager.EnqueueSetSystemAlbedoData(
        kSystemGuid, {.reserved = {5, 6}, .albedo = scene.albedo, .emissive = scene.emissive, .flags = 7}));
    SolveAndCommit(manager);
    EXPECT_EQ(system->commitCount, commits + 1) << "solved again";
    EXPECT_EQ(system->textures[kIrradianceOutput]->pixels, solved);
}

// The copy command hands over what each point received in the last solve (sky and direct light,
// before the bounce); the debug points read the workspace's points with it.
TEST_F(UpdateManagerTest, TheInputLightingCopyHoldsWhatEachPointReceived)
{
    TwoPointScene scene;
    scene.BuildMaterials(kGreyAlbedo, kNoEmission);
    PixelManager manager({}, 4, 2);
    ASSERT_NE(scene.AddTo(manager), nullptr);
    manager.EnqueueCommand(std::make_unique<UpdateLightCommandGeneric>(DirectionalLight(Guid(9), 0.5f)));
    SolveAndCommit(manager);

    // A non-null start value shows that the command itself wrote the null for the unknown system.
    // The worker fills the pointer, so it is read only after a flush.
    InputLightingBuffer* lighting = reinterpret_cast<InputLightingBuffer*>(uintptr_t(1));
    manager.EnqueueCopyInputLightingBufferInfo(Guid(77), &lighting);
    manager.FlushAndWait();
    EXPECT_EQ(lighting, nullptr) << "no such system";
    manager.EnqueueCopyInputLightingBufferInfo(kSystemGuid, &lighting);
    manager.FlushAndWait();
    ASSERT_NE(lighting, nullptr);
    ASSERT_EQ(lighting->pointCount, 2);
    ASSERT_EQ(GetNumberOfPointsInInputWorkspace(scene.workspace), 2);
    for (int32_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        // Sky 1 from +Y, the light 0.5 straight down.
        ColorRGBAf colour;
        ASSERT_TRUE(GetInputWorkspaceLitDebugPoint(scene.workspace, k, lighting, colour));
        // The sky's 1 plus the light's 0.5. If the neighbour's bounce were included, the value
        // would be 1.5 + 0.502 x 1.5 / 2, about 1.88.
        EXPECT_EQ(colour, ColorRGBAf(1.5f, 1.5f, 1.5f, 1.0f));
        InputWorkspaceDebugPoint point;
        ASSERT_TRUE(GetInputWorkspaceDebugPoint(scene.workspace, k, point));
        EXPECT_EQ(point.pointIndex, uint32_t(k));
        EXPECT_EQ(point.position[0], float(k));
        EXPECT_EQ(point.position[1], 0.0f);
        EXPECT_EQ(point.position[3], 1.0f);
        float u = 0.0f, v = 0.0f;
        // The first two words hold the bits of the floats u and v. Copying the bytes recovers
        // them, where a numeric conversion would give other values.
        std::memcpy(&u, &point.words[0], 4);
        std::memcpy(&v, &point.words[1], 4);
        EXPECT_EQ(u, scene.points[size_t(k)].u);
        EXPECT_EQ(v, 0.5f);
    }
    ColorRGBAf unused;
    InputWorkspaceDebugPoint point;
    // An index equal to the point count, a negative index and missing lighting are each refused. A
    // null workspace reports -1 points, which keeps it distinct from an empty one.
    EXPECT_FALSE(GetInputWorkspaceLitDebugPoint(scene.workspace, 2, lighting, unused));
    EXPECT_FALSE(GetInputWorkspaceLitDebugPoint(scene.workspace, 0, nullptr, unused));
    EXPECT_FALSE(GetInputWorkspaceDebugPoint(scene.workspace, -1, point));
    EXPECT_EQ(GetNumberOfPointsInInputWorkspace(nullptr), -1);
    // The copy belongs to the caller, who has to release it.
    ReleaseInputLightingBuffer(lighting);
}

TEST_F(UpdateManagerTest, ScalesEmissionAndDirectionalOutputFollowTheRules)
{
    TwoPointScene scene(1);
    // Point 1 emits (255, 0, 0) at alpha 51: 97 / 5 in red.
    const uint8_t emission[8] = {0, 0, 0, 0, 255, 0, 0, 51};
    scene.BuildMaterials(kGreyAlbedo, emission);
    PixelManager manager({}, 4, 2);
    PixelSystem* system = scene.AddTo(manager);
    ASSERT_NE(system, nullptr);
    // In the prediction below, the 2.0 multiplies the final output and the 0.5 multiplies the
    // light reflected by the albedo. Emission is not touched by the 0.5.
    manager.EnqueueSetWorkerProperties({2, 2.0f, 0.5f});
    SolveAndCommit(manager);

    // Predicted in the solver's order: R = 0.5 a S + e, I = S + R_other / 2, output 2 I.
    const float a = 128.0f / 255.0f;
    const float e = 1.0f * (51.0f / 255.0f) * 97.0f;
    const float bounce0 = 0.5f * a * 1.0f;
    // Only the red channel of point 1 emits, so its red is about 0.251 + 19.4 = 19.65, while the
    // others equal the plain bounce of point 0.
    const float bounce1[3] = {0.5f * a * 1.0f + e, 0.5f * a * 1.0f, 0.5f * a * 1.0f};
    // Alpha comes from the largest channel and is rounded up. As 13005 is 51 x 255, that keeps the
    // rgb values within 255 until alpha itself reaches its cap; beyond that the channels are
    // clamped too.
    auto rgbm = [](const float (&c)[3]) {
        double m = std::max({double(c[0]), double(c[1]), double(c[2])});
        double alpha = std::min(255.0, std::ceil(m * 51));
        std::vector<uint8_t> texel;
        for (float channel : c)
            texel.push_back(uint8_t(std::min(255.0, std::round(channel * 13005.0 / alpha))));
        texel.push_back(uint8_t(alpha));
        return texel;
    };
    float irradiance0[3], irradiance1[3];
    for (int c = 0; c < 3; ++c)
    {
        // The indices are crossed because each point receives the other's bounce. Point 0 reaches
        // 2 x (1 + 9.83) = 21.65 in red, far above the 5 that alpha 255 can carry, so red and
        // alpha are both 255. Point 1 gets 2.251, which gives alpha 115.
        irradiance0[c] = 2.0f * (1.0f + 0.5f * bounce1[c]);
        irradiance1[c] = 2.0f * (1.0f + 0.5f * bounce0);
    }
    std::vector<uint8_t> texel0 = rgbm(irradiance0), texel1 = rgbm(irradiance1), expected;
    for (int row = 0; row < 2; ++row)
        for (const auto* texel : {&texel0, &texel0, &texel1, &texel1})
            expected.insert(expected.end(), texel->begin(), texel->end());
    EXPECT_EQ(system->textures[kIrradianceOutput]->pixels, expected);
    EXPECT_EQ(texel0[3], 255) << "the emitter's neighbour saturates the multiplier";
    // Normal (0, 1, 0) -> (128, 255, 128).
    EXPECT_EQ(system->textures[kDirectionalOutput]->pixels, Repeated({128, 255, 128, 255}, 8));
    EXPECT_EQ(system->commitCount, 2);
}

// A NaN irradiance channel encodes as 0 beside finite ones, which keep the bytes of a solve
// without it; for each channel.
TEST_F(UpdateManagerTest, ANanIrradianceChannelEncodesAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<uint8_t> finite;
    {
        // The reference uses the same light as the NaN runs, so the two differ in one channel
        // only. The scene and manager are rebuilt for each run, so no light carries over.
        TwoPointScene scene;
        scene.BuildMaterials(kGreyAlbedo, kNoEmission);
        PixelManager manager({}, 4, 2);
        PixelSystem* system = scene.AddTo(manager);
        ASSERT_NE(system, nullptr);
        manager.EnqueueCommand(std::make_unique<UpdateLightCommandGeneric>(DirectionalLight(Guid(9), 1.0f)));
        SolveAndCommit(manager);
        finite = system->textures[kIrradianceOutput]->pixels;
        ASSERT_EQ(finite, Repeated({254, 254, 254, 77}, 8));
    }
    for (int channel = 0; channel < 3; ++channel)
    {
        SCOPED_TRACE(channel);
        TwoPointScene scene;
        scene.BuildMaterials(kGreyAlbedo, kNoEmission);
        PixelManager manager({}, 4, 2);
        PixelSystem* system = scene.AddTo(manager);
        ASSERT_NE(system, nullptr);
        LightRecord light = DirectionalLight(Guid(9), 1.0f);
        (channel == 0 ? light.colour.r : channel == 1 ? light.colour.g : light.colour.b) = nan;
        manager.EnqueueCommand(std::make_unique<UpdateLightCommandGeneric>(light));
        SolveAndCommit(manager);
        // Alpha must stay 77: the NaN may not disturb the choice of the largest channel, and the
        // two finite channels still hold the same maximum.
        std::vector<uint8_t> expected = finite;
        for (size_t texel = 0; texel < 8; ++texel)
            expected[texel * 4 + size_t(channel)] = 0;
        EXPECT_EQ(system->textures[kIrradianceOutput]->pixels, expected);
    }
}

// A NaN component of a point's normal reads as 0 in the directional output.
TEST_F(UpdateManagerTest, ANanNormalComponentEncodesAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::array<float, 3> normal;
        std::array<uint8_t, 3> bytes;
    };
    // Components map from -1, 0 and 1 to 0, 128 and 255. A NaN has to give 128, the byte of a zero
    // component, and leave the other two components as they are.
    const Case cases[] = {
        {{nan, 1, 0}, {128, 255, 128}},
        {{0, nan, -1}, {128, 128, 0}},
        {{1, 0, nan}, {255, 128, 128}},
        {{nan, nan, nan}, {128, 128, 128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.normal[0] << ", " << c.normal[1] << ", " << c.normal[2]);
        // The directional output exists only with flags 1. It is the only output compared here;
        // the irradiance of a point with such a normal is left unchecked.
        TwoPointScene scene(1, c.normal);
        scene.BuildMaterials(kGreyAlbedo, kNoEmission);
        PixelManager manager({}, 4, 2);
        PixelSystem* system = scene.AddTo(manager);
        ASSERT_NE(system, nullptr);
        SolveAndCommit(manager);
        // Texels 0, 1, 4, 5 map to point 0; the others to point 1 of normal (0, 1, 0).
        const std::vector<uint8_t> first{c.bytes[0], c.bytes[1], c.bytes[2], 255}, second{128, 255, 128, 255};
        std::vector<uint8_t> expected;
        for (int row = 0; row < 2; ++row)
            for (const auto* texel : {&first, &first, &second, &second})
                expected.insert(expected.end(), texel->begin(), texel->end());
        ASSERT_NE(system->textures[kDirectionalOutput], nullptr);
        EXPECT_EQ(system->textures[kDirectionalOutput]->pixels, expected);
    }
}

TEST_F(UpdateManagerTest, AlbedoSamplesTheTexelUnderEachPointClamped)
{
    // Texel x of the 2 x 2 image has red 10 + x, texel row y green 20 + y.
    const uint8_t image[16] = {10, 20, 0, 255, 11, 20, 0, 255, 10, 21, 0, 255, 11, 21, 0, 255};
    struct Case
    {
        float u, v;
        uint8_t red, green;
    };
    // The coordinate times the image size is rounded down and then clamped. For example, 0.49 x 2
    // = 0.98 gives texel 0 and 0.5 x 2 = 1 gives texel 1, while 1.0 x 2 = 2 and 7 x 2 = 14 are
    // held at 1 and negative values at 0.
    const Case cases[] = {{-0.5f, 0.2f, 10, 20}, {0.0f, 0.0f, 10, 20}, {0.49f, 0.5f, 10, 21},
                          {0.5f, 0.99f, 11, 21}, {1.0f, 1.0f, 11, 21}, {7.0f, -3.0f, 11, 20}};
    std::vector<InputPoint> points;
    for (const Case& c : cases)
        points.push_back({{0, 0, 0}, {0, 1, 0}, c.u, c.v});
    auto* workspace = ReadFrom<InputWorkspace>(InputWorkspaceStream(points), ReadInputWorkspace);
    auto* materials = ReadFrom<ClusterAlbedoWorkspaceMaterialData>(
        MaterialDataStream(std::vector<Hash128>(points.size(), kMaterialGuid)), ReadClusterAlbedoWorkspaceMaterialData);
    auto* core = ReadFrom<RadSystemCore>(SystemCoreStream(6, 3, 0, int32_t(points.size()), std::vector<uint32_t>(18, 0)),
                                         ReadRadSystemCore);
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(materials, nullptr);
    ASSERT_NE(core, nullptr);
    int32_t width = 0, height = 0;
    // Level 1 halves each side and rounds down, so 6 x 3 becomes 3 x 1.
    ASSERT_TRUE(GetTextureSize(core, 1, width, height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(3, 1));
    // The vectors provide the memory for the workspace and the albedo buffer, so they must stay
    // alive while those objects are used, and GeoFree is not called on them.
    std::vector<uint8_t> workspaceMemory(CalcDynamicMaterialWorkspaceSize(materials, workspace));
    std::vector<float> albedoMemory(CalcAlbedoBufferSize(core) / sizeof(float));
    DynamicMaterialWorkspace* dynamicWorkspace =
        CreateDynamicMaterialWorkspace(materials, workspace, workspaceMemory.data());
    AlbedoBuffer* albedo = CreateAlbedoBuffer(core, albedoMemory.data());
    ASSERT_TRUE(InitialiseAlbedoBufferFromTexture(dynamicWorkspace, {image, 2, 2, 8}, albedo));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(albedo->Colours()[i * 3], float(cases[i].red) / 255.0f) << i;
        EXPECT_EQ(albedo->Colours()[i * 3 + 1], float(cases[i].green) / 255.0f) << i;
    }
    // Two texels need 2 x 4 = 8 bytes per row, so a row step of 4 is refused.
    EXPECT_FALSE(InitialiseAlbedoBufferFromTexture(dynamicWorkspace, {image, 2, 2, 4}, albedo)) << "rows overlap";
    ReleaseDataObject(workspace);
    ReleaseDataObject(materials);
    ReleaseDataObject(core);
}

TEST_F(UpdateManagerTest, ADynamicMaterialEmitsItsColour)
{
    TwoPointScene scene;
    scene.BuildMaterials(kGreyAlbedo, kNoEmission);
    // A colour can be set only after the material was made dynamic, and a GUID that no point uses
    // cannot be made dynamic.
    ASSERT_FALSE(SetMaterialEmissiveColour(scene.dynamicWorkspace, kMaterialGuid, kAllGuids, kAllGuids, {1, 1, 1, 1}));
    ASSERT_FALSE(InitialiseMaterialEmissiveAsDynamic(scene.dynamicWorkspace, Guid(77), kAllGuids, kAllGuids));
    ASSERT_TRUE(InitialiseMaterialEmissiveAsDynamic(scene.dynamicWorkspace, kMaterialGuid, kAllGuids, kAllGuids));
    ASSERT_TRUE(SetMaterialEmissiveColour(scene.dynamicWorkspace, kMaterialGuid, kAllGuids, kAllGuids,
                                          {0.25f, 0.5f, 1.0f, 1}));
    // The new colour reaches the solver's buffer through this call. Both points share the
    // material, so both receive the colour, and it arrives unscaled, without the 97 used for
    // textures.
    ASSERT_TRUE(UpdateEmissiveBuffer(scene.dynamicWorkspace, scene.emissive));
    EXPECT_EQ(std::vector<float>(scene.emissive->Colours(), scene.emissive->Colours() + 6),
              (std::vector<float>{0.25f, 0.5f, 1.0f, 0.25f, 0.5f, 1.0f}));
}

TEST_F(UpdateManagerTest, ThreadGroupsOfAnySizeWriteTheSameBytes)
{
    // 37 points on 13 x 3 texels: the last two texels have no point.
    RingScene scene(37, 13, 3);
    ASSERT_NE(scene.m_Core, nullptr);
    ASSERT_NE(scene.m_Workspace, nullptr);
    // Zero threads means a solve without a group, which serves as the reference. The solver dies
    // with the call, so the pixels are returned as copies.
    auto solve = [&](int threads) {
        RingScene::Solver solver(scene, threads);
        EXPECT_NE(solver.system, nullptr);
        solver.SolveAndCommit();
        if (threads > 0)
        {
            EXPECT_EQ(solver.group->startCount, 1);
        }
        return std::make_pair(solver.system->textures[0]->pixels, solver.system->textures[1]->pixels);
    };
    auto alone = solve(0);
    // 13 x 3 is 39 texels for 37 points, so the last two texels, 8 bytes, belong to no point.
    EXPECT_EQ(std::vector<uint8_t>(alone.first.end() - 8, alone.first.end()), std::vector<uint8_t>(8, 0))
        << "texels without a point stay black";
    // Guards the comparisons below, which would also pass if every solve wrote only black.
    EXPECT_NE(alone.first, std::vector<uint8_t>(alone.first.size(), 0));
    for (int threads : {1, 2, 4})
    {
        auto grouped = solve(threads);
        EXPECT_EQ(grouped.first, alone.first) << threads;
        EXPECT_EQ(grouped.second, alone.second) << threads;
    }
}

TEST_F(UpdateManagerTest, PointAndSpotLightsFallOffByTheTableAndTheCone)
{
    GILightFalloffTable falloff;
    // The table is initialised first and its samples are then overwritten with known values. The
    // array starts at sample 2, so samples[0] is the one farthest from the light and the values
    // fall as the distance shrinks, which makes a mix-up visible.
    InitialiseLightFalloffTable(falloff);
    for (int j = 0; j < 13; ++j)
        falloff.samples[j] = 0.9f - 0.05f * float(j); // sample 2 is 0.9, sample 3 is 0.85
    // The table is interpolated over the squared share of the range, so the sample distances are
    // squared too. A probe at sqrt(37.5) with range 10 has 37.5 / 100 = 0.375, and one at sqrt(80)
    // has 0.8.
    const double t2 = kFalloffSampleDistances[0] * double(kFalloffSampleDistances[0]);
    const double t3 = kFalloffSampleDistances[1] * double(kFalloffSampleDistances[1]);

    LightRecord point;
    point.type = kLightTypePoint;
    point.position = Vector3f(0, 0, 0);
    point.colour = ColorRGBAf{2, 1, 0.5f, 1};
    point.range = 10;
    point.falloff = &falloff;
    point.guid = Guid(30);
    LightRecord spot = point;
    spot.type = kLightTypeSpot;
    spot.direction = Vector3f(0, -1, 0);
    // With probes only 5 away, a range of 1000 leaves the distance falloff at 1, so the spot cases
    // measure the cone alone.
    spot.range = 1000;
    // These are full cone angles in radians, so the edges lie at half of them, 0.6 and 0.3 from
    // the axis.
    spot.outerAngle = 1.2f;
    spot.innerAngle = 0.6f;
    // Places a probe at the given distance from the light, tilted by the angle away from the
    // straight-down axis of the spot.
    auto below = [](float distance, float angle) {
        return Vector3f(distance * std::sin(angle), -distance * std::cos(angle), 0);
    };
    struct Case
    {
        const char* name;
        const LightRecord* light;
        Vector3f probe;
        double attenuation;
    };
    // Past sample 2 the value fades linearly to 0 at the full range. Between the cone's half
    // angles the fade is linear as well: at 0.45 it is 0.15 / 0.3 = 0.5.
    const Case cases[] = {
        {"nearer than the nearest sample", &point, Vector3f(0.5f, 0, 0), 1.0},
        {"between samples 3 and 2", &point, Vector3f(0, std::sqrt(37.5f), 0),
         0.85 + (0.9 - 0.85) * (0.375 - t3) / (t2 - t3)},
        {"beyond sample 2", &point, Vector3f(0, 0, std::sqrt(80.0f)), 0.9 * (1 - (0.8 - t2) / (1 - t2))},
        {"at the range", &point, Vector3f(10, 0, 0), 0.0},
        {"inside half the inner angle", &spot, below(5, 0.1f), 1.0},
        {"between the half angles", &spot, below(5, 0.45f), (0.6 - 0.45) / (0.6 - 0.3)},
        {"outside half the outer angle", &spot, below(5, 0.7f), 0.0},
    };
    StreamWriter writer;
    writer.Put(kGeoMagic).Put(kRadProbeSetCoreVersion).Put(kProbeSetGuid).Put(int32_t(1)).PutZeros(108);
    for (int i = 0; i < 6; ++i)
        writer.PutEmptyBlock();
    RadProbeSetCore* core = ReadFrom<RadProbeSetCore>(writer.Take(), ReadRadProbeSetCore);
    ASSERT_NE(core, nullptr);
    for (const Case& c : cases)
    {
        // A new manager for each case, so the probe sees that case's light alone. No environment
        // is set, so the expected value has no ambient term.
        PixelManager manager({}, 1, 1);
        float output[27] = {};
        const float position[4] = {c.probe.x, c.probe.y, c.probe.z, 0};
        manager.EnqueueAddProbeSet(manager.AllocateProbeSet(core, position, 1, output));
        manager.EnqueueCommand(std::make_unique<UpdateLightCommandGeneric>(*c.light));
        SolveAndCommit(manager);
        SphericalHarmonicsL2 expected;
        Vector3f toLight = Normalize(c.light->position - c.probe);
        const float a = float(c.attenuation);
        expected.AddDirectionalLight(toLight, ColorRGBAf{2 * a, 1 * a, 0.5f * a, 1});
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(output[i], expected.sh[i], 1e-5) << c.name << " " << i;
    }
    ReleaseDataObject(core);
}

TEST_F(UpdateManagerTest, DataThatDisagreesGivesNoObject)
{
    TwoPointScene scene;
    PixelManager manager({}, 4, 2);
    uint8_t visibility[4] = {};
    // Two points need exactly 4 visibility bytes. Both 3 and 9, the square of a different point
    // count, are refused.
    EXPECT_EQ(manager.AllocateSystem(scene.core, scene.workspace, visibility, 3), nullptr);
    EXPECT_EQ(manager.AllocateSystem(scene.core, scene.workspace, visibility, 9), nullptr);
    EXPECT_EQ(manager.AllocateSystem(nullptr, scene.workspace, visibility, 4), nullptr);
    // A texel naming point 2 of two.
    auto* badIndices = ReadFrom<RadSystemCore>(SystemCoreStream(4, 2, 0, 2, {0, 0, 1, 2, 0, 0, 1, 1}), ReadRadSystemCore);
    // The reader accepts a core whose indices do not fit; the mismatch is found only when
    // AllocateSystem compares the parts. That is why the core must be non-null here and still give
    // no system.
    ASSERT_NE(badIndices, nullptr);
    EXPECT_EQ(manager.AllocateSystem(badIndices, scene.workspace, visibility, 4), nullptr);
    // Index block shorter than the output.
    auto* shortIndices = ReadFrom<RadSystemCore>(SystemCoreStream(4, 2, 0, 2, {0, 0, 1, 1}), ReadRadSystemCore);
    ASSERT_NE(shortIndices, nullptr);
    EXPECT_EQ(manager.AllocateSystem(shortIndices, scene.workspace, visibility, 4), nullptr);
    float output[54];
    const float positions[8] = {};
    // The core was written for one probe, so asking for two is refused.
    EXPECT_EQ(manager.AllocateProbeSet(scene.probeCore, positions, 2, output), nullptr);
    EXPECT_EQ(CalcDynamicMaterialWorkspaceSize(scene.materialData, nullptr), 0u);
    const float texels[4] = {};
    // The face size is checked at both ends, with 0 and 1025 refused, and a valid size still needs
    // texels.
    EXPECT_FALSE(manager.EnqueueUpdateEnvironment(kEnvironmentGuid, 0, texels));
    EXPECT_FALSE(manager.EnqueueUpdateEnvironment(kEnvironmentGuid, 1025, texels));
    EXPECT_FALSE(manager.EnqueueUpdateEnvironment(kEnvironmentGuid, 1, nullptr));
    EXPECT_FALSE(manager.EnqueueSetSystemAlbedoData(kSystemGuid, {.flags = 1}));
    ReleaseDataObject(badIndices);
    ReleaseDataObject(shortIndices);
}

TEST_F(UpdateManagerTest, RemovalsAndReleaseGiveBackEveryBlock)
{
    {
        TwoPointScene scene;
        scene.BuildMaterials(kGreyAlbedo, kNoEmission);
        // Taken after the scene is complete, so the later differences count only what the manager
        // and its objects allocate.
        const int64_t sceneBlocks = m_Allocator.GetBlockCount();
        SemaphoreThreadGroup group(2);
        UpdateManagerProperties properties;
        properties.threadGroup = &group;
        // The manager itself comes from GeoNew, so it is one of the counted blocks, and Release
        // gives it back.
        auto* manager = GeoNew<PixelManager>(properties, 4, 2);
        ASSERT_NE(scene.AddTo(*manager), nullptr);
        SolveAndCommit(*manager);
        // The manager, the system, its output texture and the probe set.
        EXPECT_EQ(m_Allocator.GetBlockCount(), sceneBlocks + 4);
        manager->EnqueueRemoveSystem(kSystemGuid);
        manager->EnqueueRemoveProbeSet(kProbeSetGuid);
        // Removals are queued like other commands, so the blocks are counted only after a flush.
        // The system takes its texture with it, so three of the four blocks go and the manager
        // remains.
        manager->FlushAndWait();
        EXPECT_EQ(m_Allocator.GetBlockCount(), sceneBlocks + 1);
        manager->Release();
        EXPECT_EQ(m_Allocator.GetBlockCount(), sceneBlocks);
    }
    // The scene's destructor has run by now, so its own blocks must be gone too.
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}

TEST_F(UpdateManagerTest, TheAllocatorCountsItsBlocksAndWantsInstalling)
{
    void* block = GeoAlloc(24, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(m_Allocator.GetBlockCount(), 1);
    GeoFree(block);
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
    // A request for zero bytes gives null. Without an installed allocator, a normal request gives
    // null as well.
    EXPECT_EQ(GeoAlloc(0), nullptr);
    SetGlobalAllocator(nullptr);
    EXPECT_EQ(GeoAlloc(16), nullptr);
}
} // namespace
} // namespace gikit::testing
