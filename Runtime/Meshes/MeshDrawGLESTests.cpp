// A mesh drawn on the OpenGL ES device (Mesa's software rasteriser) through its mesh buffers,
// one device draw per sub-mesh range, read back and compared with a PIL rasterisation of the
// same primitives made by a script that shares no code with the mesh.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"

// POSIX leaves the declaration of this variable to the program. It is handed to posix_spawn so
// that child processes inherit the environment of the test.
extern char** environ;

namespace
{
using glesdrawtest::DrawTarget;
using glesdrawtest::PropertySheet;
using glesdrawtest::ResolveTestPropertyName;
using glesdrawtest::TestProgram;
using glestest::Pixel;

constexpr int32_t kSize = 64;
// Clears the target, goes into the description for the script, and tells covered pixels from
// uncovered ones, so shapes must not use this colour.
const Pixel kBackground = {0, 0, 0, 255};

// One source holds both stages, and the VERTEX and FRAGMENT defines select between them. The
// colour is interpolated across each primitive, so a shape comes out flat only when all its
// vertices have the same colour.
constexpr const char* kVertexColourShader = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying vec4 colour;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; colour = _glesColor; }
#endif
#ifdef FRAGMENT
varying vec4 colour;
void main() { gl_FragColor = colour; }
#endif
)";

// The topology value goes both to the mesh and, as a plain number, into the script's description,
// so the script has to understand the same numbers.
struct SubMeshShape
{
    int32_t topology;
    std::vector<uint32_t> indices;
};

// Three flat-coloured shapes in clip space: a triangle, two quads and a strip whose repeated
// vertex makes two triangles without area.
struct MeshShapes
{
    // Positions and colours run in parallel, one entry of each for a vertex. Adding vertices
    // through AddVertex keeps them the same length.
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colours;
    std::vector<SubMeshShape> subMeshes;

    // Returns the new vertex's index, which the sub-mesh index lists are built from.
    uint32_t AddVertex(float x, float y, ColorRGBA32 colour)
    {
        positions.emplace_back(x, y, 0.0f);
        colours.push_back(colour);
        return uint32_t(positions.size() - 1);
    }

    // The shapes lie apart from one another and differ in colour, so a sub-mesh drawn with the
    // wrong range or topology shows up in the comparison.
    static MeshShapes Shapes()
    {
        MeshShapes shapes;
        const ColorRGBA32 red(230, 20, 20, 255), green(20, 200, 60, 255), blue(40, 60, 220, 255),
            yellow(240, 220, 30, 255);
        const uint32_t t0 = shapes.AddVertex(-0.9f, 0.1f, red);
        const uint32_t t1 = shapes.AddVertex(-0.1f, 0.9f, red);
        const uint32_t t2 = shapes.AddVertex(-0.2f, 0.15f, red);
        shapes.subMeshes.push_back({kPrimitiveTriangles, {t0, t1, t2}});

        std::vector<uint32_t> quads;
        // The corners run around the outline: bottom left, top left, top right, bottom right. For
        // the green quad these are (0.1, 0.2), (0.15, 0.85), (0.45, 0.8) and (0.4, 0.15). In
        // another order the outline would cross itself. The slanted sides also reveal a quad that
        // is drawn as its bounding rectangle.
        for (const auto& [x0, x1, colour] : {std::tuple{0.1f, 0.45f, green}, std::tuple{0.5f, 0.9f, yellow}})
        {
            quads.push_back(shapes.AddVertex(x0, 0.2f, colour));
            quads.push_back(shapes.AddVertex(x0 + 0.05f, 0.85f, colour));
            quads.push_back(shapes.AddVertex(x1, 0.8f, colour));
            quads.push_back(shapes.AddVertex(x1 - 0.05f, 0.15f, colour));
        }
        shapes.subMeshes.push_back({kPrimitiveQuads, quads});

        const uint32_t s0 = shapes.AddVertex(-0.8f, -0.8f, blue);
        const uint32_t s1 = shapes.AddVertex(-0.7f, -0.1f, blue);
        const uint32_t s2 = shapes.AddVertex(0.0f, -0.75f, blue);
        const uint32_t s3 = shapes.AddVertex(0.2f, -0.2f, blue);
        const uint32_t s4 = shapes.AddVertex(0.85f, -0.6f, blue);
        // The strip reads as (s0, s1, s2), (s1, s2, s2), (s2, s2, s3) and (s2, s3, s4). The middle
        // two have no area, so only the first and last are visible, joined at s2.
        shapes.subMeshes.push_back({kPrimitiveTriangleStrip, {s0, s1, s2, s2, s3, s4}});
        return shapes;
    }

