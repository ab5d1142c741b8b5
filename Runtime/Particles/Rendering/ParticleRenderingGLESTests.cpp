// Particle systems drawn by a camera on the OpenGL ES device (Mesa's software rasteriser), in the
// drawing fixture of ParticleDrawingGLESTestSupport.h.
#include "Runtime/Particles/Rendering/ParticleRendering.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Particles/ParticleDrawingGLESTestSupport.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Particles/Rendering/ParticleQuads.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Particles/CurveTestSupport.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;
using forwardtest::kTarget;
using particledrawtest::kBackground;
using particledrawtest::kBlue;
using particledrawtest::kRed;

// Each test puts hand-placed particles into a system, points the fixture's camera at them, draws,
// and then checks pixels of the target, the renderer's prepared geometry, or both. NewSystem makes
// system and renderer ready for culling and remembers that renderer; Renderer() hands it back for
// changes of mode, mesh or sort before Draw(). The checked pixels follow from an orthographic size
// of 1: two units span 64 pixels, so a position x lies at pixel 32 + 32x. Geometry is kept per
// view within a frame, so a test that changes something and draws again must also change the
// camera.
class ParticleRenderingGLESTest : public particledrawtest::ParticleDrawingGLESTest
{
protected:
    // A system emitting nothing, holding one particle per position of the colour and size, drawn
    // with the vertex-colour shader.
    ParticleSystem& NewSystem(const std::vector<Vector3f>& positions, const std::vector<ColorRGBA32>& colors,
                              float size)
    {
        ParticleSystem& system = *CreateGameObject("Effect", {"Transform", "ParticleSystem"})
                                      .QueryComponent<ParticleSystem>();
        // Without emission the frame at the end of this method adds no particles, so the buffer
        // holds just the listed ones, in the listed order. Tests rely on that when they address
        // particle 0 or 1 directly.
        system.GetModules().emission.enabled = false;
        // With this off, particle positions are world positions and can be turned straight into
        // pixels. A test of the local case has to switch it on again after this call.
        system.GetMainSettings().moveWithTransform = false;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            // The returned index, not i, addresses the colour and size arrays, so the three stay
            // together wherever the particle was put. The colours list must be at least as long as
            // the positions list, as it is indexed without a check.
            const size_t particle = PlaceParticle(system.GetParticles(), positions[i], Vector3f::zero, 1000.0f);
            system.GetParticles().color[particle] = colors[i];
            system.GetParticles().size[particle] = size;
        }
        Material& material = NewVertexColourMaterial();
        // Each call replaces the remembered renderer. A test with two systems must keep a
        // reference to the first renderer before it makes the second.
        m_Renderer = system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        m_Renderer->SetMaterialPPtr(0, PPtr<Material>(&material));
        // The frame's update hands the renderer its bounds and takes it into the scene.
        ParticleSystemFixture::Frame(system, 0.001f);
        return system;
    }
    ParticleSystemRenderer& Renderer() { return *m_Renderer; }
    // A texture of side x side texels of the colours (rows from the bottom), sampled by the nearest.
    static Texture2D& NewSheet(int32_t side, const std::vector<ColorRGBA32>& colors)
    {
        // The colours must number side x side: four for a side of 2, sixteen for a side of 4.
        // Nearest sampling keeps neighbouring tiles from blending, so a pixel shows exactly one
        // texel's colour and can be compared within a tolerance of 1.
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        EXPECT_TRUE(texture.InitTexture(side, side, kTexFormatRGBA32, 0));
        texture.SetPixels32(0, colors.data(), int32_t(colors.size()));
        texture.SetFilterMode(0);
        texture.Apply(false, false);
        return texture;
    }

    // Renderer of the system NewSystem made last; null until then, so Renderer() may be called
    // just after a NewSystem.
    ParticleSystemRenderer* m_Renderer = nullptr;
};
} // namespace

TEST_F(ParticleRenderingGLESTest, ARedBillboardOfSizeOneFillsTheMiddleQuarterOfTheView)
{
    NewSystem({{0.0f, 0.0f, 0.0f}}, {ColorRGBA32(255, 0, 0, 255)}, 1.0f);
    Draw();
    ExpectRedSquareOfSizeOneInTheMiddle();
}

