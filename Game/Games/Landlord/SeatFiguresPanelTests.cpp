// The seat figures in the running engine with three players seated through the room's user list
// (the chair before the own one has the figure flag): the animator states each notice plays on
// the active figure, the face-down rows, the reactions by the engine's draw, the seats' roots; and
// the played cards placed from a game bundle's card prefabs into each seat's container.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "Game/Core/Bundles/Testing/BundleEngineTestFixture.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Landlord/SeatFiguresPanel.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/TurnClockPanel.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SeatedRoom.h"

namespace Landlord
{
namespace
{
// Own chair 1 fixes the seat mapping that the cases below expect: chair 2 is view seat 0, chair 0
// is view seat 1 and the own chair is view seat 2. Changing it moves each expected animator and
// row number.
constexpr int32_t kFigureOwn = 1;
constexpr int32_t kFigureTable = 4;

// Each animator's states in the order played.
std::vector<std::string> g_StateNames;
// Keyed by the raw animator pointer, so the two figures of one seat are recorded apart and a state
// sent to the hidden figure can be told from one sent to the active figure.
std::map<KolviEngine::Animator*, std::vector<std::string>> g_Played;
// The result of each engine draw. With 1, a hand or clock of chair 2 picks chair (2 + 1) mod 3 =
// 0; with 2 it picks chair 1.
int32_t g_Draw = 1;
// Stands in for the engine's hash with the name's index in the list, so PlayState can turn the
// number back into text. A name hashed twice gets two numbers, both leading to the same text.
// Numbers handed out before the list is cleared no longer name their state.
int32_t HashState(sr::String* name)
{
    g_StateNames.push_back(name->ToUtf8());
    return int32_t(g_StateNames.size() - 1);
}
// Needs a number that HashState gave out since the last clear, because it indexes the list
// directly. The layer and start time are dropped; the cases compare state names and their order.
void PlayState(KolviEngine::Animator* animator, int32_t hash, int32_t, float) { g_Played[animator].push_back(g_StateNames[size_t(hash)]); }
// Ignores the asked range, so a case must set g_Draw to a value the panel could really draw.
int32_t DrawnRange(int32_t, int32_t) { return g_Draw; }

using Figures = SeatFiguresPanel;

class SeatFiguresPanelTest : public Testing::LandlordSceneTest
{
protected:
    // The order matters: the recordings are emptied and the engine calls replaced before the panel
    // can use them, and the whole child tree is made before the component is added, since its
    // Awake looks the children up by name.
    SeatFiguresPanelTest()
    {
        g_StateNames.clear();
        g_Played.clear();
        g_Draw = 1;
        sr::RegisterInternalCall("KolviEngine.Animator::StringToHash", &HashState);
        sr::RegisterInternalCall("KolviEngine.Animator::Play", &PlayState);
        sr::RegisterInternalCall("KolviEngine.Random::RandomRangeInt", &DrawnRange);
        GameController::Instance()->SetMyTable(kFigureTable, kFigureOwn);

        root = NewObject("Figures");
        for (const char* seat : {Figures::kSeat0Root, Figures::kSeat1Root})
        {
            KolviEngine::GameObject* seatRoot = Child(root, seat);
            for (const char* figure : {Figures::kFigureA, Figures::kFigureB})
                Child(seatRoot, figure);
        }
        for (const char* figure : {Figures::kOwnFigureA, Figures::kOwnFigureB})
            Child(root, figure);
        Child(root, Figures::kEffect)->SetActive(false);
        for (const char* container : {"Played0", "Played1", "PlayedOwn"})
            Child(root, container);
        // Makes all 15 rows of 20 elements, 300 children, from the panel's own prefixes, so a
        // renamed or reordered row is followed here without an edit. The row numbers written out
        // in the cases are not.
        for (size_t row = 0; row < Figures::kRowPrefixes.size(); ++row)
            for (size_t i = 0; i < Figures::kRow; ++i)
            {
                const std::string prefix = Figures::kRowPrefixes[row];
                // A prefix with a slash names a container and a child in it: "Played0/Slot" gives
                // "Slot0" to "Slot19" under "Played0". One without a slash, such as "Seat0HeldA_",
                // puts "Seat0HeldA_0" and its followers straight under the root.
                const size_t slash = prefix.find('/');
                KolviEngine::GameObject* parent =
                    slash == std::string::npos ? root : root->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(prefix.substr(0, slash))))->get_gameObject().Get();
                // Each element starts hidden, so whatever Shown counts later was switched on by
                // the panel.
                Child(parent, (prefix.substr(slash == std::string::npos ? 0 : slash + 1) + std::to_string(i)).c_str())->SetActive(false);
            }
        panel = Add<Figures>(root);
        // The scene kit here has no animator component class: the figures' animators are set as
        // the binding would have found them.
        for (sr::Ref<KolviEngine::Animator>* animator : {&panel->Seat0AnimatorA, &panel->Seat0AnimatorB, &panel->Seat1AnimatorA,
                                                         &panel->Seat1AnimatorB, &panel->OwnAnimatorA, &panel->OwnAnimatorB})
            *animator = sr::New<KolviEngine::Animator>();
        NotifyCenter::RegisterPanel(panel.Get());
        // The probe notes both effect notices in g_Heard as "Effects:", the notice's name, "=" and
        // its argument, which is how the cases see what the panel posts.
        NewProbe("Effects", "Effects", {Figures::kEffectA, Figures::kEffectB});
    }
    // A missing transform counts as hidden. This reads the object's own switch and not its
    // parents', so a figure under a hidden seat root can still be active here.
    static bool Active(KolviEngine::Transform* t) { return t && t->get_gameObject()->get_activeSelf(); }
    // The states played on a seat's figure A and B since the last look.
    std::vector<std::string> Played(KolviEngine::Animator* animator)
    {
        // Looking up an animator that has played nothing makes an empty entry, so asking about an
        // idle figure is fine. Reading also consumes: a second call returns just what was played
        // in between.
        std::vector<std::string> played = std::move(g_Played[animator]);
        // A moved-from vector has no promised content, so it is emptied explicitly before the next
        // states are added.
        g_Played[animator].clear();
        return played;
    }
    // How many of a row's 20 backs show.
    static int32_t Shown(Figures::Row row)
    {
        return int32_t(std::count_if(row.begin(), row.end(), [](const auto& t) { return Active(t.Get()); }));
    }
    // Sends a hand along the route the table uses, a PlayStarted notice carrying the record. An
    // empty list gives Count 0, which is a pass. The copy does not check the length against the
    // record's array, so callers must keep their hands within it.
    static void PostHand(int32_t chair, std::vector<uint8_t> cards)
    {
        PlayInfo hand{};
        hand.Chair = uint8_t(chair);
        hand.Count = uint8_t(cards.size());
        std::copy(cards.begin(), cards.end(), hand.Cards);
        NotifyCenter::Post(Notice::PlayStarted, RecordNotice::Of(hand).Get());
    }
    // Serves both the sit and the stand event, which take the same arguments in Set. The table is
    // passed separately so that a case can name another table than the own one.
    template<class Event>
    static sr::Ref<Event> SeatEvent(int32_t userId, int32_t table, int32_t chair)
    {
        const sr::Ref<Event> event = sr::New<Event>();
        event->Set(userId, table, chair, 0);
        return event;
    }

