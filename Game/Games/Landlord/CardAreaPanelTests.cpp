// The card area in the running engine: the deal one card at a time and its effect, the bottom
// cards raised, the selection, the own pass, another chair's hidden play, the reveal that needs
// every hand shown, and a card without a face.
#include <gtest/gtest.h>

#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "UI/Events/InputModules.h"

namespace Landlord
{
namespace
{
// With the own chair at 1, chair 2 is drawn in the "Next" rows.
constexpr int32_t kCardAreaOwnChair = 1;
// 80 faces cover the indexes 0 to 0x4F. A card byte such as 0x5F has none, which the faceless play
// relies on.
constexpr int32_t kFaces = 0x50; // every byte up to the big joker

// Builds a small card area with a sprite table and registers the panel, so that tests drive it
// through posted notifications and check both the views and CardLogic.
class CardAreaPanelTest : public Testing::LandlordSceneTest
{
protected:
    CardAreaPanelTest()
    {
        SeatOwn(kCardAreaOwnChair);
        KolviEngine::GameObject* sprites = NewObject("Sprites");
        table = Add<CardSpriteTable>(sprites);
        // One sprite serves for all faces, since the tests compare card bytes and count clones and
        // never look at the picture.
        const sr::Ref<KolviEngine::Sprite> face = KolviEngine::UI::Testing::NewSprite(4, 4, 100);
        for (int32_t i = 0; i < kFaces; ++i)
        {
            table->SmallFaces->Add(face);
            table->LargeFaces->Add(face);
        }
        KolviEngine::GameObject* object = NewObject("CardArea");
        for (const char* row : {"Hand", "PlayedOwn", "PlayedNext", "PlayedPrevious", "OpenNext", "OpenPrevious"})
        {
            // The row names and "Card" have to match the template paths in CardAreaPanel, or
            // BindChildren would not find them.
            KolviEngine::GameObject* card = NewGraphic<KolviEngine::UI::Image>("Card", Child(object, row)).Get()->get_gameObject().Get();
            card->SetActive(false);
        }
        effect = Child(object, CardAreaPanel::kDealEffect);
        panel = Add<CardAreaPanel>(object);
        // One frame lets Start bind the templates before the first notification can reach the
        // panel.
        RunFrames(1);
        NotifyCenter::RegisterPanel(panel.Get());
    }
    KolviEngine::Transform* Row(const char* name) { return panel->get_transform()->Find(Text(name)).Get(); }
    // Active clones in the row (the template excluded).
    int32_t Shown(const char* row)
    {
        int32_t shown = 0;
        KolviEngine::Transform* parent = Row(row);
        // Child 0 is the template, so counting begins at 1. Clones that were switched off are not
        // counted.
        for (int32_t i = 1; i < parent->get_childCount(); ++i)
            shown += parent->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        return shown;
    }
    // Reads the state from the views, while Selected reads it from CardLogic. Both sort their
    // result, so a test can compare the two records without regard to tap or drawing order.
    std::vector<uint8_t> Raised() const
    {
        std::vector<uint8_t> raised;
        for (int32_t i = 0; i < panel->HandViews->Count(); ++i)
            if ((*panel->HandViews)[i]->IsSelected())
                raised.push_back(uint8_t((*panel->HandViews)[i]->Data->Card));
        std::sort(raised.begin(), raised.end());
        return raised;
    }
    std::vector<uint8_t> Selected() const
    {
        std::vector<uint8_t> selected;
        // Free slots are skipped, so what remains is the cards really chosen.
        for (const uint8_t card : logic.SelectedCards)
            if (card != CardLogic::kFreeSlot)
                selected.push_back(card);
        std::sort(selected.begin(), selected.end());
        return selected;
    }
    // The hand is drawn in CardLogic's sorted order, high to low: {0x03, 0x04, 0x05} gives views
    // 5, 4, 3. Posting RedrawHand also empties the selection.
    void GiveOwnHand(std::vector<uint8_t> cards)
    {
        logic.FillHand(kCardAreaOwnChair, cards, int32_t(cards.size()), "test");
        NotifyCenter::Post(Notice::RedrawHand);
    }

