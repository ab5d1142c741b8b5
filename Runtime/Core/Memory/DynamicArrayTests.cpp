/*
 * Exercises dynamic_array with ints, an over-aligned struct and strings, so that both growth paths
 * run: the byte-wise reallocation for trivially copyable elements and the element-by-element move
 * for the others. Each test builds its own arrays and shares no state with the rest. Data
 * pointers, capacities and owns_data() are compared as well as contents, because they show whether
 * a buffer was kept, replaced or borrowed. ASSERT is used where the lines after it would be
 * meaningless if the step had failed.
 */
#include "Runtime/Core/Memory/DynamicArray.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

TEST(DynamicArray, EmptyArrayHoldsNoBuffer)
{
    dynamic_array<int> array(kMemAnimation);
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_EQ(array.get_memory_label(), kMemAnimation);
    // Ownership is read from the clear top bit of the capacity, so an array with no buffer counts
    // as owning and its first growth takes the owned path.
    EXPECT_TRUE(array.owns_data());
}

// A label in braces is a label, never an element: for integer elements the list form is refused at
// compile time, for other elements it names the label.
static_assert(!std::is_constructible_v<dynamic_array<int32_t>, std::initializer_list<MemLabel>>);
static_assert(!std::is_constructible_v<dynamic_array<uint8_t>, std::initializer_list<MemLabel>>);
// The counterpart of the refusals above: the deleted overload must not catch ordinary integer
// lists.
static_assert(std::is_constructible_v<dynamic_array<int32_t>, std::initializer_list<int32_t>>);

TEST(DynamicArray, ALabelInBracesLabelsAnArrayOfOtherElements)
{
    struct Pair
    {
        int first;
        int second;
    };
    // A label does not convert to Pair, so no list constructor fits and the braces reach the
    // explicit label constructor.
    const dynamic_array<Pair> pairs{kMemFile};
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(pairs.get_memory_label(), kMemFile);
    // Integer elements need parentheses here, since braces would select the deleted overload.
    const dynamic_array<int32_t> numbers(kMemFile);
    EXPECT_TRUE(numbers.empty());
    EXPECT_EQ(numbers.get_memory_label(), kMemFile);
}

TEST(DynamicArray, PushingDoublesTheCapacityFromOne)
{
    dynamic_array<int> array;
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        ASSERT_TRUE(array.push_back(i));
        capacities.push_back(array.capacity());
    }
    // Growth happens only on a push into a full array: push 1 goes from 0 to 1, push 2 to 2, push
    // 3 to 4, push 5 to 8 and push 9 to 16.
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(array[i], i);
}

TEST(DynamicArray, ReserveNeverShrinks)
{
    dynamic_array<int> array;
    ASSERT_TRUE(array.reserve(10));
    const int* buffer = array.data();
    // 3 is within the capacity of 10, so reserve returns before touching the buffer; the unchanged
    // pointer below proves it.
    EXPECT_TRUE(array.reserve(3));
    EXPECT_EQ(array.capacity(), 10u);
    EXPECT_EQ(array.data(), buffer);
}

TEST(DynamicArray, BufferIsAlignedForTheElementType)
{
    struct alignas(64) Wide
    {
        float values[16];
    };
    // The 64 comes from the default template argument alignof(T), which the array hands to the
    // memory manager with each request.
    dynamic_array<Wide> array;
    array.resize(3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data()) % 64, 0u);
}

TEST(DynamicArray, GrowingABorrowedBufferCopiesIntoAnOwnedOneAndLeavesTheLenderAlone)
{
    int lent[4] = {1, 2, 3, 4};
    dynamic_array<int> array;
    array.assign_external(lent, 4, 4);
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(array.capacity(), 4u);
    array[0] = 10; // writes go to the lent buffer while it is in use
    EXPECT_EQ(lent[0], 10);

    // Size and capacity are both 4, so this push asks for 8 and the four ints are copied out. The
    // new capacity is stored without the borrowed bit, which is what turns owns_data() true.
    ASSERT_TRUE(array.push_back(5));
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(array.capacity(), 8u);
    EXPECT_NE(array.data(), lent);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{10, 2, 3, 4, 5}));

    array[1] = 20;
    EXPECT_EQ(lent[1], 2);
    // Destroying the array frees only its own buffer (a stray free of the stack array would
    // be caught by the sanitizer runs).
}

TEST(DynamicArray, DestroyingABorrowingArrayFreesNothing)
{
    int lent[2] = {7, 8};
    {
        dynamic_array<int> array;
        array.assign_external(lent, 2);
        // Shrinking never reserves, so the array still borrows when it is destroyed; a resize
        // beyond 2 would have moved it to its own buffer and missed the case.
        array.resize(1);
    }
    EXPECT_EQ(lent[0], 7);
}