    // Describes the same arrays that the mesh is built from, so both renderers start from one
    // source. Only x and y are written, because every vertex has z at 0.
    std::string ToJson() const
    {
        std::string json = "{\"size\": " + std::to_string(kSize) + ", \"background\": [" +
                           std::to_string(kBackground[0]) + ", " + std::to_string(kBackground[1]) + ", " +
                           std::to_string(kBackground[2]) + ", " + std::to_string(kBackground[3]) +
                           "], \"positions\": [";
        for (size_t i = 0; i < positions.size(); ++i)
            json += (i ? ", [" : "[") + std::to_string(positions[i].x) + ", " + std::to_string(positions[i].y) + "]";
        json += "], \"colors\": [";
        for (size_t i = 0; i < colours.size(); ++i)
            json += (i ? ", [" : "[") + std::to_string(colours[i].r) + ", " + std::to_string(colours[i].g) + ", " +
                    std::to_string(colours[i].b) + ", " + std::to_string(colours[i].a) + "]";
        json += "], \"subMeshes\": [";
        for (size_t i = 0; i < subMeshes.size(); ++i)
        {
            json += std::string(i ? ", " : "") + "{\"topology\": " + std::to_string(subMeshes[i].topology) +
                    ", \"indices\": [";
            for (size_t j = 0; j < subMeshes[i].indices.size(); ++j)
                json += (j ? ", " : "") + std::to_string(subMeshes[i].indices[j]);
            json += "]}";
        }
        return json + "]}";
    }
};

// A scratch folder of the test, removed with its files.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
        // pointer to a literal. If it fails, the path stays empty and IsValid reports it.
        char pattern[] = "/tmp/kolvi-mesh-draw-XXXXXX";
        if (mkdtemp(pattern))
            m_Path = pattern;
    }
    ~ScratchFolder()
    {
        // The files go first, because rmdir removes only an empty directory. A name that was
        // handed out but never written just fails to be removed, and that result is ignored.
        for (const std::string& file : m_Files)
            std::remove(file.c_str());
        if (!m_Path.empty())
            rmdir(m_Path.c_str());
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool IsValid() const { return !m_Path.empty(); }
    // Builds a name and notes it for removal; the caller creates the file. Check IsValid first,
    // since with an empty path the name would land in the root directory.
    std::string File(const char* name)
    {
        m_Files.push_back(m_Path + "/" + name);
        return m_Files.back();
    }

private:
    std::string m_Path;
    std::vector<std::string> m_Files;
};

