// The quad modes' vertices: corners and texture coordinates of billboards, flat and stretched
// quads, the size limits at a particle's depth, the texture sheet, the normals and the shared
// index list.
#include "Runtime/Particles/Rendering/ParticleQuads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Particles/ParticleRendererSettings.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
// Vertices come in runs of four, so particle i owns indices 4i to 4i + 3. For a billboard, 4i is
// the top left corner, 4i + 1 the top right and 4i + 3 the bottom left, which is why the checks
// below pick indices such as 1, 3, 7 and 11.
struct QuadsOf
{
    std::vector<ParticleVertex> vertices;
    const ParticleVertex& operator[](size_t i) const { return vertices[i]; }
};

// An orthographic view 1,000 wide: the default size limits leave the test's particles alone.
ParticleGeometryParams WideView(ParticleGeometryParams params = {})
{
    // The limits come from default settings here, whatever settings a test later gives to Write.
    // The default maximum of 0.5 in a view 1,000 wide allows half sizes up to 250.
    SetParticleSizeLimits(params, ParticleRenderSettings(), true, 1000.0f, 100.0f);
    return params;
}

// The particles of the buffer with the given sizes (red), seen through the params' camera, written
// in the settings' mode.
QuadsOf Write(const ParticleBuffer& buffer, const std::vector<float>& sizes, const ParticleRenderSettings& settings,
              ParticleGeometryParams params = WideView(), const std::vector<float>& frames = {})
{
    std::vector<ColorRGBA32> colors(buffer.GetParticleCount(), ColorRGBA32(255, 0, 0, 255));
    // Fills in the derived matrices, quad axes and normal terms that WriteQuads reads, so it has
    // to come first. It changes params, which arrive by value, so a test can pass the same set to
    // several calls.
    CompleteGeometryParams(params, settings);
    ParticleRenderData data;
    data.colors = colors.data();
    // These sizes stand in for what the render-time modules would deliver, so a test must give one
    // for each particle in the buffer.
    data.sizes = sizes.data();
    data.frames = frames.empty() ? nullptr : frames.data();
    QuadsOf quads;
    quads.vertices.resize(4 * buffer.GetParticleCount());
    WriteQuads(params, settings, buffer, data, quads.vertices.data());
    return quads;
}

// Adds a motionless particle and returns the same buffer, so that the call can stand inside the
// arguments of Write. Calling it again on one buffer adds another particle instead of replacing
// the first.
ParticleBuffer& OneParticle(ParticleBuffer& buffer, const Vector3f& position)
{
    PlaceParticle(buffer, position, Vector3f(0.0f, 0.0f, 0.0f));
    return buffer;
}


// A camera at the origin turned a quarter about y: it looks along -x.
ParticleGeometryParams TurnedCamera(Vector3f& right, Vector3f& up)
{
    // The quarter turn takes the camera's x axis to (0, 0, -1), leaves y as it is and takes z to
    // (1, 0, 0). The params need the opposite direction, world to camera, hence the inversion.
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetTR(Vector3f::zero, AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    ParticleGeometryParams params;
    InvertAffineMatrix(cameraToWorld, params.worldToCamera);
    right = cameraToWorld.GetAxisX();
    up = cameraToWorld.GetAxisY();
    return params;
}
} // namespace

