// GLSL programs of the OpenGL ES device: the cutting of a combined source into stages, the
// reflection of a linked program into its parameter table and channel assignments, the values
// applied to it, and the failures that leave a program unsupported.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
using namespace glesdrawtest;

// The expected texts follow from joining the shared text and the block and then trimming the ends.
// In the second case the shared line stands after the blocks and still goes in front, and the tab
// before "v" survives because it is no longer at an end. In the third case there is no FRAGMENT
// block, so the fragment stage is the shared text alone, while the DOMAIN block holds nothing but
// line feeds, does not exceed two characters and yields an empty stage.
TEST(GlslStagesTests, EachBlockGetsTheSharedTextAndOptionalStagesOnlyWhenTheyHaveText)
{
    struct Case
    {
        const char* source;
        // Filled by position in the struct's member order: vertex, fragment, geometry, domain,
        // hull. The hull text is therefore the fifth string, although HULL precedes DOMAIN in the
        // third source.
        GlslStageTextsGLES expected;
    };
    const Case cases[] = {
        {"uniform vec4 a;\n#ifdef VERTEX\nvoid v();\n#endif\n#ifdef FRAGMENT\nvoid f();\n#endif\n",
         {"uniform vec4 a;\n\nvoid v();", "uniform vec4 a;\n\nvoid f();", "", "", ""}},
        {"#ifdef VERTEX\n\tv\n#endif\n#ifdef FRAGMENT\nf\n#endif\n#ifdef GEOMETRY\ng\n#endif\nshared\n",
         {"shared\n\n\tv", "shared\n\nf", "shared\n\ng", "", ""}},
        {"#ifdef VERTEX\nv\n#endif\n#ifdef HULL\nhull\n#endif\n#ifdef DOMAIN\n\n#endif\ns\n",
         {"s\n\nv", "s", "", "", "s\n\nhull"}},
    };
    for (const Case& test : cases)
    {
        const GlslStageTextsGLES stages = SplitGlslStages(test.source);
        EXPECT_EQ(stages.vertex, test.expected.vertex) << test.source;
        EXPECT_EQ(stages.fragment, test.expected.fragment) << test.source;
        EXPECT_EQ(stages.geometry, test.expected.geometry) << test.source;
        EXPECT_EQ(stages.domain, test.expected.domain) << test.source;
        EXPECT_EQ(stages.hull, test.expected.hull) << test.source;
    }
}

// The point lies behind the blanks as well as the "#" lines: in the second case the carriage
// return, line feed and tab after "#define A 1" are all skipped. A last "#" line without a line
// feed ends at the end of the text.
TEST(GlslStagesTests, InsertionFollowsTheLeadingPreprocessorLines)
{
    struct Case
    {
        std::string text;
        // What remains of the text from the insertion point on; empty when the point is the end of
        // the text.
        std::string follows;
    };
    const Case cases[] = {
        {"#version 300 es\n#extension GL_EXT_x : enable\nprecision lowp float;", "precision lowp float;"},
        {"  \n#define A 1\r\n\tvoid main() {}", "void main() {}"},
        {"void main() {}", "void main() {}"},
        {"#version 100", ""},
        {"", ""},
    };
    // substr accepts a position equal to the length, which the last two cases rely on, and throws
    // for one beyond it, so an overshooting result fails the test too.
    for (const Case& test : cases)
        EXPECT_EQ(test.text.substr(FindGlslInsertionPoint(test.text)), test.follows) << test.text;
}

