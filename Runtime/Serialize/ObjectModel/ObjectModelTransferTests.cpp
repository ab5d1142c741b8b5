/*
 * Checks how game objects, transforms and rect transforms are stored and restored, from the type
 * tree and exact bytes to repair of damaged links. Most tests build live objects, stream them with
 * WriteObjectBytes, read the bytes into freshly created objects with ReadObjectBytes and compare
 * fields, links or a second stream. Where links matter, the order is fixed: create and map every
 * object, read them all, run CheckConsistency, then AwakeFromLoad. The fixture owns the
 * environment and the hierarchies that TearDown destroys; objects that stay outside a hierarchy
 * are destroyed by the test that made them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

using Kolvi::Component;
using Kolvi::GameObject;
using UI::RectTransform;

namespace
{
// The reader's whole message, line break included. The tests with a wrong count and with a
// truncated stream both count it.
constexpr const char* kCorrupted =
    "The file 'MemoryStream' is corrupted! Remove it and launch kolvi again!\n[Position out of bounds!]";

// Appends the value's raw bytes in the host's order, so T must be trivially copyable. The
// argument's type sets the width, which is why callers spell out the casts: uint16_t(3) adds two
// bytes, a bare 3 would add the size of an int.
template <class T>
void Put(std::vector<uint8_t>& bytes, const T& value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(&bytes[at], &value, sizeof(T));
}

// One expected type tree node. The path is dotted and starts below the root; a byteSize of -1
// marks a node whose size depends on its content, such as a vector or a string.
struct NodeCase
{
    const char* path;
    const char* type;
    int32_t byteSize;
    uint32_t metaFlags;
};

// ASSERT_FALSE leaves only this helper: a missing path skips the remaining rows, while the calling
// test goes on. The path is streamed into each check because a failure would otherwise point at
// the same line for every row.
void ExpectNodes(const TypeTree& tree, const std::vector<NodeCase>& cases)
{
    for (const NodeCase& expected : cases)
    {
        const TypeTreeCursor node = tree.Root().FindChildByPath(expected.path);
        ASSERT_FALSE(node.IsNull()) << expected.path;
        EXPECT_STREQ(node.Type(), expected.type) << expected.path;
        EXPECT_EQ(node.GetNode().m_ByteSize, expected.byteSize) << expected.path;
        EXPECT_EQ(node.GetNode().m_MetaFlag, expected.metaFlags) << expected.path;
    }
}

// Lists only the root's direct children, in tree order. The order is part of what is tested, since
// a plain stream carries no names and a reader finds a field by its position.
std::vector<std::string> FieldNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.Name());
    return names;
}

// Records what the reference walk hands out.
class RecordingIDFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // Kept in walk order and without merging repeats, so a test can pin the order of visits as
        // well as their number.
        visits.emplace_back(instanceID, metaFlags);
        // Handing the identifier back unchanged means the walk proposes no new target for a link.
        return instanceID;
    }
    std::vector<std::pair<int32_t, uint32_t>> visits;
};
} // namespace

class ObjectModelTransferTest : public ::testing::Test
{
protected:
    // A parent with a child game object below it, each with a plain transform.
    void MakeHierarchy()
    {
        m_Parent = &CreateGameObject("Parent", {"Transform"});
        m_Child = &CreateGameObject("Child", {"Transform"});
        // Parented first, with the local values set afterwards, so the position and scale below
        // are relative to the parent. The parent stays at the origin, which lets tests expect the
        // same numbers for the child's world position.
        m_Child->QueryTransform()->SetParent(m_Parent->QueryTransform(), kLocalPositionStays);
        m_Child->QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        m_Child->QueryTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        m_Child->SetLayer(5);
    }
    // Runs before the members are destroyed, so the objects go while m_Environment still exists.
    // m_Child needs no call of its own because it goes with m_Parent's hierarchy; m_Parent is null
    // in tests that never call MakeHierarchy.
    void TearDown() override
    {
        for (GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
        if (m_Parent)
            DestroyGameObjectHierarchy(*m_Parent);
    }

    ObjectModelEnvironment m_Environment;
    GameObject* m_Parent = nullptr;
    GameObject* m_Child = nullptr;
    // Further hierarchies to destroy. Put in roots only, and each once: a child listed beside its
    // root would be destroyed twice.
    std::vector<GameObject*> m_Roots;
};

TEST_F(ObjectModelTransferTest, GameObjectAndComponentTreesNameTheStoredFields)
{
    GameObject& gameObject = CreateGameObject("Tree", {"Transform"});
    m_Roots.push_back(&gameObject);
    const TypeTree tree = TreeOf(gameObject);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "GameObject");
    // Version 4 is the current layout; OlderPersistentGameObjectsReadAsActive sets a tree back to
    // 3 to get different behaviour.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    EXPECT_EQ(FieldNames(tree), (std::vector<std::string>{"m_Component", "m_Layer", "m_Name", "m_Tag", "m_IsActive"}));
    // Sizes add up from the leaves: a PPtr is a 4-byte file identifier and an 8-byte path
    // identifier, 12 in all, and the pair adds a 4-byte int for 16. The flags given to m_Component
    // show up on every node checked below it, whereas the string's two alignment flags sit on
    // different levels.
    ExpectNodes(tree, {
                          {"m_Component", "vector", -1, 0x10041},
                          {"m_Component.Array", "Array", -1, 0x10041},
                          {"m_Component.Array.data", "pair", 16, 0x10041},
                          {"m_Component.Array.data.first", "int", 4, 0x10041},
                          {"m_Component.Array.data.second", "PPtr<Component>", 12, 0x10041},
                          {"m_Component.Array.data.second.m_PathID", "SInt64", 8, 0x10041},
                          {"m_Layer", "unsigned int", 4, 0},
                          {"m_Name", "string", -1, kMetaChildAligns},
                          {"m_Name.Array", "Array", -1, kMetaAlignAfter},
                          {"m_Name.Array.data", "char", 1, 0},
                          {"m_Tag", "UInt16", 2, 0},
                          {"m_IsActive", "bool", 1, 0},
                      });
    EXPECT_EQ(tree.Root().FindChildByPath("m_Component.Array").GetNode().m_IsArray, 1);
    // Skipping the hierarchy removes the component list from the tree itself, so a tree must be
    // generated with the same flags as the bytes it describes.
    EXPECT_EQ(FieldNames(TreeOf(gameObject, kTransferSkipHierarchy)),
              (std::vector<std::string>{"m_Layer", "m_Name", "m_Tag", "m_IsActive"}));
}

// A rect transform stores the plain transform's fields first and its own after them.
TEST_F(ObjectModelTransferTest, TransformTreesNameTheStoredFields)
{
    GameObject& gameObject = CreateGameObject("Tree", {"RectTransform"});
    m_Roots.push_back(&gameObject);
    const TypeTree tree = TreeOf(*gameObject.QueryTransform());
    EXPECT_STREQ(tree.Root().Type(), "RectTransform");
    EXPECT_EQ(FieldNames(tree), (std::vector<std::string>{"m_GameObject", "m_LocalRotation", "m_LocalPosition",
                                                          "m_LocalScale", "m_Children", "m_Father", "m_AnchorMin",
                                                          "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"}));
    // m_Father has 0x10001 where the owner and the children have 0x10041. The reference walk test
    // expects the same difference in the flags handed to its functor.
    ExpectNodes(tree, {
                          {"m_GameObject", "PPtr<GameObject>", 12, 0x10041},
                          {"m_GameObject.m_FileID", "int", 4, 0x10041},
                          {"m_LocalRotation", "Quaternionf", 16, 0x200800},
                          {"m_LocalRotation.w", "float", 4, 0x200800},
                          {"m_LocalPosition", "Vector3f", 12, 0x200800},
                          {"m_LocalScale.z", "float", 4, 0x200800},
                          {"m_Children", "vector", -1, 0x10041},
                          {"m_Children.Array.data", "PPtr<Transform>", 12, 0x10041},
                          {"m_Father", "PPtr<Transform>", 12, 0x10001},
                          {"m_AnchoredPosition", "Vector2f", 8, 0x200000},
                          {"m_Pivot.y", "float", 4, 0x200000},
                      });
    // Drops the owner, the children and the father, the three fields that link to other objects,
    // and keeps the order of the rest.
    EXPECT_EQ(FieldNames(TreeOf(*gameObject.QueryTransform(), kTransferSkipHierarchy)),
              (std::vector<std::string>{"m_LocalRotation", "m_LocalPosition", "m_LocalScale", "m_AnchorMin",
                                        "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"}));
}

TEST_F(ObjectModelTransferTest, StreamsArePinnedByteForByte)
{
    // A two-letter name makes the alignment visible: its text needs two zero bytes to reach a
    // multiple of four.
    GameObject& gameObject = CreateGameObject("ab", {"Transform"});
    m_Roots.push_back(&gameObject);
    gameObject.SetLayer(5);
    gameObject.SetTag(3);
    Transform& transform = *gameObject.QueryTransform();
    transform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));

    std::vector<uint8_t> expected;
    // The component list takes 20 bytes: a count of 1, the class identifier, then the link as 4 +
    // 8 bytes. With no mapper and no kTransferFileIdentifiers, the link holds the instance
    // identifier in its first part and 0 in its second.
    Put(expected, int32_t(1));
    Put(expected, int32_t(kClassID_Transform));
    Put(expected, transform.GetInstanceID());
    Put(expected, int64_t(0));
    Put(expected, uint32_t(5));
    Put(expected, int32_t(2));
    for (uint8_t byte : std::initializer_list<uint8_t>{'a', 'b', 0, 0})
        Put(expected, byte);
    // Nothing pads the tag or the active flag, so the stream ends at byte 35: 20 for the list, 4
    // for the layer, 4 + 4 for the name, 2 and 1.
    Put(expected, uint16_t(3));
    Put(expected, uint8_t(1));
    EXPECT_EQ(WriteObjectBytes(gameObject), expected);

    // The first 20 bytes are exactly the component list, so the rest must equal the stream without
    // the hierarchy.
    std::vector<uint8_t> hierarchyFree(expected.begin() + 20, expected.end());
    EXPECT_EQ(WriteObjectBytes(gameObject, kTransferSkipHierarchy), hierarchyFree);

    std::vector<uint8_t> transformBytes;
    Put(transformBytes, gameObject.GetInstanceID());
    Put(transformBytes, int64_t(0));
    // Identity rotation as x, y, z, w, then the position, then the unit scale: ten floats, 40
    // bytes.
    for (float value : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f, 1.0f, 1.0f, 1.0f})
        Put(transformBytes, value);
    // No children, so only their count is written, followed by a null father as 4 + 8 zero bytes.
    Put(transformBytes, int32_t(0));
    Put(transformBytes, int32_t(0));
    Put(transformBytes, int64_t(0));
    EXPECT_EQ(WriteObjectBytes(transform), transformBytes);
    // Bytes 12 to 51 are the ten floats. The owner link before them and the 16 bytes of children
    // and father after them drop out.
    EXPECT_EQ(WriteObjectBytes(transform, kTransferSkipHierarchy),
              std::vector<uint8_t>(transformBytes.begin() + 12, transformBytes.begin() + 52));
}

TEST_F(ObjectModelTransferTest, HierarchyReadFromTheFileFormRebuildsLinks)
{
    MakeHierarchy();
    Transform& parentTransform = *m_Parent->QueryTransform();
    Transform& childTransform = *m_Child->QueryTransform();
    Object* sources[] = {m_Parent, &parentTransform, m_Child, &childTransform};
    TestFileMapper mapper;
    // Every object gets its path identifier before the first write, because each stream also names
    // the others. One missing here would be stored as path 0.
    for (int64_t pathID = 1; pathID <= 4; ++pathID)
        mapper.Add(sources[pathID - 1]->GetInstanceID(), pathID);
    std::vector<std::vector<uint8_t>> stored;
    for (Object* source : sources)
        stored.push_back(WriteObjectBytes(*source, kTransferFileIdentifiers, &mapper));

    // All four objects exist and are mapped before anything is read: the mapper answers 0 for a
    // path without an object, and that link would be lost.
    GameObject* parent = CreateObject<GameObject>(kMemBaseObject);
    Transform* parentRead = CreateObject<Transform>(kMemBaseObject);
    GameObject* child = CreateObject<GameObject>(kMemBaseObject);
    Transform* childRead = CreateObject<Transform>(kMemBaseObject);
    Object* reads[] = {parent, parentRead, child, childRead};
    for (int64_t pathID = 1; pathID <= 4; ++pathID)
        mapper.Map(pathID, reads[pathID - 1]->GetInstanceID());

    // Covers the reads, the checks and the awakening, so an intact hierarchy has to pass all three
    // without a single message.
    LogCapture log;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadObjectBytes<ReadTransfer>(*reads[i], stored[size_t(i)], kTransferFileIdentifiers, &mapper),
                  stored[size_t(i)].size());
    // The checks follow links in both directions, so they start only when all four objects are
    // read, and no object awakes before all are checked.
    for (Object* read : reads)
        read->CheckConsistency();
    for (Object* read : reads)
        read->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Only now are the links complete enough for TearDown to reach all four objects through this
    // one root.
    m_Roots.push_back(parent);
    EXPECT_TRUE(log.GetMessages().empty());

    EXPECT_STREQ(parent->GetName(), "Parent");
    EXPECT_EQ(parent->QueryTransform(), parentRead);
    EXPECT_EQ(parentRead->GetGameObjectPtr(), parent);
    ASSERT_EQ(parentRead->GetChildCount(), 1);
    EXPECT_EQ(&parentRead->GetChild(0), childRead);
    EXPECT_EQ(childRead->GetParent(), parentRead);
    EXPECT_EQ(childRead->GetGameObjectPtr(), child);
    EXPECT_EQ(child->GetLayer(), 5u);
    EXPECT_EQ(childRead->GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    // The scale kind is not among the stored fields, so it has to be worked out again from the
    // scale (2, 2, 2) after loading.
    EXPECT_EQ(childRead->GetLocalScaleKind(), kUniformScaleTransform);
    EXPECT_EQ(childRead->GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(child->IsActive());
}

// Sends each object through the foreign byte order twice, once by the swapping read and once by
// the checked read with the swap flag. Writing the result again in the native order must give the
// original bytes.
TEST_F(ObjectModelTransferTest, OtherByteOrderReadsBackTheSameObjects)
{
    MakeHierarchy();
    GameObject& rectObject = CreateGameObject("Rect", {"RectTransform"});
    m_Roots.push_back(&rectObject);
    auto* rect = static_cast<RectTransform*>(rectObject.QueryTransform());
    rect->SetAnchoredPosition(Vector2f(4.0f, -5.0f));
    rect->SetPivot(Vector2f(0.0f, 1.0f));
    struct Case
    {
        Object* source;
        // Creates an empty object of the source's own class. The lambdas capture nothing, which
        // lets them convert to this plain function pointer.
        Object* (*produce)();
    };
    const Case cases[] = {
        {m_Child, [] { return static_cast<Object*>(CreateObject<GameObject>(kMemBaseObject)); }},
        {m_Parent->QueryTransform(), [] { return static_cast<Object*>(CreateObject<Transform>(kMemBaseObject)); }},
        {rect, [] { return static_cast<Object*>(CreateObject<RectTransform>(kMemBaseObject)); }},
    };
    for (const Case& test : cases)
    {
        const std::vector<uint8_t> bytes = WriteObjectBytes(*test.source);
        const std::vector<uint8_t> other = OtherByteOrder(TreeOf(*test.source), bytes);
        // Guards the test itself: if the conversion changed nothing, the reads below would prove
        // nothing about swapping.
        EXPECT_NE(other, bytes);
        Object* swapped = test.produce();
        EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(*swapped, other), bytes.size());
        // Links compare equal too, since without a mapper the copy takes over the source's
        // instance identifiers as they are.
        EXPECT_EQ(WriteObjectBytes(*swapped), bytes) << test.source->GetClassName();
        Object* checked = test.produce();
        const TypeTree tree = TreeOf(*test.source);
        ReadObjectBytes<CheckedReadTransfer>(*checked, other, kTransferSwapEndian, nullptr, &tree);
        EXPECT_EQ(WriteObjectBytes(*checked), bytes) << test.source->GetClassName();
        // The copies name the sources' objects as their own owner, components or parent, so they
        // are destroyed singly and not as hierarchies.
        Object::DestroySingle(swapped);
        Object::DestroySingle(checked);
    }
}

TEST_F(ObjectModelTransferTest, OldAnchoredPositionNameReadsIntoTheCurrentField)
{
    GameObject& gameObject = CreateGameObject("Rect", {"RectTransform"});
    m_Roots.push_back(&gameObject);
    auto& rect = static_cast<RectTransform&>(*gameObject.QueryTransform());
    rect.SetAnchoredPosition(Vector2f(7.0f, 8.0f));
    // Only names in the tree change, the bytes stay as written. A checked read matches fields by
    // name, so this is enough to imitate an older layout.
    TypeTree old = TreeOf(rect);
    old.SetName(old.Root().FindChildByPath("m_AnchoredPosition"), "m_Position");
    // The older layout had no size delta: the field keeps what it has.
    old.SetName(old.Root().FindChildByPath("m_SizeDelta"), "m_Unknown");
    const std::vector<uint8_t> bytes = WriteObjectBytes(rect);

    RectTransform* read = CreateObject<RectTransform>(kMemBaseObject);
    // Differs from the value in the stream's renamed field, so finding (3, 4) afterwards shows
    // that the field was left alone.
    read->SetSizeDelta(Vector2f(3.0f, 4.0f));
    ReadObjectBytes<CheckedReadTransfer>(*read, bytes, 0, nullptr, &old);
    EXPECT_EQ(read->GetAnchoredPosition(), Vector2f(7.0f, 8.0f));
    EXPECT_EQ(read->GetSizeDelta(), Vector2f(3.0f, 4.0f));
    EXPECT_EQ(read->GetPivot(), rect.GetPivot());
    Object::DestroySingle(read);
}

// A checked read of a version 3 tree turns a persistent game object active whatever flag was
// stored. A non-persistent object, or a version 4 tree, keeps the stored flag.
TEST_F(ObjectModelTransferTest, OlderPersistentGameObjectsReadAsActive)
{
    GameObject& gameObject = CreateGameObject("Old", {});
    m_Roots.push_back(&gameObject);
    // Stores the flag as inactive. With an active source, every case would end up active and the
    // versions could not be told apart.
    gameObject.Deactivate(kNormalDeactivate);
    const std::vector<uint8_t> bytes = WriteObjectBytes(gameObject, kTransferSkipHierarchy);
    TypeTree version3 = TreeOf(gameObject, kTransferSkipHierarchy);
    // Only the version number differs between the two trees; fields and bytes are the same, so any
    // difference in the result comes from the version.
    version3.GetNode(version3.Root()).m_Version = 3;
    const TypeTree version4 = TreeOf(gameObject, kTransferSkipHierarchy);

    struct Case
    {
        const TypeTree* tree;
        bool persistent;
        bool active;
    };
    for (const Case& test : {Case{&version3, true, true}, Case{&version3, false, false}, Case{&version4, true, false}})
    {
        GameObject* read = CreateObject<GameObject>(kMemBaseObject);
        // Has to come before the read, whose result depends on it.
        read->SetPersistent(test.persistent);
        ReadObjectBytes<CheckedReadTransfer>(*read, bytes, kTransferSkipHierarchy, nullptr, test.tree);
        EXPECT_EQ(read->IsSelfActive(), test.active);
        Object::DestroySingle(read);
    }
    // A plain read gets no stored tree and so has no older version to react to, even for a
    // persistent object.
    GameObject* plain = CreateObject<GameObject>(kMemBaseObject);
    plain->SetPersistent(true);
    ReadObjectBytes<ReadTransfer>(*plain, bytes, kTransferSkipHierarchy);
    EXPECT_FALSE(plain->IsSelfActive()) << "the current layout keeps the stored flag";
    Object::DestroySingle(plain);
}

TEST_F(ObjectModelTransferTest, ReferenceWalkVisitsTheOwnerLinksWithTheirFlags)
{
    MakeHierarchy();
    Transform& parentTransform = *m_Parent->QueryTransform();
    Transform& childTransform = *m_Child->QueryTransform();
    RecordingIDFunctor functor;
    RemapTransfer gameObjectWalk(0, &functor, false);
    m_Parent->TransferRemapVirtual(gameObjectWalk);
    // One visit for the only component. The child game object is not visited from here, as it is
    // linked through the transforms.
    EXPECT_EQ(functor.visits, (std::vector<std::pair<int32_t, uint32_t>>{{parentTransform.GetInstanceID(), 0x10041}}));

    functor.visits.clear();
    RemapTransfer transformWalk(0, &functor, false);
    childTransform.TransferRemapVirtual(transformWalk);
    // Visits come in stored order, owner before father. The child has no children of its own, so
    // its empty list adds none.
    EXPECT_EQ(functor.visits, (std::vector<std::pair<int32_t, uint32_t>>{{m_Child->GetInstanceID(), 0x10041},
                                                                         {parentTransform.GetInstanceID(), 0x10001}}));
    functor.visits.clear();
    // With the hierarchy skipped, none of the transform's remaining fields is a link, and the
    // functor is never called.
    RemapTransfer copyWalk(kTransferSkipHierarchy, &functor, false);
    childTransform.TransferRemapVirtual(copyWalk);
    EXPECT_TRUE(functor.visits.empty());
}

// Copying moves values and leaves links: the destination takes the position and the name but keeps
// its own owner, parent and component. Taking over the source's links would leave two objects
// claiming the same place in one hierarchy.
TEST_F(ObjectModelTransferTest, CopyThroughMemoryKeepsTheDestinationsLinks)
{
    MakeHierarchy();
    Transform& childTransform = *m_Child->QueryTransform();
    GameObject& other = CreateGameObject("Other", {"Transform"});
    m_Roots.push_back(&other);
    Transform& destination = *other.QueryTransform();
    CopySerializedObject(childTransform, destination);
    EXPECT_EQ(destination.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(destination.GetLocalScaleKind(), kUniformScaleTransform);
    EXPECT_EQ(destination.GetGameObjectPtr(), &other);
    EXPECT_EQ(destination.GetParent(), nullptr);
    CopySerializedObject(*m_Child, other);
    EXPECT_STREQ(other.GetName(), "Child");
    EXPECT_EQ(other.QueryTransform(), &destination);
}

TEST_F(ObjectModelTransferTest, WrongComponentCountIsReportedAndLeavesAnEmptyList)
{
    GameObject& gameObject = CreateGameObject("Counted", {"Transform"});
    m_Roots.push_back(&gameObject);
    std::vector<uint8_t> bytes = WriteObjectBytes(gameObject);
    const int32_t wrongCount = 1000;
    // The component count is the first field. A count of 1000 would need 16,000 bytes at 16 per
    // entry, far beyond the stream's end.
    std::memcpy(bytes.data(), &wrongCount, sizeof(wrongCount));

    GameObject* read = CreateObject<GameObject>(kMemBaseObject);
    LogCapture log;
    ReadObjectBytes<ReadTransfer>(*read, bytes);
    EXPECT_EQ(log.CountMessage(kCorrupted), 1u);
    EXPECT_EQ(read->GetComponentCount(), 0);
    log.Clear();
    // A game object must have a transform, so the check turns the empty list into a list of one.
    read->CheckConsistency();
    EXPECT_EQ(log.CountMessage("Transform component could not be found on game object. Adding one!"), 1u);
    EXPECT_EQ(read->GetComponentCount(), 1);
    DestroyGameObjectHierarchy(*read);
}

TEST_F(ObjectModelTransferTest, MissingChildIsDroppedWithItsMessage)
{
    MakeHierarchy();
    Transform& parentTransform = *m_Parent->QueryTransform();
    TestFileMapper mapper;
    mapper.Add(m_Parent->GetInstanceID(), 1);
    mapper.Add(parentTransform.GetInstanceID(), 2);
    // Path 99 is written into the parent's child list but never mapped to an object, so the read
    // resolves it to nothing.
    mapper.Add(m_Child->QueryTransform()->GetInstanceID(), 99);
    const std::vector<uint8_t> gameObjectBytes = WriteObjectBytes(*m_Parent, kTransferFileIdentifiers, &mapper);
    const std::vector<uint8_t> transformBytes = WriteObjectBytes(parentTransform, kTransferFileIdentifiers, &mapper);

    GameObject* parent = CreateObject<GameObject>(kMemBaseObject);
    Transform* transform = CreateObject<Transform>(kMemBaseObject);
    mapper.Map(1, parent->GetInstanceID());
    mapper.Map(2, transform->GetInstanceID());
    ReadObjectBytes<ReadTransfer>(*parent, gameObjectBytes, kTransferFileIdentifiers, &mapper);
    ReadObjectBytes<ReadTransfer>(*transform, transformBytes, kTransferFileIdentifiers, &mapper);
    // Reading keeps the entry with a null target. Dropping it is left to CheckConsistency, so code
    // that runs in between has to expect null children.
    ASSERT_EQ(transform->GetChildCount(), 1);
    EXPECT_EQ(transform->GetChildren()[0].Get(), nullptr);

    LogCapture log;
    transform->CheckConsistency();
    parent->CheckConsistency();
    EXPECT_EQ(log.CountMessage("CheckConsistency: Transform child can't be loaded"), 1u);
    EXPECT_EQ(transform->GetChildCount(), 0);
    transform->AwakeFromLoad(kDefaultAwakeFromLoad);
    parent->AwakeFromLoad(kDefaultAwakeFromLoad);
    m_Roots.push_back(parent);
}

TEST_F(ObjectModelTransferTest, TruncatedTransformIsReportedAndReadsNoLinks)
{
    MakeHierarchy();
    const std::vector<uint8_t> bytes = WriteObjectBytes(*m_Parent->QueryTransform());
    // Cuts inside the position: the owner takes bytes 0 to 11, the rotation 12 to 27, and the
    // position would need 28 to 39. Children and father lie wholly past the end and must stay
    // empty.
    const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + 30);
    Transform* read = CreateObject<Transform>(kMemBaseObject);
    LogCapture log;
    ReadObjectBytes<ReadTransfer>(*read, truncated);
    EXPECT_GE(log.CountMessage(kCorrupted), 1u);
    EXPECT_EQ(read->GetChildCount(), 0);
    EXPECT_EQ(read->GetParent(), nullptr);
    Object::DestroySingle(read);
}

TEST_F(ObjectModelTransferTest, ParentsLinkedInACircleAreCutApart)
{
    Transform* a = CreateObject<Transform>(kMemBaseObject);
    Transform* b = CreateObject<Transform>(kMemBaseObject);
    // Each names the other as its only child and as its parent.
    auto stream = [](int32_t other) {
        // Twelve zero bytes stand for a null owner link; the floats are identity rotation,
        // position (1, 0, 0) and unit scale.
        std::vector<uint8_t> bytes(12, 0);
        for (float value : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
            Put(bytes, value);
        Put(bytes, int32_t(1));
        Put(bytes, other);
        Put(bytes, int64_t(0));
        Put(bytes, other);
        Put(bytes, int64_t(0));
        return bytes;
    };
    // Both objects exist before either stream is built, because each stream holds the other's
    // instance identifier.
    ReadObjectBytes<ReadTransfer>(*a, stream(b->GetInstanceID()));
    ReadObjectBytes<ReadTransfer>(*b, stream(a->GetInstanceID()));
    ASSERT_EQ(a->GetParent(), b);
    ASSERT_EQ(b->GetParent(), a);

    LogCapture log;
    // The order decides the outcome: a is checked first and loses its parent, which opens the
    // circle. By the time b is checked its parent a is a root, so b keeps it and the message
    // appears once.
    a->CheckConsistency();
    b->CheckConsistency();
    EXPECT_EQ(log.CountMessage("CheckConsistency: Transform is its own ancestor; detached from its parent"), 1u);
    EXPECT_EQ(a->GetParent(), nullptr);
    ASSERT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(&a->GetChild(0), b);
    EXPECT_EQ(b->GetParent(), a);
    // b still listed a as its child, but a no longer names b as parent, so the entry goes.
    EXPECT_EQ(b->GetChildCount(), 0);
    // a's offset of 1 plus b's own offset of 1 along x.
    EXPECT_EQ(b->GetPosition(), Vector3f(2.0f, 0.0f, 0.0f));
    Object::DestroySingle(b);
    Object::DestroySingle(a);
}

// A component that did not load leaves a null entry until the game object's own consistency
// check; another object's check may send the game object messages before that.
TEST(ObjectModelTransferMessages, AComponentThatDidNotLoadTakesNoMessages)
{
    // No fixture here: this environment also registers the test components, and the test destroys
    // its hierarchies itself before the environment goes out of scope.
    ObjectModelEnvironment environment{&RegisterTestComponents};
    GameObject& source = CreateGameObject("Listed", {"Transform"});
    std::string error;
    Component* recorder = ProduceAndAttachComponent(source, RecordingComponent::kClassID, error);
    ASSERT_NE(recorder, nullptr) << error;
    TestFileMapper mapper;
    mapper.Add(source.GetInstanceID(), 1);
    mapper.Add(source.QueryTransform()->GetInstanceID(), 2);
    // Path 3 is stored but never mapped for the read, which leaves the recorder's entry without an
    // object.
    mapper.Add(recorder->GetInstanceID(), 3);
    const std::vector<uint8_t> bytes = WriteObjectBytes(source, kTransferFileIdentifiers, &mapper);
    const std::vector<uint8_t> transformBytes =
        WriteObjectBytes(*source.QueryTransform(), kTransferFileIdentifiers, &mapper);

    GameObject* read = CreateObject<GameObject>(kMemBaseObject);
    Transform* transform = CreateObject<Transform>(kMemBaseObject);
    mapper.Map(1, read->GetInstanceID());
    mapper.Map(2, transform->GetInstanceID());
    ReadObjectBytes<ReadTransfer>(*read, bytes, kTransferFileIdentifiers, &mapper);
    ReadObjectBytes<ReadTransfer>(*transform, transformBytes, kTransferFileIdentifiers, &mapper);
    ASSERT_EQ(read->GetComponentCount(), 2);
    // The class identifier is stored beside the link, so the entry still names its class although
    // its object is null. Code that looks only at the class would take the component for present.
    ASSERT_EQ(read->GetComponentClassIDAtIndex(1), RecordingComponent::kClassID);

    // The events are static and shared by all recorders, so anything noted while the source was
    // set up must go first.
    RecordingComponent::s_Events.clear();
    EXPECT_FALSE(read->WillHandleMessage(kOnLayersChanged));
    MessageData none;
    read->SendMessageAny(kOnLayersChanged, none);
    EXPECT_TRUE(RecordingComponent::s_Events.empty());

    transform->CheckConsistency();
    read->CheckConsistency();
    // The check removes the null entry and leaves the transform alone in the list.
    EXPECT_EQ(read->GetComponentCount(), 1);
    transform->AwakeFromLoad(kDefaultAwakeFromLoad);
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    DestroyGameObjectHierarchy(*read);
    DestroyGameObjectHierarchy(source);
}
