// The area table: its built-in areas, the cost lookup's bounds, the stored list's length and the
// old name of area 0, and the stream form of a write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// A stored area list of any length, as a file holds it.
struct StoredAreas
{
    static constexpr const char* kClassName = "NavMeshAreas";
    std::vector<NavMeshAreaData> areas;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Uses the same field name and flags as NavMeshAreas::Transfer but puts no limit on the
        // count, so a list shorter or longer than 32 can be stored.
        transfer.Transfer(areas, "areas", 0x800);
    }
};

std::vector<NavMeshAreaData> NamedAreas(std::vector<std::string> names)
{
    std::vector<NavMeshAreaData> list;
    // Costs start at 10 (three names get 10, 11 and 12), so a cost that came from storage can't be
    // mistaken for the 1 or 2 that Reset sets.
    for (size_t k = 0; k < names.size(); ++k)
        list.push_back(NavMeshAreaData{names[k], 10.0f + float(k)});
    return list;
}

// Areas data from before the list existed.
struct StoredNothing
{
    static constexpr const char* kClassName = "NavMeshAreas";
    // Transfers no field at all, so a read that looks for "areas" finds nothing.
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};

int32_t AreaStreamIntAt(const std::vector<uint8_t>& bytes, size_t at)
{
    int32_t value = 0;
    // Copied rather than cast because the offset need not be aligned for an int32_t. The caller
    // must make sure that four bytes remain at it.
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

class NavMeshAreasTest : public ::testing::Test
{
protected:
    static void RegisterClasses(ClassRegistry& registry) { RegisterNavigationDataClasses(registry); }
    // The destructor body runs before members are destroyed, so the objects go while m_Environment
    // still exists. Tests therefore never delete what Make returns.
    ~NavMeshAreasTest() override { DestroyAllLiveObjects(); }

    NavMeshAreas* Make()
    {
        NavMeshAreas* areas = CreateObject<NavMeshAreas>(kMemBaseObject);
        areas->Reset();
        return areas;
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
};

TEST_F(NavMeshAreasTest, ResetGivesTheBuiltInAreas)
{
    NavMeshAreas* areas = Make();
    EXPECT_EQ(areas->GetClassID(), 126);
    EXPECT_FLOAT_EQ(areas->GetAreaCost(0), 1.0f);
    EXPECT_FLOAT_EQ(areas->GetAreaCost(2), 2.0f);
    EXPECT_FLOAT_EQ(areas->GetAreaCost(31), 1.0f);
    EXPECT_EQ(areas->GetArea(0).name, "Walkable");
    EXPECT_EQ(areas->GetArea(1).name, "Not Walkable");
    EXPECT_EQ(areas->GetArea(2).name, "Jump");
    // Reset names only areas 0 to 2, so area 3 still has the empty name it was constructed with.
    EXPECT_EQ(areas->GetArea(3).name, "");
}

TEST_F(NavMeshAreasTest, ACostOutsideTheTableLogsAndGivesZero)
{
    NavMeshAreas* areas = Make();
    // 32 is the first index past the table, and 0xFFFFFFFF is what -1 becomes as a uint32_t; the
    // single unsigned comparison rejects both.
    for (uint32_t index : {32u, 1000u, 0xFFFFFFFFu})
    {
        LogCapture log;
        EXPECT_EQ(areas->GetAreaCost(index), 0.0f) << index;
        EXPECT_EQ(log.CountMessage("Index out of bounds"), 1u) << index;
    }
}

TEST_F(NavMeshAreasTest, AStoredAreaZeroNamedDefaultReadsAsWalkable)
{
    NavMeshAreas* areas = Make();
    StoredAreas stored{NamedAreas({"Default", "Not Walkable", "Jump"})};
    ReadCheckedFromStoredLayout(*areas, stored);
    EXPECT_EQ(areas->GetArea(0).name, "Walkable");

    NavMeshAreas* plain = Make();
    ReadFromStoredLayout(*plain, stored);
    EXPECT_EQ(plain->GetArea(0).name, "Walkable");
}

TEST_F(NavMeshAreasTest, AShortListSetsItsAreasAndALongOneOnlyTheFirst32)
{
    struct Case
    {
        // The highest index the read may change is min(stored, 32) - 1: 3 entries give 2, 40 give
        // 31.
        size_t stored;
        uint32_t lastSet;
    };
    for (const Case& c : {Case{3, 2}, Case{40, 31}})
    {
        std::vector<std::string> names;
        for (size_t k = 0; k < c.stored; ++k)
            names.push_back("area" + std::to_string(k));
        StoredAreas stored{NamedAreas(names)};
        for (bool checked : {false, true})
        {
            // A new object for each pass, so values left by the plain read can't make the checked
            // one succeed.
            NavMeshAreas* areas = Make();
            if (checked)
                ReadCheckedFromStoredLayout(*areas, stored);
            else
                ReadFromStoredLayout(*areas, stored);
            EXPECT_EQ(areas->GetArea(c.lastSet).name, "area" + std::to_string(c.lastSet));
            EXPECT_FLOAT_EQ(areas->GetAreaCost(c.lastSet), 10.0f + float(c.lastSet));
            // Area 31 has no successor: GetArea(32) would fall back to area 0, and GetAreaCost(32)
            // would log an error.
            if (c.lastSet < 31)
            {
                EXPECT_EQ(areas->GetArea(c.lastSet + 1).name, "");
                EXPECT_FLOAT_EQ(areas->GetAreaCost(c.lastSet + 1), 1.0f);
            }
        }
    }
}

TEST_F(NavMeshAreasTest, AFileWithoutTheListKeepsTheAreas)
{
    StoredNothing stored;
    NavMeshAreas* areas = Make();
    areas->SetArea(5, "Water", 4.0f);
    // ReadTheAreas returns false here, so the copy is skipped and both the value from SetArea and
    // the ones from Reset survive.
    ReadCheckedFromStoredLayout(*areas, stored);
    EXPECT_EQ(areas->GetArea(5).name, "Water");
    EXPECT_FLOAT_EQ(areas->GetAreaCost(2), 2.0f);
}

TEST_F(NavMeshAreasTest, AWriteStoresAll32NamesPaddedAndReadsBack)
{
    NavMeshAreas* written = Make();
    // "Water" has 5 characters and needs padding to 8, while "abcd" fills 4 exactly and must get
    // none.
    written->SetArea(3, "Water", 3.5f);
    written->SetArea(4, "abcd", 0.5f);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToMemory(*written, data, 0);
    const std::vector<uint8_t> bytes(data.begin(), data.end());

    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(AreaStreamIntAt(bytes, 0), 32);
    size_t at = 4;
    for (uint32_t k = 0; k < 32; ++k)
    {
        const int32_t length = AreaStreamIntAt(bytes, at);
        // Stops the test on a mismatch, since the length decides how many bytes are read next and
        // where the following area starts.
        ASSERT_EQ(size_t(length), written->GetArea(k).name.size()) << k;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + at + 4), size_t(length)),
                  written->GetArea(k).name);
        // Skips the length and the name rounded up to a multiple of 4: 0 stays 0, 4 stays 4, 5
        // becomes 8.
        at += 4 + ((size_t(length) + 3) & ~size_t(3));
        float cost = 0;
        std::memcpy(&cost, bytes.data() + at, 4);
        EXPECT_FLOAT_EQ(cost, written->GetAreaCost(k)) << k;
        at += 4;
    }
    // Catches trailing bytes. The count takes 4, the five named areas 16 + 20 + 12 + 16 + 12, and
    // the 27 unnamed ones 8 each, 296 in all.
    EXPECT_EQ(at, bytes.size());

    NavMeshAreas* read = CreateObject<NavMeshAreas>(kMemBaseObject);
    ReadObjectFromMemory(*read, data, 0);
    for (uint32_t k = 0; k < 32; ++k)
    {
        EXPECT_EQ(read->GetArea(k).name, written->GetArea(k).name);
        EXPECT_EQ(read->GetAreaCost(k), written->GetAreaCost(k));
    }
}
} // namespace