TEST_F(ParticleRenderingGLESTest, SortedByDistanceTheNearerParticleIsDrawnOnTop)
{
    // Blue nearer the camera (at z = -5) than red; listed first, it would be drawn under red
    // without sorting.
    ParticleSystem& system =
        NewSystem({{0.1f, 0.0f, -1.0f}, {-0.1f, 0.0f, 1.0f}}, {ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 0, 0, 255)},
                  1.0f);
    // The blue square spans x from -0.4 to 0.6 and the red one from -0.6 to 0.4, so both cover the
    // middle pixel and its colour tells which was drawn last.
    Renderer().SetSortMode(kParticleSortByDistance);
    Draw();
    ExpectPixelNear(At(32, 32), kBlue, 2);
    // Blue was placed at index 0 and is now found at index 1: sorting moves the particles in the
    // system's own buffer, farthest first. Indices taken before a sorted draw no longer name the
    // same particles.
    EXPECT_EQ(system.GetParticles().color[1], ColorRGBA32(0, 0, 255, 255)) << "the sort reordered the buffer";

    Renderer().SetSortMode(kParticleSortYoungestOnTop);
    // After the first sort index 0 is the red particle and index 1 the blue one, so red gets age
    // percent 10 and blue 90. By distance blue would stay on top; red in the middle shows that the
    // new mode decides.
    system.GetParticles().agePercent[0] = 10.0f;
    system.GetParticles().agePercent[1] = 90.0f;
    // Another view: the geometry of the last one is not reused.
    m_Camera->SetOrthographicSize(1.001f);
    Draw();
    // The older red particle is drawn last.
    ExpectPixelNear(At(32, 32), kRed, 2);
}

TEST_F(ParticleRenderingGLESTest, ASecondPassOfTheSameCameraReusesItsGeometry)
{
    NewSystem({{0.0f, 0.0f, 0.0f}}, {ColorRGBA32(255, 0, 0, 255)}, 1.0f);
    Draw();
    // A copy, not a reference: the renderer's own record may be rewritten by the next preparation,
    // and the chunk ids below would then be compared with themselves.
    const PreparedParticleGeometry first = Renderer().GetPreparedGeometry();
    ASSERT_FALSE(first.chunk.IsNull());
    EXPECT_EQ(first.particleCount, 1u);
    BaseRenderer* renderer = &Renderer();
    // Called directly, without drawing, with the camera unchanged since Draw(). The clip matrix
    // and culling mask match those stored with the geometry, so the renderer keeps its chunk.
    PrepareParticleGeometry(&renderer, 1, *m_Camera);
    EXPECT_EQ(Renderer().GetPreparedGeometry().chunk.chunkId, first.chunk.chunkId) << "same view, same chunk";

    m_Camera->SetOrthographicSize(2.0f);
    Draw();
    ExpectPixelNear(At(32, 32), kRed, 2);
    // A view twice as tall: the particle covers a quarter of it around the middle.
    ExpectPixelNear(At(20, 32), kBackground, 2);
    // At orthographic size 2 a unit is 16 pixels, so the square runs from pixel 24 to 40. Pixel 20
    // lay inside the old square, which ran from 16 to 48, so geometry or a matrix left from the
    // first view would show there.
    ExpectPixelNear(At(26, 32), kRed, 2);
}

TEST_F(ParticleRenderingGLESTest, SystemsPreparedTogetherShareOneChunkAtTheirOffsets)
{
    ParticleSystem& ten = NewSystem(std::vector<Vector3f>(10, Vector3f(0.5f, 0.0f, 0.0f)),
                                    std::vector<ColorRGBA32>(10, ColorRGBA32(255, 0, 0, 255)), 0.2f);
    // Bound now because the next NewSystem makes Renderer() return the other renderer.
    ParticleSystemRenderer& first = Renderer();
    NewSystem(std::vector<Vector3f>(30, Vector3f(-0.5f, 0.0f, 0.0f)),
              std::vector<ColorRGBA32>(30, ColorRGBA32(0, 0, 255, 255)), 0.2f);
    ParticleSystemRenderer& second = Renderer();
    BaseRenderer* renderers[] = {&first, &second};
    // The order in the array sets the order in the chunk: the first renderer's ten particles start
    // at byte 0, and the second's thirty follow directly at 10 x 208 = 2080. Preparing alone is
    // enough to check the offsets, so nothing is drawn.
    PrepareParticleGeometry(renderers, 2, *m_Camera);
    EXPECT_EQ(first.GetPreparedGeometry().vertexByteOffset, 0u);
    EXPECT_EQ(second.GetPreparedGeometry().vertexByteOffset, 2080u) << "10 particles of 208 bytes before";
    EXPECT_EQ(first.GetPreparedGeometry().chunk.chunkId, second.GetPreparedGeometry().chunk.chunkId);
    EXPECT_EQ(ten.GetParticleCount(), 10);
}

