// The rank panel in the running engine: the request and the twenty places over the scripted hall
// server, then the fills the replies lead to (medals, the own row, an empty list, a failure and
// entries whose index is outside the places).
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/LogoutPanel.h"
#include "Game/Hall/UI/Lobby/RankPanel.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "UI/Testing/TestSprites.h"

namespace GameHall::UI
{
namespace
{
using namespace GameHall::Testing;
using KolviEngine::GameObject;
using Item = NameValueListEvent::NameValueItem;

// Builds the popup by hand under the test canvas, with the child names the panel looks up, and
// installs a current user called "me". That nickname is what ties a list entry to the own row, so
// a test places the player by renaming an entry. Replies come either from a scripted server
// process or straight through the dispatcher with Deliver.
class RankPanelTest : public HallUiTest
{
protected:
    RankPanelTest()
    {
        // More rows are copies of the template row.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        HallClient::SetDeviceIdSource([] { return std::u16string(u"device-0001"); });
        me = sr::New<GameCore::UserData>();
        me->set_NickName(sr::String::New(u"me"));
        // Five billion does not fit in 32 bits, so the not-ranked total of 5000000000 + 250 =
        // 5000000250 also shows that the sum is made and printed in 64 bits.
        me->set_Balance(5'000'000'000);
        me->set_SecondBalance(250);
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        avatar = KolviEngine::UI::Testing::NewSprite(64, 64, 100);
        // The source captures this fixture, so the destructor has to clear it before the fixture
        // is gone.
        LobbyAvatar::headSprite = [this] { return avatar; };
        GameHall::HallView::PopupOpen = false;

        panelObject = NewRectObject("RankPanel", canvas);
        // Inactive before the panel component is added, so that a test's SetActive(true) is what
        // opens the popup and starts the request, with all the children below already in place.
        panelObject->SetActive(false);
        GameObject* window = NewRectObject(Names::kRankWindow, panelObject);
        // Starts at zero so that a scale of 1 after opening can only come from the opening tween.
        TransformOf(window)->set_localScale(KolviEngine::Vector3::get_zero());
        close = Part<KolviEngine::UI::Button>("CloseButton", window);
        GameObject* mine = NewRectObject("MyRow", window);
        myName = TextPart(Names::kRankRowName, mine);
        myAmount = TextPart(Names::kRankRowAmount, mine);
        myPlace = TextPart(Names::kRankRowPlace, mine);
        myAvatar = Part<KolviEngine::UI::Image>(Names::kRankRowAvatar, mine);
        GameObject* list = NewRectObject("List", window);
        GameObject* row = NewRectObject("Row", list);
        TextPart(Names::kRankRowName, row);
        TextPart(Names::kRankRowAmount, row);
        Part<KolviEngine::UI::Image>(Names::kRankRowMedal, row);
        TextPart(Names::kRankRowPlace, row);
        panel = panelObject->AddComponent<RankPanel>();
    }
    // The avatar source, the hall client and the current user are global, so they are reset here
    // to keep them from reaching the next test.
    ~RankPanelTest() override
    {
        LobbyAvatar::headSprite = nullptr;
        HallClient::DestroyInstance();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
    }
    // Stands in for a hall reply: the event goes through the same dispatcher as a real one and is
    // handed out before this returns, so callers can check the panel at once.
    void Deliver(bool ok, std::vector<Item> items)
    {
        const sr::Ref<NameValueListEvent> event = sr::New<NameValueListEvent>();
        event->Ok = ok;
        event->Items = std::move(items);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance()->Post(event);
        events.Deliver();
    }
    // Entries in place order, with amounts falling by one: Places(3) gives pa with 1000 at index
    // 0, pb with 999 at 1 and pc with 998 at 2. The letters limit the useful count to 26.
    static std::vector<Item> Places(int count)
    {
        std::vector<Item> items;
        for (int i = 0; i < count; ++i)
            items.push_back({u"p" + std::u16string(1, char16_t(u'a' + i)), 1000 - i, i});
        return items;
    }
    static std::string TextOf(KolviEngine::UI::Text* text) { return text->get_text()->ToUtf8(); }
    static std::string Utf8(const char16_t* text) { return sr::String::New(text)->ToUtf8(); }

    EventLog events;
    sr::Ref<GameCore::UserData> me;
    sr::Ref<KolviEngine::Sprite> avatar;
    GameObject* panelObject = nullptr;
    sr::Ref<RankPanel> panel;
    sr::Ref<KolviEngine::UI::Button> close;
    sr::Ref<KolviEngine::UI::Text> myName, myAmount, myPlace;
    sr::Ref<KolviEngine::UI::Image> myAvatar;
};

TEST_F(RankPanelTest, TheRequestAndTwentyPlacesOverTheScriptedHall)
{
    std::vector<std::string> reply;
    // Entry 7 carries the player's nickname, so the own row must show place 8, the index plus one.
    // Bit 33 puts the amounts beyond 32 bits: entry 3 has 8589934595, which would shrink to 3 if
    // it were cut to 32 bits.
    for (int i = 0; i < 20; ++i)
        reply = Join(reply, {GameHall::Testing::Text(64, i == 7 ? "me" : "player" + std::to_string(i)), I64(int64_t(1) << 33 | i)});
    // The peer first waits for one 133/0 request with these two values and only then sends the
    // list, so the rows below also prove that the request had the right body.
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                     Steps({Expect(133, 0, HexI32(20) + HexI32(0)), Send({Message(133, 0, 1, reply)})}) + "]}}}");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));

