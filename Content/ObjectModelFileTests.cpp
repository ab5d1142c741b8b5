#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Content/ArchivePacking.h"
#include "Content/SerializedFileWriter.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

using Kolvi::GameObject;
using UI::RectTransform;

namespace
{
struct StoredObject
{
    int64_t pathID;
    Object* source;
};

struct FileCase
{
    const char* name;
    int32_t version;
    bool bigEndian;
};

const std::string kText("line one\n\0bytes", 15);
} // namespace

// A scene of a parent game object with a transform, a child with a rect transform below it and a
// text asset, written by the content writer and read back through the serialized-file reader.
class ObjectModelFileTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Environment.emplace(&RegisterSerializeAssetClasses);
        m_Parent = &CreateGameObject("Parent", {"Transform"});
        m_Child = &CreateGameObject("Child", {"RectTransform"});
        m_Child->QueryTransform()->SetParent(m_Parent->QueryTransform(), kLocalPositionStays);
        m_Child->SetTag(2);
        auto& rect = static_cast<RectTransform&>(*m_Child->QueryTransform());
        rect.SetAnchoredPosition(Vector2f(12.0f, -3.0f));
        rect.SetSizeDelta(Vector2f(40.0f, 20.0f));
        m_Parent->QueryTransform()->SetLocalRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
        m_Text = CreateObject<TextAsset>(kMemBaseObject);
        m_Text->SetName("notes");
        m_Text->SetScriptText(kText, false);
        m_Stored = {{1, m_Parent}, {2, m_Parent->QueryTransform()}, {3, m_Child}, {4, &rect}, {5, m_Text}};
        for (const StoredObject& stored : m_Stored)
            m_WriteMapper.Add(stored.source->GetInstanceID(), stored.pathID);
    }
    void TearDown() override
    {
        for (GameObject* root : {m_Parent, m_ReadParent})
            if (root)
                DestroyGameObjectHierarchy(*root);
        Object::DestroySingle(m_Text);
        Object::DestroySingle(m_ReadText);
        m_Environment.reset();
        FileSystemTest::TearDown();
    }

    // The scene as a file of the layout; one type may be stored under another tree.
    std::vector<uint8_t> WriteScene(const FileCase& layoutCase, int32_t changedClassID = 0, const TypeTree* changed = nullptr)
    {
        SerializedFileLayout layout;
        layout.version = layoutCase.version;
        layout.bigEndian = layoutCase.bigEndian;
        SerializedFileWriter writer(layout);
        for (const StoredObject& stored : m_Stored)
        {
            const int32_t classID = stored.source->GetClassID();
            const TypeTree tree = classID == changedClassID ? *changed : MakeTypeTree(*stored.source);
            writer.AddType(classID, tree);
            std::vector<uint8_t> data = WriteObjectBytes(*stored.source, kTransferFileIdentifiers, &m_WriteMapper);
            if (layout.bigEndian)
                data = OtherByteOrder(tree, data);
            writer.AddObject({stored.pathID, classID, uint16_t(classID), -1, data});
        }
        return writer.Write();
    }

    // Produces an object per stored one, reads each, then repairs and wakes them as loading does.
    void ReadScene(const std::string& path, bool expectTypeTreeRead)
    {
        SerializedFile file;
        ASSERT_EQ(file.InitializeRead(path.c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeRead);
        TestFileMapper readMapper;
        file.SetLocalIdentifierMapper(&readMapper);
        std::vector<Object*> reads;
        for (const StoredObject& stored : m_Stored)
        {
            Object* produced = GetClassRegistry()->ProduceObject(file.GetClassID(stored.pathID), 0, kMemBaseObject,
                                                                 kCreateObjectDefault);
            ASSERT_NE(produced, nullptr);
            readMapper.Map(stored.pathID, produced->GetInstanceID());
            reads.push_back(produced);
        }
        m_ReadParent = static_cast<GameObject*>(reads[0]);
        m_ReadText = static_cast<TextAsset*>(reads[4]);
        for (size_t i = 0; i < reads.size(); ++i)
        {
            bool withTypeTree = false;
            ASSERT_TRUE(file.ReadObject(m_Stored[i].pathID, kReadObjectForLoadingThread, false, nullptr, &withTypeTree, *reads[i]));
            EXPECT_EQ(withTypeTree, expectTypeTreeRead && reads[i]->GetClassID() == kClassID_RectTransform);
        }
        for (Object* read : reads)
            read->CheckConsistency();
        for (Object* read : reads)
            read->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    void ExpectSceneReadBack()
    {
        ASSERT_NE(m_ReadParent, nullptr);
        EXPECT_STREQ(m_ReadParent->GetName(), "Parent");
        Transform* parentTransform = m_ReadParent->QueryTransform();
        ASSERT_NE(parentTransform, nullptr);
        EXPECT_EQ(parentTransform->GetClassID(), kClassID_Transform);
        EXPECT_EQ(parentTransform->GetLocalRotation(), Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
        ASSERT_EQ(parentTransform->GetChildCount(), 1);
        RectTransform* rect = UI::AsRectTransform(&parentTransform->GetChild(0));
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->GetParent(), parentTransform);
        GameObject* child = rect->GetGameObjectPtr();
        ASSERT_NE(child, nullptr);
        EXPECT_STREQ(child->GetName(), "Child");
        EXPECT_EQ(child->GetTag(), 2);
        EXPECT_EQ(child->QueryTransform(), rect);
        EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(12.0f, -3.0f));
        EXPECT_EQ(rect->GetSizeDelta(), Vector2f(40.0f, 20.0f));
        ASSERT_NE(m_ReadText, nullptr);
        EXPECT_EQ(m_ReadText->GetScript(), kText);
        EXPECT_STREQ(m_ReadText->GetName(), "notes");
    }

    std::string WriteDisk(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        WriteDiskFile(PathOf(name), Bytes(bytes.begin(), bytes.end()));
        return PathOf(name);
    }

    std::optional<ObjectModelEnvironment> m_Environment;
    GameObject* m_Parent = nullptr;
    GameObject* m_Child = nullptr;
    TextAsset* m_Text = nullptr;
    std::vector<StoredObject> m_Stored;
    TestFileMapper m_WriteMapper;
    GameObject* m_ReadParent = nullptr;
    TextAsset* m_ReadText = nullptr;
};