// 20,000 particles split into ranges of 16,384 and 3,616. A full range has 16,384 x 4 = 65,536
// vertices, exactly the number a 16-bit index can tell apart, so a later range has to move its
// vertex start rather than count its indices on. Here the second one starts 3,407,872 bytes into
// the system's vertices.
TEST_F(ParticleRenderingGLESTest, TwentyThousandParticlesDrawInRangesOfAtMostSixteenThousand)
{
    // The first 16,384 particles red on the left, the rest blue on the right: the blue ones are
    // drawn only by the second range, 16,384 x 208 bytes into the system's vertices.
    std::vector<Vector3f> positions(20000, Vector3f(-0.5f, 0.0f, 0.0f));
    std::vector<ColorRGBA32> colors(20000, ColorRGBA32(255, 0, 0, 255));
    for (size_t i = kParticlesPerDrawRange; i < positions.size(); ++i)
    {
        positions[i] = Vector3f(0.5f, 0.0f, 0.0f);
        colors[i] = ColorRGBA32(0, 0, 255, 255);
    }
    NewSystem(positions, colors, 0.5f);
    Draw();
    // The prepared count is the system's whole count; splitting into ranges happens when drawing
    // and leaves no trace here.
    EXPECT_EQ(Renderer().GetPreparedGeometry().particleCount, 20000u);
    // Squares of size 0.5 are 16 pixels wide: red from pixel 8 to 24, blue from 40 to 56. If the
    // second range read from the start of the vertices, it would draw red again on the left and
    // leave the right side empty.
    ExpectPixelNear(At(16, 32), kRed, 2);
    ExpectPixelNear(At(48, 32), kBlue, 2);
    ExpectPixelNear(At(32, 32), kBackground, 2);
}

TEST_F(ParticleRenderingGLESTest, AColourOverLifetimeFromRedToBlueShowsTheirMixAtHalfLife)
{
    ParticleSystem& system = NewSystem({{0.0f, 0.0f, 0.0f}}, {ColorRGBA32(255, 255, 255, 255)}, 1.0f);
    // Half of the lifetime gives a gradient mix of 127.5 in red and in blue, hence 127 with a
    // tolerance of 1. The particle itself is white, so the gradient's colour comes through
    // unchanged.
    system.GetParticles().agePercent[0] = 50.0f;
    ColorModule& color = system.GetModules().color;
    color.enabled = true;
    color.gradient.minMaxState = kMinMaxGradient;
    color.gradient.maxGradient =
        curvetest::TwoKeyGradient(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255));
    Draw();
    ExpectPixelNear(At(32, 32), Pixel{127, 0, 127, 255}, 1);
    // The lifetime colour goes into the vertices and not back into the particle. Were it stored,
    // the next frame would apply the gradient on top of an already tinted colour.
    EXPECT_EQ(system.GetParticles().color[0], ColorRGBA32(255, 255, 255, 255)) << "the particle keeps its colour";
}

TEST_F(ParticleRenderingGLESTest, ASheetOfFourColoursAtFrameAQuarterShowsTileOne)
{
    ParticleSystem& system = NewSystem({{0.0f, 0.0f, 0.0f}}, {ColorRGBA32(255, 255, 255, 255)}, 1.0f);
    // Tile 1 is the top row's right texel: rows from the bottom, tiles from the top left.
    Texture2D& sheet = NewSheet(2, {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                    ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 0, 255)});
    Material& material = NewMaterial(m_Shader, ColorRGBAf(1, 1, 1, 1));
    material.SetTexture(PropertyNameToId("_MainTex"), &sheet);
    Renderer().SetMaterialPPtr(0, PPtr<Material>(&material));
    UVModule& uv = system.GetModules().uv;
    uv.enabled = true;
    uv.tilesX = 2;
    uv.tilesY = 2;
    // A constant, so the particle's age plays no part: 0.25 of the 2 x 2 = 4 tiles is tile 1.
    // Counting tiles from the bottom left instead would pick the green texel.
    uv.frameOverTime.SetScalar(0.25f);
    Draw();
    // Two opposite quarters of the square are checked. Both must be yellow, as one tile fills the
    // whole quad; the complete sheet stretched over it would give them different colours.
    ExpectPixelNear(At(24, 40), Pixel{255, 255, 0, 255}, 1);
    ExpectPixelNear(At(40, 24), Pixel{255, 255, 0, 255}, 1);
}

