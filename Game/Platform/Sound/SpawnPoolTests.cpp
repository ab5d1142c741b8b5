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

// One pool and two prefabs. The prefabs are ordinary objects made outside the pool, so they must
// never count as its copies, and having two shows whether idle copies are kept apart by prefab.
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

// Covers three refusals: an object the pool never made, null, and a copy that is already idle.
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
    // A prefab that was spawned once keeps a list, here empty, while one never spawned has no list
    // at all.
    EXPECT_EQ(m_Pool->SpawnedFrom(m_Row).value().size(), 0u);
    EXPECT_FALSE(m_Pool->SpawnedFrom(m_Badge).has_value()) << "never spawned";
}

TEST_F(SpawnPoolTest, ASpawnAtAPointLandsUnderItsParentThereAndCountsAsSpawnedUntilGivenBack)
{
    Transform* parent = NewGameObject("Sparks")->get_transform().Get();
    // The parent stands away from the origin so that world and local positions differ; at the
    // origin the two checks below could not tell them apart.
    parent->set_position(KolviEngine::Vector3(10, 0, 0));
    const KolviEngine::Quaternion turn = KolviEngine::Quaternion::Euler(0, 90, 0);
    const sr::Ref<Transform> copy = m_Pool->Spawn(m_Row, KolviEngine::Vector3(1, 2, 3), turn, parent);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_parent().Get(), parent);
    EXPECT_EQ(copy->get_position(), KolviEngine::Vector3(1, 2, 3)) << "a world position";
    // World x 1 under a parent at x 10 is local x 1 - 10 = -9; y and z are unchanged because the
    // parent has 0 there.
    EXPECT_EQ(copy->get_localPosition(), KolviEngine::Vector3(-9, 2, 3));
    EXPECT_NEAR(copy->get_eulerAngles().y, 90, 1e-3f);
    EXPECT_TRUE(m_Pool->IsSpawned(copy.Get()));
    EXPECT_FALSE(m_Pool->IsSpawned(m_Row)) << "the prefab is no copy";
    EXPECT_FALSE(m_Pool->IsSpawned(nullptr));

    ASSERT_TRUE(m_Pool->Despawn(copy.Get()));
    EXPECT_FALSE(m_Pool->IsSpawned(copy.Get()));
    // The idle copy comes out again at the new point, at the top without a parent.
    const sr::Ref<Transform> again = m_Pool->Spawn(m_Row, KolviEngine::Vector3(0, 5, 0), turn, nullptr);
    EXPECT_EQ(again.Get(), copy.Get());
    // The copy last stood under the parent, so a reused copy must be taken out of it again.
    EXPECT_FALSE(again->get_parent());
    EXPECT_EQ(again->get_position(), KolviEngine::Vector3(0, 5, 0));
    EXPECT_TRUE(m_Pool->IsSpawned(again.Get()));
    // The placing overload also has to pass on the null result before it touches a transform.
    EXPECT_FALSE(m_Pool->Spawn(nullptr, KolviEngine::Vector3(0, 0, 0), turn, parent));
}

// Three rows are made, then rows 2 and 0 go back in that order while row 1 stays out. The spawns
// must give row 0, row 2 and then a new copy.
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
    // Both idle rows are out again by now, and the only idle copy left belongs to the badge, so a
    // new one has to be made.
    const sr::Ref<Transform> fresh = m_Pool->Spawn(m_Row);
    EXPECT_NE(fresh.Get(), badge.Get()) << "an idle copy of another prefab is not given out";
    EXPECT_NE(fresh.Get(), rows[1]);
    EXPECT_EQ(m_Pool->Spawn(m_Badge).Get(), badge.Get());
}

// Works the pool's indexes with 300 copies over two rounds. The second round starts from indexes
// that were filled and emptied once, so an entry left behind by the first would show as a wrong
// copy.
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
                // The loop tests i before lowering it, so the body sees 299 down to 0 without the
                // unsigned counter wrapping. This pass gives back 299, 297 and so on to 1; the
                // next one 298 to 0.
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
            // Despite that order the spawns must come out as 0, 1, 2 and so on. The check is
            // fatal, since one wrong copy shifts those after it.
            ASSERT_EQ(copy.Get(), made[i]) << "round " << round << ", copy " << i;
            ASSERT_TRUE(IsActive(copy.Get()));
        }
    }
    const std::optional<SpawnPool::Copies> spawned = m_Pool->SpawnedFrom(m_Row);
    ASSERT_TRUE(spawned.has_value());
    // Reuse must neither add copies nor list one twice: after 600 further spawns there are still
    // 300.
    EXPECT_EQ(spawned->size(), kCount);
}

} // namespace
} // namespace GamePlatform