// The reference image of the shapes, rows top first, from the PIL script; empty on failure.
std::vector<uint8_t> RasteriseWithPIL(const MeshShapes& shapes)
{
    ScratchFolder scratch;
    if (!scratch.IsValid())
        return {};
    const std::string description = scratch.File("mesh.json");
    const std::string output = scratch.File("mesh.rgba");
    // The temporary stream is closed at the end of this statement, so the description is complete
    // on disk before the script starts.
    std::ofstream(description) << shapes.ToJson();
    std::vector<std::string> arguments{KOLVI_PYTHON, KOLVI_MESH_RASTERISER, description, output};
    std::vector<char*> argv;
    // The pointers refer to the strings in arguments, which must therefore stay alive and
    // unchanged until the process has been spawned.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The argument array of a new process must end in a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, and it does not search PATH,
    // so the interpreter must be given as a path.
    if (posix_spawn(&pid, KOLVI_PYTHON, nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    // An exit by signal has no exit status to read, so WIFEXITED is tested before WEXITSTATUS.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    // The file is read while scratch still exists; its destructor deletes the output on return.
    // The length is left for the caller to check.
    std::ifstream in(output, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Four bytes a pixel, row after row from the top: x = 1 in row 2 starts at byte (2 * 64 + 1) * 4 =
// 516. The caller keeps both coordinates within the image.
Pixel ReferenceAt(const std::vector<uint8_t>& reference, int32_t x, int32_t topRow)
{
    const size_t at = (size_t(topRow) * kSize + size_t(x)) * 4;
    return {reference[at], reference[at + 1], reference[at + 2], reference[at + 3]};
}

// A pixel away from every edge: its eight neighbours in the reference share its colour.
bool IsInterior(const std::vector<uint8_t>& reference, int32_t x, int32_t topRow)
{
    // Border pixels lack some of the eight neighbours, and the loop below would read outside the
    // image for them.
    if (x == 0 || topRow == 0 || x == kSize - 1 || topRow == kSize - 1)
        return false;
    // Two rasterisers may disagree about which pixels an edge covers, so only pixels surrounded by
    // their own colour are fit for comparison. Background pixels can be interior too, which
    // catches shapes drawn where nothing belongs.
    const Pixel centre = ReferenceAt(reference, x, topRow);
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (ReferenceAt(reference, x + dx, topRow + dy) != centre)
                return false;
    return true;
}

// Allows a difference of 2 in each channel, alpha included, for rounding between float and byte
// colours: 230 against 228 is near, 230 against 227 is not.
bool IsNear(const Pixel& a, const Pixel& b)
{
    for (size_t channel = 0; channel < 4; ++channel)
        if (std::abs(int32_t(a[channel]) - int32_t(b[channel])) > 2)
            return false;
    return true;
}

// The OpenGL ES device as the main device, on a context of its own, drawing into a 64 x 64
// target with the vertex-colour program.
class MeshDrawGLESTest : public ::testing::Test
{
protected:
    // The resolver and the platform settings come before the device, and the device before the
    // target and the program made from it. GoogleTest calls TearDown even when an assertion here
    // fails, so every early exit must leave members that TearDown can handle.
    void SetUp() override
    {
        ASSERT_TRUE(glestest::kSoftwareRenderingForTests);
        SetShaderPropertyNameResolver(&ResolveTestPropertyName);
        GetGfxDevicePlatform() = {};
        auto* device = new GfxDeviceGLES(kGfxRendererOpenGLES3x);
        if (!device->Initialize())
        {
            // The device has not been installed yet, so it is deleted here. m_Device stays null,
            // which makes TearDown skip the device part.
            delete device;
            FAIL() << "no OpenGL ES device";
        }
        SetGfxDevice(device);
        m_Device = device;
        // m_Size is read here, after the constructors have run, so a derived fixture can still
        // choose another size in its own constructor.
        m_Target = std::make_unique<DrawTarget>(*m_Device, m_Size);
        // With all three matrices at identity, vertex positions are already clip coordinates,
        // which is the space the script's description uses.
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Device->SetWorldMatrix(Matrix4x4f::identity);
        // With culling off, the winding of the shapes has no effect on what is drawn.
        m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f}));
        // Opens the frame that the test draws in; TearDown ends it.
        m_Device->BeginFrame();
        m_Program.output.shaderName = "mesh vertex colours";
        m_Program.program = m_Device->CreateGlslGpuProgram(4, kVertexColourShader, m_Program.output);
        ASSERT_NE(m_Program.program, nullptr);
        ASSERT_TRUE(m_Program.program->IsSupported());
        m_Program.Prepare(*m_Device, m_Sheet);
    }
    void TearDown() override
    {
        // Meshes and textures go while the device still exists, because they may hold buffers made
        // on it. For the same reason the program and the target are released before the device
        // itself.
        DestroyAllLiveObjects();
        if (m_Device)
        {
            if (m_Program.program)
                m_Device->DestroyGpuProgram(m_Program.program);
            m_Device->EndFrame();
            m_Target.reset();
            DestroyGfxDevice();
        }
        GetGfxDevicePlatform() = {};
        SetShaderPropertyNameResolver(nullptr);
    }

    // The mesh belongs to the object system and is destroyed with all live objects in TearDown, so
    // callers keep only the reference.
    Mesh& MakeMesh(const MeshShapes& shapes)
    {
        Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
        mesh->SetVertices(shapes.positions.data(), uint32_t(shapes.positions.size()));
        mesh->SetColors32(shapes.colours.data(), uint32_t(shapes.colours.size()));
        // The sub-meshes must exist before the loop assigns indices to them by number.
        mesh->SetSubMeshCount(uint32_t(shapes.subMeshes.size()), false);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        for (uint32_t i = 0; i < shapes.subMeshes.size(); ++i)
            EXPECT_TRUE(mesh->SetIndices(shapes.subMeshes[i].indices.data(), uint32_t(shapes.subMeshes[i].indices.size()),
                                         i, shapes.subMeshes[i].topology, 0));
        return *mesh;
    }

    // Clears the target and draws every sub-mesh of the mesh with one device draw each; returns
    // the buffers drawn.
    MeshBuffers Draw(Mesh& mesh)
    {
        // The device takes colours as floats from 0 to 1. Dividing the bytes by 255 makes the
        // cleared pixels read back as exactly kBackground, which the coverage checks rely on.
        const float clear[4] = {kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f,
                                kBackground[3] / 255.0f};
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
        MeshBuffers buffers;
        // Asks for just the two channels that the shader reads, position and colour.
        EXPECT_TRUE(mesh.GetMeshBuffers(buffers, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor)));
        m_Program.Apply(*m_Device);
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
        {
            const DrawBuffersRange range = mesh.GetDrawRange(i);
            // The same buffers serve each draw and only the range changes, so sub-meshes are told
            // apart by their ranges alone.
            m_Device->DrawBuffers(buffers.indexBuffer, buffers.streams.data(), int32_t(buffers.streamCount), &range, 1,
                                  buffers.declaration, *m_Program.output.channels);
        }
        return buffers;
    }

    // The target's pixels, rows top first.
    std::vector<Pixel> ReadBack()
    {
        std::vector<Pixel> bottomFirst(size_t(m_Size) * m_Size);
        // OpenGL returns the bottom row first. With four bytes a pixel, the rows need no padding
        // under the default pack alignment, so they fit the vector exactly.
        glReadPixels(0, 0, m_Size, m_Size, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
        std::vector<Pixel> topFirst;
        // Copies whole rows from the last to the first. At a size of 64 the first row copied is
        // row 63, which starts at pixel 4032.
        for (int32_t row = m_Size - 1; row >= 0; --row)
            topFirst.insert(topFirst.end(), bottomFirst.begin() + row * m_Size, bottomFirst.begin() + (row + 1) * m_Size);
        return topFirst;
    }

    // Textures are registered as well as meshes because the sprite tests build on this fixture and
    // create a Texture2D.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
    }

    // The target's side in pixels.
    int32_t m_Size = kSize;
    GfxDeviceGLES* m_Device = nullptr;
    // As a member it is built before SetUp and outlives TearDown, so the classes stay registered
    // while objects are created and destroyed.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    std::unique_ptr<DrawTarget> m_Target;
    PropertySheet m_Sheet;
    TestProgram m_Program;
};
} // namespace

