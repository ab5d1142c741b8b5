/*
 * Exercises Shader and ScriptMapper through their public calls and checks the resulting runtime
 * shaders, names, dependencies and console lines. Text reaches a shader either directly through
 * SetText, which parses it at once, or by writing one object to bytes and reading them into a
 * second one. A shader read back stays unparsed until AwakeFromLoad, or until another shader's
 * fallback lookup needs it, so several tests look at its state on both sides of that step.
 * Fallbacks of shaders that are not baked go through the script mapper in its manager slot, so a
 * test installs and fills the mapper before it parses such a shader.
 */
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Files/Archive/Compressors.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderLang/BinaryProgramData.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterShaderTestClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

// One pass whose two stages name entries of the compiled program data.
std::string PassWithEntries(int32_t vertex, int32_t fragment)
{
    // The numbers are positions in the entry list given to BuildBinaryProgramBlob. An index past
    // its end still makes a well-formed text, and the failure shows only when the programs are
    // loaded.
    return "Pass { Program \"vp\" { SubProgram { GpuProgramIndex " + std::to_string(vertex) +
           " } } Program \"fp\" { SubProgram { GpuProgramIndex " + std::to_string(fragment) + " } } }";
}

// The extra text lands after the sub-shader but inside the Shader block, which is where a Fallback
// line belongs. The result has exactly one sub-shader with one pass, and tests count on that when
// they count sub-shaders.
std::string RunnableShader(const std::string& name, const std::string& extra = "")
{
    return "Shader \"" + name +
           "\" { SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } "
           "} } " +
           extra + " }";
}