TEST_F(ParticleRenderingGLESTest, AMeshRenderersTintColourTintsTheShapesParticlesAndVertexColoursWin)
{
    // The shader offers a tint property with green as its default and no _Color, so the colour the
    // shape finds can come from the tint alone. The material never sets it, and the white fragment
    // output does not matter because this test draws nothing.
    const std::string tinted = "Shader \"Test/Tinted\" {\n Properties { _TintColor (\"Tint\", Color) = (0, 1, 0, 1) }\n"
                               " SubShader {\n  Pass {\n  " +
                               ProgramPair("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                                           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                                           "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n") +
                               "  }\n }\n}\n";
    Shader* shader = CompileShader(tinted);
    ASSERT_NE(shader, nullptr);
    Material& material = *Material::CreateMaterial(shader, 0);
    ASSERT_TRUE(material.HasProperty(PropertyNameToId("_TintColor")));
    ASSERT_FALSE(material.HasProperty(PropertyNameToId("_Color")));
    Mesh& mesh = NewSquare();
    Kolvi::GameObject& holder = NewRenderer(mesh, material, Vector3f(0.0f, 0.0f, 0.0f));
    MeshRenderer& renderer = *holder.QueryComponent<MeshRenderer>();

    ParticleSystem& system = NewSystem({}, {}, 1.0f);
    ShapeModule& shape = system.GetModules().shape;
    shape.type = kShapeMeshRenderer;
    shape.m_MeshRenderer = PPtr<MeshRenderer>(&renderer);
    // This call takes over the mesh and builds the triangle table with the material's colour in
    // each entry. It has to follow the setting of the renderer, and the checks below read its
    // results.
    shape.UpdateCachedMesh();
    ASSERT_EQ(shape.GetCachedMesh(), &mesh);
    for (const ShapeTriangle& triangle : shape.GetTriangleTable())
        EXPECT_EQ(triangle.color, ColorRGBA32(0, 255, 0, 255));
    // PrepareUpdate and EndUpdate bracket the use of the shape: Start runs between them, and the
    // sequence is repeated in full after the mesh changes.
    shape.PrepareUpdate();
    const size_t first = AddParticles(system.GetParticles(), 100, 2);
    // White is the neutral start: a tint multiplied into it, or put in its place, gives the pure
    // tint colour.
    system.GetParticles().color[first] = system.GetParticles().color[first + 1] = ColorRGBA32(255, 255, 255, 255);
    shape.Start(system.GetState(), system.GetParticles(), Matrix4x4f::identity, first);
    shape.EndUpdate();
    EXPECT_EQ(system.GetParticles().color[first + 1], ColorRGBA32(0, 255, 0, 255));

    // With vertex colours the vertices' colour wins over the material's.
    const ColorRGBA32 blue[] = {{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}};
    mesh.SetColors32(blue, 4);
    // The mesh now has vertex colours, and this second PrepareUpdate is what lets the shape
    // notice, since UpdateCachedMesh is not called again.
    shape.PrepareUpdate();
    system.GetParticles().color[first] = ColorRGBA32(255, 255, 255, 255);
    // Drops the second particle, so Start, which works from the given index on, has just one to
    // place and colour.
    system.GetParticles().Resize(first + 1);
    shape.Start(system.GetState(), system.GetParticles(), Matrix4x4f::identity, first);
    shape.EndUpdate();
    EXPECT_EQ(system.GetParticles().color[first], ColorRGBA32(0, 0, 255, 255));
}

TEST_F(ParticleRenderingGLESTest, AMeshParticleCubeTurnedAnEighthCoversTheCubesSilhouette)
{
    ParticleSystem& system = NewSystem({{0.0f, 0.0f, 0.0f}}, {ColorRGBA32(255, 0, 0, 255)}, 1.0f);
    Renderer().SetRenderMode(kParticleRenderMeshParticles);
    Renderer().SetMesh(0, PPtr<Mesh>(&NewCube()));
    // The renderer works from cached meshes, so this follows each SetMesh and comes before the
    // draw or preparation that should use the new mesh.
    Renderer().UpdateCachedMeshes();
    // Without axes of their own mesh particles turn about y: an eighth of a turn shows two faces,
    // sqrt(2) units wide and one tall.
    system.GetParticles().rotation[2][0] = 0.7853982f;
    Draw();
    EXPECT_TRUE(system.GetParticles().HasAxisOfRotation());
    // The turned cube is 1.414 x 32 = 45 pixels wide, from about 9.4 to 54.6, and 32 tall, from 16
    // to 48. An unturned cube would end at 16 and 48 sideways, so the red at x = 11 and x = 52
    // proves the turn; a turn about z would also make it taller and colour y = 14 or 49 in the
    // middle column.
    for (int32_t y : {17, 32, 46})
        for (int32_t x : {11, 32, 52})
            ExpectPixelNear(At(x, y), kRed, 2);
    for (int32_t x : {7, 56})
        ExpectPixelNear(At(x, 32), kBackground, 2);
    for (int32_t y : {14, 49})
        ExpectPixelNear(At(32, y), kBackground, 2);
    const PreparedParticleGeometry& geometry = Renderer().GetPreparedGeometry();
    EXPECT_EQ(geometry.meshChunkCount, 1);
    // Six faces of four corners each. With a single chunk its end equals the vertex count of the
    // whole geometry.
    EXPECT_EQ(geometry.meshChunkEnds[0].vertices, 24u);

    // A billboard system beside it is written into a chunk of its own.
    NewSystem({{0.5f, 0.5f, 0.0f}}, {ColorRGBA32(0, 0, 255, 255)}, 0.2f);
    ParticleSystemRenderer& billboards = Renderer();
    // Looked up through its system, because Renderer() now returns the billboards' renderer.
    ParticleSystemRenderer& cubes = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    BaseRenderer* renderers[] = {&cubes, &billboards};
    // The cubes already have geometry for the old view. A new view makes both renderers get theirs
    // from the same call, so differing chunks come from the split between meshes and quads, not
    // from an earlier draw.
    m_Camera->SetOrthographicSize(1.001f);
    PrepareParticleGeometry(renderers, 2, *m_Camera);
    EXPECT_FALSE(billboards.GetPreparedGeometry().chunk.IsNull());
    EXPECT_NE(cubes.GetPreparedGeometry().chunk.chunkId, billboards.GetPreparedGeometry().chunk.chunkId);
}

TEST_F(ParticleRenderingGLESTest, MeshParticlesOfALocalSystemAreDrawnWithItsTransform)
{
    ParticleSystem& system = NewSystem({{0.0f, 0.0f, 0.0f}}, {ColorRGBA32(255, 0, 0, 255)}, 0.5f);
    system.GetMainSettings().moveWithTransform = true;
    system.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.5f, 0.0f, 0.0f));
    // NewSystem ran its frame with the system at the origin and in world space. This one brings
    // the renderer up to date with the moved transform and the local mode before the camera culls
    // it.
    ParticleSystemFixture::Frame(system, 0.001f);
    Renderer().SetRenderMode(kParticleRenderMeshParticles);
    Renderer().SetMesh(0, PPtr<Mesh>(&NewCube()));
    Renderer().UpdateCachedMeshes();
    Draw();
    // The particle at the system's origin: the cube around x = 0.5, from pixel 40 to 56.
    ExpectPixelNear(At(48, 32), kRed, 2);
    // Mesh vertices are written in the particles' space, here around 0, and moved by the draw
    // matrix. Drawn without that matrix, the cube would cover pixels 24 to 40 and this one would
    // be red.
    ExpectPixelNear(At(32, 32), kBackground, 2);
}