    CardLogic& logic = CardLogic::get_Instance();
    // Member initialisers run before the constructor's body, so the three players are seated
    // before the panel exists. User ids count up from 200 by chair: 201 is the own player and 202
    // sits on chair 2.
    Testing::SeatedRoom room{200, kFigureTable, kFigureOwn};
    KolviEngine::GameObject* root = nullptr;
    sr::Ref<Figures> panel;
};

// Own chair 1: chair 2 sits at view seat 0, chair 0 (figure flag) at view seat 1.
TEST_F(SeatFiguresPanelTest, TheFigureFlagShowsFigureBWhoseAnimatorAndRowsTheSeatThenUses)
{
    NotifyCenter::Post(Notice::TableStarted);
    EXPECT_TRUE(Active(panel->Seat1FigureB.Get()));
    EXPECT_FALSE(Active(panel->Seat1FigureA.Get()));
    EXPECT_TRUE(Active(panel->Seat0FigureA.Get()));
    EXPECT_FALSE(Active(panel->Seat0FigureB.Get()));
    EXPECT_TRUE(Active(panel->OwnFigureA.Get()));
    // Taking the waiting states here also empties the lists, so the check after the hand sees that
    // hand's state alone.
    EXPECT_EQ(Played(panel->Seat1AnimatorB.Get()), (std::vector<std::string>{Figures::kWaiting[1]}));
    EXPECT_TRUE(Played(panel->Seat1AnimatorA.Get()).empty());
    EXPECT_EQ(Played(panel->Seat0AnimatorA.Get()), (std::vector<std::string>{Figures::kWaiting[0]}));
    EXPECT_EQ(Played(panel->OwnAnimatorA.Get()), (std::vector<std::string>{Figures::kWaiting[2]}));

    // The counts are those before the hand. The panel takes the thrown cards off itself: 17 held
    // less 3 thrown leaves the 14 backs expected in row 9.
    logic.CardCounts = {17, 17, 17};
    PostHand(0, {0x03, 0x13, 0x23});
    EXPECT_EQ(Played(panel->Seat1AnimatorB.Get()), (std::vector<std::string>{Figures::kPlay}));
    // Seat 1's rows: held A, thrown A, held B, thrown B.
    EXPECT_EQ(Shown(panel->RowAt(7)), 0);
    // Rows 0 to 2 are the played slots, then come four rows per view seat, so seat 1 starts at 3 +
    // 4 = 7. Its figure A has rows 7 and 8, which stay empty because figure B is the active one.
    EXPECT_EQ(Shown(panel->RowAt(8)), 0);
    EXPECT_EQ(Shown(panel->RowAt(9)), 14);
    EXPECT_EQ(Shown(panel->RowAt(10)), 3);

    // A count short of the hand (the client's count is behind) shows no held backs, not a wrap.
    logic.CardCounts[0] = 2;
    PostHand(0, {0x04, 0x14, 0x24});
    EXPECT_EQ(Shown(panel->RowAt(9)), 0);
    // The thrown backs follow the hand's own count, so they still show 3 although the seat's count
    // is only 2.
    EXPECT_EQ(Shown(panel->RowAt(10)), 3);
}