// Adds a lookup in the reflected value list and a lazily built square to the drawing fixture. The
// programs come from Build and are given back through Destroy by each test.
class GpuProgramGLESTests : public DeviceDrawTest
{
protected:
    // Names are compared as property identifiers, the form in which reflection stores them. The
    // null result is used both ways: tests demand an entry, or demand that a built-in did not land
    // among the plain values.
    const GpuProgramParameters::ValueParameter* FindValue(const TestProgram& program, const char* name)
    {
        const int32_t identifier = ResolveTestPropertyName(name);
        for (const auto& value : program.output.parameters->GetValues())
            if (value.name == identifier)
                return &value;
        return nullptr;
    }
    // Draws a full-target square with the program and its prepared values.
    void DrawSquare(TestProgram& program, const VertexChannelsLayout& layout = PositionLayout())
    {
        // Made on the first draw and kept for later ones. The strip order is bottom left, top
        // left, bottom right, top right, so the first triangle winds clockwise, which is the
        // device's front face.
        if (!m_Square)
            m_Square = std::make_unique<TestVertexBuffer>(*m_Device, std::vector<float>{-1, -1, 0, -1, 1, 0, 1, -1, 0,
                                                                                        1, 1, 0});
        // The program has to be current, with its values sent, before the draw is issued.
        program.Apply(*m_Device);
        // Tightly packed positions: three floats give a stride of 12 bytes.
        const VertexStream stream{m_Square->buffer, 3 * sizeof(float)};
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(layout),
                              *program.output.channels);
    }
    void TearDown() override
    {
        // The buffer was created on the fixture's device, so it is released before the base class
        // tears down.
        m_Square.reset();
        DeviceDrawTest::TearDown();
    }
    std::unique_ptr<TestVertexBuffer> m_Square;
};

TEST_F(GpuProgramGLESTests, ReflectionListsValuesArraysSamplersBuiltinsAndVertexInputs)
{
    constexpr const char* kSource = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _Colors[3];
uniform float _Scale;
uniform mat4 _Matrix;
uniform sampler2D _MainTex;
uniform sampler2D _Detail;
varying vec2 uv;
void main()
{
    gl_FragColor = _Color * _Scale + _Colors[0] + _Colors[1] + _Colors[2] + _Matrix[0] +
                   texture2D(_MainTex, uv) + texture2D(_Detail, uv);
}
#endif
)";
    PropertySheet sheet;
    auto program = Build(kSource, sheet);
    ASSERT_TRUE(program->program->IsSupported());
    struct Expected
    {
        const char* name;
        int32_t columns;
        int32_t arraySize;
        bool isMatrix;
    };
    // The array of three shows up four times: "_Colors" as the base entry with 0 columns and size
    // 3, then one plain four-column entry for each element. A matrix also reports 4 columns and is
    // told apart by isMatrix alone.
    const Expected values[] = {
        {"_Color", 4, 1, false},  {"_Colors", 0, 3, false}, {"_Colors0", 4, 1, false}, {"_Colors1", 4, 1, false},
        {"_Colors2", 4, 1, false}, {"_Scale", 1, 1, false}, {"_Matrix", 4, 1, true},
    };
    for (const Expected& expected : values)
    {
        const auto* value = FindValue(*program, expected.name);
        ASSERT_NE(value, nullptr) << expected.name;
        EXPECT_EQ(value->columns, expected.columns) << expected.name;
        EXPECT_EQ(value->arraySize, expected.arraySize) << expected.name;
        EXPECT_EQ(value->isMatrix, expected.isMatrix) << expected.name;
        EXPECT_GE(value->registerIndex, 0) << expected.name;
    }
    // The combined matrix is a per-object binding, not a value.
    EXPECT_EQ(FindValue(*program, "glstate_matrix_mvp"), nullptr);
    // Index 0 of the instance matrices is the combined matrix; a register of 0 or more means the
    // program's uniform was found and bound to it.
    EXPECT_GE(program->output.parameters->GetInstanceMatrixBindings()[0].registerIndex, 0);

    std::vector<int32_t> units;
    for (const auto& texture : program->output.parameters->GetTextures())
    {
        EXPECT_EQ(texture.dimension, 2);
        units.push_back(texture.unit);
    }
    // The order in which a driver lists its samplers is not fixed, so the units are sorted before
    // they are compared. The check demands that two samplers take exactly units 0 and 1.
    std::sort(units.begin(), units.end());
    EXPECT_EQ(units, (std::vector<int32_t>{0, 1}));

    const ChannelAssignments& channels = *program->output.channels;
    EXPECT_EQ(channels.channels[0], kVertexChannelPosition);
    // The table's index is not the attribute location: texture coordinate 0 is bound to location 3
    // but stands in entry 4.
    EXPECT_EQ(channels.channels[4], kVertexChannelTexCoord0);
    // An entry for an input that the vertex stage does not declare stays at -1.
    EXPECT_EQ(channels.channels[1], -1);
    Destroy(program);
}

