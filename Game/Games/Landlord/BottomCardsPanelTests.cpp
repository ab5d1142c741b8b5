// The landlord and farmer marks by seat, and the bottom cards in the running engine: taken into
// the landlord's hand and drawn, their score, the restores and a count beyond the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Landlord/BottomCardsPanel.h"
#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/CardViews.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"

namespace Landlord
{
namespace
{
using Testing::g_Heard;
// Own chair 1 gives each chair a view seat that differs from its number, so a test fails if the
// panel confuses the two.
constexpr int32_t kBadgeOwnChair = 1;

class BottomCardsPanelTest : public Testing::LandlordSceneTest
{
protected:
    // Builds the two panels over bare child objects. The children come first because a panel binds
    // them in its Awake, by the names its constants give.
    BottomCardsPanelTest()
    {
        SeatOwn(kBadgeOwnChair);
        KolviEngine::GameObject* sprites = NewObject("Sprites");
        table = Add<CardSpriteTable>(sprites);
        const sr::Ref<KolviEngine::Sprite> face = KolviEngine::UI::Testing::NewSprite(4, 4, 100);
        // 0x50 entries give an index to every value up to 0x4F, the highest card byte used in
        // these tests.
        for (int32_t i = 0; i < 0x50; ++i)
            table->LargeFaces->Add(face);
        KolviEngine::GameObject* badgeObject = NewObject("Badges");
        for (const char* mark : LandlordBadgePanel::kMarks)
            Child(badgeObject, mark);
        badges = Add<LandlordBadgePanel>(badgeObject);
        KolviEngine::GameObject* cardsObject = NewObject("BottomCards");
        // The template lies at the path of kTemplateChild, "Row/Card", and starts inactive. Drawn
        // cards become its siblings, which is what Clones counts.
        NewGraphic<KolviEngine::UI::Image>("Card", Child(cardsObject, "Row"))->get_gameObject()->SetActive(false);
        NewGraphic<KolviEngine::UI::Text>(BottomCardsPanel::kScoreChild, cardsObject);
        cards = Add<BottomCardsPanel>(cardsObject);
        NotifyCenter::RegisterPanel(badges.Get());
        NotifyCenter::RegisterPanel(cards.Get());
        // The probe listens for both notices that follow a take, so g_Heard holds them in the
        // order they were sent.
        probe = NewProbe("Probe", "Probe", {CardAreaPanel::kBottomCardsTaken, std::string(Notice::LandlordChosen)});
    }
    // The marks shown, as indices of `kMarks`.
    std::vector<int32_t> ShownMarks() const
    {
        // Mark gives null for an unbound mark, so the loop relies on the constructor having made a
        // child for each of the six names.
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < 6; ++i)
            if (badges->Mark(i)->get_activeSelf())
                shown.push_back(i);
        return shown;
    }
    // The shown clones beside the template.
    int32_t Clones() const
    {
        // Each child of the row except the template counts, active or not, so nothing else may be
        // put into the row.
        KolviEngine::Transform* row = cards->BottomCardTemplate->get_parent().Get();
        int32_t clones = 0;
        for (int32_t i = 0; i < row->get_childCount(); ++i)
            clones += row->GetChild(i).Get() != cards->BottomCardTemplate.Get() ? 1 : 0;
        return clones;
    }
    // The count is given apart from the cards, so that a test can claim more cards than the record
    // has room for, such as 40. Slots beyond the given cards stay 0.
    static BottomCardsInfo Bottom(uint8_t chair, std::vector<uint8_t> bottom, uint8_t count, uint8_t score)
    {
        BottomCardsInfo info{};
        info.LandlordChair = chair;
        info.BottomCount = count;
        std::copy_n(bottom.begin(), std::min<size_t>(bottom.size(), 12), info.BottomCards);
        info.Score = score;
        return info;
    }
    std::string ScoreText() const { return GameCore::Utf8(cards->ScoreLabel->get_text().Get()); }