TEST_F(ParticleRenderingGLESTest, MeshSystemsOfDifferentStridesStartAtMultiplesOfTheirOwn)
{
    // Position, colour and normal: 28 bytes; with tangents 44.
    Mesh& plain = NewCube();
    Mesh& tangent = NewCube();
    std::vector<Vector4f> tangents(tangent.GetVertexCount(), Vector4f(1, 0, 0, 1));
    tangent.SetTangents(tangents.data(), uint32_t(tangents.size()));
    BaseRenderer* renderers[2];
    const float sides[] = {-0.5f, 0.5f};
    const ColorRGBA32 colors[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255)};
    for (int32_t i = 0; i < 2; ++i)
    {
        NewSystem({{sides[i], 0.0f, 0.0f}}, {colors[i]}, 0.5f);
        Renderer().SetRenderMode(kParticleRenderMeshParticles);
        Renderer().SetMesh(0, PPtr<Mesh>(i == 0 ? &plain : &tangent));
        Renderer().UpdateCachedMeshes();
        renderers[i] = &Renderer();
    }
    // Both systems share one mesh chunk although their strides differ. A start at a multiple of
    // the stride is a whole number of vertices, so the second system can be addressed in its own
    // vertex size.
    PrepareParticleGeometry(renderers, 2, *m_Camera);
    const auto& first = static_cast<ParticleSystemRenderer*>(renderers[0])->GetPreparedGeometry();
    const auto& second = static_cast<ParticleSystemRenderer*>(renderers[1])->GetPreparedGeometry();
    EXPECT_EQ(first.meshVertexStride, 28u);
    EXPECT_EQ(second.meshVertexStride, 44u);
    EXPECT_EQ(first.vertexByteOffset, 0u);
    // 24 vertices of 28 bytes, rounded up to a multiple of 44.
    EXPECT_EQ(second.vertexByteOffset, (24u * 28u + 43u) / 44u * 44u);
    // Indices are packed without padding: the first cube's 36 indices of two bytes fill bytes 0 to
    // 71.
    EXPECT_EQ(second.indexByteOffset, 36u * 2u);
    EXPECT_EQ(first.chunk.chunkId, second.chunk.chunkId);
    // The same view draws what was prepared: each cube from its own offsets.
    Draw();
    ExpectPixelNear(At(16, 32), kRed, 2);
    ExpectPixelNear(At(48, 32), kBlue, 2);
    ExpectPixelNear(At(32, 32), kBackground, 2);
}