    CardLogic& logic = CardLogic::get_Instance();
    sr::Ref<CardSpriteTable> table;
    sr::Ref<CardAreaPanel> panel;
    KolviEngine::GameObject* effect = nullptr;
};

// Follows the deal on the clock: 17 cards at 0.24 s each, with a final wait before the effect.
TEST_F(CardAreaPanelTest, TheDealAddsACardEveryStepAndRestartsTheEffectAfterTheLast)
{
    std::vector<uint8_t> cards;
    for (uint8_t face = 1; face <= 13; ++face)
        cards.push_back(face);
    for (uint8_t face = 1; face <= 4; ++face)
        cards.push_back(uint8_t(0x10 | face));
    logic.FillHand(kCardAreaOwnChair, cards, 17, "test");
    // Switched off beforehand so that finding it active later proves the deal turned it on.
    effect->SetActive(false);
    NotifyCenter::Post(CardAreaPanel::kDealHand);
    // The coroutine runs up to its first wait inside the post, so no frame is needed for this
    // card.
    EXPECT_EQ(panel->HandViews->Count(), 1) << "the first card at once";
    RunFrames(12, 0.02); // 0.24 s
    EXPECT_EQ(panel->HandViews->Count(), 2);
    // 12 + 180 frames of 0.02 s make 3.84 s, which is 16 steps after the first card and brings the
    // 17th.
    RunFrames(180, 0.02); // 3.84 s
    EXPECT_EQ(panel->HandViews->Count(), 17);
    EXPECT_FALSE(effect->get_activeSelf());
    // The effect is due at 17 x 0.24 = 4.08 s; 205 frames reach 4.10 s, just past it.
    RunFrames(13, 0.02); // 4.10 s
    EXPECT_TRUE(effect->get_activeSelf());
    EXPECT_EQ(panel->HandCards(), std::vector<uint8_t>(logic.Hands[kCardAreaOwnChair].begin(), logic.Hands[kCardAreaOwnChair].begin() + 17))
        << "drawn in the hand's sorted order";
    EXPECT_EQ(logic.DealtCounts[kCardAreaOwnChair], 17);
}

// The hand has 20 cards: 13 from 0x01 to 0x0D, four from 0x11 to 0x14, and the three bottom cards.
TEST_F(CardAreaPanelTest, TakingTheBottomCardsRaisesExactlyThem)
{
    std::vector<uint8_t> cards = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x11, 0x12, 0x13, 0x14,
                                  0x4E, 0x25, 0x36};
    logic.FillHand(kCardAreaOwnChair, cards, 20, "test");
    logic.BottomCards = {0x4E, 0x25, 0x36};
    // The chair is boxed as uint8_t because the panel unboxes exactly that type.
    NotifyCenter::Post(CardAreaPanel::kBottomCardsTaken, BoxArgument<uint8_t>(uint8_t(kCardAreaOwnChair)).Get());
    EXPECT_EQ(panel->HandViews->Count(), 20);
    EXPECT_EQ(Raised(), (std::vector<uint8_t>{0x25, 0x36, 0x4E}));
    EXPECT_EQ(Selected(), (std::vector<uint8_t>{0x25, 0x36, 0x4E}));

    // An empty selection lowers them all.
    NotifyCenter::Post(CardAreaPanel::kSelectCards, RecordNotice::Of(CardArray{}).Get());
    // The record holds nothing but zeros: SelectCards lowers the three cards in its first loop and
    // finds none to raise in its second.
    EXPECT_TRUE(Raised().empty());
    EXPECT_TRUE(std::all_of(logic.SelectedCards.begin(), logic.SelectedCards.end(), [](uint8_t c) { return c == CardLogic::kFreeSlot; }));

