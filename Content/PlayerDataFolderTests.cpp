/*
 * Describes player data folders in code, has WritePlayerDataFolder write them and reads the files
 * back through SerializedFile. The tests go the whole way round: a configure step sets fields
 * while an object is written, and ReadObject fills a fresh object whose fields are then compared.
 * The fixture supplies the registry of classes that a description may name, and refused
 * descriptions run through one parameterised test. The test of ScopedPropertyNames stands apart
 * from the fixture and works on a global table, which it has to leave empty.
 */
#include <gtest/gtest.h>

#include "Content/ContentTestObjects.h"
#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/ManagerStandIns.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace StandIn;

// What is registered here decides which class names a description may use. The UnregisteredManager
// case below counts on TimeManager staying absent, so adding it here would make that case fail.
void RegisterPlayerDataClasses(ClassRegistry& registry)
{
    RegisterManagerStandIns(registry);
    RegisterSerializeManagerClasses(registry);
    RegisterClassCallbacksOf<ContentTestObject>(registry);
}

class PlayerDataFolderTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterPlayerDataClasses);
    }
    void TearDown() override
    {
        // Takes down in the reverse order of SetUp. Left to the destructor, the environment would
        // outlive the base TearDown, because gtest destroys the fixture object only after TearDown
        // has returned.
        m_Environment.reset();
        FileSystemTest::TearDown();
    }

    // Opens one file of the folder written from the description.
    void OpenWritten(const PlayerDataDescription& description, const char* name, SerializedFile& file)
    {
        // The writer answers an error text, and the empty one means success. ASSERT macros need a
        // function returning void, so the opened file goes back through the reference parameter.
        ASSERT_EQ(WritePlayerDataFolder(description, m_Root + "/Data"), "");
        ASSERT_EQ(file.InitializeRead((m_Root + "/Data/" + name).c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeRead);
    }

    std::unique_ptr<ObjectModelEnvironment> m_Environment;
};
} // namespace

TEST_F(PlayerDataFolderTest, StartupManagersSitAtTheirSlotsLocalIdentifiers)
{
    PlayerDataDescription description;
    description.AddStartupManagers();
    description.GlobalManager("TagManager");
    SerializedFile file;
    OpenWritten(description, kGlobalGameManagersFileName, file);

    std::vector<int64_t> identifiers;
    file.GetAllFileIDs(identifiers);
    // The gaps matter: a manager's identifier is its fixed slot, not a running number, so 4 to 6
    // stay free when nothing is described for them.
    EXPECT_EQ(identifiers, (std::vector<int64_t>{1, 2, 3, 7, 11, 12, 20}));
    EXPECT_EQ(file.GetClassID(1), kClassID_PlayerSettings);
    EXPECT_EQ(file.GetClassID(2), kClassID_InputManager);
    EXPECT_EQ(file.GetClassID(3), kClassID_TagManager);
    EXPECT_EQ(file.GetClassID(7), kClassID_GraphicsSettings);
    EXPECT_EQ(file.GetClassID(11), kClassID_BuildSettings);
    EXPECT_EQ(file.GetClassID(12), kClassID_QualitySettings);
    EXPECT_EQ(file.GetClassID(20), kClassID_RuntimeInitializeOnLoadManager);
    EXPECT_TRUE(file.HasTypeTrees());
}