TEST_F(SeatFiguresPanelTest, APassPlaysThePassStateKeepsTheBacksAndNobodyReacts)
{
    NotifyCenter::Post(Notice::TableStarted);
    logic.CardCounts = {17, 17, 17};
    PostHand(2, {0x05, 0x15});
    // 17 less the pair gives 15. The rows must be filled before the pass, or the checks after it
    // could not tell kept backs from backs that were not there.
    ASSERT_EQ(Shown(panel->RowAt(3)), 15);
    g_Played.clear();
    PostHand(2, {});
    EXPECT_EQ(Played(panel->Seat0AnimatorA.Get()), (std::vector<std::string>{Figures::kPass}));
    // Redrawing the rows for a hand of no cards would give 17 held and none thrown. The unchanged
    // 15 and 2 show that a pass leaves both rows alone.
    EXPECT_EQ(Shown(panel->RowAt(3)), 15);
    EXPECT_EQ(Shown(panel->RowAt(4)), 2);
    // Both other seats are checked, so the result does not depend on which chair a draw would have
    // picked.
    for (KolviEngine::Animator* other : {panel->Seat1AnimatorB.Get(), panel->OwnAnimatorA.Get()})
        EXPECT_TRUE(Played(other).empty());
}

// The reacting chair is (chair + draw) mod 3; the first matching reaction wins.
TEST_F(SeatFiguresPanelTest, TheReactionFollowsTheHandsKindABombOfFourIsNoFourCardHand)
{
    logic.CardTypeMask = ~uint64_t(0); // every kind allowed
    NotifyCenter::Post(Notice::TableStarted);
    struct Case
    {
        std::vector<uint8_t> cards;
        int32_t draw;
        const char* played;  // by chair 2 (view seat 0)
        const char* reaction; // by the reacting chair, null for none
    };
    // The first and fourth hands both have four cards: four alike are a bomb and get the bomb
    // reaction, while three alike with an odd card get the four-card one. The single card at the
    // end shows that an ordinary hand draws no reaction at all.
    const Case cases[] = {
        {{0x07, 0x17, 0x27, 0x37}, 1, Figures::kBigPlay, Figures::kBombReaction},
        {{0x4E, 0x4F}, 2, Figures::kBigPlay, Figures::kRocketReaction},
        {{0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, 1, Figures::kLongPlay, Figures::kLongReaction},
        {{0x09, 0x19, 0x29, 0x03}, 2, Figures::kPlay, Figures::kFourReaction},
        {{0x0A}, 1, Figures::kPlay, nullptr},
    };
    for (const Case& c : cases)
    {
        // Set again for each hand, so every case starts from the same counts whatever the hand
        // before it did.
        logic.CardCounts = {17, 17, 17};
        g_Draw = c.draw;
        g_Played.clear();
        PostHand(2, c.cards);
        EXPECT_EQ(Played(panel->Seat0AnimatorA.Get()), (std::vector<std::string>{c.played})) << c.cards.size() << " cards";
        // Draw 1: chair 0 (view 1, figure B); draw 2: chair 1, the own seat.
        KolviEngine::Animator* reacting = c.draw == 1 ? panel->Seat1AnimatorB.Get() : panel->OwnAnimatorA.Get();
        // For the single card the expected list is empty, so the drawn seat must have stayed idle.
        EXPECT_EQ(Played(reacting), c.reaction ? std::vector<std::string>{c.reaction} : std::vector<std::string>{})
            << c.cards.size() << " cards";
    }
}

TEST_F(SeatFiguresPanelTest, AStandUpAtAnotherTableChangesNothingAndTheOwnSeatIsNeverHidden)
{
    NotifyCenter::Post(Notice::CoreRelay30B, SeatEvent<GameCore::UserSatEvent>(202, kFigureTable, 2).Get());
    ASSERT_TRUE(Active(panel->Seat0Root.Get()));
    EXPECT_EQ(Played(panel->Seat0AnimatorA.Get()), (std::vector<std::string>{Figures::kEntering[0]}));
    // The notice carries the chair, 2, and not the view seat, which is 0 for the same player.
    EXPECT_EQ(Testing::g_Heard, (std::vector<std::string>{"Effects:SeatFigureEffectB=2"}));

    // Same user and chair but table 5 instead of 4: the table number alone must make the panel
    // ignore the event.
    NotifyCenter::Post(Notice::CoreRelay33B, SeatEvent<GameCore::UserStoodEvent>(202, kFigureTable + 1, 2).Get());
    EXPECT_TRUE(Active(panel->Seat0Root.Get()));
    NotifyCenter::Post(Notice::CoreRelay33B, SeatEvent<GameCore::UserStoodEvent>(201, kFigureTable, kFigureOwn).Get());
    EXPECT_TRUE(Active(panel->OwnFigureA.Get()));
    EXPECT_TRUE(Active(panel->Seat0Root.Get()));
    // The matching event finally hides the seat, which also proves that the earlier ones were
    // ignored for their table or chair and not because standing up does nothing.
    NotifyCenter::Post(Notice::CoreRelay33B, SeatEvent<GameCore::UserStoodEvent>(202, kFigureTable, 2).Get());
    EXPECT_FALSE(Active(panel->Seat0Root.Get()));
    // A sit-down at another table: no effect notice, no figure.
    NotifyCenter::Post(Notice::CoreRelay30B, SeatEvent<GameCore::UserSatEvent>(202, kFigureTable + 1, 2).Get());
    EXPECT_FALSE(Active(panel->Seat0Root.Get()));
    // The one entry is still the notice from the first sit-down.
    EXPECT_EQ(Testing::g_Heard.size(), 1u);
}

TEST_F(SeatFiguresPanelTest, GesturesAndExpressionsPlayOnTheAnsweringSeatAnIndexAboveTenPlaysNothing)
{
    NotifyCenter::Post(Notice::TableStarted);
    g_Played.clear();
    // Of the values tried, 1 calls and 2 and 3 accept, while 0 and 4 on either side fall back to
    // the pass state.
    const std::pair<int32_t, const char*> calls[] = {{1, Figures::kCall}, {2, Figures::kAccept}, {3, Figures::kAccept}, {0, Figures::kPass}, {4, Figures::kPass}};
    for (const auto& [value, state] : calls)
    {
        NotifyCenter::Post(Notice::Msg62Relay2, RecordNotice::Of(LandlordRecord61{2, 0, value}).Get());
        EXPECT_EQ(Played(panel->Seat0AnimatorA.Get()), (std::vector<std::string>{state})) << "call value " << value;
    }
    // A decision of 1 accepts; both 0 and -1 pass, so a negative answer must not be treated as a
    // plain true.
    for (const auto& [value, state] : {std::pair{1, Figures::kAccept}, std::pair{0, Figures::kPass}, std::pair{-1, Figures::kPass}})
    {
        NotifyCenter::Post(Notice::ShowHandAnsweredRelay, RecordNotice::Of(LandlordRecord68{0, value}).Get());
        EXPECT_EQ(Played(panel->Seat1AnimatorB.Get()), (std::vector<std::string>{state})) << "decision " << value;
    }
    // The argument packs two numbers: the expression index in the upper 32 bits and the chair in
    // the lower 32. With kExpressions at 11 the valid indexes are 0 to 10, so 10 is the last that
    // plays and 11 the first that is dropped.
    NotifyCenter::Post(Figures::kExpression, BoxArgument<int64_t>((int64_t(10) << 32) | kFigureOwn).Get());
    EXPECT_EQ(Played(panel->OwnAnimatorA.Get()), (std::vector<std::string>{"expression_10"}));
    NotifyCenter::Post(Figures::kExpression, BoxArgument<int64_t>((int64_t(11) << 32) | kFigureOwn).Get());
    EXPECT_TRUE(Played(panel->OwnAnimatorA.Get()).empty());
}

TEST_F(SeatFiguresPanelTest, TheClockWarningsReactOnADrawnSeatTheLastShowsTheProp)
{
    NotifyCenter::Post(Notice::TableStarted);
    g_Played.clear();
    // The prop is a scene reference and not found by name, so the case makes one and assigns it.
    // It is hidden first, so that only the panel can have shown it.
    KolviEngine::GameObject* prop = Child(root, "Prop");
    prop->SetActive(false);
    panel->OwnProp = prop->get_transform();
    g_Draw = 2; // chair 2's clock: chair 1, the own seat, reacts
    for (const int32_t left : {15, 7, 3})
        NotifyCenter::Post(TurnClockPanel::kWarning, RecordNotice::Of(ClockWarningInfo{2, left}).Get());
    // The warnings are sent in the order of kClockStates, so the recorded list must equal that
    // array, one state per warning.
    EXPECT_EQ(Played(panel->OwnAnimatorA.Get()), (std::vector<std::string>(Figures::kClockStates.begin(), Figures::kClockStates.end())));
    EXPECT_TRUE(prop->get_activeSelf());
    // Three warnings leave a single effect notice, and it carries the reacting chair 1, not chair
    // 2 whose clock is running.
    EXPECT_EQ(Testing::g_Heard, (std::vector<std::string>{"Effects:SeatFigureEffectA=1"}));
}

// The round's end clears all three seats' cards, then the figures wait again with no backs.
TEST_F(SeatFiguresPanelTest, TheRoundsEndSendsEveryFigureBackToWaitingWithNoBacks)
{
    NotifyCenter::Post(Notice::TableStarted);
    logic.CardCounts = {10, 10, 10};
    // Each chair throws one of its 10 cards, so all three seats have backs on show, 9 held and 1
    // thrown, for the reset to remove.
    for (int32_t chair = 0; chair < 3; ++chair)
        PostHand(chair, {0x03});
    g_Played.clear();
    NotifyCenter::Post(Notice::ResetRelayB);
    EXPECT_EQ(Played(panel->Seat0AnimatorA.Get()), (std::vector<std::string>{Figures::kWaiting[0]}));
    EXPECT_EQ(Played(panel->Seat1AnimatorB.Get()), (std::vector<std::string>{Figures::kWaiting[1]}));
    EXPECT_EQ(Played(panel->OwnAnimatorA.Get()), (std::vector<std::string>{Figures::kWaiting[2]}));
    // Starts at 3 to skip the played-card slots. The rest are the backs of both figures of each
    // seat, the hidden figures included.
    for (size_t row = 3; row < Figures::kRowPrefixes.size(); ++row)
        EXPECT_EQ(Shown(panel->RowAt(row)), 0);
}

// The played cards from a game bundle the content writer wrote, one prefab per card byte.
class SeatFiguresPlacementTest : public GameCore::BundleEngineTest
{
protected:
    SeatFiguresPlacementTest()
    {
        // Cards are cloned from real prefabs and really removed here, so these two calls go to the
        // engine's own implementations.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        GameCore::ResourceLoader::get_Instance().SetGameId(kLandlordGame);
        const sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_UserId(201);
        // There is no seated room in this fixture; the user's chair supplies the own chair that
        // view seats are counted from.
        me->set_ChairId(uint8_t(kFigureOwn));
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        root = KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8("Figures")));
        for (const char* name : {"Played0", "Played1", "PlayedOwn"})
        {
            const sr::Ref<KolviEngine::GameObject> container = NewChild(root.Get(), name);
            for (size_t i = 0; i < Figures::kRow; ++i)
            {
                const sr::Ref<KolviEngine::GameObject> slot = NewChild(container.Get(), "Slot" + std::to_string(i));
                // Gives each slot its own place, so a card on the wrong slot or seat fails the
                // position check. The seventh letter of the name picks the height: '0' gives 100,
                // '1' gives 200 and the 'O' of "PlayedOwn" gives 0. Slot 2 of "Played1" lies at
                // (20, 200, 0).
                slot->get_transform()->set_localPosition({float(i) * 10, float(name[6] == 'O' ? 0 : name[6] - '0' + 1) * 100, 0});
                // Differs from a new transform's scale of 1, so the scale check can tell that the
                // slot's size was applied to the card.
                slot->get_transform()->set_localScale({0.5f, 0.5f, 1});
            }
        }
        panel = root->AddComponent<Figures>();
    }
    // The loader, the user and the card logic are shared instances that outlive the fixture, so
    // each is put back to an empty or fresh state for the next test.
    ~SeatFiguresPlacementTest() override
    {
        GameCore::ResourceLoader::get_Instance().ClearCaches();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        CardLogic::StoreInstance(std::make_unique<CardLogic>());
    }
    static sr::Ref<KolviEngine::GameObject> NewChild(KolviEngine::GameObject* parent, const std::string& name)
    {
        const sr::Ref<KolviEngine::GameObject> child = KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8(name)));
        // With false the child keeps its local values and is not adjusted to hold its world
        // position.
        child->get_transform()->SetParent(parent->get_transform().Get(), false);
        return child;
    }
    static std::string PrefabName(uint8_t card)
    {
        // The byte is written in decimal: 0x14 gives "played_card_20". The folder part is cut off
        // because the bundle lists the prefab by its bare name.
        const std::string path = Figures::kCardPrefabPrefix + std::to_string(card);
        return path.substr(path.rfind('/') + 1);
    }
    // Must run before Place, since the cards come from this bundle. The manifest has to know the
    // bundle before it is loaded, and loading takes frames, so the helper runs them until the
    // loader reports it. A failed assertion here leaves this helper, not the calling test.
    void LoadCards(const std::vector<uint8_t>& cards)
    {
        const std::string bundle = GameCore::ResourceLoader::get_Instance().GetGameBundleName(0);
        LoadManifest({{bundle, {}}});
        BundleDescription description;
        for (const uint8_t card : cards)
        {
            const std::string name = PrefabName(card);
            // Bundles list their asset paths in lower case.
            std::string path = "assets/prefabs/" + name + ".prefab";
            std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            description.prefabs.push_back({path, name});
        }
        StoreBundle(bundle, description);
        loader->LoadBundle(bundle);
        ASSERT_TRUE(RunFramesUntil([&] { return loader->IsLoaded(bundle); }));
    }
    // Calls the placement directly, without a notice, so no figure, animator or row of backs has
    // to exist in this fixture.
    void Place(int32_t chair, const std::vector<uint8_t>& cards)
    {
        PlayInfo hand{};
        hand.Chair = uint8_t(chair);
        hand.Count = uint8_t(cards.size());
        std::copy(cards.begin(), cards.end(), hand.Cards);
        panel->StartPlacement(hand);
    }
    // The played cards under a seat's container, in child order.
    std::vector<KolviEngine::Transform*> PlacedUnder(const char* container)
    {
        // Slots and cards are siblings in one container, so the name is what separates them. Child
        // order is the order of placing, which lets the cases match card k with slot k.
        const sr::Ref<KolviEngine::Transform> parent = root->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(container)));
        std::vector<KolviEngine::Transform*> placed;
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            if (const sr::Ref<KolviEngine::Transform> child = parent->GetChild(i);
                GameCore::Utf8(child->get_name().Get()) == Figures::kPlayedCardName)
                placed.push_back(child.Get());
        return placed;
    }
    int32_t ChildCount(const char* container)
    {
        return root->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(container)))->get_childCount();
    }
    static constexpr int32_t kLandlordGame = 104;

    sr::Ref<KolviEngine::GameObject> root;
    sr::Ref<Figures> panel;
};