class ShaderAssetTest : public ::testing::Test
{
protected:
    ShaderAssetTest()
    {
        // m_Environment is a member, so it is already constructed when this body runs, and the
        // test classes are registered before the names and the shader language are set up.
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
    }
    ~ShaderAssetTest() override
    {
        // The slot is emptied first so that it never points to a destroyed mapper. The objects go
        // next, while the shader language and the property names that shaders use still exist, and
        // the environment itself goes last, after this body.
        SetManagerAt(kScriptMapperSlot, nullptr);
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    void TearDown() override
    {
        // The flag is static and would otherwise carry over from the diagnostics test into
        // whichever test runs next.
        Shader::SetPrintParseDiagnostics(false);
    }

    Shader* MakeShader(const std::string& text)
    {
        // The result of SetText is dropped here, so tests that expect a parse to fail call SetText
        // themselves.
        Shader* shader = CreateObject<Shader>(kMemShader);
        shader->SetText(text);
        return shader;
    }
    // A shader read back from its written form: baked, not parsed yet.
    Shader* ReadBack(Shader& written)
    {
        Shader* shader = CreateObject<Shader>(kMemShader);
        ReadRootFromBytes<ReadTransfer>(*shader, WriteRootToBytes(written));
        // This wakes the shader only as far as the read itself needs. Parsing is left to the
        // caller, who can inspect the compiled programs before AwakeFromLoad uses them up.
        shader->AwakeAfterRead();
        return shader;
    }
    ScriptMapper& InstallScriptMapper()
    {
        ScriptMapper* mapper = CreateObject<ScriptMapper>(kMemBaseObject);
        SetManagerAt(kScriptMapperSlot, mapper);
        return *mapper;
    }
    static const ShaderLang::SubProgram& VertexSubProgram(const Shader& shader, int32_t pass)
    {
        return shader.GetRuntimeShader()
            ->GetSubShader(0)
            .GetPass(pass)
            .GetState()
            .GetProgram(ShaderLang::kStageVertex)
            ->GetSubProgram(0);
    }

    ObjectModelEnvironment m_Environment{&RegisterShaderTestClasses};
};

TEST_F(ShaderAssetTest, CompiledProgramsTravelCompressedAndAreDroppedAfterParsing)
{
    std::vector<uint8_t> truncated = CompiledEntry(5, "x");
    // Cutting the entry to 24 bytes leaves it stored and readable as bytes, but no longer
    // decodable as a program. It therefore passes the byte comparison below and fails only on
    // load.
    truncated.resize(24);
    const std::vector<std::vector<uint8_t>> entries = {CompiledEntry(5, "vertex code"), CompiledEntry(5, ""),
                                                       truncated};
    const std::vector<uint8_t> blob = ShaderLang::BuildBinaryProgramBlob(entries);
    Shader* source = CreateObject<Shader>(kMemShader);
    Shader* dependency = MakeShader(RunnableShader("Other"));
    // The first pass uses the intact entries 0 and 1. The second names the truncated entry 2 and
    // entry 7, which does not exist among the three, so each kind of load failure happens exactly
    // once.
    source->SetScriptText("Shader \"Test/Assets\" { SubShader { " + PassWithEntries(0, 1) + " " +
                              PassWithEntries(2, 7) + " } }",
                          false);
    // This name differs from the one in the text so that the check after loading can tell that
    // parsing replaces it.
    source->SetName("asset name");
    source->GetDependencies().push_back(PPtr<Shader>(dependency));
    // The size passed along is that of the blob before compression, which the reader needs to
    // decompress it.
    source->SetCompiledProgramsForWriting(CompressLz4(blob), uint32_t(blob.size()));

    Shader* loaded = ReadBack(*source);
    EXPECT_TRUE(loaded->IsBaked());
    ASSERT_EQ(loaded->GetDependencies().size(), 1u);
    EXPECT_EQ(loaded->GetDependencies()[0], PPtr<Shader>(dependency));
    for (uint32_t index = 0; index < entries.size(); ++index)
    {
        SCOPED_TRACE(index);
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(loaded->GetSubProgramData(index, data, size));
        EXPECT_EQ(std::vector<uint8_t>(data, data + size), entries[index]);
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Index 3 is the first one past the three stored entries.
    EXPECT_FALSE(loaded->GetSubProgramData(3, data, size));

    LogCapture capture;
    loaded->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The shader counts as supported although its second pass has broken programs, because the
    // first pass is usable.
    ASSERT_TRUE(loaded->IsSupported());
    EXPECT_STREQ(loaded->GetName(), "Test/Assets");
    EXPECT_EQ(VertexSubProgram(*loaded, 0).GetCode(), "vertex code");
    EXPECT_EQ(capture.CountMessage("Failed to load GpuProgram from binary shader data in 'Test/Assets'."), 1u);
    EXPECT_EQ(capture.CountMessage("Failed to find expected binary shader data in 'Test/Assets'."), 1u);
    // Entry 0 could be read before waking. Parsing has consumed the block, so the same request now
    // fails.
    EXPECT_FALSE(loaded->GetSubProgramData(0, data, size));

    // Written again without compiled programs: text and dependencies stay, no block.
    Shader* rewritten = ReadBack(*loaded);
    EXPECT_FALSE(rewritten->GetSubProgramData(0, data, size));
    EXPECT_EQ(rewritten->GetScript(), source->GetScript());
    EXPECT_EQ(rewritten->GetDependencies().size(), 1u);
}

TEST_F(ShaderAssetTest, ACorruptProgramBlockHoldsNoEntry)
{
    // The blob itself is valid, so in the first three cases only the declared size is wrong.
    const std::vector<uint8_t> blob = ShaderLang::BuildBinaryProgramBlob({CompiledEntry(5, "vertex code")});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> compressed;
        uint32_t decompressedSize;
    };
    // An LZ4 block can expand to at most about 255 times its length, so the few bytes here cannot
    // produce 0x7FFFFFF0, and that size can be refused from the lengths alone.
    const Case cases[] = {
        {"size 0 with a block", CompressLz4(blob), 0},
        {"a size larger than the block decompresses to", CompressLz4(blob), uint32_t(blob.size() + 8)},
        {"a size no block of that length reaches", CompressLz4(blob), 0x7FFFFFF0u},
        {"bytes that are no LZ4 block", std::vector<uint8_t>(16, 0xFF), uint32_t(blob.size())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        Shader* source = CreateObject<Shader>(kMemShader);
        source->SetCompiledProgramsForWriting(c.compressed, c.decompressedSize);
        // The source has no text, and AwakeFromLoad is not called, so the outcome depends on the
        // program block alone.
        Shader* loaded = ReadBack(*source);
        const uint8_t* data = nullptr;
        size_t size = 0;
        EXPECT_FALSE(loaded->GetSubProgramData(0, data, size));
    }
}

TEST_F(ShaderAssetTest, ATextWithoutUsableShaderDrawsWithTheDefault)
{
    LogCapture capture;
    Shader* broken = CreateObject<Shader>(kMemShader);
    EXPECT_FALSE(broken->SetText("Shader \"Broken\" { SubShader { } }"));
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_EQ(broken->GetRuntimeShader(), Shader::GetDefaultRuntimeShader());
    // The name comes from the text even though its empty sub-shader leaves nothing to draw with.
    EXPECT_STREQ(broken->GetName(), "Broken");
    const auto lines = capture.GetConsoleLines();
    // The warning arrives as two console lines, so this guards the index of the second to last
    // one.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].text, "WARNING: Shader ");
    EXPECT_EQ(lines.back().text, "Unsupported: 'Broken' - Setting to default shader.\n");

    Shader* fine = CreateObject<Shader>(kMemShader);
    EXPECT_TRUE(fine->SetText(RunnableShader("Fine")));
    EXPECT_TRUE(fine->IsSupported());
}

TEST_F(ShaderAssetTest, ParseDiagnosticsArePrintedOnlyWhenAsked)
{
    // A shader that names itself as its fallback parses successfully but leaves one diagnostic, so
    // the only difference between the two rounds is whether it is printed.
    const std::string text = RunnableShader("Self", "Fallback \"Self\"");
    const std::string line = "Shader 'Self': warning at line 0: can't fallback to the same shader name 'Self'\n";
    for (const bool print : {false, true})
    {
        SCOPED_TRACE(print);
        Shader::SetPrintParseDiagnostics(print);
        LogCapture capture;
        MakeShader(text);
        size_t found = 0;
        for (const CapturedConsoleLine& printed : capture.GetConsoleLines())
            found += printed.text == line;
        EXPECT_EQ(found, print ? 1u : 0u);
    }
}

TEST_F(ShaderAssetTest, ScriptMapperFindsShadersByCurrentAndSupersededNames)
{
    // The two names below carry a prefix that the lookups leave out, so "Diffuse" can be found
    // only through the mapper's table of superseded names.
    ScriptMapper& mapper = InstallScriptMapper();
    Shader* diffuse = MakeShader(RunnableShader("Legacy Shaders/Diffuse"));
    Shader* specular = MakeShader(RunnableShader("Legacy Shaders/Specular"));
    Shader* firstTwin = MakeShader(RunnableShader("Twin"));
    Shader* secondTwin = MakeShader(RunnableShader("Twin"));
    // Entries of one name are walked in instance-identifier order.
    if (secondTwin->GetInstanceID() < firstTwin->GetInstanceID())
        std::swap(firstTwin, secondTwin);
    mapper.AddShader(PPtr<Shader>(diffuse), "Legacy Shaders/Diffuse");
    mapper.AddShader(PPtr<Shader>(specular), "Legacy Shaders/Specular");
    mapper.AddShader(PPtr<Shader>(firstTwin), "Twin");
    mapper.AddShader(PPtr<Shader>(secondTwin), "Twin");

    struct Case
    {
        const char* name;
        Shader* expected;
    };
    // The superseded name " Glossy" begins with a space, and the match is exact: with the space it
    // finds the specular shader, without it nothing. Of the two twins the one with the higher
    // instance identifier wins, which is why they were put in order above.
    const Case cases[] = {
        {"Diffuse", diffuse}, {" Glossy", specular}, {"Glossy", nullptr}, {"Twin", secondTwin}, {"Missing", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapper.FindShader(c.name), c.expected);
    }
    // A later shader hidden and never saved does not replace the earlier one.
    secondTwin->SetHideFlags(61);
    EXPECT_EQ(mapper.FindShader("Twin"), firstTwin);
    // A shader really named "Diffuse" wins over the table.
    Shader* plain = MakeShader(RunnableShader("Diffuse"));
    mapper.AddShader(PPtr<Shader>(plain), "Diffuse");
    EXPECT_EQ(mapper.FindShader("Diffuse"), plain);

    // Stored and read back, the map answers the same.
    ScriptMapper* copy = CreateObject<ScriptMapper>(kMemBaseObject);
    // The copy is queried straight after the read with no waking call, so its answers come from
    // the transferred data. The shaders are still alive, so the stored references lead back to the
    // same objects.
    ReadRootFromBytes<ReadTransfer>(*copy, WriteRootToBytes(mapper));
    EXPECT_EQ(copy->FindShader("Diffuse"), plain);
    EXPECT_EQ(copy->FindShader(" Glossy"), specular);
}

TEST_F(ShaderAssetTest, FallbacksResolveByNameOrAmongBakedDependencies)
{
    ScriptMapper& mapper = InstallScriptMapper();
    Shader* base = MakeShader(RunnableShader("Base"));
    mapper.AddShader(PPtr<Shader>(base), "Base");

    // Not baked: the lookup asks the script mapper and records what it found, once.
    Shader* user = MakeShader(RunnableShader("User", "Fallback \"Base\""));
    // One sub-shader is the shader's own and the other is taken from the fallback.
    ASSERT_EQ(user->GetRuntimeShader()->GetSubShaderCount(), 2);
    // Parsing the same text again finds the same fallback, and the dependency list must still hold
    // it a single time.
    user->SetText(user->GetScript());
    EXPECT_EQ(user->GetDependencies(), std::vector<PPtr<Shader>>{PPtr<Shader>(base)});

    // Baked without the fallback among its dependencies: no fallback.
    Shader* bakedAlone = CreateObject<Shader>(kMemShader);
    bakedAlone->SetScriptText(RunnableShader("Alone", "Fallback \"Base\""), false);
    Shader* alone = ReadBack(*bakedAlone);
    LogCapture capture;
    alone->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The mapper knows "Base" at this point, yet the count stays 1, which shows that a baked
    // shader does not ask it.
    EXPECT_EQ(alone->GetRuntimeShader()->GetSubShaderCount(), 1);
    const auto lines = capture.GetConsoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "Shader 'Alone': fallback shader 'Base' not found\n");

    // Baked with an unparsed dependency: it is parsed during the lookup; the name being parsed stays.
    Shader* unparsedBase = ReadBack(*base);
    ASSERT_TRUE(unparsedBase->NeedsParse());
    Shader* bakedWith = CreateObject<Shader>(kMemShader);
    bakedWith->SetScriptText(RunnableShader("With", "Fallback \"Base\""), false);
    // The reference is added before writing, since a baked shader resolves fallbacks only among
    // the dependencies it was stored with.
    bakedWith->GetDependencies().push_back(PPtr<Shader>(unparsedBase));
    Shader* with = ReadBack(*bakedWith);
    with->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(unparsedBase->NeedsParse());
    EXPECT_EQ(with->GetRuntimeShader()->GetSubShaderCount(), 2);
    // Parsing the dependency happens in the middle of parsing this shader, so a name shared
    // between the two parses would end up as "Base" here.
    EXPECT_STREQ(with->GetName(), "With");
}

TEST_F(ShaderAssetTest, TheShadowCasterPassMayComeFromAFallback)
{
    // The only pass carries the ShadowCaster light mode, while the passes of RunnableShader have
    // no tags, so a shadow caster found for the user shader must come from here.
    Shader* caster = MakeShader(
        "Shader \"Caster\" { SubShader { Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Program \"vp\" { SubProgram "
        "{ \"code\" } } Program \"fp\" { SubProgram { \"\" } } } } }");
    ScriptMapper& mapper = InstallScriptMapper();
    mapper.AddShader(PPtr<Shader>(caster), "Caster");
    Shader* user = MakeShader(RunnableShader("User", "Fallback \"Caster\""));
    // Starting at -1 makes sure that the 0 expected below was written by the call.
    int32_t passIndex = -1;
    ShaderLang::Pass* own = caster->GetShadowCasterPass(0, passIndex);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(passIndex, 0);
    // Comparing pointers shows that the fallback's pass object is shared with the user shader and
    // not copied.
    EXPECT_EQ(user->GetShadowCasterPass(0, passIndex), own);
    EXPECT_EQ(user->GetShadowCasterPass(1, passIndex), own);
}
} // namespace
