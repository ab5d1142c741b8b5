/*
 * Checks which program types a device accepts, how a parameter table is filled and made ready, and
 * how the shader source helpers split text and recognise array names. The creation test starts a
 * recording device with a changed platform hook, and the parameter test installs a name resolver.
 * Both settings outlive a test body, so each of these tests restores them as its last step. The
 * remaining tests work on literal inputs and need no device.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

TEST(GpuProgramTypeTests, ProgramTypesFollowTheRendererAndAPILevel)
{
    struct Case
    {
        int32_t type, renderer, level;
        GpuProgramKind kind;
    };
    // The same type appears under several renderers and levels to pin down the boundary: type 2
    // gives None at level 2 but Glsl at level 4, and type 5 gives Glsl on OpenGL ES but None on
    // Metal. Types 0 and 25 give Unrecognised rather than None, which is what separates a warning
    // from a silent refusal.
    const Case cases[] = {
        {4, kGfxRendererOpenGLES3x, 2, GpuProgramKind::Glsl}, {5, kGfxRendererOpenGLES3x, 2, GpuProgramKind::Glsl},
        {2, kGfxRendererOpenGLES3x, 2, GpuProgramKind::None}, {3, kGfxRendererOpenGLES3x, 2, GpuProgramKind::None},
        {6, kGfxRendererOpenGLES3x, 2, GpuProgramKind::None}, {8, kGfxRendererOpenGLES3x, 2, GpuProgramKind::None},
        {2, kGfxRendererOpenGLES3x, 4, GpuProgramKind::Glsl}, {3, kGfxRendererOpenGLES3x, 3, GpuProgramKind::Glsl},
        {4, kGfxRendererOpenGLES20, 1, GpuProgramKind::None}, {5, kGfxRendererOpenGLES20, 1, GpuProgramKind::Glsl},
        {6, kGfxRendererOpenGLCore, 6, GpuProgramKind::Glsl}, {7, kGfxRendererOpenGLCore, 8, GpuProgramKind::None},
        {8, kGfxRendererOpenGLCore, 11, GpuProgramKind::Glsl}, {5, kGfxRendererMetal, 0, GpuProgramKind::None},
        {23, kGfxRendererMetal, 0, GpuProgramKind::Metal},   {24, kGfxRendererOpenGLES3x, 2, GpuProgramKind::None},
        {10, kGfxRendererOpenGLES3x, 2, GpuProgramKind::None}, {1, kGfxRendererOpenGLES3x, 2, GpuProgramKind::None},
        {0, kGfxRendererOpenGLES3x, 2, GpuProgramKind::Unrecognised},
        {25, kGfxRendererOpenGLES3x, 2, GpuProgramKind::Unrecognised},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseGpuProgramKind(c.type, c.renderer, c.level, false, false), c.kind)
            << c.type << " " << c.renderer << " " << c.level;
    // The desktop compatibility capabilities admit the ES 3.1 and ES 3.0 types below their level.
    EXPECT_EQ(ChooseGpuProgramKind(2, kGfxRendererOpenGLCore, 6, false, true), GpuProgramKind::Glsl);
    // The table above expects None for this type, renderer and level with both capabilities off,
    // so es3Compatible alone changes the answer.
    EXPECT_EQ(ChooseGpuProgramKind(4, kGfxRendererOpenGLES20, 1, true, false), GpuProgramKind::Glsl);
}

TEST(GpuProgramTypeTests, CreationOnAnOpenGLES3DeviceAgreesWithTheSupportTest)
{
    ScopedRecordingGfxDeviceFactory factory;
    GetGfxDevicePlatform().selectedRenderingAPI = [] { return 3; };
    ASSERT_TRUE(InitializeGfxDevice(0));
    // The loop below expects types 4 and 5 alone to be created, which holds for level 2, so a
    // different level must stop the test here.
    ASSERT_EQ(GetGraphicsCaps().gles.glLevel, 2);
    for (int32_t type = 2; type <= 8; ++type)
    {
        GpuProgramOutput output;
        GpuProgram* program = GetGfxDevice().CreateGpuProgram(type, "", output);
        const bool created = program != nullptr;
        EXPECT_EQ(created, type == 4 || type == 5) << type;
        // The loader's skip test and the creation must agree for each type, or a type would be
        // skipped although it works, or loaded without yielding a program.
        EXPECT_EQ(IsGpuProgramTypeUnsupported(type), !created) << type;
        GetGfxDevice().DestroyGpuProgram(program);
    }
    LogCapture capture;
    GpuProgramOutput output;
    const char* warning = "GpuProgram creation error: shader program type is unrecognised. You might have a "
                          "precompiled shader asset from an old Kolvi version.";
    EXPECT_EQ(GetGfxDevice().CreateGpuProgram(0, "", output), nullptr);
    EXPECT_EQ(GetGfxDevice().CreateGpuProgram(25, "", output), nullptr);
    EXPECT_EQ(capture.CountMessage(warning), 2u);
    // Type 10 is known but has no program here, so the warning count must stay at the two raised
    // by types 0 and 25.
    EXPECT_EQ(GetGfxDevice().CreateGpuProgram(10, "", output), nullptr);
    EXPECT_EQ(capture.CountMessage(warning), 2u);
    DestroyGfxDevice();
    GetGfxDevicePlatform() = {};
}

TEST(GpuProgramParametersTests, PerObjectMatricesRecordTheirBindingOutsideThePropertySet)
{
    // Built-in names are tried first, as their identifiers carry a kind in the top bits. Two
    // ordinary names get 1 and 2, and the rest, such as _Unknown, stay unresolved at -1.
    SetShaderPropertyNameResolver([](const char* name) {
        int32_t identifier = -1;
        if (FindBuiltinShaderProperty(name, identifier))
            return identifier;
        return std::string(name) == "_Color" ? 1 : std::string(name) == "_MainTex" ? 2 : -1;
    });
    InitializeBuiltinShaderParamNames();
    GpuProgramParameters parameters;
    std::vector<int32_t> properties;
    parameters.AddMatrixParam(4, 1, "glstate_matrix_mvp", 4, 4, -1, &properties);
    parameters.AddVectorParam(0, 1, 4, "_Color", -1, &properties);
    parameters.AddVectorParam(1, 1, 4, "kolvi_LODFade", -1, &properties);
    parameters.AddMatrixParam(2, 1, "_Unknown", 4, 4, -1, &properties);
    parameters.AddTextureParam(0, -1, "_MainTex", 2, &properties);
    EXPECT_EQ(parameters.GetInstanceMatrixBindings()[0].registerIndex, 4);
    EXPECT_EQ(parameters.GetInstanceMatrixBindings()[1].registerIndex, -1);
    // Ordinary and unresolved names enter the set; built-in and per-object names do not.
    EXPECT_EQ(properties, (std::vector<int32_t>{-1, 1, 2}));
    // Five parameters were added, but the per-object matrix went to its binding and the texture to
    // its own table, which leaves _Color, kolvi_LODFade and _Unknown.
    ASSERT_EQ(parameters.GetValues().size(), 3u);
    EXPECT_EQ(parameters.GetState(), GpuProgramParameters::kStateStale);
    parameters.MakeReady();
    EXPECT_EQ(parameters.GetState(), GpuProgramParameters::kStateReady);
    const std::vector<uint64_t>& names = parameters.GetNameList();
    ASSERT_EQ(names.size(), 3u);
    // The order is by signed identifier: -1 for _Unknown, then 1 for _Color, then the built-in
    // vector, whose 0x40000000 tag makes it the largest.
    EXPECT_EQ(int32_t(uint32_t(names[0])), -1);
    EXPECT_EQ(int32_t(uint32_t(names[1])), 1);
    EXPECT_EQ(names[1] >> 32 & 0xFFFF, 0xFFFFu);
    SetShaderPropertyNameResolver(nullptr);
}

TEST(ShaderSourceTests, DefineBlocksKeepNestedBlocksAndLeaveTheRest)
{
    const std::string source = "#ifdef VERTEX\nvoid main() {\n#if FOG\nfog();\n#endif\n}\n#endif\nlast line";
    std::string remaining;
    // The newline after the block's name belongs to the block, while the one after its closing
    // #endif goes to neither result, so remaining starts directly at the last line.
    EXPECT_EQ(ExtractDefineBlock("VERTEX", source, &remaining), "\nvoid main() {\n#if FOG\nfog();\n#endif\n}\n");
    EXPECT_EQ(remaining, "last line");
    const std::string light = "#ifdef VERTEXLIGHT\nx\n#endif\n";
    std::string lightRemaining;
    // The name must match as a whole word: VERTEX is only a prefix of VERTEXLIGHT, so the source
    // comes back untouched.
    EXPECT_EQ(ExtractDefineBlock("VERTEX", light, &lightRemaining), "");
    EXPECT_EQ(lightRemaining, light);
    EXPECT_EQ(ExtractDefineBlock("VERTEX", "#ifdef VERTEX\nunterminated", nullptr), "");
}

TEST(ShaderSourceTests, ArrayNamesEndInTheFirstElementOrHaveSeveral)
{
    struct Case
    {
        const char* name;
        int32_t arraySize;
        bool result, isArray;
    };
    const Case cases[] = {{"_Lights[0]", 1, true, true}, {"_Lights", 4, true, false}, {"[0]", 1, false, false},
                          {"_Light", 1, false, false}};
    for (const Case& c : cases)
    {
        // Starting from the opposite of the expected flag makes the check fail if the function
        // leaves isArray unwritten.
        bool isArray = !c.isArray;
        EXPECT_EQ(IsArrayParameterName(c.name, std::strlen(c.name), c.arraySize, isArray), c.result) << c.name;
        EXPECT_EQ(isArray, c.isArray) << c.name;
    }
}
