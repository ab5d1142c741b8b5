/*
 * Stored variant lists are turned into collections, warmed up against a recording graphics device
 * and judged by the calls that device noted. A test builds a shader from stored text, lists
 * variants with `Add`, and `Read` sends that list through bytes into a live collection, as loading
 * an asset would. `WarmUp` then applies passes, and the tests compare the recorded counts from
 * before and after it, since loading a shader creates programs too. Device, shader tables,
 * property names and the LOD limit are global state, so the fixture sets up the first three in
 * order and takes them down in reverse.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTestSupport.h"
#include "Runtime/Shaders/StoredPairs.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ScopedStartUpCallbacks.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

namespace
{
void RegisterVariantCollectionTestClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

// A pass of the light mode (none: ALWAYS) whose vertex program has the variants of the entries
// listed; every fragment stage is the combined half of entry 0.
std::string WarmPass(const std::string& lightMode, std::initializer_list<int32_t> vertexEntries)
{
    // `WarmPass("", {1})` gives `Pass { Program "vp" { SubProgram { GpuProgramIndex 1 } } Program
    // "fp" { SubProgram { GpuProgramIndex 0 } } }`.
    std::string text = "Pass { ";
    if (!lightMode.empty())
        text += "Tags { \"LightMode\" = \"" + lightMode + "\" } ";
    text += "Program \"vp\" { ";
    for (const int32_t entry : vertexEntries)
        text += "SubProgram { GpuProgramIndex " + std::to_string(entry) + " } ";
    return text + "} Program \"fp\" { SubProgram { GpuProgramIndex 0 } } }";
}

ShaderKeywordSet KeywordSet(const char* text)
{
    ShaderKeywordSet set;
    ShaderKeywordSetFromString(text, set);
    return set;
}

// GoogleTest constructs a new fixture for each test, so no device or shader carries over from one
// to the next.
class ShaderVariantCollectionTest : public ::testing::Test
{
protected:
    // The members below are constructed before this body runs, so the classes are registered and
    // the device factory is in place when the device is made. A failed EXPECT lets the test go on;
    // the fatal ASSERT form can't be used in a constructor.
    ShaderVariantCollectionTest()
    {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return 3; };
        EXPECT_TRUE(InitializeGfxDevice(0));
    }
    ~ShaderVariantCollectionTest() override
    {
        // Objects go first, while the device and the shader tables they were made with still
        // exist.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    // The cast is unchecked: it relies on `m_Factory` having supplied the device.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    // A shader loaded from its stored form with GLSL program entries: the combined fragment
    // half, then vertex variants without keywords, with WARM_B and with WARM_A and WARM_B.
    Shader* MakeShader(const std::string& subShaders)
    {
        // An entry's place in this list is the number `GpuProgramIndex` refers to: 0 is the
        // fragment half, 1 has no keywords, 2 has WARM_B and 3 has both. Reordering the list
        // changes what the passes mean.
        return LoadStoredShader("Shader \"Test/Warm\" { " + subShaders + " }",
                                {CompiledEntry(5, ""), CompiledEntry(5, "none"),
                                 CompiledEntry(5, "b", KeywordSet("WARM_B")),
                                 CompiledEntry(5, "ab", KeywordSet("WARM_A WARM_B"))});
    }
    Shader* MakeWarmShader()
    {
        return MakeShader("SubShader { " + WarmPass("ShadowCaster", {1, 2, 3}) + " " + WarmPass("", {1}) + " }");
    }
    ShaderVariantCollection* Read(StoredVariantCollection& stored)
    {
        // The object system keeps the collection until the fixture destroys the live objects;
        // callers don't delete it.
        ShaderVariantCollection* collection = CreateObject<ShaderVariantCollection>(kMemBaseObject);
        ReadRootFromBytes<ReadTransfer>(*collection, WriteRootToBytes(stored));
        return collection;
    }
    static void Add(StoredVariantCollection& stored, Shader* shader, std::vector<StoredVariantInfo> variants)
    {
        // Nothing is merged here, so a shader added twice gives two pairs, which the first test
        // depends on.
        stored.shaders.entries.push_back({PPtr<Shader>(shader), {std::move(variants)}});
    }
    // Both counts include calls made before the step under test, so callers subtract an earlier
    // reading.
    size_t CreatedPrograms() { return Device().CountCalls(GfxDeviceCall::CreateGlslGpuProgram); }
    size_t AppliedPrograms() { return Device().CountCalls(GfxDeviceCall::ApplyGpuProgram); }

    ScopedStartUpCallbacks m_StartUp;
    ObjectModelEnvironment m_Environment{&RegisterVariantCollectionTestClasses};
    ScopedRecordingGfxDeviceFactory m_Factory;
};

TEST_F(ShaderVariantCollectionTest, KeywordTextIsWrittenBackSortedAndTheFirstPairOfAShaderStays)
{
    Shader* shader = MakeWarmShader();
    StoredVariantCollection stored;
    // The first text has its keywords out of order and two spaces between them, to show that
    // reading normalises both.
    Add(stored, shader, {{"WARM_B  WARM_A", 8}, {"", 0}, {"WARM_B", 8}, {"WARM_B", 8}});
    // A second pair for the same shader: were it merged or put in place of the first, the count of
    // 4 below would change.
    Add(stored, shader, {{"WARM_A", 1}});
    ShaderVariantCollection* collection = Read(stored);
    ASSERT_EQ(collection->GetShaders().size(), 1u);
    EXPECT_EQ(collection->GetShaders().begin()->second.size(), 4u) << "stream order, duplicates kept";

    StoredVariantCollection written;
    ReadRootFromBytes<ReadTransfer>(written, WriteRootToBytes(*collection));
    ASSERT_EQ(written.shaders.entries.size(), 1u);
    std::vector<std::string> texts;
    for (const StoredVariantInfo& variant : written.shaders.entries[0].second.variants)
        texts.push_back(variant.keywords);
    EXPECT_EQ(texts, (std::vector<std::string>{"WARM_A WARM_B", "", "WARM_B", "WARM_B"}));
    EXPECT_EQ(written.shaders.entries[0].second.variants[0].passType, 8);
}

TEST_F(ShaderVariantCollectionTest, WarmUpCreatesTheProgramsOfExactlyTheListedVariantsOnce)
{
    Shader* shader = MakeWarmShader();
    StoredVariantCollection stored;
    // Two shadow-caster variants, one for the plain pass, one pass type no pass has, one past
    // the last light mode and a shader that no longer exists.
    Add(stored, shader, {{"WARM_B", 8}, {"WARM_A WARM_B", 8}, {"", 0}, {"", 4}, {"", 12}, {"", -1}});
    Add(stored, nullptr, {{"", 0}});
    ShaderVariantCollection* collection = Read(stored);
    PassApplyContext& context = *GetGlobalPassApplyContext();
    // A keyword left on in the global context shows whether the warm-up puts back what it found;
    // with an empty set, merely clearing the keywords would pass as well.
    context.keywords.Enable(ShaderKeywords::Create("WARM_GLOBAL"));
    const ShaderKeywordSet before = context.keywords;
    // Read after the load, so the program made by loading is not counted.
    const size_t createdBefore = CreatedPrograms(), appliedBefore = AppliedPrograms();

    // Of the seven entries, the two of type 8 and the first of type 0 can be warmed. Types 4, 12
    // and -1 and the null shader must be passed over without stopping the rest.
    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp());
    // One pass applied per warmable variant; loading made the keyword-free variant already, so
    // the programs made are those of the two keyword variants.
    EXPECT_EQ(AppliedPrograms() - appliedBefore, 3u);
    EXPECT_EQ(CreatedPrograms() - createdBefore, 2u);
    EXPECT_EQ(context.keywords, before);
    const std::vector<RecordedDynamicVBOChunk>& chunks = Device().GetRecordingDynamicVBO().GetChunks();
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.back().stride, 60u);
    EXPECT_EQ(chunks.back().verticesWritten, 3u);
    EXPECT_EQ(chunks.back().drawCount, 3u);
    EXPECT_EQ(chunks.back().drawChannelMask, 0x9Fu);
    EXPECT_NE(chunks.back().drawDeclaration, nullptr) << "the 60-byte layout's declaration";
    EXPECT_FALSE(GetGfxDevice().IsInsideFrame()) << "the frame begun for the warm-up is ended";

    // The total covers every kind of recorded call, so even a state change by the second warm-up
    // would show.
    const size_t callsAfter = Device().GetCalls().size();
    collection->WarmUp();
    EXPECT_EQ(Device().GetCalls().size(), callsAfter) << "a second call does nothing";
}

TEST_F(ShaderVariantCollectionTest, TheFirstSubShaderWithinTheLodLimitThatHasThePassTypeIsWarmed)
{
    // The first sub-shader has no shadow caster; the second, of a higher LOD, has one.
    Shader* shader = MakeShader("SubShader { LOD 100 " + WarmPass("", {1}) + " } SubShader { LOD 200 " +
                                WarmPass("ShadowCaster", {2}) + " }");
    const int32_t savedLOD = ShaderLang::GetGlobalMaximumLOD();
    for (const int32_t maximumLOD : {1000, 150, 50})
    {
        SCOPED_TRACE(maximumLOD);
        ShaderLang::SetGlobalMaximumLOD(maximumLOD);
        StoredVariantCollection stored;
        Add(stored, shader, {{"", 8}, {"", 0}});
        // Applied programs are counted because the shader is shared by the three rounds, and a
        // variant already made need not be created again.
        const size_t before = AppliedPrograms();
        // Each round reads a new collection, since one that is warmed up ignores further calls.
        Read(stored)->WarmUp();
        // Both passes within 1000; at 150 only the first sub-shader's ALWAYS pass; at 50 none.
        const size_t expected = maximumLOD == 1000 ? 2u : maximumLOD == 150 ? 1u : 0u;
        EXPECT_EQ(AppliedPrograms() - before, expected);
    }
    // The limit is global and would reach later tests. A failed EXPECT doesn't leave the function,
    // so this line still runs.
    ShaderLang::SetGlobalMaximumLOD(savedLOD);
}

TEST_F(ShaderVariantCollectionTest, AnEmptyCollectionOrRefusedGeometryAppliesNothingAndStaysWarmedUp)
{
    Shader* shader = MakeWarmShader();
    // The first round has an empty list, the second a valid variant whose geometry the device
    // refuses.
    for (const bool refuse : {false, true})
    {
        SCOPED_TRACE(refuse);
        StoredVariantCollection stored;
        if (refuse)
            Add(stored, shader, {{"WARM_B", 8}});
        ShaderVariantCollection* collection = Read(stored);
        Device().GetRecordingDynamicVBO().refuseChunks = refuse;
        const size_t before = AppliedPrograms();
        collection->WarmUp();
        // Refusal still counts as warmed up, so the same collection does not try again.
        EXPECT_TRUE(collection->IsWarmedUp());
        EXPECT_EQ(AppliedPrograms(), before);
        EXPECT_FALSE(GetGfxDevice().IsInsideFrame());
    }
    Device().GetRecordingDynamicVBO().refuseChunks = false;
}
} // namespace