    CardArray two{};
    two[0] = 0x05;
    two[1] = 0x0B;
    // The slots after the first two are still 0, so this also shows that zeros in the record are
    // skipped.
    NotifyCenter::Post(CardAreaPanel::kSelectCards, RecordNotice::Of(two).Get());
    EXPECT_EQ(Raised(), (std::vector<uint8_t>{0x05, 0x0B}));
    EXPECT_EQ(Selected(), (std::vector<uint8_t>{0x05, 0x0B}));
}

// A pass is a play whose Count is 0, as the empty initializer leaves it.
TEST_F(CardAreaPanelTest, AnOwnPassLowersTheRaisedCardsAndDrawsNothing)
{
    GiveOwnHand({0x03, 0x04, 0x05});
    (*panel->HandViews)[0]->Toggle();
    // Makes sure there is a raised card to lower; without it the later check would pass for
    // nothing.
    ASSERT_EQ(Raised().size(), 1u);
    PlayInfo pass{};
    pass.Chair = kCardAreaOwnChair;
    NotifyCenter::Post(Notice::ShowPlayedCards, RecordNotice::Of(pass).Get());
    // Frames are run past the coroutine's wait, so an empty played row means that nothing was
    // drawn, not that it is still to come.
    RunFrames(2);
    EXPECT_TRUE(Raised().empty());
    EXPECT_EQ(panel->HandViews->Count(), 3);
    EXPECT_EQ(Shown("PlayedOwn"), 0);
    EXPECT_EQ(logic.SelectedCount(), 0);
}

// Checks both halves of ShowPlay: before any frame the two fives have left the hand and the played
// row is empty, and one frame later the row holds them.
TEST_F(CardAreaPanelTest, AnOwnPlayLeavesTheHandAndShowsInTheNextFrame)
{
    GiveOwnHand({0x03, 0x04, 0x05, 0x15});
    PlayInfo play{};
    play.Chair = kCardAreaOwnChair;
    play.Count = 2;
    play.Cards[0] = 0x05;
    play.Cards[1] = 0x15;
    NotifyCenter::Post(Notice::ShowPlayedCards, RecordNotice::Of(play).Get());
    EXPECT_EQ(panel->HandCards(), (std::vector<uint8_t>{0x04, 0x03}));
    EXPECT_EQ(Shown("PlayedOwn"), 0);
    RunFrames(1);
    EXPECT_EQ(Shown("PlayedOwn"), 2);
}

// Neither the chair's ShowOnPlayFlags entry nor ShowAllHands is set, so its open row stays empty
// although its count falls from 3 to 2.
TEST_F(CardAreaPanelTest, AHiddenChairsPlayChangesOnlyItsHandAndPlayedArea)
{
    GiveOwnHand({0x03, 0x04});
    const int32_t other = (kCardAreaOwnChair + 1) % 3; // view seat 0
    logic.FillHand(size_t(other), std::vector<uint8_t>{0x07, 0x08, 0x09}, 3, "test");
    PlayInfo play{};
    play.Chair = uint8_t(other);
    play.Count = 1;
    play.Cards[0] = 0x08;
    NotifyCenter::Post(Notice::ShowPlayedCards, RecordNotice::Of(play).Get());
    RunFrames(2);
    EXPECT_EQ(logic.CardCounts[size_t(other)], 2);
    EXPECT_EQ(Shown("PlayedNext"), 1);
    EXPECT_EQ(Shown("OpenNext"), 0);
    EXPECT_EQ(Shown("PlayedOwn") + Shown("PlayedPrevious") + Shown("OpenPrevious"), 0);
    EXPECT_EQ(panel->HandViews->Count(), 2);
}

// The reveal stops at ShowAllHands before it fills a hand, so the count stays 1 and does not
// become the 3 in the record.
TEST_F(CardAreaPanelTest, TheRevealNeedsEveryHandShownAndAFacelessCardAbandonsItsPlay)
{
    logic.FillHand(0, std::vector<uint8_t>{0x07}, 1, "test");
    AllHandsInfo all{};
    all.Counts[0] = 3;
    all.Cards[0] = 0x01;
    NotifyCenter::Post(Notice::RevealAllHands, RecordNotice::Of(all).Get());
    EXPECT_EQ(logic.CardCounts[0], 1) << "nothing changes";
    EXPECT_EQ(Shown("OpenNext") + Shown("OpenPrevious"), 0);

    // Created after the reveal, so the one error counted below belongs to the play.
    GamePlatform::LogRecorder log;
    PlayInfo play{};
    play.Chair = 0;
    play.Count = 1;
    // 0x5F is 95, beyond the 80 faces. FacesKnown refuses it before the card would leave the hand,
    // which is why the count is still 1.
    play.Cards[0] = 0x5F;
    NotifyCenter::Post(Notice::ShowPlayedCards, RecordNotice::Of(play).Get());
    RunFrames(2);
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
    EXPECT_EQ(logic.CardCounts[0], 1);
    EXPECT_EQ(Shown("PlayedPrevious") + Shown("PlayedNext") + Shown("PlayedOwn"), 0);
}
} // namespace
} // namespace Landlord