    // The card logic is one shared instance: the tests seed its hands and fields directly and read
    // the panels' results back from it.
    CardLogic& logic = CardLogic::get_Instance();
    sr::Ref<CardSpriteTable> table;
    sr::Ref<LandlordBadgePanel> badges;
    sr::Ref<BottomCardsPanel> cards;
    sr::Ref<Testing::ProbePanel> probe;
};

TEST_F(BottomCardsPanelTest, TheLandlordTakesTheBottomCardsIntoASortedHandAndTheirClonesAreDrawn)
{
    // 0x11 to 0x1D are 13 cards and the four added below make 17, so three bottom cards bring the
    // hand to 20.
    std::vector<uint8_t> hand;
    for (uint8_t face = 1; face <= 13; ++face)
        hand.push_back(uint8_t(0x10 | face));
    hand.insert(hand.end(), {0x21, 0x22, 0x23, 0x24});
    logic.FillHand(2, hand, 17, "test");
    // The checks follow without a frame being run, so the whole take has to happen inside Post.
    NotifyCenter::Post(Notice::BottomCardsRelay, RecordNotice::Of(Bottom(2, {0x4F, 0x03, 0x3D}, 3, 1)).Get());
    EXPECT_EQ(int32_t(logic.CardCounts[2]), 20);
    EXPECT_EQ(int32_t(logic.LandlordChair), 2);
    std::vector<uint8_t> held(logic.Hands[2].begin(), logic.Hands[2].begin() + 20);
    EXPECT_TRUE(std::count(held.begin(), held.end(), 0x4F) == 1 && std::count(held.begin(), held.end(), 0x3D) == 1);
    EXPECT_EQ(held.front(), 0x4F) << "the big joker leads a hand sorted high to low";
    std::vector<uint8_t> sorted = held;
    // Sorting a copy of the hand once more must change nothing, which checks the order without
    // spelling out 20 cards.
    logic.SortCards(std::span<uint8_t>(sorted.data(), sorted.size()), {}, 20, false);
    EXPECT_EQ(held, sorted);
    // The stored bottom cards keep the record's order; only the hand is sorted.
    EXPECT_EQ(logic.BottomCards, (std::vector<uint8_t>{0x4F, 0x03, 0x3D}));
    EXPECT_EQ(Clones(), 3);
    EXPECT_TRUE(cards->get_gameObject()->get_activeSelf());
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Probe:BottomCardsTaken", "Probe:LandlordChosen"}));
    // The second notice, LandlordChosen, carries the landlord's chair boxed as a uint8_t and has
    // to be unboxed as that type.
    EXPECT_EQ(UnboxArgument<uint8_t>(probe->Arguments[1].Get()), std::optional<uint8_t>(2));
    // A second hand's bottom cards replace the clones.
    logic.FillHand(0, hand, 17, "test");
    NotifyCenter::Post(Notice::BottomCardsRelay, RecordNotice::Of(Bottom(0, {0x05, 0x06, 0x07}, 3, 1)).Get());
    EXPECT_EQ(Clones(), 3);
}

TEST_F(BottomCardsPanelTest, TheScoreShowsItsNumberAboveOneAndTheFixedTextElse)
{
    struct Case
    {
        uint8_t score;
        const char* text;
    };
    for (const Case c : {Case{0, BottomCardsPanel::kPlainScore}, Case{1, BottomCardsPanel::kPlainScore}, Case{3, "3"}, Case{12, "12"}})
    {
        // Each case adds three cards to chair 0, so the counts are cleared to let every case begin
        // with an empty hand.
        logic.CardCounts = {};
        NotifyCenter::Post(Notice::BottomCardsRelay, RecordNotice::Of(Bottom(0, {0x05, 0x06, 0x07}, 3, c.score)).Get());
        EXPECT_EQ(ScoreText(), c.text) << int32_t(c.score);
        // The logic keeps the raw score: a 0 is stored as 0 although the label shows the fixed
        // text.
        EXPECT_EQ(int32_t(logic.Multiplier.Score), int32_t(c.score));
    }
}

TEST_F(BottomCardsPanelTest, TheBadgesMarkTheLandlordsSeatAndTheFarmers)
{
    // The local player sits on chair 1: chair 2 is view seat 0, chair 0 view seat 1.
    struct Case
    {
        uint8_t landlord;
        std::vector<int32_t> shown;
    };
    // Seat s has its landlord mark at index 2s and its farmer mark at 2s + 1. With chair 2 as
    // landlord, seat 0 shows mark 0 and seats 1 and 2 show 3 and 5.
    const Case cases[] = {
        {2, {0, 3, 5}},               // landlord at seat 0, farmers at 1 and 2
        {0, {1, 2, 5}},               // landlord at seat 1
        {1, {1, 3, 4}},               // the local player
        {CardLogic::kNoChair, {}},    // no landlord: no mark
    };
    for (const Case& c : cases)
    {
        // The notice carries no argument, so the chair must be in the logic before it is posted.
        logic.LandlordChair = c.landlord;
        NotifyCenter::Post(Notice::BottomCardsClear);
        EXPECT_TRUE(badges->get_gameObject()->get_activeSelf());
        EXPECT_EQ(ShownMarks(), c.shown) << int32_t(c.landlord);
    }
    for (const std::string_view hide : {Notice::HideLandlordBadges, Notice::ResetRelayA})
    {
        // The badges are shown again before each hiding notice; otherwise the second round would
        // pass on a panel that was already hidden.
        NotifyCenter::Post(Notice::PlaySceneBottom);
        EXPECT_TRUE(badges->get_gameObject()->get_activeSelf());
        NotifyCenter::Post(hide);
        EXPECT_FALSE(badges->get_gameObject()->get_activeSelf()) << hide;
    }
}

TEST_F(BottomCardsPanelTest, TheRestoresRedrawTheStoredCardsAndTheHandsEdgesHideThePanel)
{
    logic.BottomCount = 0;
    NotifyCenter::Post(Notice::CallSceneBottom);
    EXPECT_TRUE(cards->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Clones(), 0) << "a calling-phase restore before the bottom is known shows no card";
    // A restore brings no record to this panel, so the count and the buffer are seeded here as the
    // stored cards to draw.
    logic.BottomCount = 3;
    logic.BottomCardBuffer[0] = 0x11;
    logic.BottomCardBuffer[1] = 0x12;
    logic.BottomCardBuffer[2] = 0x13;
    NotifyCenter::Post(Notice::PlaySceneTurn);
    EXPECT_EQ(Clones(), 3);
    for (const std::string_view hide : {Notice::HideBottomCards, Notice::ResetRelayB})
    {
        cards->Show();
        NotifyCenter::Post(hide);
        EXPECT_FALSE(cards->get_gameObject()->get_activeSelf()) << hide;
    }
    // The probe hears only the two notices of a take, so an empty list means that neither restore
    // ran one.
    EXPECT_TRUE(g_Heard.empty()) << "a redraw takes nothing into a hand";
}

TEST_F(BottomCardsPanelTest, ACountBeyondTheRecordOrTheHandIsCutWithOneLineAndABadChairChangesNothing)
{
    // The recorder must exist before the first notice to catch the lines that the cuts log.
    GamePlatform::LogRecorder log;
    logic.FillHand(1, std::vector<uint8_t>(17, 0x05), 17, "test");
    // The record holds 12 cards, so a count of 40 is first cut to 12, and 17 + 12 = 29 then fits
    // exactly.
    NotifyCenter::Post(Notice::BottomCardsRelay, RecordNotice::Of(Bottom(1, std::vector<uint8_t>(12, 0x06), 40, 1)).Get());
    EXPECT_EQ(int32_t(logic.CardCounts[1]), 29) << "17 held and 12 taken fill the hand";
    EXPECT_EQ(Clones(), 12);
    EXPECT_EQ(log.CountContaining("Bottom cards: 40 cut to 12"), 1u);
    // A hand already near its capacity takes only what fits.
    logic.FillHand(0, std::vector<uint8_t>(27, 0x05), 27, "test");
    // Here the hand sets the limit: 29 - 27 leaves room for two of the three cards.
    NotifyCenter::Post(Notice::BottomCardsRelay, RecordNotice::Of(Bottom(0, {0x07, 0x08, 0x09}, 3, 1)).Get());
    EXPECT_EQ(int32_t(logic.CardCounts[0]), 29);
    EXPECT_EQ(log.CountContaining("Bottom cards: 3 cut to 2"), 1u);
    // The two takes above were heard as well; clearing them leaves only what the bad chair might
    // cause.
    g_Heard.clear();
    const std::array<uint8_t, 3> before = logic.CardCounts;
    // Chairs run from 0 to 2, so 3 is the first invalid one. The landlord stays chair 0 from the
    // take before.
    NotifyCenter::Post(Notice::BottomCardsRelay, RecordNotice::Of(Bottom(3, {0x07, 0x08, 0x09}, 3, 1)).Get());
    EXPECT_EQ(logic.CardCounts, before);
    EXPECT_EQ(int32_t(logic.LandlordChair), 0);
    EXPECT_TRUE(g_Heard.empty());
    EXPECT_EQ(log.CountContaining("taken by nobody"), 1u);
}
} // namespace
} // namespace Landlord
