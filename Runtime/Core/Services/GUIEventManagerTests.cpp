#include "Runtime/Core/Services/GUIEventManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
InputEvent MakeEvent(int64_t type, int32_t display, const char* command = nullptr)
{
    InputEvent event(display);
    event.type = type;
    event.keyCode = int32_t(type) * 100 + display;
    event.SetCommandName(command);
    return event;
}

TEST(InputEvent, NewEventIsEmptyForItsDisplay)
{
    const InputEvent event(3);
    EXPECT_EQ(event.type, kInputEventEmpty);
    EXPECT_EQ(event.displayIndex, 3);
    EXPECT_EQ(event.keyCode, 0);
    EXPECT_EQ(event.commandName, nullptr);
}

TEST(InputEvent, CopiesOwnTheirCommandText)
{
    InputEvent original = MakeEvent(14, 0, "Copy");
    InputEvent copy = original;
    ASSERT_NE(copy.commandName, nullptr);
    EXPECT_NE(copy.commandName, original.commandName);
    EXPECT_STREQ(copy.commandName, "Copy");

    InputEvent assigned = MakeEvent(14, 1, "Paste");
    assigned = original;
    EXPECT_STREQ(assigned.commandName, "Copy");
    EXPECT_EQ(assigned.displayIndex, 0);
    original.SetCommandName(nullptr);
    EXPECT_STREQ(copy.commandName, "Copy");
}

TEST(GUIEventManager, EmptyEventsAndTypeSixteenAreNotQueued)
{
    GUIEventManager queue;
    queue.QueueEvent(MakeEvent(kInputEventEmpty, 0));
    queue.QueueEvent(MakeEvent(kInputEventNotQueued, 0));
    EXPECT_EQ(queue.GetCount(), 0u);
    queue.QueueEvent(MakeEvent(4, 0));
    EXPECT_EQ(queue.GetCount(), 1u);
}

TEST(GUIEventManager, PopsOldestFirstAndLeavesOutAloneWhenEmpty)
{
    GUIEventManager queue;
    queue.QueueEvent(MakeEvent(0, 0, "first"));
    queue.QueueEvent(MakeEvent(1, 0, "second"));

    InputEvent out = MakeEvent(5, 7, "previous");
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.type, 0);
    EXPECT_STREQ(out.commandName, "first");
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_STREQ(out.commandName, "second");

    EXPECT_FALSE(queue.PopEvent(out));
    EXPECT_EQ(out.type, 1);
    EXPECT_STREQ(out.commandName, "second");
}

TEST(GUIEventManager, FindsTheNewestEventOfADisplay)
{
    GUIEventManager queue;
    queue.QueueEvent(MakeEvent(0, 0));
    queue.QueueEvent(MakeEvent(1, 1));
    queue.QueueEvent(MakeEvent(2, 0));
    ASSERT_NE(queue.FindLatestForDisplay(0), nullptr);
    EXPECT_EQ(queue.FindLatestForDisplay(0), &queue.GetEvent(2));
    EXPECT_EQ(queue.FindLatestForDisplay(1)->type, 1);
    EXPECT_EQ(queue.FindLatestForDisplay(2), nullptr);
}

TEST(GUIEventManager, RemovingFromTheHighestIndexDownKeepsTheRestInPlace)
{
    GUIEventManager queue;
    for (int32_t type = 0; type < 6; ++type)
        queue.QueueEvent(MakeEvent(type, 0));
    for (size_t index = queue.GetCount(); index-- > 0;)
    {
        if (queue.GetEvent(index).type % 2 == 1)
            queue.RemoveEvent(index);
    }
    ASSERT_EQ(queue.GetCount(), 3u);
    EXPECT_EQ(queue.GetEvent(0).type, 0);
    EXPECT_EQ(queue.GetEvent(1).type, 2);
    EXPECT_EQ(queue.GetEvent(2).type, 4);
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0u);
}
} // namespace
