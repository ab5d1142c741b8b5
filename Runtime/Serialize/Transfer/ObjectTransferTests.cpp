/*
 * Defines the transfer body of SerializeTestObject and tests the whole-object operations built on
 * it: writing to and reading from memory, tree generation, copying between objects and collecting
 * references. The macro after the body fills the class's transfer slots and instantiates the body
 * for each kind, so both stay together here. The tests share Fill for known field values and
 * destroy the objects they make before the fixture takes the class system down.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/SerializeTestObjects.h"
#include "Testing/LogCapture.h"

template <class TransferFunction>
void SerializeTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The link's presence depends on the flag, so a stream must be read with the same hierarchy
    // flag it was written with; otherwise every later field shifts by 12 bytes.
    if (!transfer.HasFlag(kTransferSkipHierarchy))
        transfer.Transfer(m_GameObject, "m_GameObject", 0x10041);
    transfer.Transfer(m_Flag, "m_Flag");
    // The bool takes one byte; this pads the stream to a multiple of 4 before the int.
    transfer.Align();
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Label, "m_Label");
    // 0x40 marks the references as ones that collection follows. The game-object link's 0x10041
    // contains the same bit.
    transfer.Transfer(m_Targets, "m_Targets", 0x40);
}
KV_IMPLEMENT_OBJECT_TRANSFER(SerializeTestObject)

namespace
{
void Fill(SerializeTestObject& object)
{
    object.m_GameObject.instanceID = 42;
    object.m_Flag = true;
    object.m_Count = 7;
    // The explicit length keeps the embedded zero byte; built from the literal alone, the string
    // would end after "a".
    object.m_Label = std::string("a\0b", 3);
    object.m_Targets = {{object.GetInstanceID()}, {0}};
}
} // namespace

TEST_F(SerializeObjectTest, ObjectWrittenToMemoryReadsBackIntoAFreshObject)
{
    SerializeTestObject* source = Make();
    Fill(*source);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToMemory(*source, data, 0);
    // Reference 12, bool 1 + 3, int 4, string 4 + 3 + 1, count 4, two references 24.
    EXPECT_EQ(data.size(), 56u);

    SerializeTestObject* copy = Make();
    ReadObjectFromMemory(*copy, data, 0);
    EXPECT_EQ(copy->m_GameObject, source->m_GameObject);
    EXPECT_EQ(copy->m_Label, source->m_Label);
    EXPECT_EQ(copy->m_Targets, source->m_Targets);
    EXPECT_EQ(copy->m_Count, 7);
    EXPECT_TRUE(copy->m_Flag);
    Object::DestroySingle(source);
    Object::DestroySingle(copy);
}

TEST_F(SerializeObjectTest, SkipHierarchyLeavesOutTheGameObjectLink)
{
    SerializeTestObject* object = Make();
    Fill(*object);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToMemory(*object, data, kTransferSkipHierarchy);
    // The 56 bytes of the full object less the 12-byte game-object reference.
    EXPECT_EQ(data.size(), 44u);
    TypeTree tree;
    GenerateTypeTree(*object, tree, kTransferSkipHierarchy);
    EXPECT_TRUE(tree.Root().FindChildByPath("m_GameObject").IsNull());
    GenerateTypeTree(*object, tree, 0);
    const TypeTreeCursor link = tree.Root().FindChildByPath("m_GameObject");
    ASSERT_FALSE(link.IsNull());
    EXPECT_EQ(link.GetNode().m_MetaFlag, 0x10041u);
    const uint8_t* start = reinterpret_cast<const uint8_t*>(object);
    // The tree's offset counts from the start of the object, so it must equal the distance between
    // the two addresses.
    EXPECT_EQ(link.GetByteOffset(), int32_t(reinterpret_cast<const uint8_t*>(&object->m_GameObject) - start));
    EXPECT_STREQ(tree.Root().Type(), "SerializeTestObject");
    Object::DestroySingle(object);
}

TEST_F(SerializeObjectTest, ReadingFromAShortArrayIsReported)
{
    SerializeTestObject* object = Make();
    Fill(*object);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToMemory(*object, data, 0);
    // The label ends at byte 28 with its padding and the target count fills bytes 28 to 31, so a
    // cut at 30 falls inside that count.
    data.resize(30);
    LogCapture log;
    ReadObjectFromMemory(*object, data, 0);
    EXPECT_EQ(log.CountMessage("Error while reading serialized data."), 1u);
    Object::DestroySingle(object);
}

TEST_F(SerializeObjectTest, CopyNeedsTheSameClassAndAwakesTheCopy)
{
    SerializeTestObject* source = Make();
    Fill(*source);
    SerializeTestObject* copy = Make();
    // Differs from the source's 42, so the check below can tell a link left alone from one copied
    // over.
    copy->m_GameObject.instanceID = 5;
    CopySerializedObject(*source, *copy);
    EXPECT_EQ(copy->m_Label, source->m_Label);
    EXPECT_EQ(copy->m_GameObject.instanceID, 5);
    EXPECT_EQ(copy->lastAwakeMode, kInstantiateOrCreateFromCodeAwakeFromLoad);

    OtherSerializeTestObject* other = Make<OtherSerializeTestObject>();
    LogCapture log;
    CopySerializedObject(*source, *other);
    EXPECT_EQ(log.CountMessage("Source and Destination Types do not match"), 1u);
    // A class mismatch must leave the destination untouched: no field is copied and AwakeFromLoad
    // does not run, so the mode keeps its initial -1.
    EXPECT_TRUE(other->m_Label.empty());
    EXPECT_EQ(other->lastAwakeMode, -1);
    Object::DestroySingle(source);
    Object::DestroySingle(copy);
    Object::DestroySingle(other);
}

TEST_F(SerializeObjectTest, CollectingFollowsFlaggedReferencesOnceThroughCycles)
{
    SerializeTestObject* a = Make();
    SerializeTestObject* b = Make();
    a->m_Targets = {{b->GetInstanceID()}, {a->GetInstanceID()}};
    b->m_Targets = {{a->GetInstanceID()}};
    // The game-object link carries 0x40 as well; an identifier no object has is not collected.
    b->m_GameObject.instanceID = -999999;
    a->m_GameObject.instanceID = 0;
    std::set<int32_t> collected;
    CollectReferencedIDs(*a, collected);
    // The walk goes from a to b and back to a, and a also refers to itself. It ends because an
    // object already collected is not entered again. Neither 0 nor -999999 appears in the result.
    EXPECT_EQ(collected, (std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}));
    // Collecting only looks at references; the identifiers in the fields stay as they were.
    EXPECT_EQ(a->m_Targets[0].instanceID, b->GetInstanceID());

    // Without 0x40 an identifier is handed back and not followed.
    std::set<int32_t> unflagged;
    IDCollectorFunctor functor(unflagged);
    EXPECT_EQ(functor.GenerateInstanceID(b->GetInstanceID(), 0x1), b->GetInstanceID());
    EXPECT_TRUE(unflagged.empty());
    Object::DestroySingle(a);
    Object::DestroySingle(b);
}