TEST_F(ParticleRenderingGLESTest, MeshParticlesInSeveralChunksAreAllDrawnAndAMeshWithoutVerticesDrawsNone)
{
    // A square in the first four of 20,000 vertices: every particle after the first starts a chunk.
    Mesh& square = *CreateObject<Mesh>(kMemBaseObject);
    // The 19,996 vertices left at zero are in no triangle and draw nothing, but each particle
    // still carries a full copy, 60,000 vertices for the three. That is what spreads so few
    // particles over several chunks.
    std::vector<Vector3f> positions(20000, Vector3f::zero);
    positions[0] = Vector3f(-0.5f, -0.5f, 0.0f);
    positions[1] = Vector3f(-0.5f, 0.5f, 0.0f);
    positions[2] = Vector3f(0.5f, 0.5f, 0.0f);
    positions[3] = Vector3f(0.5f, -0.5f, 0.0f);
    square.SetVertices(positions.data(), uint32_t(positions.size()));
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(square.SetTriangles(indices, 6, 0));
    const Pixel green = {0, 255, 0, 255};
    NewSystem({{-0.6f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f}},
              {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255)}, 0.4f);
    Renderer().SetRenderMode(kParticleRenderMeshParticles);
    Renderer().SetMesh(0, PPtr<Mesh>(&square));
    Renderer().UpdateCachedMeshes();
    Draw();
    EXPECT_EQ(Renderer().GetPreparedGeometry().meshChunkCount, 3);
    // Squares of size 0.4 are 12.8 pixels wide, centred near 13, 32 and 51, with a gap around 22.
    // Each colour belongs to one chunk, so a chunk left out or drawn from another's offset shows
    // as a missing or wrong square.
    ExpectPixelNear(At(13, 32), kRed, 2);
    ExpectPixelNear(At(32, 32), green, 2);
    ExpectPixelNear(At(51, 32), kBlue, 2);
    ExpectPixelNear(At(22, 32), kBackground, 2);

    Mesh& empty = *CreateObject<Mesh>(kMemBaseObject);
    // An array needs at least one element; the count of 0 passed with it is what makes the mesh
    // empty.
    const Vector3f none[1] = {};
    empty.SetVertices(none, 0);
    Renderer().SetMesh(0, PPtr<Mesh>(&empty));
    Renderer().UpdateCachedMeshes();
    m_Camera->SetOrthographicSize(1.001f);
    Draw();
    // The system still holds its three particles, but the prepared count is 0 when the mesh has no
    // vertices, and the middle, green before, is background again.
    EXPECT_EQ(Renderer().GetPreparedGeometry().particleCount, 0u);
    ExpectPixelNear(At(32, 32), kBackground, 2);
}

namespace
{
// The golden comparisons use this size for width and height, so the stored images go with it, as
// they do with the step counts below.
constexpr int32_t kSceneSize = 256;
constexpr int32_t kModulesSceneSteps = 75;
constexpr int32_t kSystemsSceneSteps = 50;

// Scenes here are simulated with fixed seeds and fixed time steps, so the same particles appear in
// each run and can be compared with a stored image. The builders make their systems without
// NewSystem, so Renderer() is not set; renderers are looked up on each system's object.
class ParticleSceneGLESTest : public ParticleRenderingGLESTest
{
protected:
    int32_t TargetSize() const override { return kSceneSize; }

