#include <map>
#include <random>
#include <utility>

#include "Host/PhysicsKit/KitTestSupport.h"
#include "Host/PhysicsKit/ShapePairTable.h"

namespace physicskit
{
namespace
{
using ShapePairTableTest = KitSceneTest;

// Every pair the table holds is found at a place holding its value, and no other.
void ExpectSameAs(ShapePairTable<int>& table, const std::map<std::pair<uint64_t, uint64_t>, int>& expected)
{
    ASSERT_EQ(table.size(), expected.size());
    for (const auto& [key, value] : expected)
    {
        bool inserted = true;
        const uint32_t index = table.findOrInsert(key.first, key.second, -1, inserted);
        ASSERT_FALSE(inserted) << key.first << "," << key.second;
        ASSERT_LT(index, table.size());
        EXPECT_EQ(table.at(index), value) << key.first << "," << key.second;
    }
}

TEST_F(ShapePairTableTest, PairsStayFoundThroughGrowthAndErasuresInAnyOrder)
{
    ShapePairTable<int> table;
    std::map<std::pair<uint64_t, uint64_t>, int> expected;
    // Neighbouring serials, as a pile's shapes have, crowd the same probe runs.
    for (uint64_t first = 1; first <= 60; ++first)
        for (uint64_t second = first + 1; second <= first + 50; ++second)
        {
            bool inserted = false;
            const int value = int(first * 1000 + second);
            const uint32_t index = table.findOrInsert(first, second, value, inserted);
            ASSERT_TRUE(inserted);
            EXPECT_EQ(index, expected.size());
            expected[{first, second}] = value;
        }
    ExpectSameAs(table, expected);

    // Erasures by place in a scrambled order, interleaved with new pairs and pairs coming back.
    std::mt19937 random(7);
    for (int round = 0; round < 2500; ++round)
    {
        if (random() % 3 != 0 && !table.empty())
        {
            const uint32_t index = uint32_t(random() % table.size());
            const int value = table.at(index);
            expected.erase({uint64_t(value / 1000), uint64_t(value % 1000)});
            table.erase(index);
        }
        else
        {
            const uint64_t first = 1 + random() % 80;
            const uint64_t second = first + 1 + random() % 60;
            const int value = int(first * 1000 + second);
            bool inserted = false;
            const uint32_t index = table.findOrInsert(first, second, value, inserted);
            EXPECT_EQ(inserted, expected.count({first, second}) == 0);
            EXPECT_EQ(table.at(index), value);
            expected[{first, second}] = value;
        }
    }
    ExpectSameAs(table, expected);

    // Emptied, every pair is new again.
    while (!table.empty())
        table.erase(table.size() - 1);
    bool inserted = false;
    EXPECT_EQ(table.findOrInsert(1, 2, 5, inserted), 0u);
    EXPECT_TRUE(inserted);
}
} // namespace
} // namespace physicskit