TEST_F(MeshDrawGLESTest, TrianglesQuadsAndStripsDrawAsThePILRasterisationOfTheirShapes)
{
    const MeshShapes shapes = MeshShapes::Shapes();
    Mesh& mesh = MakeMesh(shapes);
    Draw(mesh);
    const std::vector<Pixel> drawn = ReadBack();
    const std::vector<uint8_t> reference = RasteriseWithPIL(shapes);
    // The per-pixel loop indexes the reference without checks, so a missing or short image has to
    // stop the test here.
    ASSERT_EQ(reference.size(), size_t(kSize) * kSize * 4) << "the PIL rasteriser failed";

    // Counts instead of asserting on each pixel: interior pixels are those compared, shaded ones
    // show a shape in the reference, and differing ones disagree with it.
    int32_t interior = 0, differing = 0, shaded = 0;
    for (int32_t row = 0; row < kSize; ++row)
        for (int32_t x = 0; x < kSize; ++x)
        {
            if (!IsInterior(reference, x, row))
                continue;
            ++interior;
            const Pixel expected = ReferenceAt(reference, x, row);
            if (expected != kBackground)
                ++shaded;
            if (!IsNear(drawn[size_t(row) * kSize + size_t(x)], expected))
                ++differing;
        }
    // The shapes cover a good part of the target, so a missing sub-mesh cannot pass.
    EXPECT_GT(shaded, kSize * kSize / 5);
    // At most one interior pixel in a hundred may differ; with 3,000 compared, that is 30.
    EXPECT_LE(differing * 100, interior) << differing << " of " << interior << " interior pixels differ";
}

