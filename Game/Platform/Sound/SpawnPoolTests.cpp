// The object pool in the running engine: which copy a spawn gives back, what a despawn refuses,
// and that its indexes agree with the copies after many rows go back and come out again.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Sound/SoundTestFixture.h"

namespace GamePlatform {
namespace {

using KolviEngine::Transform;

class SpawnPoolTest : public SoundEngineTest
{
protected:
    SpawnPoolTest()
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        m_Pool = sr::Autorelease(NewGameObject("Pool")->AddComponent<SpawnPool>());
        m_Row = NewGameObject("Row")->get_transform().Get();
        m_Badge = NewGameObject("Badge")->get_transform().Get();
    }
    static bool IsActive(Transform* copy) { return copy->get_gameObject()->get_activeSelf(); }

    SpawnPool* m_Pool = nullptr;
    Transform* m_Row = nullptr;
    Transform* m_Badge = nullptr;
};

TEST_F(SpawnPoolTest, ADespawnRefusesWhatThePoolDidNotSpawnAndACopyAlreadyBack)
{
    const sr::Ref<Transform> copy = m_Pool->Spawn(m_Row);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(m_Pool->Despawn(m_Row)) << "the prefab itself is not a copy";
    EXPECT_FALSE(m_Pool->Despawn(nullptr));
    EXPECT_TRUE(IsActive(m_Row));

    EXPECT_TRUE(m_Pool->Despawn(copy.Get()));
    EXPECT_FALSE(IsActive(copy.Get()));
    EXPECT_FALSE(m_Pool->Despawn(copy.Get())) << "a copy waiting in the pool is not given back twice";
    EXPECT_EQ(m_Pool->SpawnedFrom(m_Row).value().size(), 0u);
    EXPECT_FALSE(m_Pool->SpawnedFrom(m_Badge).has_value()) << "never spawned";
}

TEST_F(SpawnPoolTest, ASpawnGivesBackTheEarliestMadeIdleCopyOfItsPrefabOnly)
{
    // The pool holds every copy it made, so plain pointers stay good.
    std::vector<Transform*> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(m_Pool->Spawn(m_Row).Get());
    const sr::Ref<Transform> badge = m_Pool->Spawn(m_Badge);
    EXPECT_TRUE(m_Pool->Despawn(rows[2]));
    EXPECT_TRUE(m_Pool->Despawn(badge.Get()));
    EXPECT_TRUE(m_Pool->Despawn(rows[0]));

    const sr::Ref<Transform> first = m_Pool->Spawn(m_Row);
    EXPECT_EQ(first.Get(), rows[0]) << "made first, so given first, whatever the order given back";
    EXPECT_TRUE(IsActive(first.Get()));
    EXPECT_EQ(m_Pool->Spawn(m_Row).Get(), rows[2]);
    const sr::Ref<Transform> fresh = m_Pool->Spawn(m_Row);
    EXPECT_NE(fresh.Get(), badge.Get()) << "an idle copy of another prefab is not given out";
    EXPECT_NE(fresh.Get(), rows[1]);
    EXPECT_EQ(m_Pool->Spawn(m_Badge).Get(), badge.Get());
}

TEST_F(SpawnPoolTest, ManyCopiesGivenBackAndTakenOutAgainComeBackInTheOrderMade)
{
    constexpr size_t kCount = 300;
    std::vector<Transform*> made;
    for (size_t i = 0; i < kCount; ++i)
        made.push_back(m_Pool->Spawn(m_Row).Get());
    for (int round = 0; round < 2; ++round)
    {
        // Back in reverse, every other one first, so that the pool's order is not the order given.
        for (size_t i = kCount; i-- > 0;)
            if (i % 2 == 1)
            {
                ASSERT_TRUE(m_Pool->Despawn(made[i]));
            }
        for (size_t i = kCount; i-- > 0;)
            if (i % 2 == 0)
            {
                ASSERT_TRUE(m_Pool->Despawn(made[i]));
            }
        for (size_t i = 0; i < kCount; ++i)
        {
            const sr::Ref<Transform> copy = m_Pool->Spawn(m_Row);
            ASSERT_EQ(copy.Get(), made[i]) << "round " << round << ", copy " << i;
            ASSERT_TRUE(IsActive(copy.Get()));
        }
    }
    const std::optional<SpawnPool::Copies> spawned = m_Pool->SpawnedFrom(m_Row);
    ASSERT_TRUE(spawned.has_value());
    EXPECT_EQ(spawned->size(), kCount);
}

} // namespace
} // namespace GamePlatform
