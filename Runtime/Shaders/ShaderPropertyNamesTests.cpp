/*
 * Checks how property names map to identifiers and back: null names, user numbering, built-in
 * aliases, allocation, hashing and requests queued before start-up. The fixture creates a new
 * table for each of its tests, so user numbers start from 0 every time. The last test uses no
 * fixture because it has to begin without a table.
 */
#include "Runtime/Shaders/ShaderPropertyNames.h"

#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

#include "Runtime/Core/Memory/BaseAllocator.h"

namespace
{
class ShaderPropertyNamesTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeFastPropertyNames(); }
    void TearDown() override { CleanupFastPropertyNames(); }
};

TEST_F(ShaderPropertyNamesTest, ANullStringNamesNoPropertyAndAddsNothing)
{
    EXPECT_EQ(ScriptingStringToPropertyID(nullptr), -1);
    FastPropertyName unnamed;
    unnamed.Init(nullptr);
    EXPECT_FALSE(unnamed.IsValid());
    // The count shows that null was turned away before it reached the table.
    EXPECT_EQ(GetFastPropertyNameTable()->GetNameCount(), 0u);
    EXPECT_STREQ(unnamed.GetName(), "<noninit>");
}

TEST_F(ShaderPropertyNamesTest, UserNamesAreNumberedOnceInTheOrderFirstSeenAndCaseMatters)
{
    EXPECT_EQ(PropertyNameToId("_MainTex"), 0);
    EXPECT_EQ(PropertyNameToId("_Color"), 1);
    EXPECT_EQ(PropertyNameToId("_maintex"), 2);
    EXPECT_EQ(ScriptingStringToPropertyID("_MainTex"), 0);
    // The per-object matrices are not built-in values of the registry.
    EXPECT_EQ(PropertyNameToId("glstate_matrix_mvp"), 3);
    EXPECT_STREQ(GetFastPropertyNameTable()->GetName(1), "_Color");
    // Identifiers 0 to 3 are taken by now, so 4 is the first user number that names nothing.
    EXPECT_STREQ(GetFastPropertyNameTable()->GetName(4), "<noninit>");
}

TEST_F(ShaderPropertyNamesTest, BuiltinNamesTakeTheirTableAndIndexAndReadBackAsThePrimaryName)
{
    struct Case
    {
        const char* name;
        uint32_t identifier;
        const char* primaryName;
    };
    // Rows whose two names differ are aliases: two of them share matrix 5 and both read back as
    // _World2Shadow.
    const Case cases[] = {
        {"glstate_light0_diffuse", 0x40000000u, "kolvi_LightColor0"},
        {"_Time", 0x40000000u | 70u, "_Time"},
        {"kolvi_World2Shadow", 0x80000005u, "_World2Shadow"},
        {"kolvi_World2Shadow0", 0x80000005u, "_World2Shadow"},
        {"white", 0xC0000000u, "white"},
        {"_PlanarReflectionTex2", 0xC0000000u | 23u, "_PlanarReflectionTex2"},
    };
    for (const Case& c : cases)
    {
        FastPropertyName property;
        property.Init(c.name);
        EXPECT_EQ(uint32_t(property.index), c.identifier) << c.name;
        EXPECT_STREQ(property.GetName(), c.primaryName) << c.name;
    }
    // Built-in names take no user number.
    EXPECT_EQ(PropertyNameToId("_Other"), 0);
}

TEST_F(ShaderPropertyNamesTest, ARepeatedNameAllocatesNothing)
{
    const char* longName = "_AVeryLongPropertyNameBeyondAnyShortStringBuffer";
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemShader);
    // The new table's own allocations form the baseline; the first registration must show as
    // growth, or the later test for no growth would prove nothing.
    const uint64_t empty = allocator->GetAllocatedMemorySize();
    const int32_t first = PropertyNameToId(longName);
    const uint64_t before = allocator->GetAllocatedMemorySize();
    ASSERT_GT(before, empty);
    FastPropertyName again;
    again.Init(longName);
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), before);
    EXPECT_EQ(again.index, first);
    EXPECT_EQ(GetFastPropertyNameTable()->GetNameCount(), 1u);
}

TEST_F(ShaderPropertyNamesTest, TheNameHashIsTheLow28BitsOfTheCRC32AndFindsTheLastNameInByteOrder)
{
    for (const char* name : {"_MainTex", "", "kolvi_LightColor0"})
    {
        // zlib's crc32 serves as an independent reference for the engine's CRC.
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
        EXPECT_EQ(ComputePropertyNameHash(name), crc & 0x0FFFFFFFu) << name;
    }
    const int32_t color = PropertyNameToId("_Color");
    EXPECT_EQ(FindPropertyIdByNameHash(ComputePropertyNameHash("_Color")), color);
    EXPECT_EQ(FindPropertyIdByNameHash(ComputePropertyNameHash("_Unregistered")), -1);
}

TEST(FastPropertyNameTest, RequestsBeforeTheTableExistAreNumberedInQueueOrderAtStartUp)
{
    FastPropertyName early;
    FastPropertyName builtin;
    FastPropertyName second;
    // Each Init so far has queued the object's address, so these locals must outlive
    // InitializeFastPropertyNames.
    early.Init("_EarlyName");
    builtin.Init("white");
    second.Init("_SecondName");
    EXPECT_EQ(early.index, -1);
    // PropertyNameToId has no object to fill in later, so it queues nothing; _Late gets its number
    // only when asked for again.
    EXPECT_EQ(PropertyNameToId("_Late"), -1);
    EXPECT_STREQ(early.GetName(), "<noninit>");
    InitializeFastPropertyNames();
    EXPECT_EQ(early.index, 0);
    EXPECT_EQ(uint32_t(builtin.index), 0xC0000000u);
    // The built-in name between the two took no user number, so this one follows directly as 1.
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(PropertyNameToId("_Late"), 2);
    EXPECT_STREQ(early.GetName(), "_EarlyName");
    // There is no TearDown here to free the table.
    CleanupFastPropertyNames();
    EXPECT_EQ(GetFastPropertyNameTable(), nullptr);
    // The object still holds 0, but without a table there is no name to read back.
    EXPECT_STREQ(early.GetName(), "<noninit>");
}
} // namespace
