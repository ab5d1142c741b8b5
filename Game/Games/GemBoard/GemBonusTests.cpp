// The bonus ball drop in the engine against the scripted game server: the pegs each path visits,
// the sequence's 10.8 s with the ball shrinking in its last second and its frames speeding up and
// slowing down in every step, exactly one 100 at the end, a second result while the ball runs
// ignored, and the payout shown.
#include "Game/Games/GemBoard/GemBonus.h"
#include "Game/Games/GemBoard/Testing/GemSceneTest.h"
#include "UI/Testing/TestSprites.h"

namespace GemBoard
{
namespace
{
using namespace Testing;

// Two neighbouring numbers that differ move the ball one place further right in its level. For 1,
// 1, 2, 2, 3 the differences count 0, 1, 0, 1, so the pegs are 0, 1 + 0, 3 + 1, 6 + 1 and 10 + 2.
TEST(GemBonusRouteTest, EachPathVisitsItsPegs)
{
    // All numbers equal keeps to the left edge, all different to the right edge. The row with -7
    // and zeros shows that only equality counts, not sign or size.
    const struct
    {
        int32_t path[5];
        std::array<int32_t, 5> pegs;
    } cases[] = {{{5, 5, 5, 5, 5}, {0, 1, 3, 6, 10}}, {{1, 2, 3, 4, 5}, {0, 2, 5, 9, 14}}, {{1, 1, 2, 2, 3}, {0, 1, 4, 7, 12}},
                 {{-7, 40, 40, 0, 0}, {0, 2, 4, 8, 12}}};
    for (const auto& c : cases)
        EXPECT_EQ(BonusPanel::RoutePegs(c.path), c.pegs) << c.path[0];
}

// Builds the panel by hand, with its pegs, texts, ball and payout panel, so that each test can
// drive it without a prefab.
class GemBonusTest : public GemSceneTest
{
protected:
    GemBonusTest()
    {
        KolviEngine::GameObject* object = NewObject("Bonus");
        panel = Add<BonusPanel>(object);
        // Pegs are added level by level, left to right, because RoutePegs gives indices in that
        // order: place k of a level is peg level * (level + 1) / 2 + k, so the last of level 4 is
        // 10 + 4 = 14.
        for (int32_t level = 0; level < 5; ++level)
            for (int32_t k = 0; k <= level; ++k)
            {
                KolviEngine::GameObject* peg = Child(object, ("Peg" + std::to_string(panel->pegs->Count())).c_str());
                // Each level is centred on x = 0: level 2 has its pegs at -60, 0 and 60, at y =
                // -160.
                peg->get_transform()->set_position(KolviEngine::Vector3(float(k * 60 - level * 30), float(-80 * level), 0));
                panel->pegs->Add(peg->get_transform());
            }
        for (int32_t i = 0; i < 5; ++i)
            panel->pathTexts->Add(NewGraphic<KolviEngine::UI::Text>(("Path" + std::to_string(i)).c_str(), object));
        panel->firstText = NewGraphic<KolviEngine::UI::Text>("First", object);
        panel->secondText = NewGraphic<KolviEngine::UI::Text>("Second", object);
        panel->startButton = Add<KolviEngine::UI::Button>(Child(object, "Start"));
        KolviEngine::GameObject* ballObject = Child(object, "Ball");
        panel->ball = Add<BonusBall>(ballObject);
        panel->ball->animation = Add<GameCore::FrameAnimation>(ballObject);
        panel->ball->animation->frames = sr::Array<sr::Ref<KolviEngine::Sprite>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            (*panel->ball->animation->frames)[i] = KolviEngine::UI::Testing::NewSprite(4 + i, 4, 100.0f);
        KolviEngine::GameObject* payoutObject = Child(object, "Payout");
        panel->payoutPanel = Add<PayoutPanel>(payoutObject);
        panel->payoutPanel->totalText = NewGraphic<KolviEngine::UI::Text>("Total", payoutObject);
        panel->payoutPanel->amountText = NewGraphic<KolviEngine::UI::Text>("Amount", payoutObject);
        // Hidden from the start, so that finding it active later proves that ShowPayout opened it.
        payoutObject->SetActive(false);
    }
    KolviEngine::Transform* Ball() const { return panel->ball->get_transform().Get(); }