class ObjectModelFileLayouts : public ObjectModelFileTest, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P(ObjectModelFileLayouts, SceneReadsBackWithItsHierarchy)
{
    const std::string path = WriteDisk("scene", WriteScene(GetParam()));
    LogCapture log;
    ReadScene(path, false);
    EXPECT_TRUE(log.GetMessages().empty());
    ExpectSceneReadBack();
}

INSTANTIATE_TEST_SUITE_P(Layouts, ObjectModelFileLayouts,
                         ::testing::Values(FileCase{"Version15", 15, false}, FileCase{"Version14BigEndian", 14, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectModelFileTest, StoredPositionNameReadsIntoTheAnchoredPosition)
{
    Transform& rect = *m_Child->QueryTransform();
    TypeTree old = MakeTypeTree(rect);
    old.SetName(old.Root().FindChildByPath("m_AnchoredPosition"), "m_Position");
    for (const FileCase& layout : {FileCase{"Version15", 15, false}, FileCase{"Version14BigEndian", 14, true}})
    {
        const std::string path = WriteDisk(layout.name, WriteScene(layout, kClassID_RectTransform, &old));
        ReadScene(path, true);
        ExpectSceneReadBack();
        DestroyGameObjectHierarchy(*m_ReadParent);
        Object::DestroySingle(m_ReadText);
        m_ReadParent = nullptr;
        m_ReadText = nullptr;
    }
}

TEST_F(ObjectModelFileTest, PackedSceneOpensThroughTheArchiveFileSystem)
{
    const std::vector<ArchivePackFile> files = {
        {"level0", WriteScene(FileCase{"Version15", 15, false})},
        {"notes/readme.txt", {'h', 'i'}},
    };
    ASSERT_TRUE(PackArchive(PathOf("data.kolvi3d").c_str(), files));

    ArchiveFileSystem archives("/packed/");
    ASSERT_TRUE(archives.MountArchive(PathOf("data.kolvi3d").c_str(), nullptr));
    GetFileSystem().MountHandler(&archives);
    ReadScene("/packed/level0", false);
    ExpectSceneReadBack();

    FileEntry entry;
    entry.SetPathUnconverted("/packed/notes/readme.txt", &archives);
    ASSERT_TRUE(archives.Open(entry, kFileReadMode, 0));
    char text[2] = {};
    uint64_t read = 0;
    EXPECT_TRUE(archives.Read(entry, 2, text, &read));
    EXPECT_EQ(std::string(text, size_t(read)), "hi");
    EXPECT_TRUE(archives.Close(entry));
    GetFileSystem().UnmountHandler(&archives);
}

// A rect transform whose child did not load, as in a damaged scene: the child is dropped with its
// message before any object of the file wakes, so the rect's wake-up never meets it.
TEST_F(ObjectModelFileTest, LoadingDropsAChildThatDidNotLoadBeforeTheRectWakes)
{
    GameObject& grandchild = CreateGameObject("Grandchild", {"Transform"});
    grandchild.QueryTransform()->SetParent(m_Child->QueryTransform(), kLocalPositionStays);
    m_WriteMapper.Add(grandchild.QueryTransform()->GetInstanceID(), 99);
    m_Stored = {{3, m_Child}, {4, m_Child->QueryTransform()}};
    const std::string path = WriteDisk("level0", WriteScene(FileCase{"Version15", 15, false}));

    CreatePersistentManager();
    LogCapture log;
    EXPECT_EQ(GetPersistentManager()->LoadFileCompletely(path), 0);
    auto* rect = dynamic_cast<RectTransform*>(
        InstanceIDToObject(GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, 4), kInstanceIDLookupLocked));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetChildCount(), 0);
    EXPECT_EQ(log.CountMessage("CheckConsistency: Transform child can't be loaded"), 1u);
    DestroyGameObjectHierarchy(*rect->GetGameObjectPtr());
    CleanupPersistentManager();
}

