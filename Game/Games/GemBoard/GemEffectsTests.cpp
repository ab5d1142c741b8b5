// The score popups and stage banners in the engine: popups shown together start 2 s apart, float
// up and give themselves back to the pool; a popup without an icon (the drill, a kind past 16)
// is one line and still floats its numbers; banners only for stage types 1 to 3; a clear on the
// board shows its match group's popup.
#include "Game/Games/GemBoard/GemEffects.h"
#include "Game/Games/GemBoard/Testing/GemSceneTest.h"
#include "UI/Testing/TestSprites.h"

namespace GemBoard
{
namespace
{
using namespace Testing;

// Every test gets its own popup and banner prefabs and one spawner, built by hand. ScorePopup's
// count of living popups is static, so it is reset on both sides of a test: a popup left over from
// an earlier test would otherwise lengthen the first wait here.
class GemEffectsTest : public GemSceneTest
{
protected:
    GemEffectsTest()
    {
        ScorePopup::ResetActiveCount();
        popupPrefab = Child(prefabHolder, "Popup");
        const sr::Ref<ScorePopup> popup = Add<ScorePopup>(popupPrefab);
        popup->icon = NewGraphic<KolviEngine::UI::Image>("Icon", popupPrefab);
        popup->countText = NewGraphic<KolviEngine::UI::Text>("Count", popupPrefab);
        popup->winText = NewGraphic<KolviEngine::UI::Text>("Win", popupPrefab);
        // Kinds 2 to 16 give 15 sprites, each built with a different first number. Kind 2 lands at
        // element 0 and kind 16 at element 14, the kind - 2 order that SetIcon reads.
        for (int32_t kind = 2; kind <= kLastKind; ++kind)
            popup->icons->Add(KolviEngine::UI::Testing::NewSprite(4 + kind, 4, 100.0f));
        bannerPrefab = Child(prefabHolder, "Banner");
        const sr::Ref<StageBanner> banner = Add<StageBanner>(bannerPrefab);
        banner->titleImage = NewGraphic<KolviEngine::UI::Image>("Title", bannerPrefab);
        banner->subtitleImage = NewGraphic<KolviEngine::UI::Image>("Subtitle", bannerPrefab);
        spawnerObject = NewObject("Effects");
        // A child that is there before any popup. Without it, the check on child 0 could not tell
        // a popup put behind its siblings from one that simply came first.
        Child(spawnerObject, "Other");
        spawner = Add<EffectSpawner>(spawnerObject);
        spawner->popupPrefab = sr::Ref<KolviEngine::GameObject>(popupPrefab);
        spawner->bannerPrefab = sr::Ref<KolviEngine::GameObject>(bannerPrefab);
    }
    ~GemEffectsTest() override { ScorePopup::ResetActiveCount(); }
    GamePlatform::SpawnPool::Copies Out(KolviEngine::GameObject* prefab) const
    {
        // The pool may have no entry for the prefab, as before its first spawn; that reads as an
        // empty list, so tests can ask for its size or emptiness without a special case.
        return pool->SpawnedFrom(prefab->get_transform().Get()).value_or(GamePlatform::SpawnPool::Copies{});
    }
    static float Y(const sr::Ref<KolviEngine::Transform>& copy) { return copy->get_localPosition().y; }