    sr::Ref<BonusPanel> panel;
};

TEST_F(GemBonusTest, TheBallRollsItsRouteInTenPointEightSecondsAndReportsOnce)
{
    PeerProcess peer(GemScript({}));
    ASSERT_TRUE(Seat(peer));
    RunTableFrames(2);
    // No two neighbours are equal, so the route runs down the right edge to peg 14, and the four
    // directions are all false.
    const int32_t path[5] = {1, 2, 3, 4, 5};
    panel->ShowPath(path);
    EXPECT_EQ(Ball()->get_localPosition().y, 200.0f);
    EXPECT_EQ(GameCore::Utf8((*panel->pathTexts)[4]->get_text().Get()), "5");
    panel->SetFigures(30, 1200);
    panel->StartRun(path, 500);
    EXPECT_TRUE(panel->running);
    EXPECT_FALSE(panel->startButton->get_gameObject()->get_activeSelf());
    EXPECT_EQ(panel->directions, (std::vector<bool>{false, false, false, false}));
    ASSERT_EQ(panel->route.size(), 5u);
    EXPECT_EQ(panel->route[4].Get(), (*panel->pegs)[14].Get());
    // Five steps of 2 s and four pauses of 0.2 s make 10.8 s, which is also where the shrink ends:
    // 9.8 + 1.0.
    EXPECT_NEAR(panel->ball->sequence->Duration(), 10.8f, 1e-4f);

    // The first step: the frames speed up over its first second and slow down over its second.
    RunSeconds(0.5);
    // Halfway through the fall from 0.1 to 0.05 the interval is 0.075; it has the same value at
    // 1.5 s, on its way back up.
    EXPECT_NEAR(panel->ball->animation->interval, 0.075f, 0.004f);
    EXPECT_TRUE(panel->ball->animation->playing);
    EXPECT_TRUE(panel->ball->animation->forward);
    RunSeconds(0.5);
    EXPECT_NEAR(panel->ball->animation->interval, 0.05f, 0.004f);
    RunSeconds(0.5);
    EXPECT_NEAR(panel->ball->animation->interval, 0.075f, 0.004f);
    RunSeconds(0.5);
    EXPECT_NEAR(panel->ball->animation->interval, 0.1f, 0.004f);
    // Over the first peg.
    GameCore::ExpectNearVector(Ball()->get_position(), (*panel->pegs)[0]->get_position() + KolviEngine::Vector3(0, 30, 0), 0.5f);
    // A second result while it runs.
    const int32_t other[5] = {5, 5, 5, 5, 5};
    // Both the path and the prize differ from the first start, so a restart would show in the
    // prize checked below.
    panel->StartRun(other, 1);
    EXPECT_EQ(log.CountContaining("A bonus result while the ball runs"), 1u);
    EXPECT_EQ(panel->prize, 500);

    RunSeconds(7.8); // 9.8 s
    EXPECT_NEAR(Ball()->get_localScale().x, 1.0f, 0.02f);
    RunSeconds(0.5);
    // 0.5 s into the 1 s shrink, at 10.3 s, half of the scale is left.
    EXPECT_NEAR(Ball()->get_localScale().x, 0.5f, 0.03f) << "shrinking in the last second";
    RunSeconds(0.4); // 10.7 s
    EXPECT_TRUE(panel->running);
    // The clock goes from 10.7 to 10.9 s, past the end at 10.8 s, so the run finishes inside this
    // stretch.
    RunSeconds(0.2);
    EXPECT_FALSE(panel->running);
    EXPECT_EQ(Ball()->get_localScale().x, 0.0f);
    GameCore::ExpectNearVector(Ball()->get_position(), (*panel->pegs)[14]->get_position() + KolviEngine::Vector3(0, 30, 0), 0.5f);
    EXPECT_EQ(GameCore::Utf8(panel->secondText->get_text().Get()), "1200");
    // Two idle seconds give a repeated report time to arrive; the whole request list is compared
    // next, so a second 100 would fail.
    RunSeconds(2.0);
    EXPECT_EQ(Requests(peer), (std::vector<std::pair<int32_t, std::string>>{{100, "-"}}));
}

TEST_F(GemBonusTest, TheStartButtonAsksAndThePayoutShowsBothNumbers)
{
    PeerProcess peer(GemScript({}));
    ASSERT_TRUE(Seat(peer));
    RunTableFrames(2);
    panel->startButton->get_onClick()->Invoke();
    EXPECT_TRUE(panel->startButton->get_gameObject()->get_activeSelf()) << "until the result";
    // The amount comes first here and the total second, while PayoutPanel::Show takes the total
    // first; the two different numbers would reveal a swap.
    panel->ShowPayout(500, 1530);
    EXPECT_TRUE(panel->payoutPanel->get_gameObject()->get_activeSelf());
    EXPECT_EQ(GameCore::Utf8(panel->payoutPanel->totalText->get_text().Get()), "1530");
    EXPECT_EQ(GameCore::Utf8(panel->payoutPanel->amountText->get_text().Get()), "500");
    EXPECT_EQ(panel->firstValue, 500);
    EXPECT_EQ(panel->secondValue, 1530);
    // The payload is compared as hex text: 40 digits are 20 bytes, so the request is 1 + 20 + 4 =
    // 25 bytes long.
    const std::string zeros20(40, '0');
    EXPECT_EQ(Requests(peer), (std::vector<std::pair<int32_t, std::string>>{{84, "01" + zeros20 + "00000000"}}));

    // Its button leaves the table: the hall hears of it.
    const int32_t queued = bus->QueuedCount();
    // Closing queues exactly one event; it is counted against the earlier queue length, as the bus
    // may already hold others.
    panel->payoutPanel->Close();
    EXPECT_FALSE(panel->payoutPanel->get_gameObject()->get_activeSelf());
    EXPECT_EQ(bus->QueuedCount(), queued + 1);
}
} // namespace
} // namespace GemBoard