    // A cone pointing up with rate emission, particles that grow, spin and fade through a 4 x 4
    // sheet of sixteen colours.
    ParticleSystem& BuildScene()
    {
        m_Camera->SetOrthographicSize(2.0f);
        ParticleSystem& system = *CreateGameObject("Fountain", {"Transform", "ParticleSystem"})
                                      .QueryComponent<ParticleSystem>();
        Transform& transform = *system.GetGameObject().QueryTransform();
        // A quarter turn of -90 degrees about x takes the z axis, along which the cone emits, to
        // +y. The view spans y from -2 to 2, so -1.6 starts the particles just above its lower
        // edge.
        transform.SetPositionAndRotation(Vector3f(0.0f, -1.6f, 0.0f),
                                         AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), -1.5707964f));
        ParticleMainSettings& main = system.GetMainSettings();
        main.randomSeed = 11;
        main.moveWithTransform = false;
        ParticleSystemModules& modules = system.GetModules();
        modules.emission.rate.SetScalar(20.0f);
        modules.initial.startLifetime.SetScalar(1.6f);
        modules.initial.startSpeed.SetScalar(1.8f);
        modules.initial.startSize.SetTwoScalars(0.3f, 0.5f);
        modules.initial.startRotation.SetTwoScalars(0.0f, 3.0f);
        modules.size.enabled = true;
        curvetest::SetRamp(modules.size.curve, 0.5f, 1.5f);
        modules.rotation.enabled = true;
        modules.rotation.curve.SetScalar(2.0f);
        modules.initial.randomizeRotationDirection = 0.5f;
        modules.color.enabled = true;
        modules.color.gradient.minMaxState = kMinMaxGradient;
        modules.color.gradient.maxGradient =
            curvetest::TwoKeyGradient(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 0));
        modules.uv.enabled = true;
        modules.uv.tilesX = 4;
        modules.uv.tilesY = 4;
        // Ends just below 1: 0.999 x 16 = 15.98 is still tile 15, while a full 1 would reach 16,
        // one past the last tile.
        curvetest::SetRamp(modules.uv.frameOverTime, 0.0f, 0.999f);
        // Seeded by the system's seed, as a load seeds them.
        modules.initial.ResetSeed(main);
        modules.shape.ResetSeed(main);
        modules.emission.ResetSeed(main);

        std::vector<ColorRGBA32> colors;
        // Over the sixteen tiles red rises from 60 to 240, green falls from 255 to 45 and blue
        // cycles through 0, 80, 160 and 240. The values stay below 256, so the casts lose nothing
        // and each tile has its own colour.
        for (int32_t i = 0; i < 16; ++i)
            colors.push_back(ColorRGBA32(uint8_t(60 + 12 * i), uint8_t(255 - 14 * i), uint8_t((i % 4) * 80), 255));
        Material& material = NewMaterial(m_Shader, ColorRGBAf(1, 1, 1, 1));
        material.SetTexture(PropertyNameToId("_MainTex"), &NewSheet(4, colors));
        system.GetGameObject().QueryComponent<ParticleSystemRenderer>()->SetMaterialPPtr(0, PPtr<Material>(&material));
        system.Play();
        return system;
    }
    // A cone of the system's own, pointing up from y = -1.6 at x, seeded.
    ParticleSystem& NewFountain(float x, uint32_t seed, uint16_t renderMode, Material& material)
    {
        ParticleSystem& system = *CreateGameObject("Fountain", {"Transform", "ParticleSystem"})
                                      .QueryComponent<ParticleSystem>();
        system.GetGameObject().QueryTransform()->SetPositionAndRotation(
            Vector3f(x, -1.6f, 0.0f), AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), -1.5707964f));
        ParticleMainSettings& main = system.GetMainSettings();
        main.randomSeed = seed;
        main.moveWithTransform = false;
        ParticleSystemModules& modules = system.GetModules();
        modules.shape.radius = 0.2f;
        modules.emission.rate.SetScalar(24.0f);
        modules.initial.startLifetime.SetScalar(2.0f);
        modules.initial.startSpeed.SetTwoScalars(1.5f, 2.5f);
        modules.initial.startSize.SetTwoScalars(0.15f, 0.3f);
        modules.initial.startRotation.SetTwoScalars(0.0f, 3.0f);
        modules.initial.ResetSeed(main);
        modules.shape.ResetSeed(main);
        modules.emission.ResetSeed(main);
        ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        renderer.SetRenderMode(renderMode);
        renderer.SetMaterialPPtr(0, PPtr<Material>(&material));
        system.Play();
        return system;
    }
    // Billboards of two random colours on the left, stretched streaks in the middle, spinning
    // cubes with coloured faces on the right.
    std::vector<ParticleSystem*> BuildSystemsScene()
    {
        m_Camera->SetOrthographicSize(2.0f);
        Material& material = NewVertexColourMaterial();
        ParticleSystem& billboards = NewFountain(-1.3f, 3, kParticleRenderBillboard, material);
        billboards.GetModules().initial.startColor.SetTwoColors(ColorRGBA32(255, 60, 40, 255),
                                                               ColorRGBA32(255, 220, 40, 255));
        ParticleSystem& streaks = NewFountain(0.0f, 5, kParticleRenderStretched, material);
        streaks.GetModules().initial.startColor.SetTwoColors(ColorRGBA32(60, 120, 255, 255),
                                                            ColorRGBA32(200, 240, 255, 255));
        ParticleSystemRenderer& streakRenderer = *streaks.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        streakRenderer.SetStretching(0.0f, 0.15f, 1.0f);
        ParticleSystem& cubes = NewFountain(1.3f, 9, kParticleRenderMeshParticles, material);
        cubes.GetModules().rotation.enabled = true;
        cubes.GetModules().rotation.curve.SetScalar(3.0f);
        cubes.GetModules().initial.startSize.SetTwoScalars(0.25f, 0.4f);
        // Each face in the colour of its axis, so the turns show.
        Mesh& cube = NewCube();
        std::vector<ColorRGBA32> faces;
        for (const ColorRGBA32& face : {ColorRGBA32(255, 90, 90, 255), ColorRGBA32(255, 140, 140, 255),
                                        ColorRGBA32(90, 255, 90, 255), ColorRGBA32(140, 255, 140, 255),
                                        ColorRGBA32(90, 90, 255, 255), ColorRGBA32(140, 140, 255, 255)})
            faces.insert(faces.end(), 4, face);
        cube.SetColors32(faces.data(), uint32_t(faces.size()));
        ParticleSystemRenderer& cubeRenderer = *cubes.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        cubeRenderer.SetMesh(0, PPtr<Mesh>(&cube));
        cubeRenderer.UpdateCachedMeshes();
        // The order matters to the caller, which takes the cubes from index 2.
        return {&billboards, &streaks, &cubes};
    }
};
} // namespace