TEST(DynamicArray, CopyOfABorrowingArrayOwnsItsBuffer)
{
    int lent[3] = {1, 2, 3};
    dynamic_array<int> source(kMemAudio);
    source.assign_external(lent, 3);
    dynamic_array<int> copy(source);
    EXPECT_TRUE(copy.owns_data());
    EXPECT_EQ(copy.get_memory_label(), kMemAudio);
    EXPECT_NE(copy.data(), lent);
    EXPECT_EQ(copy, source);
}

TEST(DynamicArray, MoveTakesTheBufferAndLeavesTheSourceEmpty)
{
    dynamic_array<int> source{1, 2, 3};
    const int* buffer = source.data();
    dynamic_array<int> target(std::move(source));
    EXPECT_EQ(target.data(), buffer);
    EXPECT_EQ(target.size(), 3u);
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.capacity(), 0u);

    dynamic_array<int> other{9};
    // The buffer holding 9 is released before the new one is taken over; target is then reset to
    // null and zero, so it can still be queried.
    other = std::move(target);
    EXPECT_EQ(other.data(), buffer);
    EXPECT_EQ(target.size(), 0u);
}

TEST(DynamicArray, ResizeSetsCapacityExactlyAndFillsNewElements)
{
    dynamic_array<int> array;
    // Unlike a push, resize reserves the exact count: 5, not the next doubling.
    array.resize(5, 7);
    EXPECT_EQ(array.capacity(), 5u);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>(5, 7)));
    array.resize(2);
    EXPECT_EQ(array.size(), 2u);
    EXPECT_EQ(array.capacity(), 5u);
    // Slots 2 and 3 still hold 7 from the first resize. They are constructed anew, so the 0 below
    // shows that old contents do not come back.
    array.resize(4);
    EXPECT_EQ(array[3], 0);
}

TEST(DynamicArray, InsertAndEraseKeepOrder)
{
    dynamic_array<int> array{1, 2, 4};
    ASSERT_NE(array.insert(array.begin() + 2, 3), nullptr);
    ASSERT_NE(array.insert(array.end(), 5), nullptr);
    // array[4] is 5. It is appended first and only then rotated to the front, so the reference is
    // read before any element shifts.
    ASSERT_NE(array.insert(array.begin(), array[4]), nullptr); // an element of the array itself
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{5, 1, 2, 3, 4, 5}));
    array.erase(array.begin());
    array.erase(array.begin() + 1, array.begin() + 3);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{1, 4, 5}));
}

TEST(DynamicArray, ElementsWithOwnMemorySurviveGrowthAndAreDestroyed)
{
    dynamic_array<std::string> array;
    // Twenty strings pass through capacities 1, 2, 4, 8, 16 and 32, each step moving the strings
    // over and destroying the old ones. Erasing index 3 then removes 'd', which leaves 'e' there
    // and 't' last.
    for (int i = 0; i < 20; ++i)
        array.emplace_back(std::string(40, char('a' + i)));
    array.erase(array.begin() + 3);
    ASSERT_EQ(array.size(), 19u);
    EXPECT_EQ(array[3], std::string(40, 'e'));
    EXPECT_EQ(array.back(), std::string(40, 't'));
    array.pop_back();
    EXPECT_EQ(array.back(), std::string(40, 's'));
}

TEST(DynamicArray, MemoryLabelChangesOnlyWhileNothingIsAllocated)
{
    dynamic_array<int> array(kMemAudio);
    array.set_memory_label(kMemPhysics);
    EXPECT_EQ(array.get_memory_label(), kMemPhysics);
    array.push_back(1);
    // Ignored without a report: the buffer has to be freed under the label it was allocated with.
    array.set_memory_label(kMemTexture);
    EXPECT_EQ(array.get_memory_label(), kMemPhysics);
}

TEST(DynamicArray, AppendingAnOwnElementWhileGrowingCopiesItFirst)
{
    dynamic_array<std::string> array;
    array.emplace_back(std::string(50, 'x'));
    ASSERT_EQ(array.size(), array.capacity());
    // The array is full at 1, so growing destroys the string that the argument refers to;
    // emplace_back has to build its copy before that. The insert that follows meets the same case
    // at capacity 2.
    ASSERT_TRUE(array.push_back(array[0]));
    ASSERT_NE(array.insert(array.begin(), array[1]), nullptr);
    ASSERT_NE(array.insert(array.end(), std::string("end")), nullptr);
    EXPECT_EQ(array.size(), 4u);
    EXPECT_EQ(array[0], std::string(50, 'x'));
    EXPECT_EQ(array[2], std::string(50, 'x'));
    EXPECT_EQ(array[3], "end");
}