// Updating the positions must reuse the device buffers of the first draw. The test compares buffer
// identities in each frame and the number of registered buffers at the end, then checks that the
// new contents really reached the screen.
TEST_F(MeshDrawGLESTest, AHundredFramesOfNewPositionsRefillTheBuffersMadeOnce)
{
    const MeshShapes shapes = MeshShapes::Shapes();
    Mesh& mesh = MakeMesh(shapes);
    const MeshBuffers first = Draw(mesh);
    // Position and colour share one stream, so comparing stream 0 below covers all vertex data.
    ASSERT_EQ(first.streamCount, 1u);
    // Counted after the first draw, when the mesh's buffers already exist, so any growth comes
    // from the later frames.
    const size_t vertexBuffers = m_Device->CountRegisteredBuffers(kGfxBufferVertex);
    std::vector<Vector3f> positions = shapes.positions;
    for (int32_t frame = 0; frame < 100; ++frame)
    {
        // The last frame moves every shape off the target's right half.
        const float shift = frame == 99 ? -1.0f : 0.001f * float(frame % 2);
        // Each frame starts again from the original positions, so shifts do not add up. Frames 0
        // to 98 alternate between offsets of 0 and 0.0005, which gives every upload new data.
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i].x = shapes.positions[i].x * 0.5f + shift * 0.5f;
        mesh.SetVertices(positions.data(), uint32_t(positions.size()));
        const MeshBuffers drawn = Draw(mesh);
        ASSERT_EQ(drawn.streams[0].buffer, first.streams[0].buffer) << frame;
        ASSERT_EQ(drawn.indexBuffer, first.indexBuffer) << frame;
        // Ending one frame and beginning the next leaves a frame open after the loop, as TearDown
        // expects.
        m_Device->EndFrame();
        m_Device->BeginFrame();
    }
    EXPECT_EQ(m_Device->CountRegisteredBuffers(kGfxBufferVertex), vertexBuffers);
    // The last positions are the ones drawn: the right half is clear.
    const std::vector<Pixel> drawn = ReadBack();
    // The rightmost vertex, at 0.9, ends at 0.9 * 0.5 - 0.5 = -0.05, about pixel 30 of 64. Any
    // colour from column 33 on would come from older positions.
    for (int32_t row = 0; row < kSize; ++row)
        for (int32_t x = kSize / 2 + 1; x < kSize; ++x)
            ASSERT_EQ(drawn[size_t(row) * kSize + size_t(x)], kBackground) << x << ", " << row;
}