TEST(ParticleQuads, AViewAlignedBillboardSpansRightAndUpOfTheCamera)
{
    Vector3f right, up;
    const ParticleGeometryParams params = WideView(TurnedCamera(right, up));
    const Vector3f centre(-5.0f, 1.0f, 0.0f);
    // Mode 7 is none of the four quad modes and has to give the same corners as a billboard.
    for (uint16_t mode : {uint16_t(kParticleRenderBillboard), uint16_t(7)})
    {
        ParticleBuffer buffer;
        ParticleRenderSettings settings;
        settings.renderMode = mode;
        settings.maxParticleSize = 100.0f;
        const QuadsOf quads = Write(OneParticle(buffer, centre), {2.0f}, settings, params);
        // Size 2 gives a half size of 1 along each camera axis. With right at (0, 0, -1) and up at
        // (0, 1, 0), the top left corner of the centre (-5, 1, 0) is (-5, 2, 1).
        ExpectVectorNear(quads[0].position, centre - right + up, "top left");
        ExpectVectorNear(quads[1].position, centre + right + up, "top right");
        ExpectVectorNear(quads[2].position, centre + right - up, "bottom right");
        ExpectVectorNear(quads[3].position, centre - right - up, "bottom left");
        const Vector2f uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(quads[size_t(k)].uv.x, uvs[k].x) << k;
            EXPECT_EQ(quads[size_t(k)].uv.y, uvs[k].y) << k;
            EXPECT_EQ(quads[size_t(k)].color, ColorRGBA32(255, 0, 0, 255));
            EXPECT_EQ(quads[size_t(k)].tangent.z, 0.0f) << "no sheet, no blend";
        }
    }
}

TEST(ParticleQuads, AHorizontalQuadHasItsCornersOneAlongTheFloorDiagonals)
{
    ParticleBuffer buffer;
    ParticleRenderSettings settings;
    settings.renderMode = kParticleRenderHorizontal;
    settings.maxParticleSize = 100.0f;
    ParticleGeometryParams params = WideView();
    // A world-to-camera offset of -5 in y means that the camera sits five units above the floor.
    params.worldToCamera.SetTranslate(Vector3f(0.0f, -5.0f, 0.0f));
    const Vector3f centre(2.0f, 0.0f, 3.0f);
    const QuadsOf quads = Write(OneParticle(buffer, centre), {2.0f}, settings, params);
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f offset = quads[size_t(k)].position - centre;
        // Size 2 puts each corner at distance 1 from the centre, so 0.707 along x and along z. The
        // sides are therefore 1.414 long, shorter than the 2 of a billboard of the same size.
        EXPECT_NEAR(Magnitude(offset), 1.0f, 1e-5f) << k;
        EXPECT_NEAR(offset.y, 0.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(offset.x), 0.70710677f, 1e-5f);
        EXPECT_NEAR(std::fabs(offset.z), 0.70710677f, 1e-5f);
        ExpectVectorNear(quads[size_t(k)].normal, Vector3f(0, 1, 0), "the floor quad faces up");
    }
}

TEST(ParticleQuads, SizesStayWithinTheirFractionsOfTheViewAtTheParticlesDepth)
{
    // A perspective view 200 wide at its far plane 100 away: 20 wide at depth 10.
    struct Case
    {
        const char* name;
        float minimum, maximum, size, z, halfSize;
    };
    // At depth 10 the view is 20 wide, so a fraction f of it is a half size of 10f: 0.1 gives 1
    // and 0.5 gives 5. Size 100 has a half size of 50 and is cut to 5, while size 3 keeps its 1.5.
    // Behind the camera the limits turn negative and no longer apply, so size 0 stays 0.
    const Case cases[] = {
        {"a size-0 particle drawn a tenth of the view", 0.1f, 0.5f, 0.0f, -10.0f, 1.0f},
        {"the same particle behind the camera collapses", 0.1f, 0.5f, 0.0f, 10.0f, 0.0f},
        {"a size-100 particle clamped to half the view", 0.0f, 0.5f, 100.0f, -10.0f, 5.0f},
        {"a particle within the limits keeps its size", 0.0f, 0.5f, 3.0f, -10.0f, 1.5f},
    };
    for (const Case& c : cases)
    {
        ParticleRenderSettings settings;
        settings.minParticleSize = c.minimum;
        settings.maxParticleSize = c.maximum;
        ParticleGeometryParams params;
        SetParticleSizeLimits(params, settings, false, 200.0f, 100.0f);
        ParticleBuffer buffer;
        const Vector3f centre(0.0f, 0.0f, c.z);
        const QuadsOf quads = Write(OneParticle(buffer, centre), {c.size}, settings, params);
        EXPECT_NEAR(quads[1].position.x - centre.x, c.halfSize, 1e-4f) << c.name;
        EXPECT_NEAR(quads[1].position.y - centre.y, c.halfSize, 1e-4f) << c.name;
    }
    ParticleRenderSettings settings;
    settings.minParticleSize = 0.25f;
    ParticleGeometryParams orthographic;
    // A quarter of a view 8 wide is a quad 2 wide, so the half size is 1. The particle lies 50
    // away, which would change the result if depth still counted.
    SetParticleSizeLimits(orthographic, settings, true, 8.0f, 100.0f);
    ParticleBuffer buffer;
    const QuadsOf quads = Write(OneParticle(buffer, Vector3f(0, 0, -50)), {0.0f}, settings, orthographic);
    EXPECT_NEAR(quads[1].position.x, 1.0f, 1e-5f) << "an orthographic view is as wide at every depth";
}