// The steps value is stored as the float 2.0 and must arrive as the integer 2, which the shader
// turns into 2 / 4 = 0.5, or about 128 in red. The other channels show the colour's g, b and a: 0,
// 1 and 1.
TEST_F(GpuProgramGLESTests, IntegerUniformsReceiveTheFloatsConvertedAndRepeatsAreNotSent)
{
    constexpr const char* kSource = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
uniform int _Steps;
uniform vec4 _Color;
void main() { gl_FragColor = vec4(float(_Steps) / 4.0, _Color.gba); }
#endif
)";
    PropertySheet sheet;
    sheet.SetFloat("_Steps", 2.0f);
    sheet.SetVector("_Color", {0.0f, 0.0f, 1.0f, 1.0f});
    auto program = Build(kSource, sheet);
    ASSERT_TRUE(program->program->IsSupported());
    DrawSquare(*program);
    ExpectPixelNear(ReadPixel(8, 8), Pixel{128, 0, 255, 255});

    // Counting starts after the first draw, so the program is already current and its uniform
    // cache holds both values. Applying it again with equal bits must then make no GL call
    // whatever, not even one to select the program.
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    program->Apply(*m_Device);
    EXPECT_EQ(counter.Total(), 0u);
    // Only the green component changes. The whole vector is sent again with one call, since the
    // cache compares a location's value as a unit, while the unchanged integer stays unsent.
    sheet.SetVector("_Color", {0.0f, 1.0f, 1.0f, 1.0f});
    m_Device->SetShaderPropertiesCopied(sheet);
    EXPECT_EQ(counter.Count(kGLFunction_glUniform4fv), 1u);
    EXPECT_EQ(counter.Count(kGLFunction_glUniform1iv), 0u);
    Destroy(program);
}

// Both stages declare the same block, which must come out as a single constant buffer.
TEST_F(GpuProgramGLESTests, UniformBlocksCarryValuesAndTheCombinedMatrix)
{
    constexpr const char* kSource = R"(
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
layout(std140) uniform PerDraw { mat4 glstate_matrix_mvp; vec4 _Tint; };
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
layout(std140) uniform PerDraw { mat4 glstate_matrix_mvp; vec4 _Tint; };
out vec4 colour;
void main() { colour = _Tint; }
#endif
)";
    PropertySheet sheet;
    sheet.SetVector("_Tint", {1.0f, 0.0f, 1.0f, 1.0f});
    auto program = Build(kSource, sheet);
    ASSERT_TRUE(program->program->IsSupported());
    const auto& blocks = program->output.parameters->GetConstantBuffers();
    ASSERT_EQ(blocks.size(), 1u);
    // With std140 layout the matrix takes 64 bytes and the vector 16, which makes 80.
    EXPECT_EQ(blocks[0].size, 80);
    ASSERT_EQ(blocks[0].values.size(), 1u);
    // Inside a block the register index is a byte offset: the tint follows the 64 bytes of the
    // matrix. The matrix is missing from the block's values because it is bound as a built-in.
    EXPECT_EQ(blocks[0].values[0].registerIndex, 64);
    EXPECT_NE(program->output.parameters->GetInstanceMatrixBindings()[0].constantBuffer, 0u);

    // The right half only: the unit square moved to x 0..1 and stretched over the height.
    Matrix4x4f world = Matrix4x4f::identity;
    // Scale and offset map x to 0.5 * x + 0.5, so -1 goes to 0 and 1 stays at 1.
    world.Get(0, 0) = 0.5f;
    world.SetPosition(Vector3f(0.5f, 0.0f, 0.0f));
    m_Device->SetProjectionMatrix(Matrix4x4f::identity);
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    m_Device->SetWorldMatrix(world);
    DrawSquare(*program);
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{255, 0, 255, 255}));
    // This pixel lies left of the moved square and must keep the background. If the matrix had not
    // reached the block, the square would not end up in the right half alone.
    ExpectPixelNear(ReadPixel(4, 8), Pixel{64, 128, 191, 255});
    Destroy(program);
}

