// Materials read by a scene load on the loading thread while the main thread names shader
// properties: the name registries are the main thread's alone, so every name the loading thread
// read must become an identifier only when the main thread wakes its material.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Managers/ManagerFilesTestSupport.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Scenes/BuildSceneList.h"
#include "Runtime/Serialize/Scenes/LoadSceneOperation.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/LogCapture.h"
#include "Testing/ManagerStandIns.h"

namespace
{
// Forty materials of fifty floats make 2000 float names, and each material adds four more names: a
// colour, a texture, a tag and a tag value.
constexpr int32_t kLoadedMaterials = 40;
constexpr int32_t kFloatsPerMaterial = 50;
// At 100 names a frame this lasts for 200 frames; what is left when the load ends is registered in
// one go afterwards, so the total does not depend on the load's speed.
constexpr int32_t kMainThreadNames = 20000;
// Names the main thread registers between two frames of the load.
constexpr int32_t kNamesPerFrame = 100;

void RegisterMaterialSceneClasses(ClassRegistry& registry)
{
    RegisterManagerStandIns(registry);
    RegisterLevelManagerStandIns(registry);
    RegisterSerializeManagerClasses(registry);
    RegisterLoadingClasses(registry);
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

// Writer and checker build a name through this one function: material 3 and index 7 give
// "_Loaded3_7". The prefix differs from the main thread's "_Main", so the two sides share no name
// and must share no identifier.
std::string LoadedFloatName(int32_t material, int32_t index)
{
    return FormatString("_Loaded%d_%d", material, index);
}

// Fixture that writes a level file and loads it through the scene and preload managers.
// WriteMaterialLevel must run before the load starts, as it also sets the path remaps and restarts
// the registries.
class MaterialSceneLoadTest : public ManagerFilesTest
{
protected:
    MaterialSceneLoadTest() : ManagerFilesTest(&RegisterMaterialSceneClasses) {}

    void SetUp() override
    {
        ManagerFilesTest::SetUp();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        auto* settings = CreateObject<StandIn::BuildSettings>(kMemBaseObject);
        // The test asks for the scene by its file name without folder and extension, "Materials";
        // as the first in the list it belongs to the level file numbered 0.
        settings->scenes = {"Assets/Scenes/Materials.kolvi"};
        SetManagerAt(kBuildSettingsSlot, settings);
        // Waits requested by the preload manager return at once, so real sleeps do not slow the
        // load.
        GetPreloadManager().SetSleepFunction([](double) {});
        CreateRuntimeSceneManager();
    }
    void TearDown() override
    {
        // Undoes SetUp from its end to its start: both loading managers go before the base
        // fixture's teardown, and the name registries go last.
        DestroyPreloadManager();
        DestroyRuntimeSceneManager();
        ManagerFilesTest::TearDown();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }

    std::string DataFolder() const { return m_Root + "/Data/"; }

    // "level0" of the materials, each with its floats, a colour, a texture entry and a tag, and
    // an empty "sharedassets0.assets". The registries start again empty afterwards, so every
    // name of the file is new to the load.
    void WriteMaterialLevel()
    {
        std::vector<std::pair<int64_t, Object*>> objects;
        for (int32_t material = 0; material < kLoadedMaterials; ++material)
        {
            // Made without a shader reference: the test counts exactly 50 saved floats after the
            // load, so no declared property may add an entry.
            Material* written = Material::CreateMaterial(nullptr, 0);
            written->SetName(FormatString("Loaded %d", material).c_str());
            // The value encodes its owner: material 3, index 7 stores 3007. With indices below
            // 1000 no two entries share a value, and the largest, 39049, is exact in a float, so
            // the test compares without a tolerance.
            for (int32_t index = 0; index < kFloatsPerMaterial; ++index)
                written->SetSavedFloat(PropertyNameToId(LoadedFloatName(material, index).c_str()),
                                       float(material * 1000 + index));
            // Alpha carries the material's number, as the y scale of the texture entry below does,
            // so a value that ends up in another material is noticed.
            written->SetSavedColor(PropertyNameToId(FormatString("_Tint%d", material).c_str()),
                                   {1.0f, 0.5f, 0.25f, float(material)});
            MaterialTexEnv texEnv;
            texEnv.scale = {2.0f, float(material)};
            written->SetSavedTexEnv(PropertyNameToId(FormatString("_Tex%d", material).c_str()), texEnv);
            written->SetStoredTag(ShaderLang::GetTagId(FormatString("Kind%d", material)),
                                  ShaderLang::GetTagId(FormatString("Value%d", material)));
            objects.emplace_back(int64_t(material + 1), written);
        }
        std::filesystem::create_directories(DataFolder());
        // The maps hold identifiers but the file holds names, so it must be built while the
        // registries still know these identifiers and the materials are alive.
        WriteDiskFile(DataFolder() + GetLevelFileName(0), BuildFileOfLiveObjects(SerializedFileLayout(), objects));
        // The test later counts the live materials by class; leaving these would give 80 instead
        // of 40.
        for (const auto& [identifier, object] : objects)
            Object::DestroySingle(object);
        const PlayerDataFiles shared = BuildObjectFile(SerializedFileLayout(), "sharedassets0.assets", {}, true);
        ASSERT_EQ(shared.error, "");
        WriteDiskFile(DataFolder() + "sharedassets0.assets", shared.files.at("sharedassets0.assets"));
        PathRemapTable& remaps = GetPersistentManager()->GetPathRemapTable();
        // The load refers to both files by their bare names; the remaps lead those to the data
        // folder.
        remaps.SetPathRemap(GetLevelFileName(0), DataFolder() + GetLevelFileName(0));
        remaps.SetPathRemap("sharedassets0.assets", DataFolder() + "sharedassets0.assets");

        // From here on an identifier taken earlier no longer stands for its name, which is why the
        // test asks for each one again by text.
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
    }

    // Finds the materials by class and promises no order; the test tells them apart by the number
    // in their names.
    static std::vector<Material*> LoadedMaterials()
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        FindObjectsOfClass(Material::kClassID, found, true);
        std::vector<Material*> materials;
        for (Object* object : found)
            materials.push_back(static_cast<Material*>(object));
        return materials;
    }
};
} // namespace