TEST(ParticleQuads, TheSheetFrameGivesThisTileTheNextAndTheBlend)
{
    ParticleRenderSettings settings;
    ParticleGeometryParams params = WideView();
    params.tilesX = 4;
    params.tilesY = 2;
    ParticleBuffer buffer;
    OneParticle(buffer, Vector3f(0, 0, -1));
    OneParticle(buffer, Vector3f(0, 0, -1));
    OneParticle(buffer, Vector3f(0, 0, -1));
    // Frames are fractions of the whole sheet, multiplied by the eight tiles: 0.5 gives 4.0, and
    // 0.99 gives 7.92, which is tile 7 with a blend of 0.92.
    const QuadsOf quads = Write(buffer, {0.1f, 0.1f, 0.1f}, settings, params, {0.5f, 0.99f, NAN});
    // Frame 0.5 of eight tiles: tile 4, column 0 of the second row; the next is tile 5.
    EXPECT_FLOAT_EQ(quads[3].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(quads[3].uv.y, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].uv.y, 0.5f);
    EXPECT_FLOAT_EQ(quads[3].tangent.x, 0.25f);
    EXPECT_FLOAT_EQ(quads[3].tangent.y, 0.0f);
    EXPECT_FLOAT_EQ(quads[3].tangent.z, 0.0f);
    // Frame 0.99: tile 7 nearly blended into the one after the sheet.
    EXPECT_FLOAT_EQ(quads[7].uv.x, 0.75f);
    // Tile 8 would open a third row. Rows are half the sheet high and count down from the top, so
    // its lower edge is at 1 - 3 x 0.5 = -0.5.
    EXPECT_LT(quads[7].tangent.y, 0.0f) << "the frame after the last lies below the sheet";
    EXPECT_NEAR(quads[7].tangent.z, 0.92f, 1e-4f);
    // A frame that is not a number stays on the first tile.
    EXPECT_FLOAT_EQ(quads[11].uv.x, 0.0f);
    // The first tile is in the upper row, so its bottom-left corner is at 0.5, not 0.
    EXPECT_FLOAT_EQ(quads[11].uv.y, 0.5f);
}

TEST(ParticleQuads, NormalsFaceTheCameraOrSpreadTowardsTheCorners)
{
    for (float direction : {0.0f, 1.0f})
    {
        ParticleRenderSettings settings;
        settings.normalDirection = direction;
        ParticleBuffer buffer;
        const Vector3f centre(0.0f, 0.0f, -4.0f);
        const QuadsOf quads = Write(OneParticle(buffer, centre), {0.5f}, settings);
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f& normal = quads[size_t(k)].normal;
            // Direction 1 leaves just the facing part, the same for all corners. The default
            // camera looks along -z, so facing it means +z.
            if (direction == 1.0f)
            {
                ExpectVectorNear(normal, Vector3f(0, 0, 1), "towards the camera");
                continue;
            }
            // With direction 0 the normals are 0.707 long, not unit length, so the direction is
            // compared after normalizing.
            EXPECT_NEAR(Magnitude(normal), 0.70710677f, 1e-6f);
            ExpectVectorNear(Normalize(normal), Normalize(quads[size_t(k)].position - centre), "towards the corner");
        }
    }
}