namespace
{
// Matches the picture size given to ImageMagick below; the drawings are centred on 48,48
// accordingly.
constexpr int32_t kSpriteSize = 96;

// Runs a program to its end; true when it exited with 0.
bool RunProgram(std::vector<std::string> arguments)
{
    // The arguments are taken by value, so their characters are writable and stay in place until
    // the spawn. The list must not be empty, as its first entry is the path of the program.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A 96 x 96 PNG drawn white on transparent by ImageMagick; empty on failure.
std::vector<uint8_t> DrawPicture(const std::string& drawing)
{
    ScratchFolder scratch;
    if (!scratch.IsValid())
        return {};
    const std::string file = scratch.File("picture.png");
    // The drawing is passed as a single argument without a shell, so its spaces and commas need no
    // quoting. The PNG32 prefix forces an alpha channel, which the tests use to tell opaque pixels
    // from empty ones.
    if (!RunProgram({KOLVI_IMAGEMAGICK_CONVERT, "-size", "96x96", "xc:none", "-fill", "white", "-stroke", "white",
                     "-draw", drawing, "PNG32:" + file}))
        return {};
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SpriteDrawGLESTest : public MeshDrawGLESTest
{
protected:
    // Runs before SetUp, which creates the target at this size, so one target pixel corresponds to
    // one picture pixel.
    SpriteDrawGLESTest() { m_Size = kSpriteSize; }

    // A tight sprite over the whole picture at 1 pixel per unit, centred.
    Sprite* MakeSprite(const std::vector<uint8_t>& png, const Rectf& rect, uint32_t extrude)
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        EXPECT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, false));
        // Keeps the texture's pixels for the coverage check, so the drawn mesh is compared with
        // what was loaded and not with the drawing command.
        m_Alpha.assign(size_t(kSpriteSize) * kSpriteSize, ColorRGBA32());
        EXPECT_TRUE(texture->GetPixels32(0, m_Alpha.data(), int32_t(m_Alpha.size())));
        Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
        // A centred pivot and one pixel per unit put the vertices of the full picture between
        // about -48 and 48 on both axes.
        sprite->Initialize(texture, rect, Vector2f(0.5f, 0.5f), extrude, kSpriteMeshTypeTight, Vector4f(0, 0, 0, 0),
                           false, 1.0f);
        return sprite;
    }

    // The sprite's mesh in flat white, one world unit a pixel of the target; rows top first.
    std::vector<Pixel> DrawSprite(const Sprite& sprite)
    {
        const SharedSpriteRenderData& shared = sprite.GetRenderData().GetSharedData();
        MeshShapes shapes;
        // Dividing by half the picture size maps a vertex at 48 to 1, the edge of clip space, and
        // one at -48 to -1.
        const float half = kSpriteSize * 0.5f;
        for (const SpriteVertex& vertex : shared.vertices)
            shapes.AddVertex(vertex.pos.x / half, vertex.pos.y / half, ColorRGBA32(255, 255, 255, 255));
        // The sprite's indices are copied into the 32-bit list that the mesh helper takes.
        shapes.subMeshes.push_back({kPrimitiveTriangles, std::vector<uint32_t>(shared.indices.begin(), shared.indices.end())});
        Draw(MakeMesh(shapes));
        return ReadBack();
    }

    // The loaded picture's pixels, bottom row first. MakeSprite fills it, so it is empty until a
    // sprite has been made.
    std::vector<ColorRGBA32> m_Alpha;
};
} // namespace

