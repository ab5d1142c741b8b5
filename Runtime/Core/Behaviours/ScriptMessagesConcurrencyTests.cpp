/*
 * Races two threads for the first twin of one game object and checks that both get the same twin
 * and that the object holds it. Each of the 50 rounds needs a new object, since later requests
 * just return the stored twin.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ScriptMessageBridgeDouble.h"
#include "Testing/ScriptingTwinDouble.h"

TEST(ScriptTwinConcurrencyTest, TwoThreadsAskingForTheSameTwinGetTheSameObject)
{
    ObjectModelEnvironment environment;
    ScriptingTwinDouble twins;
    ScriptMessageBridgeDouble bridge(twins);
    bridge.AddScriptedClass(kClassID_GameObject);
    for (int round = 0; round < 50; ++round)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Shared", {});
        std::atomic<bool> go{false};
        ScriptingObjectPtr seen[2] = {};
        auto ask = [&](int slot) {
            // Both threads wait here until both have been started, so that their requests are
            // likely to overlap.
            while (!go.load())
                std::this_thread::yield();
            seen[slot] = GetOrCreateScriptingObject(&gameObject);
        };
        std::thread first(ask, 0);
        std::thread second(ask, 1);
        go.store(true);
        first.join();
        second.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(gameObject.GetScriptingObject(), seen[0]);
        // A twin made by the losing thread must not count here, nor one left over from the round
        // before.
        EXPECT_EQ(twins.GetLiveHandles().size(), 1u);
        DestroyGameObjectHierarchy(gameObject);
    }
}
