// Transforms of separate hierarchies changed on several threads at once: the watched-change count
// loses no change.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/ObjectModelEnvironment.h"

TEST(TransformConcurrency, WatchedTransformsMovedOnFourThreadsRaiseTheCountOnceAMove)
{
    ObjectModelEnvironment environment;
    constexpr int kThreads = 4;
    constexpr int kMoves = 5000;
    std::vector<Transform*> transforms;
    for (int t = 0; t < kThreads; ++t)
    {
        Transform& transform = *CreateGameObject(("Watched" + std::to_string(t)).c_str(), {"Transform"}).QueryTransform();
        // Clearing the flag is what makes the transform watched; an unwatched one would leave the
        // count alone.
        transform.SetHasChanged(false);
        transforms.push_back(&transform);
    }
    // The count is shared by the whole process and never reset, so only its growth is compared.
    const uint64_t start = Transform::GetWatchedChangeCount();

    std::vector<std::thread> threads;
    for (Transform* transform : transforms)
        threads.emplace_back([transform] {
            for (int i = 1; i <= kMoves; ++i)
                transform->SetLocalPosition(Vector3f(float(i), 0, 0));
        });
    for (std::thread& thread : threads)
        thread.join();

    // 4 threads times 5000 moves gives 20000. The changed flag stays set after the first move, yet
    // each later move still counts, and two increments merged into one would leave the sum short.
    EXPECT_EQ(Transform::GetWatchedChangeCount(), start + uint64_t(kThreads) * kMoves);
    // Destroying a watched transform raises the count too, so this must follow the check.
    for (Transform* transform : transforms)
        DestroyGameObjectHierarchy(transform->GetGameObject());
}