    // The tip counters are static and may already have counted other tips, so the checks compare
    // against the values read before opening.
    const int32_t tips = GameHall::TipPanel::ShownCount();
    const int32_t hidden = GameHall::TipPanel::HiddenCount();
    panelObject->SetActive(true);
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), tips + 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, Utf8(RankPanel::kLoadingText));
    EXPECT_TRUE(GameHall::TipPanel::Current().flag1) << "the busy tip";
    // The reply crosses a real socket, so events are pumped until the rows exist instead of being
    // expected after a fixed number of frames.
    ASSERT_TRUE(PumpUntil(events, [&] { return panel->Rows().size() == 20; }));
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden + 1) << "the reply hides the tip";
    for (int i = 0; i < 20; ++i)
    {
        const sr::Ref<RankRow> row = panel->Rows()[i];
        EXPECT_EQ(TextOf(row->rankText.Get()), std::to_string(i + 1));
        EXPECT_EQ(row->get_transform()->get_parent().Get(), panel->listContent.Get());
    }
    EXPECT_EQ(TextOf(panel->Rows()[3]->nameText.Get()), "player3");
    EXPECT_EQ(TextOf(panel->Rows()[3]->amountText.Get()), std::to_string(int64_t(1) << 33 | 3));
    EXPECT_EQ(TextOf(myName.Get()), "me");
    EXPECT_EQ(TextOf(myPlace.Get()), "8");
    EXPECT_EQ(myAvatar->get_sprite().Get(), avatar.Get());
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(SentPairs(headers), std::vector<std::string>{"133/0"});
}

TEST_F(RankPanelTest, MedalsMarkTheFirstThreePlacesAndTheLastOwnEntryWins)
{
    panelObject->SetActive(true);
    std::vector<Item> items = Places(5);
    // Two entries carry the own nickname. The later one, at index 4, must decide the own row:
    // place 5 and amount 1000 - 4 = 996, not place 2 with 999.
    items[1].Name = u"me";
    items[4].Name = u"me";
    Deliver(true, items);
    ASSERT_EQ(panel->Rows().size(), 5u);
    // Index 2 is the last place with a medal and index 3 the first without one, so the pair pins
    // the limit; there the medal object must be off and its name empty.
    const struct
    {
        int index;
        bool medal;
        const char* name;
    } places[] = {{0, true, "medal_1"}, {2, true, "medal_3"}, {3, false, ""}};
    for (const auto& place : places)
    {
        const sr::Ref<RankRow> row = panel->Rows()[place.index];
        EXPECT_EQ(row->medal->get_gameObject()->get_activeSelf(), place.medal) << place.index;
        EXPECT_EQ(row->medalName, place.name);
    }
    EXPECT_EQ(TextOf(myPlace.Get()), "5");
    EXPECT_EQ(TextOf(myAmount.Get()), "996");
}

TEST_F(RankPanelTest, AnEmptyListShowsGoldAndBankNotRankedAndAFailureKeepsTheRows)
{
    panelObject->SetActive(true);
    // With no entry for the player, the own row falls back to gold plus bank and the not-ranked
    // text.
    Deliver(true, {});
    EXPECT_EQ(TextOf(myName.Get()), "me");
    EXPECT_EQ(TextOf(myAmount.Get()), "5000000250");
    EXPECT_EQ(TextOf(myPlace.Get()), Utf8(RankPanel::kNotRankedText));

    Deliver(true, Places(3));
    // A failed reply also has an empty list, but it must not be treated as an empty ranking: the
    // three rows stay and only the tip changes.
    Deliver(false, {});
    EXPECT_EQ(GameHall::TipPanel::Current().text, Utf8(RankPanel::kFailureText));
    ASSERT_EQ(panel->Rows().size(), 3u);
    EXPECT_EQ(TextOf(panel->Rows()[2]->nameText.Get()), "pc");
}

TEST_F(RankPanelTest, EntriesOutsideTheTwentyPlacesAreSkipped)
{
    panelObject->SetActive(true);
    // Indexes -1 and 20 lie just outside the valid range 0 to 19. The entry at 0 comes last, so
    // skipping the others must not end the fill early.
    Deliver(true, {{u"me", 7, -1}, {u"far", 8, 20}, {u"first", 9, 0}});
    ASSERT_EQ(panel->Rows().size(), 1u);
    EXPECT_EQ(TextOf(panel->Rows()[0]->nameText.Get()), "first");
    EXPECT_EQ(TextOf(myPlace.Get()), Utf8(RankPanel::kNotRankedText)) << "the skipped own entry does not count";
}

TEST_F(RankPanelTest, CloseScalesTheWindowOutAndClearsThePopupFlag)
{
    panelObject->SetActive(true);
    // The tween takes 0.5 seconds, so 0.6 lets it finish before the scale is read; the same margin
    // is used for closing.
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(panel->root->get_localScale().x, 1.0f);
    Click(close.Get());
    RunSeconds(0.6f);
    EXPECT_FALSE(panelObject->get_activeSelf());
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
}
} // namespace
} // namespace GameHall::UI
