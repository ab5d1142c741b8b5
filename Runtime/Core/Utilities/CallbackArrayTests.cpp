/*
 * Checks the callback list at its capacity and on removal. Callbacks append their own number to
 * one shared list, so its contents show which ran and in what order; a test clears it first.
 */
#include "Runtime/Core/Utilities/CallbackArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "Testing/LogCapture.h"

namespace
{
std::vector<int> g_CallbackCalls;

// The template gives distinct functions from one body, enough to fill the array without repeats.
template <int N>
void Record()
{
    g_CallbackCalls.push_back(N);
}

template <int... N>
void RegisterAll(CallbackArray<void()>& array, std::integer_sequence<int, N...>)
{
    (array.Register(&Record<N>), ...);
}
} // namespace

TEST(CallbackArray, FullArrayRefusesFurtherRegistrationsAndKeepsItsEntries)
{
    g_CallbackCalls.clear();
    CallbackArray<void()> array;
    RegisterAll(array, std::make_integer_sequence<int, kMaxCallback>());
    // Capturing starts once the array is full, so the single message must come from the refused
    // registration.
    LogCapture capture;
    EXPECT_FALSE(array.Register(&Record<1000>));
    EXPECT_EQ(kMaxCallback, array.GetCount());
    EXPECT_EQ(1u, capture.CountMessage("Callback registration failed. Increase kMaxCallback."));
    ASSERT_EQ(1u, capture.GetMessages().size());
    EXPECT_EQ(kLogTypeError, capture.GetMessages()[0].type);
    array.Invoke();
    ASSERT_EQ(kMaxCallback, g_CallbackCalls.size());
    for (int i = 0; i < int(kMaxCallback); ++i)
        EXPECT_EQ(i, g_CallbackCalls[i]);
}

TEST(CallbackArray, UnregisterRemovesTheFirstMatchAndKeepsOrder)
{
    g_CallbackCalls.clear();
    CallbackArray<void()> array;
    array.Register(&Record<1>);
    array.Register(&Record<2>);
    array.Register(&Record<1>);
    array.Register(&Record<3>);
    // From 1, 2, 1, 3 the first 1 goes. The 9 was not registered, so removing it changes nothing.
    array.Unregister(&Record<1>);
    array.Unregister(&Record<9>);
    array.Invoke();
    EXPECT_EQ((std::vector<int>{2, 1, 3}), g_CallbackCalls);
}
