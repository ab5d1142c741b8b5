/*
 * Checks the listener lists on a local manager and a bare head, without any object. The Record
 * callback writes what it receives into g_Order, which the tests clear before each call they
 * measure.
 */
#include "Runtime/Core/Objects/EventManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int> g_Order;

void Record(void* userData, Object*, int32_t kind)
{
    // Packs listener and kind into one number: listener 3 called with kind 3 records 33.
    g_Order.push_back(*static_cast<int*>(userData) * 10 + kind);
}
} // namespace

TEST(EventManager, ListsOnABareHeadAreCalledNewestFirstAndCleared)
{
    EventManager manager;
    EventEntry* head = nullptr;
    int one = 1, two = 2, three = 3;
    ASSERT_TRUE(manager.AddEvent(head, &Record, &one));
    ASSERT_TRUE(manager.AddEvent(head, &Record, &two));
    ASSERT_TRUE(manager.AddEvent(head, &Record, &three));
    // Removes the middle node of three, so the neighbours must be joined for listener 1 to stay
    // reachable.
    manager.RemoveEvent(head, &Record, &two);
    EXPECT_FALSE(EventManager::HasEvent(head, &Record, &two));
    EXPECT_TRUE(EventManager::HasEvent(head, &Record, &one));

    g_Order.clear();
    EventManager::InvokeEvent(head, nullptr, kAnimatorClearEvent);
    EXPECT_EQ(g_Order, (std::vector<int>{33, 13}));

    manager.ClearEvents(head);
    EXPECT_EQ(head, nullptr);
    g_Order.clear();
    // Invoking an empty list must call nothing.
    EventManager::InvokeEvent(head, nullptr, kBecameVisibleEvent);
    EXPECT_TRUE(g_Order.empty());
}

TEST(EventManager, AddDoesNotLookForEqualNodes)
{
    EventManager manager;
    EventEntry* head = nullptr;
    int one = 1;
    manager.AddEvent(head, &Record, &one);
    manager.AddEvent(head, &Record, &one);
    g_Order.clear();
    EventManager::InvokeEvent(head, nullptr, kBecameVisibleEvent);
    EXPECT_EQ(g_Order.size(), 2u);
    manager.RemoveEvent(head, &Record, &one); // the first match only
    // The equal node added first is still linked after one removal.
    EXPECT_TRUE(EventManager::HasEvent(head, &Record, &one));
    manager.ClearEvents(head);
}