TEST_F(GpuProgramGLESTests, ProgramsThatCannotBeBuiltStayUnsupportedWithTheirMessage)
{
    constexpr const char* kPlainVertex = "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                         "void main() { gl_Position = _glesVertex; }\n#endif\n";
    struct Case
    {
        const char* what;
        std::string source;
        // Changes the global capabilities for the one build, so that a limit can be hit whatever
        // the real GPU offers.
        std::function<void(GraphicsCaps&)> limit;
        // Whole text of a console line that has to appear; null when the case is checked through
        // its logged message instead.
        const char* consoleLine;
        const char* message;
    };
    // The limits are chosen to be missed by one. Two samplers meet a single texture unit, and
    // in_TEXCOORD7 belongs at location 3 + 7 = 10 while a maximum of 10 attributes allows only 0
    // to 9.
    const Case cases[] = {
        {"compile error", std::string(kPlainVertex) + "#ifdef FRAGMENT\nvoid main() { nonsense; }\n#endif\n",
         [](GraphicsCaps&) {}, "Note: Creation of internal variant of shader 'test' failed.\n", nullptr},
        {"vertex textures",
         "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform sampler2D t;\n"
         "void main() { gl_Position = texture2D(t, _glesVertex.xy); }\n#endif\n"
         "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
         [](GraphicsCaps& caps) { caps.gles.hasVertexTextures = 0; }, nullptr,
         "GLES20: vprog textures are used, but not supported.\n"},
        {"texture units",
         std::string(kPlainVertex) + "#ifdef FRAGMENT\nuniform sampler2D a;\nuniform sampler2D b;\n"
                                     "void main() { gl_FragColor = texture2D(a, vec2(0.0)) + texture2D(b, vec2(0.0)); }\n"
                                     "#endif\n",
         [](GraphicsCaps& caps) { caps.maxTextureImageUnits = 1; },
         "Warning: Shader 'test' exceeds the number of texture image units, marking as unsupported.\n", nullptr},
        {"vertex attributes",
         "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 in_TEXCOORD7;\n"
         "void main() { gl_Position = _glesVertex + in_TEXCOORD7; }\n#endif\n"
         "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
         [](GraphicsCaps& caps) { caps.gles.maxVertexAttributes = 10; }, nullptr,
         "Shader uses too many vertex attributes for this platform"},
    };
    for (const Case& test : cases)
    {
        // A full copy is taken because the capabilities are global; they are put back right after
        // the build, so neither the next case nor another test sees the lowered limit.
        const GraphicsCaps saved = GetGraphicsCaps();
        test.limit(GetGraphicsCaps());
        // Drops the lines of the previous case, so that the count and the search below see only
        // this build.
        m_Log.Clear();
        PropertySheet sheet;
        auto program = Build(test.source, sheet);
        GetGraphicsCaps() = saved;
        if (test.message)
        {
            EXPECT_EQ(m_Log.CountMessage(test.message), 1u) << test.what;
        }
        if (test.consoleLine)
        {
            const auto lines = m_Log.GetConsoleLines();
            // Other console lines may accompany the expected one, so any exact match will do.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const CapturedConsoleLine& line) { return line.text == test.consoleLine; }))
                << test.what;
        }
        // Attributes beyond the limit are left unbound; the program itself is sound.
        if (std::string(test.what) != "vertex attributes")
        {
            EXPECT_FALSE(program->program->IsSupported()) << test.what;
        }
        Destroy(program);
    }
}
}  // namespace