namespace Landlord
{
namespace
{
// Mixes taps and a slide: 6 and 4 are raised by taps, then the slide lowers 4 and raises 5,
// leaving 5 and 6.
TEST_F(CardAreaPanelTest, TwoTapsRaiseTwoCardsAndASlideTogglesWhatItCrosses)
{
    NewProbe("Controls", "Controls", {CardAreaPanel::kSelectionChanged});
    GiveOwnHand({0x03, 0x04, 0x05, 0x06});
    CardView* views[4];
    // Plain pointers are enough because nothing in the test redraws the hand, which would replace
    // the views.
    for (int32_t i = 0; i < 4; ++i)
        views[i] = (*panel->HandViews)[i].Get();
    // Drawn high to low: 6, 5, 4, 3.
    views[0]->OnPointerDown(nullptr);
    views[0]->OnPointerUp(nullptr);
    views[2]->OnPointerDown(nullptr);
    views[2]->OnPointerUp(nullptr);
    EXPECT_EQ(Raised(), (std::vector<uint8_t>{0x04, 0x06}));
    EXPECT_EQ(Selected(), (std::vector<uint8_t>{0x04, 0x06}));
    EXPECT_EQ(Testing::g_Heard.size(), 2u) << "each toggle tells the controls";

    // A slide from the 5 over the 4 lowers the 4 again and raises the 5 at the release; entering the
    // 3 after the release does nothing.
    // The release goes to the pressed card, as the event system sends it.
    views[1]->OnPointerDown(nullptr);
    views[2]->OnPointerEnter(nullptr);
    views[1]->OnPointerUp(nullptr);
    views[3]->OnPointerEnter(nullptr);
    EXPECT_EQ(Raised(), (std::vector<uint8_t>{0x05, 0x06}));
    EXPECT_EQ(Selected(), (std::vector<uint8_t>{0x05, 0x06}));
    // The sliding state is shared by all cards, so the release has to end it for the next press.
    EXPECT_FALSE(CardView::IsSliding());
}
} // namespace
} // namespace Landlord

namespace Landlord
{
namespace
{
// The hand's selection as the event system delivers a finger: a press and a release reach the card
// pressed, an enter the card slid onto.
class HandSelectionTest : public CardAreaPanelTest
{
protected:
    HandSelectionTest()
    {
        NewProbe("Controls", "Controls", {CardAreaPanel::kSelectionChanged});
        GiveOwnHand({0x03, 0x04, 0x05, 0x06, 0x07});
        for (int32_t i = 0; i < 5; ++i)
        {
            views[i] = (*panel->HandViews)[i].Get();
            // Taken before any press, as the base from which Rise measures.
            heights[i] = views[i]->get_transform()->get_localPosition().y;
        }
        data = sr::New<KolviEngine::UI::PointerEventData>(nullptr);
    }
    void Press(int32_t i)
    {
        using namespace KolviEngine::UI;
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(views[i]->get_gameObject().Get(), data.Get(), ExecuteEvents::pointerDownHandler());
    }
    void Enter(int32_t i)
    {
        using namespace KolviEngine::UI;
        ExecuteEvents::ExecuteHierarchy<IPointerEnterHandler>(views[i]->get_gameObject().Get(), data.Get(),
                                                              ExecuteEvents::pointerEnterHandler());
    }
    void Release(int32_t i)
    {
        using namespace KolviEngine::UI;
        ExecuteEvents::ExecuteHierarchy<IPointerUpHandler>(views[i]->get_gameObject().Get(), data.Get(), ExecuteEvents::pointerUpHandler());
    }
    // A difference, so it does not depend on where the row places the card: 0 when lowered,
    // RaiseDistance when raised.
    float Rise(int32_t i) const { return views[i]->get_transform()->get_localPosition().y - heights[i]; }
    // One colour channel is enough: 1 is the full colour and kSelectedShade the dimmed one.
    float Shade(int32_t i) const { return views[i]->FaceImage->get_color().r; }