TEST_F(PlayerDataFolderTest, WhatTheDescriptionSetsIsReadBack)
{
    PlayerDataDescription description;
    // The step is kept in the description's own entry and runs while the folder is written. The
    // cast relies on the class name given to GlobalManager, so the two have to change together.
    description.GlobalManager("TagManager").configure = [](Object& object) {
        TagManager& tags = static_cast<TagManager&>(object);
        // The empty name gets no number of its own: after reading, A is 20000 and B is 20001, not
        // 20002.
        tags.RegisterUserTags({"A", "", "B"});
        // Each pair is a name and an identifier. A layer's value is its place relative to Default,
        // which has index 1 here: A gives 0 - 1 = -1 and B gives 2 - 1 = 1.
        tags.SetSortingLayers({{"A", 5}, {"Default", 0}, {"B", 7}});
    };
    description.GlobalManager("BuildSettings").configure = [](Object& object) {
        static_cast<BuildSettings&>(object).scenes = {"Assets/Lobby.kolvi"};
    };
    SerializedFile file;
    OpenWritten(description, kGlobalGameManagersFileName, file);

    TagManager* tags = CreateObject<TagManager>(kMemBaseObject);
    // 3 is the slot of the TagManager, as 11 below is that of the BuildSettings. ReadObject fills
    // an existing object, so each is created first and destroyed by hand at the end.
    ASSERT_TRUE(file.ReadObject(3, kReadObjectForLoadingThread, true, nullptr, nullptr, *tags));
    EXPECT_EQ(tags->StringToTag("A"), 20000);
    EXPECT_EQ(tags->StringToTag("B"), 20001);
    EXPECT_EQ(tags->SortingLayerValueFromID(5), -1);
    EXPECT_EQ(tags->SortingLayerValueFromID(7), 1);
    BuildSettings* build = CreateObject<BuildSettings>(kMemBaseObject);
    ASSERT_TRUE(file.ReadObject(11, kReadObjectForLoadingThread, true, nullptr, nullptr, *build));
    EXPECT_EQ(build->scenes, std::vector<std::string>{"Assets/Lobby.kolvi"});
    Object::DestroySingle(tags);
    Object::DestroySingle(build);
}