// Own chair 1: its cards go to the own slots, chair 2's to seat 0's, chair 0's to seat 1's; each
// card lies on its slot and the cards show the next frame.
TEST_F(SeatFiguresPlacementTest, EachChairsHandLiesOnItsSeatsSlotsFromTheNextFrame)
{
    LoadCards({0x03, 0x14, 0x4E});
    const std::pair<int32_t, const char*> seats[] = {{kFigureOwn, "PlayedOwn"}, {2, "Played0"}, {0, "Played1"}};
    for (const auto& [chair, container] : seats)
    {
        Place(chair, {0x03, 0x14, 0x4E});
        // StartPlacement returns before any card is made; the cards come from a coroutine that
        // needs a frame.
        EXPECT_TRUE(PlacedUnder(container).empty()) << "not before the next frame";
        RunFrame();
        RunFrame();
        const std::vector<KolviEngine::Transform*> placed = PlacedUnder(container);
        ASSERT_EQ(placed.size(), 3u) << container;
        for (size_t k = 0; k < placed.size(); ++k)
        {
            // The slot is looked up through the same seat mapping the panel uses, while the
            // container's name is written out, so a wrong mapping shows as cards missing from the
            // named container.
            const sr::Ref<KolviEngine::Transform> slot = panel->PlayedSlots(CardLogic::get_Instance().ViewSeat(chair))[k];
            GameCore::ExpectNearVector(placed[k]->get_position(), slot->get_position());
            GameCore::ExpectNearVector(placed[k]->get_localScale(), slot->get_localScale());
            EXPECT_TRUE(placed[k]->get_gameObject()->get_activeSelf());
        }
    }
}