// The automatic detail keeps about one vertex per 2,500 square pixels, so these small sprites get
// coarse outlines: the checks are full coverage, nothing past the opaque pixels' bounds grown by the
// extrude and the outline offset, and the ring's hole.
TEST_F(SpriteDrawGLESTest, TightSpritesCoverTheirOpaquePixelsWithinTheirBounds)
{
    struct Case
    {
        const char* name;
        const char* drawing;
        // Whether the mesh should cover the middle of the picture: true for the filled disc, false
        // for the ring with its hole.
        bool centreCovered;
    };
    const Case cases[] = {
        {"disc", "circle 48,48 48,12", true},
        // A thick stroke: opaque between radii 30 and 44, its hole above a quarter of the picture.
        {"ring", "fill none stroke-width 14 circle 48,48 48,11", false},
    };
    const uint32_t extrude = 1;
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> png = DrawPicture(c.drawing);
        ASSERT_FALSE(png.empty()) << c.name << ": ImageMagick failed";
        const Sprite* sprite = MakeSprite(png, Rectf(0, 0, kSpriteSize, kSpriteSize), extrude);
        ASSERT_FALSE(sprite->GetRenderData().GetSharedData().indices.empty()) << c.name;
        const std::vector<Pixel> drawn = DrawSprite(*sprite);
        // The bounds start inside out, so the first opaque pixel sets all four.
        int32_t minX = kSpriteSize, minY = kSpriteSize, maxX = -1, maxY = -1;
        for (int32_t y = 0; y < kSpriteSize; ++y)
            for (int32_t x = 0; x < kSpriteSize; ++x)
                if (m_Alpha[size_t(x) + size_t(y) * kSpriteSize].a > 0)
                    minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        // One pixel of extrude plus two for the outline offset. If the opaque pixels begin at x =
        // 12, a covered pixel at 9 is accepted and one at 8 is not.
        const int32_t reach = int32_t(extrude) + 2;
        int32_t uncovered = 0, outsideBounds = 0, covered = 0;
        for (int32_t y = 0; y < kSpriteSize; ++y)
            for (int32_t x = 0; x < kSpriteSize; ++x)
            {
                // The drawn rows start at the top and the texture's at the bottom, so y = 0 is
                // looked up in drawn row 95.
                const bool isCovered = drawn[size_t(kSpriteSize - 1 - y) * kSpriteSize + size_t(x)] != kBackground;
                covered += isCovered;
                // Any alpha above 0 counts, so the faint antialiased rim of the shape must be
                // covered too.
                if (m_Alpha[size_t(x) + size_t(y) * kSpriteSize].a > 0 && !isCovered)
                    ++uncovered;
                if (isCovered && (x < minX - reach || y < minY - reach || x > maxX + reach || y > maxY + reach))
                    ++outsideBounds;
            }
        EXPECT_EQ(uncovered, 0) << c.name;
        EXPECT_EQ(outsideBounds, 0) << c.name;
        // A mesh that fell back to the full rectangle would cover all 9,216 pixels and fail here,
        // although it leaves nothing uncovered.
        EXPECT_LT(covered, kSpriteSize * kSpriteSize) << c.name;
        const bool centre = drawn[size_t(kSpriteSize / 2) * kSpriteSize + size_t(kSpriteSize / 2)] != kBackground;
        EXPECT_EQ(centre, c.centreCovered) << c.name;
    }
}

// A sprite rectangle 31 pixels wide gets a plain quad even though a tight mesh was requested: four
// vertices and two triangles.
TEST_F(SpriteDrawGLESTest, ANarrowTightRequestKeepsTheRectangleAndTheTightBit)
{
    const std::vector<uint8_t> png = DrawPicture("circle 48,48 48,12");
    ASSERT_FALSE(png.empty());
    const Sprite* sprite = MakeSprite(png, Rectf(0, 0, 31, kSpriteSize), 1);
    EXPECT_EQ(sprite->GetRenderData().GetSharedData().vertices.size(), 4u);
    EXPECT_EQ(sprite->GetRenderData().GetSharedData().indices.size(), 6u);
    // The settings still record the tight request, so this bit alone does not prove that the mesh
    // follows an outline.
    EXPECT_NE(sprite->GetRenderData().settingsRaw & SpriteRenderData::kTightMesh, 0u);
}
