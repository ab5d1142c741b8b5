/*
 * Checks that the registry keeps the first pointer for an identifier, and that the graphics
 * interface reaches the renderer number and the global callback list. The second test works on
 * process-wide state, so it measures the list first and restores its length at the end.
 */
#include "Runtime/GfxDevice/GraphicsInterfaceRegistry.h"

#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Testing/LogCapture.h"

TEST(GraphicsInterfaceRegistryTests, ADuplicateIdentifierKeepsTheFirstPointer)
{
    // A local registry keeps these stack pointers out of the process-wide one.
    GraphicsInterfaceRegistry registry;
    int first = 0, second = 0;
    const GraphicsInterfaceId id{1, 2};
    registry.RegisterInterface(id, &first);
    registry.RegisterInterface(id, &second);
    EXPECT_EQ(registry.GetInterface(id), &first);
    // Both halves count.
    EXPECT_EQ(registry.GetInterface({1, 3}), nullptr);
    EXPECT_EQ(registry.GetInterface({2, 2}), nullptr);
}

TEST(GraphicsInterfaceRegistryTests, TheGraphicsInterfaceRegistersDeviceEventCallbacksUpToTheLimit)
{
    RegisterGraphicsInterface();
    auto* graphics = static_cast<GraphicsInterface*>(GetGraphicsInterfaceRegistry().GetInterface(kGraphicsInterfaceId));
    ASSERT_NE(graphics, nullptr);
    SetGraphicsInterfaceRenderer(11);
    EXPECT_EQ(graphics->getRenderer(), 11);

    auto& callbacks = GlobalCallbacks::Get().pluginDeviceEvent;
    // Other code may already have registered callbacks, so only the remaining places are filled.
    const uint32_t before = callbacks.GetCount();
    GraphicsDeviceEventCallback callback = [](int32_t) {};
    // The same function is registered over and over, and each registration takes a place of its
    // own.
    for (uint32_t i = before; i < kMaxCallback; ++i)
        graphics->registerDeviceEventCallback(callback);
    EXPECT_EQ(callbacks.GetCount(), kMaxCallback);
    // Capturing starts only now, so the one message counted comes from the registration that finds
    // the list full.
    LogCapture capture;
    graphics->registerDeviceEventCallback([](int32_t) {});
    EXPECT_EQ(capture.CountMessage("Callback registration failed. Increase kMaxCallback."), 1u);
    EXPECT_EQ(callbacks.GetCount(), kMaxCallback);
    // The refused callback never entered the list, so only the accepted registrations are undone.
    for (uint32_t i = before; i < kMaxCallback; ++i)
        graphics->unregisterDeviceEventCallback(callback);
    EXPECT_EQ(callbacks.GetCount(), before);
}