TEST_F(PlayerDataFolderTest, SceneAndAssetFilesHoldTheirObjects)
{
    PlayerDataDescription description;
    description.AddStartupManagers();
    description.levelObjects.push_back({"ContentTestObject", 4, [](Object& object) {
                                            static_cast<ContentTestObject&>(object).m_Label = "table";
                                        }});
    // A null step leaves the object as it was made, so only its presence under identifier 2 is
    // checked below.
    description.sharedAssets.push_back({"ContentTestObject", 2, nullptr});
    ASSERT_EQ(WritePlayerDataFolder(description, m_Root + "/Data"), "");
    for (const char* name : {kGlobalGameManagersFileName, kGlobalGameManagerAssetsFileName, kFirstLevelFileName,
                             kFirstSharedAssetsFileName})
        EXPECT_TRUE(std::filesystem::exists(m_Root + "/Data/" + name)) << name;

    SerializedFile level;
    ASSERT_EQ(level.InitializeRead((m_Root + "/Data/level0").c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeRead);
    ContentTestObject* read = CreateObject<ContentTestObject>(kMemBaseObject);
    ASSERT_TRUE(level.ReadObject(4, kReadObjectForLoadingThread, true, nullptr, nullptr, *read));
    EXPECT_EQ(read->m_Label, "table");
    Object::DestroySingle(read);
    SerializedFile shared;
    ASSERT_EQ(shared.InitializeRead((m_Root + "/Data/sharedassets0.assets").c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeRead);
    EXPECT_TRUE(shared.IsAvailable(2));
}

TEST_F(PlayerDataFolderTest, GameObjectsOfTheFirstSceneAreWrittenWithTheirComponents)
{
    PlayerDataDescription description;
    description.levelObjects.push_back({"ContentTestObject", 1, nullptr});
    // The step runs during the write, after the components were attached. The Transform is given
    // no identifier here: it takes the one after its game object's, 2 + 1 = 3.
    description.levelGameObjects.push_back({2, "Hall", {"Transform"}, [](Kolvi::GameObject& gameObject) {
        EXPECT_EQ(gameObject.GetComponentCount(), 1) << "its components are listed first";
        gameObject.SetLayer(5);
    }});
    SerializedFile level;
    OpenWritten(description, kFirstLevelFileName, level);

    std::vector<int64_t> identifiers;
    level.GetAllFileIDs(identifiers);
    // Plain objects and game objects of a scene share one range of identifiers, so a description
    // has to leave room for the components.
    EXPECT_EQ(identifiers, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(level.GetClassID(2), kClassID_GameObject);
    EXPECT_EQ(level.GetClassID(3), kClassID_Transform);
    Kolvi::GameObject* read = CreateObject<Kolvi::GameObject>(kMemBaseObject);
    ASSERT_TRUE(level.ReadObject(2, kReadObjectForLoadingThread, true, nullptr, nullptr, *read));
    EXPECT_STREQ(read->GetName(), "Hall");
    EXPECT_TRUE(read->IsSelfActive()) << "a scene's game objects are stored active";
    EXPECT_EQ(read->GetLayer(), 5u) << "the game object's configure step ran before it was written";
    ASSERT_EQ(read->GetComponentCount(), 1);
    EXPECT_EQ(read->GetComponentClassIDAtIndex(0), kClassID_Transform);
    Object::DestroySingle(read);
}

TEST_F(PlayerDataFolderTest, GameObjectsOfTheBuiltinResourcesAreWrittenThereWithTheirComponents)
{
    PlayerDataDescription description;
    // The same rule holds in this file: the Transform takes 5 + 1 = 6, and the numbers need not
    // start at 1.
    description.builtinGameObjects.push_back({5, "UiRoot", {"Transform"}, nullptr});
    SerializedFile builtin;
    OpenWritten(description, kBuiltinResourcesFileName, builtin);

    std::vector<int64_t> identifiers;
    builtin.GetAllFileIDs(identifiers);
    EXPECT_EQ(identifiers, (std::vector<int64_t>{5, 6}));
    EXPECT_EQ(builtin.GetClassID(5), kClassID_GameObject);
    EXPECT_EQ(builtin.GetClassID(6), kClassID_Transform);
    Kolvi::GameObject* read = CreateObject<Kolvi::GameObject>(kMemBaseObject);
    ASSERT_TRUE(builtin.ReadObject(5, kReadObjectForLoadingThread, true, nullptr, nullptr, *read));
    EXPECT_STREQ(read->GetName(), "UiRoot");
    ASSERT_EQ(read->GetComponentCount(), 1);
    EXPECT_EQ(read->GetComponentClassIDAtIndex(0), kClassID_Transform);
    Object::DestroySingle(read);
}

TEST_F(PlayerDataFolderTest, FurtherScenesAreWrittenAsNumberedLevelsWithTheirSharedAssets)
{
    PlayerDataDescription description;
    // Index n becomes level n + 1, since level0 is the first scene, held in the description
    // itself: index 0 is level1 and index 1 is level2.
    description.furtherScenes.resize(2);
    description.furtherScenes[0].gameObjects.push_back({1, "Annex", {"Transform"}, nullptr});
    description.furtherScenes[1].objects.push_back({"ContentTestObject", 3, [](Object& object) {
                                                        static_cast<ContentTestObject&>(object).m_Label = "cellar";
                                                    }});
    description.furtherScenes[1].sharedAssets.push_back({"ContentTestObject", 2, nullptr});
    ASSERT_EQ(WritePlayerDataFolder(description, m_Root + "/Data"), "");
    // The first scene has no content here, and neither do the shared assets of level1, yet their
    // files are expected: an empty part still gets its file.
    for (const char* name : {"level0", "sharedassets0.assets", "level1", "sharedassets1.assets", "level2",
                             "sharedassets2.assets"})
        EXPECT_TRUE(std::filesystem::exists(m_Root + "/Data/" + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/Data/level3"));

    SerializedFile annex;
    ASSERT_EQ(annex.InitializeRead((m_Root + "/Data/level1").c_str(), {}, kSerializedFileBlockSize, 0),
              SerializedFile::kInitializeRead);
    Kolvi::GameObject* gameObject = CreateObject<Kolvi::GameObject>(kMemBaseObject);
    // Identifiers are local to a file, so 1 here, 3 in level2 and 2 in sharedassets2.assets need
    // not be kept apart from each other.
    ASSERT_TRUE(annex.ReadObject(1, kReadObjectForLoadingThread, true, nullptr, nullptr, *gameObject));
    EXPECT_STREQ(gameObject->GetName(), "Annex");
    Object::DestroySingle(gameObject);
    SerializedFile cellar;
    ASSERT_EQ(cellar.InitializeRead((m_Root + "/Data/level2").c_str(), {}, kSerializedFileBlockSize, 0),
              SerializedFile::kInitializeRead);
    ContentTestObject* read = CreateObject<ContentTestObject>(kMemBaseObject);
    ASSERT_TRUE(cellar.ReadObject(3, kReadObjectForLoadingThread, true, nullptr, nullptr, *read));
    EXPECT_EQ(read->m_Label, "cellar");
    Object::DestroySingle(read);
    SerializedFile shared;
    ASSERT_EQ(shared.InitializeRead((m_Root + "/Data/sharedassets2.assets").c_str(), {}, kSerializedFileBlockSize, 0),
              SerializedFile::kInitializeRead);
    EXPECT_TRUE(shared.IsAvailable(2));
}

struct DescriptionErrorCase
{
    // Becomes the last part of the test's name, so it has to be unique in the suite and valid in a
    // gtest name, without spaces or punctuation.
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything; each starts from an
    // empty description.
    void (*describe)(PlayerDataDescription&);
    const char* error;
};

// WithParamInterface is used rather than TestWithParam, because the fixture already derives from
// testing::Test and a second such base would make the class ambiguous.
class PlayerDataDescriptionErrors : public PlayerDataFolderTest, public ::testing::WithParamInterface<DescriptionErrorCase>
{
};

TEST_P(PlayerDataDescriptionErrors, AreReportedAndNothingIsWritten)
{
    PlayerDataDescription description;
    GetParam().describe(description);
    // Both entry points get the same description: building in memory has to give the error and no
    // files, and writing has to answer the same text.
    const PlayerDataFiles built = BuildPlayerDataFiles(description);
    EXPECT_EQ(built.error, GetParam().error);
    EXPECT_TRUE(built.files.empty());
    EXPECT_EQ(WritePlayerDataFolder(description, m_Root + "/Data"), GetParam().error);
    // Not even the folder may be left behind.
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/Data"));
}

// UnregisteredManager and AbstractClass expect the same wording, since a class that cannot be
// instantiated is reported like an unknown one. The messages are compared whole, so a change of
// wording in the writer has to be made here too.
INSTANTIATE_TEST_SUITE_P(
    PlayerData, PlayerDataDescriptionErrors,
    ::testing::Values(
        DescriptionErrorCase{"UnregisteredManager",
                             [](PlayerDataDescription& d) { d.GlobalManager("TimeManager"); },
                             "Class 'TimeManager' in 'globalgamemanagers' is not registered or cannot be made"},
        DescriptionErrorCase{"NotAGlobalManager", [](PlayerDataDescription& d) { d.GlobalManager("SceneSettings"); },
                             "'SceneSettings' is not a global manager"},
        DescriptionErrorCase{"AbstractClass",
                             [](PlayerDataDescription& d) { d.levelObjects.push_back({"NamedObject", 2, nullptr}); },
                             "Class 'NamedObject' in 'level0' is not registered or cannot be made"},
        DescriptionErrorCase{"SameLocalIdentifierTwice",
                             [](PlayerDataDescription& d) {
                                 d.sharedAssets.push_back({"ContentTestObject", 3, nullptr});
                                 d.sharedAssets.push_back({"ContentTestObject", 3, nullptr});
                             },
                             "Local identifier 3 is used twice in 'sharedassets0.assets'"},
        DescriptionErrorCase{"NoLocalIdentifier",
                             [](PlayerDataDescription& d) { d.levelObjects.push_back({"ContentTestObject", 0, nullptr}); },
                             "'ContentTestObject' in 'level0' needs a positive local identifier"},
        DescriptionErrorCase{"GameObjectWithAnAsset",
                             [](PlayerDataDescription& d) { d.levelGameObjects.push_back({1, "Hall", {"ContentTestObject"}, {}}); },
                             "'ContentTestObject' of the game object 'Hall' is not a component"},
        DescriptionErrorCase{"ComponentOnAnObjectsIdentifier",
                             [](PlayerDataDescription& d) {
                                 d.levelObjects.push_back({"ContentTestObject", 2, nullptr});
                                 // The game object takes 1 and its Transform the next, 1 + 1 = 2,
                                 // which the plain object already holds. The clash comes from an
                                 // identifier that the description does not spell out.
                                 d.levelGameObjects.push_back({1, "Hall", {"Transform"}, {}});
                             },
                             "Local identifier 2 is used twice in 'level0'"},
        DescriptionErrorCase{"BigEndian", [](PlayerDataDescription& d) { d.layout.bigEndian = true; },
                             "Player data is written little-endian only"}),
    [](const ::testing::TestParamInfo<DescriptionErrorCase>& info) { return std::string(info.param.name); });

namespace
{
// Reads references back as (file index, local identifier) in one number: file x 1000 + local.
class FileAndLocalMapper : public LocalIdentifierMapper
{
public:
    // The direction for writing. It is only a filler, as the mapper is set on a file opened for
    // reading.
    void InstanceIDToLocalIdentifier(int32_t, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
    }
    // File 2 and local identifier 46 give 2 x 1000 + 46 = 2046. The two parts can be told apart
    // while local identifiers stay below 1000.
    int32_t LocalIdentifierToInstanceID(int32_t fileID, int64_t pathID) override
    {
        return fileID * 1000 + int32_t(pathID);
    }
};
} // namespace

TEST_F(PlayerDataFolderTest, ReferencesToObjectsOfOtherFilesNameTheFilesAsExternals)
{
    PlayerDataDescription description;
    // The number handed out stands for an object that is not part of this description; put into a
    // reference, it is written as a file and a local identifier.
    const int32_t builtin = description.ReferToObjectInFile("Library/kolvi default resources", 46);
    const int32_t other = description.ReferToObjectInFile("sharedassets1.assets", 3);
    EXPECT_EQ(description.ReferToObjectInFile("Library/kolvi default resources", 46), builtin);
    EXPECT_NE(builtin, other);
    // Comparing with 1 also rules out negative odd numbers, whose remainder in C++ is -1.
    EXPECT_EQ(builtin % 2, 1) << "no object's instance identifier is odd";
    EXPECT_EQ(other % 2, 1);
    // Referred to in the order other, builtin, other: the externals follow the first use.
    for (const auto& [identifier, target] : {std::pair{2, other}, std::pair{3, builtin}, std::pair{4, other}})
        description.sharedAssets.push_back({"ContentTestObject", identifier, [target = target](Object& object) {
                                                // The target was copied into the closure, because
                                                // this step runs in OpenWritten, after the loop
                                                // variables are gone.
                                                static_cast<ContentTestObject&>(object).m_Other.instanceID = target;
                                            }});
    SerializedFile file;
    OpenWritten(description, kFirstSharedAssetsFileName, file);
    ASSERT_EQ(file.GetExternalRefs().size(), 2u);
    EXPECT_EQ(file.GetExternalRefs()[0].pathName, "sharedassets1.assets");
    EXPECT_EQ(file.GetExternalRefs()[1].pathName, "Library/kolvi default resources");
    FileAndLocalMapper mapper;
    // Has to be set before the reads, since references are turned into instance identifiers while
    // an object is read.
    file.SetLocalIdentifierMapper(&mapper);
    // The first external has file index 1, so object 2 gives 1 x 1000 + 3 = 1003 and object 3
    // gives 2 x 1000 + 46 = 2046. Object 4 reuses the entry that object 2 made, which is why three
    // references give two externals.
    for (const auto& [identifier, expected] : {std::pair{2, 1003}, std::pair{3, 2046}, std::pair{4, 1003}})
    {
        ContentTestObject* read = CreateObject<ContentTestObject>(kMemBaseObject);
        ASSERT_TRUE(file.ReadObject(identifier, kReadObjectForLoadingThread, true, nullptr, nullptr, *read));
        EXPECT_EQ(read->m_Other.instanceID, expected) << identifier;
        Object::DestroySingle(read);
    }
}

// A writer program has no property names table of its own: a material's texture set while
// writing would be stored under no name and read back as none.
TEST(ScopedPropertyNamesTest, MakesTheNamesTableForItsScopeAndKeepsOneThatWasThere)
{
    ASSERT_EQ(GetFastPropertyNameTable(), nullptr);
    {
        // The object needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, and the table with it.
        const ScopedPropertyNames names;
        EXPECT_NE(PropertyNameToId("_MainTex"), -1);
    }
    EXPECT_EQ(GetFastPropertyNameTable(), nullptr);
    InitializeFastPropertyNames();
    const int32_t mainTexture = PropertyNameToId("_MainTex");
    {
        // With a table already present, both the constructor and the destructor have to leave it
        // alone.
        const ScopedPropertyNames names;
    }
    EXPECT_EQ(PropertyNameToId("_MainTex"), mainTexture) << "the table that was there stays";
    // The test made this table itself and has to remove it; otherwise the first assertion would
    // fail on a repeated run in the same process.
    CleanupFastPropertyNames();
}