TEST_F(MaterialSceneLoadTest, NamesReadOnTheLoadingThreadBecomeIdentifiersOnTheMainThread)
{
    WriteMaterialLevel();
    LogCapture capture;
    GetRuntimeSceneManager()->CreateAndActivateEmptyScene();
    LoadSceneOperation* operation = GetRuntimeSceneManager()->LoadSceneByNameOrIndex("Materials", -1, true, false);
    ASSERT_NE(operation, nullptr);

    // The main thread registers its names in frames while the load reads the file.
    std::vector<int32_t> mainIDs;
    // The next name's number is the count of identifiers so far, so calls continue each other:
    // with 300 registered, a call for 100 adds "_Main300" to "_Main399".
    auto registerNames = [&mainIDs](int32_t count) {
        for (int32_t index = 0; index < count && int32_t(mainIDs.size()) < kMainThreadNames; ++index)
            mainIDs.push_back(PropertyNameToId(FormatString("_Main%d", int32_t(mainIDs.size())).c_str()));
    };
    // Each turn is one frame: names are registered, UpdatePreloading does the main thread's share
    // of the load, and the yield lets the loading thread run. Registration thus overlaps with
    // reading, which is when a name registered on the loading thread could clash.
    while (!operation->IsDone())
    {
        registerNames(kNamesPerFrame);
        GetPreloadManager().UpdatePreloading();
        std::this_thread::yield();
    }
    operation->Release();
    // Passing the full total is enough, as the lambda stops at 20000 however many names the loop
    // has registered.
    registerNames(kMainThreadNames);

    ASSERT_EQ(mainIDs.size(), size_t(kMainThreadNames));
    EXPECT_EQ(std::set<int32_t>(mainIDs.begin(), mainIDs.end()).size(), mainIDs.size()) << "two names share an id";
    for (int32_t index = 0; index < kMainThreadNames; ++index)
        ASSERT_STREQ(GetFastPropertyNameTable()->GetName(mainIDs[size_t(index)]), FormatString("_Main%d", index).c_str());

    const std::vector<Material*> materials = LoadedMaterials();
    ASSERT_EQ(materials.size(), size_t(kLoadedMaterials));
    std::set<int32_t> loadedIDs;
    for (Material* material : materials)
    {
        int32_t number = -1;
        ASSERT_EQ(std::sscanf(material->GetName(), "Loaded %d", &number), 1) << material->GetName();
        const auto& floats = material->GetSavedFloats();
        ASSERT_EQ(floats.size(), size_t(kFloatsPerMaterial)) << number;
        for (int32_t index = 0; index < kFloatsPerMaterial; ++index)
        {
            const std::string name = LoadedFloatName(number, index);
            // A name the load registered gives its existing identifier. Otherwise this call would
            // make a new one, and the lookup in the material's map below would find nothing.
            const int32_t id = PropertyNameToId(name.c_str());
            ASSERT_STREQ(GetFastPropertyNameTable()->GetName(id), name.c_str());
            ASSERT_EQ(floats.count(id), 1u) << name;
            EXPECT_EQ(floats.at(id), float(number * 1000 + index)) << name;
            loadedIDs.insert(id);
        }
        const int32_t tint = PropertyNameToId(FormatString("_Tint%d", number).c_str());
        ASSERT_EQ(material->GetSavedColors().count(tint), 1u) << number;
        EXPECT_EQ(material->GetSavedColors().at(tint).a, float(number));
        const int32_t texture = PropertyNameToId(FormatString("_Tex%d", number).c_str());
        ASSERT_EQ(material->GetSavedTexEnvs().count(texture), 1u) << number;
        EXPECT_EQ(material->GetSavedTexEnvs().at(texture).scale.y, float(number));
        EXPECT_EQ(material->GetTag(ShaderLang::GetTagId(FormatString("Kind%d", number))),
                  ShaderLang::GetTagId(FormatString("Value%d", number)));
    }
    // 2000 distinct identifiers mean that no two loaded names were merged, even across materials.
    EXPECT_EQ(loadedIDs.size(), size_t(kLoadedMaterials * kFloatsPerMaterial));
    for (int32_t id : mainIDs)
        EXPECT_EQ(loadedIDs.count(id), 0u) << "a loaded name took the id of " << GetFastPropertyNameTable()->GetName(id);

    // Every registry call came from the main thread.
    for (const CapturedLogMessage& message : capture.GetMessages())
        EXPECT_EQ(message.message.find("off the main thread"), std::string::npos) << message.message;
}