    KolviEngine::GameObject* popupPrefab = nullptr;
    KolviEngine::GameObject* bannerPrefab = nullptr;
    KolviEngine::GameObject* spawnerObject = nullptr;
    sr::Ref<EffectSpawner> spawner;
};

// Three popups shown before any frame runs wait 2, 4 and 6 s. A popup's moves take 2 + 0.1 + 2 + 2
// = 6.1 s, so they are due back at 8.1, 10.1 and 12.1 s, and the times checked below fall between
// these points.
TEST_F(GemEffectsTest, ThreePopupsInOneFrameStartTwoSecondsApartAndGoBackToThePool)
{
    EXPECT_EQ(EffectSpawner::Instance(), spawner.Get());
    for (int32_t i = 0; i < 3; ++i)
        spawner->ShowScore(MatchSummary{GameCore::GemKind(2 + i), 3 + i, 100 * (i + 1)});
    const GamePlatform::SpawnPool::Copies popups = Out(popupPrefab);
    ASSERT_EQ(popups.size(), 3u);
    EXPECT_EQ(ScorePopup::ActiveCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        const sr::Ref<ScorePopup> popup = popups[size_t(i)]->GetComponent<ScorePopup>();
        EXPECT_EQ(popup->waited, 2.0f * float(i + 1)) << i;
        EXPECT_EQ(popups[size_t(i)]->get_parent().Get(), spawnerObject->get_transform().Get());
        EXPECT_EQ(popups[size_t(i)]->get_localScale().x, 0.5f);
        EXPECT_EQ(GameCore::Utf8(popup->countText->get_text().Get()), std::to_string(3 + i));
        EXPECT_EQ(GameCore::Utf8(popup->winText->get_text().Get()), std::to_string(100 * (i + 1)));
        EXPECT_EQ(popup->icon->get_sprite().Get(), (*popup->icons)[i].Get());
    }
    EXPECT_EQ(spawnerObject->get_transform()->GetChild(0).Get(), popups[2].Get()) << "the last shown lies behind the others";
    // Before each one's wait ends (at 1.9, 3.9 and 5.9 s) it has not moved; 0.2 s later it has.
    for (int32_t i = 0; i < 3; ++i)
    {
        // The clock stands at 1.9, 3.9 and 5.9 s here: the first pass runs 1.9 s, and later passes
        // add 1.8 s to the 0.2 s that ended the pass before.
        RunSeconds(i == 0 ? 1.9 : 1.8);
        EXPECT_EQ(Y(popups[size_t(i)]), 0.0f) << i;
        RunSeconds(0.2);
        EXPECT_GT(Y(popups[size_t(i)]), 0.0f) << i;
        if (i < 2)
        {
            EXPECT_EQ(Y(popups[size_t(i) + 1]), 0.0f) << i;
        }
    }
    // The last starts at 6 s and lives 6.1 s more.
    RunSeconds(5.0);
    // The clock is at 11.1 s, so the first two popups have gone back. The third is 5.1 s into its
    // flight, inside the last move, which starts from 100 plus its random offset; the 10 taken off
    // leaves room for a negative offset.
    EXPECT_EQ(Out(popupPrefab).size(), 1u);
    EXPECT_GE(Y(popups[2]), 100.0f - 10.0f);
    // This brings the clock to 12.4 s, past the 12.1 s at which the last popup ends.
    RunSeconds(1.3);
    EXPECT_TRUE(Out(popupPrefab).empty());
    EXPECT_EQ(ScorePopup::ActiveCount(), 0);
}

TEST_F(GemEffectsTest, APopupWithoutAnIconIsOneLineAndStillFloatsItsNumbers)
{
    // Kinds 1 and 17 lie just outside the 2 to 16 that have icons. The log is cleared for each, so
    // that each has to write its own line.
    for (const int32_t kind : {1, 17})
    {
        log.Clear();
        spawner->ShowScore(MatchSummary{GameCore::GemKind(kind), 4, 55});
        EXPECT_EQ(log.CountContaining("No popup icon"), 1u) << kind;
    }
    const GamePlatform::SpawnPool::Copies popups = Out(popupPrefab);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0]->GetComponent<ScorePopup>()->icon->get_sprite().Get(), nullptr);
    EXPECT_EQ(GameCore::Utf8(popups[0]->GetComponent<ScorePopup>()->winText->get_text().Get()), "55");
    // The first popup waits 2 s and is therefore 2.2 s into its flight. The second waits 4 s and
    // ends at 10.1 s, well inside the 14.2 s run in total.
    RunSeconds(4.2);
    EXPECT_GT(Y(popups[0]), 0.0f);
    RunSeconds(10.0);
    EXPECT_TRUE(Out(popupPrefab).empty());
}

TEST_F(GemEffectsTest, BannersShowForStageTypesOneToThreeOnly)
{
    // The refused types include both neighbours of the range, 0 and 4, and none of them may take a
    // copy from the pool.
    for (const int32_t type : {4, 5, 0, 9})
        spawner->ShowBanner(type);
    EXPECT_TRUE(Out(bannerPrefab).empty());
    EXPECT_EQ(log.CountContaining("No banner for stage type"), 4u);
    spawner->ShowBanner(2);
    const GamePlatform::SpawnPool::Copies banners = Out(bannerPrefab);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0]->get_localPosition().x, StageBanner::kOffsetX);
    EXPECT_EQ(log.CountContaining("stage_title_2"), 1u) << "the missing sprite is named";
    RunSeconds(0.5);
    EXPECT_GT(Y(banners[0]), 0.0f) << "no wait";
    // A banner has no wait, so its 6.1 s of moves are over at 6.5 s.
    RunSeconds(6.0);
    EXPECT_TRUE(Out(bannerPrefab).empty());
    EXPECT_EQ(ScorePopup::ActiveCount(), 0) << "banners are not popups";
}

TEST_F(GemEffectsTest, AClearShowsItsMatchGroupsPopup)
{
    const sr::Ref<GemGrid> grid = NewGrid();
    KindBoard board = {};
    // Row 5, columns 0 and 1 are cells 5 * 6 + 0 = 30 and 5 * 6 + 1 = 31, the two listed for the
    // clear below.
    board[5][0] = 3;
    board[5][1] = 3;
    grid->SetKinds(board);
    grid->StartDeal();
    // The deal needs a little over 3 s: 0.1 s for the two pieces, 1.05 s for the waits after the
    // six rows and 2 s to settle. The clear must not start before the pieces are on the board.
    RunSeconds(5.0);
    grid->AddClearCells({30, 31});
    grid->QueueSummary(MatchSummary{GameCore::GemKind::Jasper, 2, 40});
    grid->StartClear();
    // No frame runs between StartClear and this look at the pool: the popup has to come out during
    // the call itself, without waiting for the explosions.
    const GamePlatform::SpawnPool::Copies popups = Out(popupPrefab);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(GameCore::Utf8(popups[0]->GetComponent<ScorePopup>()->winText->get_text().Get()), "40");
    EXPECT_TRUE(grid->summaries.empty());
}
} // namespace
} // namespace GemBoard