TEST(ParticleQuads, AStretchedParticleTrailsBehindItsVelocity)
{
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(0, 0, -5), Vector3f(1, 0, 0));
    ParticleRenderSettings settings;
    settings.renderMode = kParticleRenderStretched;
    settings.lengthScale = 2.0f;
    const QuadsOf quads = Write(buffer, {1.0f}, settings);
    // Speed 1 times length scale 2 makes the quad 2 long, reaching from the particle at x = 0 back
    // to x = -2. Size 1 sets the width, 0.5 to either side.
    ExpectVectorNear(quads[0].position, Vector3f(0, -0.5f, -5), "head");
    ExpectVectorNear(quads[1].position, Vector3f(-2, -0.5f, -5), "tail");
    ExpectVectorNear(quads[2].position, Vector3f(-2, 0.5f, -5), "tail");
    ExpectVectorNear(quads[3].position, Vector3f(0, 0.5f, -5), "head");

    ParticleBuffer still;
    PlaceParticle(still, Vector3f(0, 0, -5), Vector3f(0, 0, 0));
    const QuadsOf point = Write(still, {1.0f}, settings);
    // Without velocity the tail falls onto the head, so the quad has no area.
    ExpectVectorNear(point[1].position, point[0].position, "no velocity, no length");
}

TEST(ParticleQuads, APivotMovesTheQuadAndKeepsItsShape)
{
    for (uint16_t mode : {uint16_t(kParticleRenderBillboard), uint16_t(kParticleRenderHorizontal)})
    {
        ParticleRenderSettings settings;
        settings.renderMode = mode;
        ParticleBuffer buffer;
        const QuadsOf plain = Write(OneParticle(buffer, Vector3f(0, 0, -5)), {0.5f}, settings);
        settings.pivot = Vector3f(1.0f, 0.0f, 0.0f);
        // The buffer already holds its particle, so it is passed as it is; OneParticle would add a
        // second one.
        const QuadsOf moved = Write(buffer, {0.5f}, settings);
        const Vector3f shift = moved[0].position - plain[0].position;
        // The two modes measure the pivot along different axes, so the test checks the length of
        // the shift, 0.5 x 1, and not its direction.
        EXPECT_NEAR(Magnitude(shift), 0.5f, 1e-5f) << "the size times the pivot, mode " << mode;
        for (int k = 1; k < 4; ++k)
            ExpectVectorNear(moved[size_t(k)].position - plain[size_t(k)].position, shift, "every corner alike");
        ExpectVectorNear(moved[0].normal, plain[0].normal, "the normals stay");
    }
}

TEST(ParticleQuads, PositionsThatAreNotNumbersGiveDegenerateQuads)
{
    ParticleBuffer buffer;
    ParticleRenderSettings settings;
    const QuadsOf quads = Write(OneParticle(buffer, Vector3f(NAN, 0, -1)), {1.0f}, settings);
    // The bad coordinate passes through to the vertex, and the other fields are still written.
    EXPECT_TRUE(std::isnan(quads[0].position.x));
    EXPECT_EQ(quads[0].color, ColorRGBA32(255, 0, 0, 255));
}

TEST(ParticleQuads, TheSharedIndexListDrawsTwoTrianglesPerQuad)
{
    // The 0xFFFF filling shows where writing stops: 12 indices make two quads, and the last two
    // entries must stay untouched.
    std::vector<uint16_t> indices(14, 0xFFFF);
    WriteQuadIndices(indices.data(), 12);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 0xFFFF, 0xFFFF}));
    std::vector<uint16_t> few(5, 0xFFFF);
    WriteQuadIndices(few.data(), 5);
    EXPECT_EQ(few, std::vector<uint16_t>(5, 0xFFFF)) << "below one quad nothing is written";
}
