/*
 * Tests the shader compiler at three levels: the text rewriting and its error messages on small
 * sources, the making of a shader object with dependencies, and the builtin shaders, both written
 * to a data folder and read back, and set directly from compiled text. The fixture starts the
 * object model, property names and ShaderLang around each test, since compiling parses blocks with
 * the real parser.
 */
#include "Content/ShaderWriter.h"

#include <gtest/gtest.h>

#include <memory>

#include "Content/BuiltinShaderSet.h"
#include "Content/PlayerDataFolder.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Files/SerializedFile.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/Program.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Handed to the environment as a function pointer; it adds the asset and shader classes that the
// tests create and read.
void RegisterShaderWriterClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

class ShaderWriterTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and ShaderLang last; TearDown undoes the steps in the
        // opposite order.
        FileSystemTest::SetUp();
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterShaderWriterClasses);
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
    }
    void TearDown() override
    {
        // Live shaders go first, while ShaderLang, the property names and the class registry they
        // were made with still exist.
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        m_Environment.reset();
        FileSystemTest::TearDown();
    }

    // Held by pointer so that its lifetime can sit inside that of the base fixture: made after its
    // SetUp and reset before its TearDown.
    std::unique_ptr<ObjectModelEnvironment> m_Environment;
};

TEST_F(ShaderWriterTest, UnnamedSubProgramsMoveIntoEntries)
{
    // Mixes the cases the scan has to tell apart: unnamed blocks in both programs, a block inside
    // a comment and a named one. Only the unnamed blocks outside the comment become entries,
    // numbered 0 to 2 across "vp" and "fp" alike.
    const std::string source =
        "Shader \"S\" { SubShader { Pass {\n"
        " Program \"vp\" { SubProgram { \"first\" Keywords { \"A\" } } /* SubProgram { \"no\" } */\n"
        "   SubProgram \"gles \" { \"named\" } SubProgram { \"second\" } }\n"
        " Program \"fp\" { SubProgram { \"\" } } } } }";
    CompiledShader compiled;
    ASSERT_EQ(CompileShaderText(source, compiled), "");
    EXPECT_EQ(compiled.entryCount, 3u);
    // The whole text is compared, so spacing, line breaks and the comment must come through
    // unchanged.
    EXPECT_EQ(compiled.text,
              "Shader \"S\" { SubShader { Pass {\n"
              " Program \"vp\" { SubProgram { GpuProgramIndex 0 } /* SubProgram { \"no\" } */\n"
              "   SubProgram \"gles \" { \"named\" } SubProgram { GpuProgramIndex 1 } }\n"
              " Program \"fp\" { SubProgram { GpuProgramIndex 2 } } } } }");
    EXPECT_FALSE(compiled.compressedPrograms.empty());

    // Compiling compiled text moves nothing.
    CompiledShader again;
    // Each unnamed block now names an entry, so no piece is replaced and the final append copies
    // the whole text in one go.
    ASSERT_EQ(CompileShaderText(compiled.text, again), "");
    EXPECT_EQ(again.text, compiled.text);
    EXPECT_EQ(again.entryCount, 0u);
}

TEST_F(ShaderWriterTest, BrokenBlocksAreReported)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"Shader \"S\" {\n SubProgram { \"code\" ", "unclosed SubProgram block at line 2"},
        {"Shader \"S\" {\n\n SubProgram { Bogus 1 } }", "SubProgram block at line 3 does not parse"},
        {"Shader \"S\" { \"open", "unterminated string at line 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CompiledShader compiled;
        EXPECT_EQ(CompileShaderText(c.text, compiled), c.error);
    }
}

