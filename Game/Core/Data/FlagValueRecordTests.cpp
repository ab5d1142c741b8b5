// The landlord game's flag-and-value record on the wire and its event.
#include <gtest/gtest.h>

#include "Game/Core/Data/FlagValueRecord.h"
#include "Game/Platform/Network/NetMessage.h"

namespace GameCore
{
namespace
{
TEST(FlagValueRecordTest, FiveBytesGiveTheFlagAndTheUnalignedValue)
{
    // The value is little-endian and starts at offset 1: 0x2C + 0x01 * 256 = 44 + 256 = 300.
    // Without the packing it would start at offset 4.
    const GamePlatform::Bytes bytes = {0x01, 0x2C, 0x01, 0x00, 0x00};
    const auto record = GamePlatform::MessageSerializer::BytesToStruct<FlagValueRecord>(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Flag, 1);
    const int32_t value = record->Value; // a packed field is read by value, never bound by reference
    EXPECT_EQ(value, 300);
}

TEST(FlagValueRecordTest, RecordsRoundTripThroughTheirWireForm)
{
    // The set has a negative value, the lowest int32 and a small positive one, so both the sign
    // and the byte order are exercised.
    for (const FlagValueRecord record : {FlagValueRecord{0xFF, -1}, FlagValueRecord{0, INT32_MIN}, FlagValueRecord{7, 300}})
    {
        const GamePlatform::Bytes bytes = GamePlatform::MessageSerializer::StructToBytes(record);
        ASSERT_EQ(bytes.size(), 5u);
        EXPECT_EQ(bytes[0], record.Flag);
        const auto back = GamePlatform::MessageSerializer::BytesToStruct<FlagValueRecord>(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Flag, record.Flag);
        const int32_t value = back->Value, expected = record.Value;
        EXPECT_EQ(value, expected);
        EXPECT_EQ(GamePlatform::MessageSerializer::StructToBytes(*back), bytes);
    }
    // In two's complement -1 is four 0xFF bytes, which with the flag 0xFF makes five equal ones.
    const GamePlatform::Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(GamePlatform::MessageSerializer::StructToBytes(FlagValueRecord{0xFF, -1}), expected);
}

TEST(FlagValueRecordTest, TheEventCarriesTheLandlordKeyAndDescribesItselfByItsName)
{
    const sr::Ref<FlagValueEvent> event = sr::New<FlagValueEvent>(FlagValueRecord{1, 300});
    EXPECT_TRUE(event->GetKey()->Equals(EventKey(LandlordEventId::FlagValue).Get()));
    // Both keys hold the number 9, so this would fail if keys were compared by number without
    // their enumeration type.
    EXPECT_FALSE(event->GetKey()->Equals(EventKey(static_cast<EventId>(9)).Get()));
    EXPECT_EQ(event->Describe(), "FlagValue");
    // The record is read after the release to show that Dispose leaves it whole.
    event->Dispose();
    const int32_t value = event->Record.Value;
    EXPECT_EQ(value, 300);
}
} // namespace
} // namespace GameCore