TEST_F(SeatFiguresPlacementTest, ATwentyCardHandFillsEverySlotAndAPassPlacesNothing)
{
    // Thirteen bytes from 0x01 to 0x0D and seven from 0x11 to 0x17 make 20 different cards,
    // exactly kRow, so the last card lands on the last slot.
    std::vector<uint8_t> cards;
    for (uint8_t face = 1; face <= 13; ++face)
        cards.push_back(face);
    for (uint8_t face = 1; face <= 7; ++face)
        cards.push_back(uint8_t(0x10 | face));
    LoadCards(cards);
    Place(2, {});
    RunFrame();
    RunFrame();
    EXPECT_TRUE(PlacedUnder("Played0").empty());
    Place(2, cards);
    RunFrame();
    RunFrame();
    const std::vector<KolviEngine::Transform*> placed = PlacedUnder("Played0");
    ASSERT_EQ(placed.size(), 20u);
    EXPECT_EQ(panel->PlacedCount, 20);
    for (size_t k = 0; k < placed.size(); ++k)
        GameCore::ExpectNearVector(placed[k]->get_position(), panel->PlayedSlots(0)[k]->get_position());
}

// Clearing takes only the played cards of the one seat; its slots and any other child stay.
TEST_F(SeatFiguresPlacementTest, ClearingASeatRemovesOnlyItsPlayedCards)
{
    LoadCards({0x05, 0x06});
    NewChild(root->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8("Played0")))->get_gameObject().Get(), "Glow");
    Place(2, {0x05, 0x06});
    // Started before the first hand's frame has run: the two seats' placements must not cancel
    // each other.
    Place(0, {0x05});
    RunFrame();
    RunFrame();
    ASSERT_EQ(PlacedUnder("Played0").size(), 2u);
    panel->ClearSeatCards(2);
    RunFrame();
    EXPECT_TRUE(PlacedUnder("Played0").empty());
    // 20 slots and the added child make 21, so neither a slot nor the stranger was taken along
    // with the two cards.
    EXPECT_EQ(ChildCount("Played0"), int32_t(Figures::kRow) + 1) << "the slots and the other child stay";
    EXPECT_EQ(PlacedUnder("Played1").size(), 1u);
}

// A card without its prefab is the loader's line; the hand's other cards still lie down.
TEST_F(SeatFiguresPlacementTest, ACardWithoutItsPrefabIsOneLineAndTheRestOfTheHandIsPlaced)
{
    LoadCards({0x07});
    // The card without a prefab comes first, so the loop has to go on past the failure to reach
    // the one that exists.
    Place(kFigureOwn, {0x08, 0x07});
    RunFrame();
    RunFrame();
    EXPECT_EQ(m_Log.CountMessage(std::string(TableAssetLoader::kMissingPrefabPrefix) + PrefabName(0x08)), 1u);
    const std::vector<KolviEngine::Transform*> placed = PlacedUnder("PlayedOwn");
    ASSERT_EQ(placed.size(), 1u);
    // The second card of the hand lies on slot 0: a card that could not be made uses up no slot
    // and leaves no gap.
    GameCore::ExpectNearVector(placed[0]->get_position(), panel->PlayedSlots(2)[0]->get_position());
}
} // namespace
} // namespace Landlord