TEST_F(ShaderWriterTest, TheBuiltinShaderSetLoadsFromTheResourcesFile)
{
    PlayerDataDescription description;
    // Each later step depends on the one before, so these use ASSERT and stop the test at the
    // first error.
    ASSERT_EQ(AddBuiltinShaderSet(description), "");
    ASSERT_EQ(WritePlayerDataFolder(description, m_Root + "/Data"), "");
    SerializedFile file;
    ASSERT_EQ(file.InitializeRead((m_Root + "/Data/" + kBuiltinResourcesFileName).c_str(), {},
                                  kSerializedFileBlockSize, 0),
              SerializedFile::kInitializeRead);

    // Capturing starts after the folder is written, so the final check covers only messages from
    // reading, compiling and awaking the shaders.
    LogCapture capture;
    // The hidden shaders the resource list does not name follow the listed objects.
    int64_t nextHidden = kFirstHiddenShaderIdentifier;
    // The order of the sources matters: shaders without a resource name take consecutive
    // identifiers, so they must be visited in the order in which they were numbered for the file.
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
    {
        SCOPED_TRACE(source.name);
        const int64_t identifier = source.resourceName.empty()
                                       ? nextHidden++
                                       : GetListedResourceIdentifier(kClassID_Shader, source.resourceName);
        Shader* shader = CreateObject<Shader>(kMemShader);
        ASSERT_TRUE(file.ReadObject(identifier, kReadObjectForLoadingThread, true, nullptr, nullptr, *shader));
        shader->AwakeAfterRead();
        // The source is compiled again only to learn how many entries the stored shader should
        // have.
        CompiledShader compiled;
        ASSERT_EQ(CompileShaderText(source.text, compiled), "");
        const uint8_t* data = nullptr;
        size_t size = 0;
        for (uint32_t entry = 0; entry < compiled.entryCount; ++entry)
            EXPECT_TRUE(shader->GetSubProgramData(entry, data, size)) << entry;
        // One index past the last must fail, which together with the loop above shows that the
        // file holds exactly the expected number of entries.
        EXPECT_FALSE(shader->GetSubProgramData(compiled.entryCount, data, size));
        shader->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_TRUE(shader->IsSupported());
        // Position 0 means the source has to open with its Shader declaration, with no comment or
        // blank before it, and that the loaded name is the declared one.
        EXPECT_EQ(source.text.find("Shader \"" + std::string(shader->GetName()) + "\""), 0u);
    }
    EXPECT_TRUE(capture.GetMessages().empty());
}

TEST_F(ShaderWriterTest, ADependencyNamingNoShaderOfTheFileIsAnError)
{
    // The pass is empty, so compiling succeeds with no entries and the error can only come from
    // the dependency step.
    const std::string text = "Shader \"Test/Dependent\" { SubShader { Pass { } } Dependency \"BaseShader\" = \"Missing\" }";
    const auto none = [](const std::string&) -> int64_t { return -1; };
    PlayerDataObject object;
    EXPECT_EQ(MakeShaderObject("dependent", text, 2, object, none),
              "shader 'dependent': dependency 'BaseShader' names 'Missing', which is not in the shader's file");
    // The class name is assigned only after all checks, so an empty one shows that the failed call
    // left the object alone.
    EXPECT_TRUE(object.className.empty());
    // Leaving out the lookup function must give the same error as a lookup that finds nothing.
    EXPECT_EQ(MakeShaderObject("dependent", text, 2, object),
              "shader 'dependent': dependency 'BaseShader' names 'Missing', which is not in the shader's file");
}

TEST_F(ShaderWriterTest, TheErrorAndClearShadersHaveTheirPasses)
{
    struct Case
    {
        const char* resource;
        const char* name;
        int32_t passes;
    };
    // Parsed without their compiled programs: every entry is reported missing.
    LogCapture capture;
    // The expected pass counts refer to the first sub-shader: 1 for the error shader and 8 for the
    // clear shader.
    for (const Case& c : {Case{"Internal-ErrorShader.shader", "Hidden/InternalErrorShader", 1},
                          Case{"Internal-Clear.shader", "Hidden/InternalClear", 8}})
    {
        SCOPED_TRACE(c.resource);
        for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
        {
            if (source.resourceName != c.resource)
                continue;
            CompiledShader compiled;
            ASSERT_EQ(CompileShaderText(source.text, compiled), "");
            Shader* shader = CreateObject<Shader>(kMemShader);
            // Only the text is given to the shader, with its GLSL already replaced by indices,
            // which is enough to check the name and the pass structure.
            ASSERT_TRUE(shader->SetText(compiled.text));
            EXPECT_STREQ(shader->GetName(), c.name);
            EXPECT_EQ(shader->GetRuntimeShader()->GetSubShader(0).GetPassCount(), c.passes);
        }
    }
}
} // namespace