    CardView* views[5] = {};
    float heights[5] = {};
    sr::Ref<KolviEngine::UI::PointerEventData> data;
};

// View 1 shows the 6. Two taps give two notices, one for raising it and one for lowering it.
TEST_F(HandSelectionTest, ATapRaisesAndDimsOnReleaseAndASecondTapUndoesIt)
{
    // Drawn high to low: 7, 6, 5, 4, 3.
    Press(1);
    EXPECT_FLOAT_EQ(Rise(1), 0.0f) << "nothing on press";
    EXPECT_FALSE(views[1]->IsSelected());
    EXPECT_TRUE(Testing::g_Heard.empty());
    Release(1);
    EXPECT_FLOAT_EQ(Rise(1), views[1]->RaiseDistance);
    EXPECT_FLOAT_EQ(Shade(1), CardView::kSelectedShade);
    EXPECT_EQ(Selected(), std::vector<uint8_t>{0x06});
    Press(1);
    Release(1);
    EXPECT_FLOAT_EQ(Rise(1), 0.0f);
    EXPECT_FLOAT_EQ(Shade(1), 1.0f);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Testing::g_Heard.size(), 2u);
    EXPECT_FLOAT_EQ(views[1]->RaiseDistance, 30.0f) << "the default rise";
}

// The slide starts on the 7 and crosses 6 and 5. The three notices are the two cards entered and
// then the pressed one at its release; coming back to the 7 adds none.
TEST_F(HandSelectionTest, ASlideTogglesTheCardsEnteredAndTheReleaseThePressedOne)
{
    Press(0);
    Enter(1);
    Enter(2);
    EXPECT_EQ(Raised(), (std::vector<uint8_t>{0x05, 0x06})) << "entered cards toggle as they are entered";
    Enter(0);
    EXPECT_FALSE(views[0]->IsSelected()) << "sliding back onto the pressed card toggles nothing";
    Release(0);
    EXPECT_EQ(Raised(), (std::vector<uint8_t>{0x05, 0x06, 0x07}));
    EXPECT_EQ(Testing::g_Heard.size(), 3u);
    EXPECT_FALSE(CardView::IsSliding());
    // With no press under way an enter does nothing.
    Enter(3);
    EXPECT_FALSE(views[3]->IsSelected());
    EXPECT_EQ(Testing::g_Heard.size(), 3u);
}

// Views 4, 0 and 2 show 3, 7 and 5, and the selection keeps that tap order. Taking out the 7
// leaves 3 and 5 in the first two slots and the third free.
TEST_F(HandSelectionTest, DeselectingFreesTheSlotAndSortsTheRest)
{
    for (const int32_t i : {4, 0, 2})
    {
        Press(i);
        Release(i);
    }
    EXPECT_EQ(std::vector<uint8_t>(logic.SelectedCards.begin(), logic.SelectedCards.begin() + 3),
              (std::vector<uint8_t>{0x03, 0x07, 0x05})) << "selected in tap order";
    Press(0);
    Release(0);
    EXPECT_EQ(logic.SelectedCount(), 2);
    std::vector<uint8_t> rest(logic.SelectedCards.begin(), logic.SelectedCards.begin() + 2);
    // Either direction is accepted; what counts is that the remaining cards are in order.
    EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()) || std::is_sorted(rest.rbegin(), rest.rend()));
    EXPECT_EQ(Selected(), (std::vector<uint8_t>{0x03, 0x05}));
    EXPECT_EQ(logic.SelectedCards[2], CardLogic::kFreeSlot);
}
} // namespace
} // namespace Landlord