TEST_F(ParticleSceneGLESTest, AConeOfGrowingSpinningFadingSheetParticlesMatchesTheGolden)
{
    ParticleSystem& system = BuildScene();
    // 1.5 s of fixed steps of 0.02 s.
    for (int32_t step = 0; step < kModulesSceneSteps; ++step)
    {
        // Begin, update and end belong together for each step, and the next step starts only after
        // the end.
        BeginUpdate(system);
        UpdateSystem(system, system.GetParticles(), true, false, 0, 0.02f);
        EndUpdate(system);
    }
    // At 20 particles a second about 30 are emitted in 1.5 s, and with a lifetime of 1.6 s none
    // has died yet. The count catches a scene that emits too little before the image is compared.
    EXPECT_GT(system.GetParticleCount(), 20);
    Draw();
    const std::vector<uint8_t> frame = ReadTarget();
    ExpectMatchesGolden("ParticleModulesScene", frame.data(), kSceneSize, kSceneSize);
}

TEST_F(ParticleSceneGLESTest, BillboardsStretchedStreaksAndMeshCubesAfterOneSecondMatchTheGolden)
{
    const std::vector<ParticleSystem*> systems = BuildSystemsScene();
    // 1 s of fixed steps of 0.02 s.
    for (int32_t step = 0; step < kSystemsSceneSteps; ++step)
        for (ParticleSystem* system : systems)
        {
            BeginUpdate(*system);
            UpdateSystem(*system, system->GetParticles(), true, false, 0, 0.02f);
            EndUpdate(*system);
        }
    for (ParticleSystem* system : systems)
        EXPECT_GT(system->GetParticleCount(), 15);
    // Tested before the draw: the cubes' particles have their rotation axes once the system has
    // been updated, not first when their geometry is made.
    EXPECT_TRUE(systems[2]->GetParticles().HasAxisOfRotation());
    Draw();
    const std::vector<uint8_t> frame = ReadTarget();
    ExpectMatchesGolden("ParticleSystemsScene", frame.data(), kSceneSize, kSceneSize);
}
