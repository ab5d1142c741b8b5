#include <gtest/gtest.h>

#include "Runtime/Animation/Events/AnimationEvent.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"

namespace
{
using pelvaro::BlobTransferContext;
using pelvaro::blobtesting::StreamBytes;

TEST(AnimationEventTransfer, EmptyStringsStreamAsTwoZeroLengthsWithoutPadding)
{
    AnimationEvent event;
    event.time = 1.25f;
    event.floatParameter = 0.5f;
    event.intParameter = -3;
    event.messageOptions = 1;
    BlobTransferContext context;
    const std::vector<uint8_t> bytes = pelvaro::blobtesting::WriteBlob(event, context);
    const std::vector<uint8_t> expected =
        StreamBytes().F32(1.25f).I32(0).I32(0).I32(0).U32(0).U32(0).F32(0.5f).I32(-3).I32(1).bytes;
    EXPECT_EQ(bytes, expected);
}

TEST(AnimationEventTransfer, EveryFieldSurvivesTheBinarySwappedAndCheckedReads)
{
    AnimationEvent event;
    event.time = 2;
    event.functionName = "Footstep";
    event.data = "left";
    event.floatParameter = 3;
    event.intParameter = 4;
    event.messageOptions = 1;
    BlobTransferContext context;
    const std::vector<uint8_t> bytes = pelvaro::blobtesting::WriteBlob(event, context);
    // "Footstep" fills its 8 bytes; "left" its 4: no padding either.
    StreamBytes big;
    big.bigEndian = true;
    big.F32(2).I32(8);
    for (char c : std::string("Footstep"))
        big.Byte(uint8_t(c));
    big.I32(4);
    for (char c : std::string("left"))
        big.Byte(uint8_t(c));
    big.I32(0).U32(0).U32(0).F32(3).I32(4).I32(1);

    AnimationEvent read;
    pelvaro::blobtesting::ReadBlob<ReadTransfer>(read, bytes, context);
    AnimationEvent swapped;
    pelvaro::blobtesting::ReadBlob<SwappedReadTransfer>(swapped, big.bytes, context);
    AnimationEvent checked;
    checked.messageOptions = 9;
    pelvaro::blobtesting::ReadBlobChecked(checked, pelvaro::blobtesting::BlobTypeTree(event), bytes, context);
    for (const AnimationEvent* copy : {&read, &swapped, &checked})
    {
        EXPECT_EQ(copy->functionName, "Footstep");
        EXPECT_EQ(copy->data, "left");
        EXPECT_EQ(copy->intParameter, 4);
        EXPECT_EQ(copy->messageOptions, 1);
        EXPECT_EQ(pelvaro::blobtesting::WriteBlob(*const_cast<AnimationEvent*>(copy), context), bytes);
    }
}

TEST(AnimationEventTransfer, RemapVisitsOnlyTheObjectReference)
{
    struct Renumbering final : GenerateIDFunctor
    {
        int32_t visits = 0;
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
        {
            ++visits;
            return instanceID == 5 ? 9 : instanceID;
        }
    } functor;
    AnimationEvent event;
    event.functionName = "Step";
    event.objectReferenceParameter = PPtr<Object>(5);
    RemapTransfer remap(0, &functor, true);
    event.Transfer(remap);
    EXPECT_EQ(functor.visits, 1);
    EXPECT_EQ(event.objectReferenceParameter.GetInstanceID(), 9);
    EXPECT_EQ(event.functionName, "Step");
}

TEST(AnimationEventTransfer, TypeTreeListsTheSevenStoredFieldsInOrder)
{
    AnimationEvent event;
    const TypeTree tree = pelvaro::blobtesting::BlobTypeTree(event);
    const char* expected[][2] = {{"time", "float"},
                                 {"functionName", "string"},
                                 {"data", "string"},
                                 {"objectReferenceParameter", "PPtr<Object>"},
                                 {"floatParameter", "float"},
                                 {"intParameter", "int"},
                                 {"messageOptions", "int"}};
    TypeTreeCursor field = tree.Root().FindChildByPath("m_Record").FirstChild();
    for (const auto& [name, type] : expected)
    {
        ASSERT_TRUE(field) << name;
        EXPECT_STREQ(field.Name(), name);
        EXPECT_STREQ(field.Type(), type);
        field = field.NextSibling();
    }
    EXPECT_FALSE(field);
}
} // namespace