// A transform whose game object does not list it and whose child did not load: re-adding the
// transform to its game object wakes it, which walks its children, so the child goes first.
TEST_F(ObjectModelFileTest, LoadingDropsAChildThatDidNotLoadBeforeTheTransformIsReAddedAndWakes)
{
    // The parent's game object is stored as one that lists none of the file's components.
    GameObject& other = CreateGameObject("Other", {});
    m_Stored = {{1, &other}, {2, m_Parent->QueryTransform()}};
    const std::string path = WriteDisk("level0", WriteScene(FileCase{"Version15", 15, false}));
    DestroyGameObjectHierarchy(other);

    CreatePersistentManager();
    LogCapture log;
    EXPECT_EQ(GetPersistentManager()->LoadFileCompletely(path), 0);
    auto* transform = dynamic_cast<Transform*>(
        InstanceIDToObject(GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, 2), kInstanceIDLookupLocked));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetChildCount(), 0);
    ASSERT_NE(transform->GetGameObjectPtr(), nullptr);
    EXPECT_GE(transform->GetGameObjectPtr()->GetComponentIndex(transform), 0);
    EXPECT_EQ(log.CountMessage("CheckConsistency: Transform child can't be loaded"), 1u);
    EXPECT_EQ(log.CountMessage("CheckConsistency: GameObject does not reference component Transform. Fixing."), 1u);
    DestroyGameObjectHierarchy(*transform->GetGameObjectPtr());
    CleanupPersistentManager();
}
