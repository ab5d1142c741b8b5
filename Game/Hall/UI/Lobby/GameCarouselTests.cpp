// The game carousel and its icons in the engine, on the carousel's own hierarchy (five slots,
// two arrows, the icons' parent) with icon prefabs built in code: the windows by entry count and
// stored selection, the turns by arrows and swipes with their wrap, and the icons' states, taps,
// downloads against the scripted content server and the road to the game's rooms.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/Lobby/GameCarouselTestFixture.h"
#include "Game/Hall/UI/Lobby/GameCarousel.h"
#include "Game/Hall/UI/Lobby/GameIcon.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/Http/URLConnection.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Game/Hall/Services/GameSession.h"
#include "Testing/PollUntil.h"
#include "UI/Controls/Slider.h"
#include "UI/Testing/FakeInput.h"

namespace GameHall::UI
{
namespace
{
using GameCore::BundlePaths;
using KolviEngine::GameObject;
using KolviEngine::Vector3;
using KolviEngine::UI::Testing::FakeInput;

// The entry list is a filter over the catalog: a game must be known to the hall and enabled in the
// device's version data. Filtered games leave no hole, so entryIndex counts 0, 1, 2 while the game
// ids are 1, 3, 4.
TEST_F(GameCarouselTest, TheEntriesAreTheEnabledGamesOfTheVersionDataInTheOrderOfTheGameList)
{
    AddGames(4, {2});
    // A game of the hall that the device's version data does not list.
    GameCore::GameEntryRecord record{};
    record.gameId = 99;
    GameCore::GameCatalog::get_Instance()->AddGame(GameCore::GameInfo::FromRecord(record));
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    ASSERT_EQ(carousel->Entries().size(), 3u);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The index is the position in the filtered list, not the game id. The stored selection
        // and the window orders in the other tests use this index, so game 3 is entry 1 here.
        EXPECT_EQ(carousel->Entries()[size_t(i)].entryIndex, i);
        EXPECT_EQ(carousel->Entries()[size_t(i)].game->get_GameId(), std::vector<int32_t>({1, 3, 4})[size_t(i)]);
    }
    EXPECT_EQ(carousel->SlotPoses().size(), 5u);
    EXPECT_EQ(carousel->SlotPoses()[3].number, 3) << "the number after the separator of the slot's name";
}

TEST_F(GameCarouselTest, OneEntryStandsOnTheCentrePoseAndNeitherSwipesNorArrowsTurnIt)
{
    AddGames(1);
    const sr::Ref<GameCarousel> carousel = MakeCarousel(GameCarousel::kSwipeScale);
    // The first frame fills the slots. Tests that start with a turn also call SettleMoves, because
    // arrows, swipes and taps are dropped while an icon moves.
    RunFrames(1);
    ASSERT_EQ(Shown(*carousel), std::vector<int32_t>({0}));
    EXPECT_EQ(carousel->CentreIndex, 0);
    ExpectAt(*carousel->Icons()[0], kSlotPositions[2], 1.0f);
    EXPECT_FALSE(carousel->CanRotate());
    // The 200 units are well past the swipe threshold of fifty, so it is the single entry that
    // holds the icon still, not a swipe that is too short.
    Swipe(300, 500);
    Click(right.Get());
    Click(left.Get());
    RunFrames(2);
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({0}));
    EXPECT_FALSE(carousel->Icons()[0]->Moving);
    EXPECT_EQ(templates->GetComponent<KolviEngine::Transform>()->get_childCount(), 1);
}

TEST_F(GameCarouselTest, ThreeEntriesWithTheStoredSelectionTwoTurnEntryTwoToTheCentreAndEntryZeroEntersFromTheRight)
{
    AddGames(3);
    // The selection is stored before the carousel is made, because it decides the opening window
    // and how far the icons must turn after it.
    StoreSelection(2);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    // The window is entries 0, 1, 2 on poses 1 to 3; one step left is under way after the first
    // frame: a fifth of every move is done.
    RunFrames(1);
    // Icons() already has the final order while the icons are still on their way. Entry 0 leaves
    // on the left and enters again on the right, so the order goes from 0, 1, 2 to 1, 2, 0 in the
    // first frame.
    ASSERT_EQ(Shown(*carousel), std::vector<int32_t>({1, 2, 0}));
    EXPECT_EQ(carousel->CentreIndex, 1);
    // Position and scale both run linearly. One frame of 0.05 s out of 0.25 s is the part 0.2, so
    // the scales are 1.0 - 0.04 = 0.96 for the icon leaving the centre, 0.84 for the one reaching
    // it and 0.16 for the one that grows from nothing.
    auto along = [](const Vector3& from, const Vector3& to, float part) { return from + (to - from) * part; };
    const Vector3 entering = GameCarousel::kEnterRight;
    ExpectAt(*IconOfEntry(*carousel, 1), along(kSlotPositions[2], kSlotPositions[1], 0.2f), 1.0f - 0.2f * 0.2f);
    ExpectAt(*IconOfEntry(*carousel, 2), along(kSlotPositions[3], kSlotPositions[2], 0.2f), 0.8f + 0.2f * 0.2f);
    ExpectAt(*IconOfEntry(*carousel, 0), along(entering, kSlotPositions[3], 0.2f), 0.8f * 0.2f);
    EXPECT_TRUE(carousel->IsAnyIconMoving());
    // The move lasts 0.25 s: five frames of 0.05 s.
    RunFrames(3);
    // Four frames make 0.2 s, so the move must still run here; the fifth frame reaches 0.25 s and
    // ends it exactly on the poses.
    EXPECT_TRUE(IconOfEntry(*carousel, 0)->Moving);
    RunFrames(1);
    EXPECT_FALSE(carousel->IsAnyIconMoving());
    ExpectAt(*IconOfEntry(*carousel, 1), kSlotPositions[1], 0.8f);
    ExpectAt(*IconOfEntry(*carousel, 2), kSlotPositions[2], 1.0f);
    ExpectAt(*IconOfEntry(*carousel, 0), kSlotPositions[3], 0.8f);
    // The centre icon is drawn last, the icon that left is gone.
    KolviEngine::Transform* container = carousel->CentreIcon()->get_transform()->get_parent().Get();
    // Entry 0 is on both sides during the turn, once leaving and once entering. Three children
    // prove that the leaving copy was destroyed and not just dropped from Icons().
    EXPECT_EQ(container->get_childCount(), 3);
    // The name carries the entry index: the centre shows entry 2, which is game 3.
    EXPECT_EQ(container->GetChild(2)->get_gameObject()->get_name()->ToUtf8(), "Icon2");
}

TEST_F(GameCarouselTest, SixEntriesShowFiveIconsAndTheStepsWrapAroundTheEndOfTheListBothWays)
{
    AddGames(6);
    // Entry 5 starts in the last slot of the window 1 to 5, two places right of the centre, so the
    // carousel must take two steps by itself: 2, 3, 4, 5, 0 and then 3, 4, 5, 0, 1.
    StoreSelection(5);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    SettleMoves();
    // Entries 1 to 5 were shown; entry 5 turned to the centre from the last slot.
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({3, 4, 5, 0, 1}));
    EXPECT_EQ(carousel->CentreIndex, 2);
    // The right arrow moves the window one entry forward, and the index after 5 is 0 again.
    Click(right.Get());
    SettleMoves();
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({4, 5, 0, 1, 2}));
    // Each click needs its own SettleMoves, since a click during a move is dropped. The three
    // steps back give 3, 4, 5, 0, 1, then 2, 3, 4, 5, 0, then 1, 2, 3, 4, 5.
    Click(left.Get());
    SettleMoves();
    Click(left.Get());
    SettleMoves();
    Click(left.Get());
    SettleMoves();
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({1, 2, 3, 4, 5}));
    for (int32_t slot = 0; slot < 5; ++slot)
        ExpectAt(*carousel->Icons()[size_t(slot)], kSlotPositions[slot], kSlotScales[slot]);
    // After six steps in both directions the container holds just the five visible icons, so no
    // step leaves an old icon behind.
    EXPECT_EQ(carousel->CentreIcon()->get_transform()->get_parent()->get_childCount(), 5);
}

TEST_F(GameCarouselTest, AStoredSelectionBeyondTheListShowsTheLastWindowAndTurnsNone)
{
    AddGames(2);
    // Only the indices 0 and 1 exist. The value 7 is not wrapped or turned to: the window ends
    // with the last entry, which stands on the centre pose from the first frame.
    StoreSelection(7);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({0, 1}));
    EXPECT_FALSE(carousel->IsAnyIconMoving());
    ExpectAt(*carousel->Icons()[0], kSlotPositions[1], 0.8f);
    ExpectAt(*carousel->Icons()[1], kSlotPositions[2], 1.0f);
}

TEST_F(GameCarouselTest, ANegativeStoredSelectionCountsAsTheFirstGame)
{
    AddGames(6);
    StoreSelection(-3);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    SettleMoves();
    // The value -3 becomes 0 and is not wrapped to entry 3. Entry 0 then stands in the centre with
    // the end of the list, 4 and 5, on its left.
    EXPECT_EQ(carousel->SelectedIndex, 0);
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({4, 5, 0, 1, 2}));
}

TEST_F(GameCarouselTest, AnEmptyCarouselStaysEmptyWithoutError)
{
    std::vector<std::string> errors;
    // SetLogSink hands back the sink it replaces. The lambda refers to the local error list, so
    // the old sink must be put back before that list goes out of scope.
    const GamePlatform::LogSink previous = GamePlatform::SetLogSink([&errors](GamePlatform::LogLevel level, std::string_view, std::string_view text) {
        if (level == GamePlatform::LogLevel::Error)
            errors.emplace_back(text);
    });
    const sr::Ref<GameCarousel> carousel = MakeCarousel(GameCarousel::kSwipeScale);
    RunFrames(1);
    // An arrow, a swipe and a refresh each run against an empty icon list, where any index or
    // remainder taken from the entry count would have nothing to work on.
    Click(right.Get());
    Swipe(200, 500);
    carousel->Refresh();
    RunFrames(1);
    GamePlatform::SetLogSink(previous);
    EXPECT_TRUE(carousel->Icons().empty());
    EXPECT_EQ(TransformOf(carousel->get_gameObject().Get())->GetChild(0)->get_childCount(), 0);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(GameCarouselTest, AReloadWithoutPreloadGamesLeavesNoIcon)
{
    AddGames(3);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    SettleMoves();
    ASSERT_EQ(carousel->Icons().size(), 3u);
    // The catalog still has its three games; only the enabled list of the version data is emptied.
    // That alone must be enough to clear the entries and the icons on the next reload.
    loader->LocalVersions->SetEnabledGames({});
    carousel->Reload();
    carousel->Refresh();
    RunFrames(1);
    EXPECT_TRUE(carousel->Entries().empty());
    EXPECT_TRUE(carousel->Icons().empty());
    EXPECT_EQ(TransformOf(carousel->get_gameObject().Get())->GetChild(0)->get_childCount(), 0);
}

TEST_F(GameCarouselTest, ASwipeTurnsPastFiftyUnitsAfterScalingAndNotWhileAPopupIsOpenOrAnIconMoves)
{
    AddGames(3);
    // At this scale a local unit times 0.002 is one screen unit.
    const sr::Ref<GameCarousel> carousel = MakeCarousel(GameCarousel::kSwipeScale);
    RunFrames(1);
    SettleMoves();
    // Without a stored selection entry 0 takes the centre, and its neighbours come from both ends
    // of the list.
    ASSERT_EQ(Shown(*carousel), std::vector<int32_t>({2, 0, 1}));
    // The cases build on each other, each starting from the order the one before left. A move of
    // 40 is too short, -51 steps forward, +51 steps back, +120 under a popup is dropped, and -120
    // still makes a single step.
    const struct
    {
        float from, to;
        bool popupOpen;
        std::vector<int32_t> shown;
    } cases[] = {
        {300, 340, false, {2, 0, 1}},
        {300, 249, false, {0, 1, 2}},
        {300, 351, false, {2, 0, 1}},
        {300, 420, true, {2, 0, 1}},
        {420, 300, false, {0, 1, 2}},
    };
    for (const auto& swipe : cases)
    {
        // The flag is static and shared by the whole hall, so it is up only during the swipe and
        // lowered again before the icons settle.
        GameHall::HallView::PopupOpen = swipe.popupOpen;
        Swipe(swipe.from, swipe.to);
        GameHall::HallView::PopupOpen = false;
        SettleMoves();
        EXPECT_EQ(Shown(*carousel), swipe.shown) << swipe.from << " to " << swipe.to;
    }
    // A swipe while the icons still move is dropped.
    Swipe(300, 420);
    // This shows that the first swipe was taken, so the next one really arrives during a move. If
    // both counted, the order would end as 1, 2, 0.
    EXPECT_TRUE(carousel->IsAnyIconMoving());
    Swipe(300, 420);
    SettleMoves();
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({2, 0, 1}));
}

TEST_F(GameCarouselTest, TheArrowsStepOnlyWhenTheCarouselCanRotate)
{
    AddGames(4);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    SettleMoves();
    ASSERT_EQ(Shown(*carousel), std::vector<int32_t>({3, 0, 1, 2}));
    Click(right.Get());
    // A second step during the move would move the same icons twice.
    Click(right.Get());
    SettleMoves();
    // One step from 3, 0, 1, 2 gives 0, 1, 2, 3. Had the second click counted, the result would be
    // 1, 2, 3, 0.
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({0, 1, 2, 3}));
    // RotationAllowed is a lock apart from the movement check: the icons are at rest here and the
    // arrow is still refused. The icons' prompts and downloads use the same flag to hold the
    // carousel.
    carousel->RotationAllowed = false;
    Click(left.Get());
    SettleMoves();
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({0, 1, 2, 3}));
    carousel->RotationAllowed = true;
    Click(left.Get());
    SettleMoves();
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({3, 0, 1, 2}));
}

TEST_F(GameCarouselTest, AMissingIconPrefabIsLoggedAndLeavesItsSlotEmpty)
{
    AddGames(3);
    // The product's source: no main bundle is loaded.
    GameCarousel::IconPrefabs() = previousSource;
    std::vector<std::string> errors;
    const GamePlatform::LogSink previous = GamePlatform::SetLogSink([&errors](GamePlatform::LogLevel level, std::string_view, std::string_view text) {
        if (level == GamePlatform::LogLevel::Error)
            errors.emplace_back(text);
    });
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    GamePlatform::SetLogSink(previous);
    // Shown gives -1 for a slot without an icon. The three slots stay in the list, so the slot
    // indices keep their meaning when a prefab cannot be had.
    EXPECT_EQ(Shown(*carousel), std::vector<int32_t>({-1, -1, -1}));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("GameIcon1"), std::string::npos) << errors.front();
}

TEST_F(GameCarouselTest, TheChosenGameIsStoredInThePreferences)
{
    AddGames(2);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    carousel->SetSelectedIndex(1);
    // The stored number is the entry index, so 1 stands for game 2. Both at() and get() throw if
    // the key is absent or holds another type, which fails the test as well.
    EXPECT_EQ(std::get<int32_t>(GamePlatform::PreferencesDouble::Entries().at("SelectedGameIndex")), 1);
}

TEST_F(GameCarouselTest, ASideTapOnlyTurnsAndASecondTapOnTheNowCentreIconChoosesTheGame)
{
    AddGames(3);
    // All bundles are on the device, so a tap on the centre icon can go straight to choosing the
    // game and no download question gets in the way.
    for (int32_t id = 1; id <= 3; ++id)
        StoreGame(id);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    int chosen = 0;
    carousel->OnGameChosen = [&chosen](GameIcon&) { ++chosen; };
    RunFrames(1);
    SettleMoves();
    ASSERT_EQ(Shown(*carousel), std::vector<int32_t>({2, 0, 1}));
    // The reference is kept across the turn to show that the same icon object travels to the
    // centre and is not replaced by a new one.
    const sr::Ref<GameIcon> side = IconOfEntry(*carousel, 1);
    side->OnPointerClick(side->get_gameObject());
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(Box()->IsShown());
    SettleMoves();
    EXPECT_EQ(carousel->CentreIcon(), side);
    EXPECT_TRUE(side->IsReadyShown());
    EXPECT_FALSE(side->IsGreyed());
    // The selection is stored only when the game is chosen.
    EXPECT_EQ(GamePlatform::PreferencesDouble::Entries().count("SelectedGameIndex"), 0u);
    side->OnPointerClick(side->get_gameObject());
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(std::get<int32_t>(GamePlatform::PreferencesDouble::Entries().at("SelectedGameIndex")), 1);
    // A tap during a move does nothing.
    Click(right.Get());
    // The right arrow has just started a turn, so the tap meets moving icons and the count of
    // chosen games must stay at 1.
    const sr::Ref<GameIcon> centre = carousel->CentreIcon();
    centre->OnPointerClick(centre->get_gameObject());
    EXPECT_EQ(chosen, 1);
}

TEST_F(GameCarouselTest, MissingBundlesOffWifiAskWithTheWarningAndCancelLetsTheCarouselTurnAgain)
{
    AddGames(2);
    // Only game 2 is stored. Game 1, in the centre, lacks its bundles and is therefore greyed and
    // has to ask before it downloads.
    StoreGame(2);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    SettleMoves();
    const sr::Ref<GameIcon> centre = carousel->CentreIcon();
    ASSERT_EQ(centre->GameId, 1);
    EXPECT_TRUE(centre->IsGreyed());
    EXPECT_FALSE(centre->IsReadyShown());
    // Each icon greys its own copies of the images' material: the stored game beside it stays plain.
    EXPECT_FALSE(carousel->Icons()[0]->IsGreyed());
    environment.reachability = 1;
    centre->OnClick();
    EXPECT_TRUE(Box()->IsShown());
    EXPECT_EQ(BoxText(), std::string(GameIcon::kWifiWarning) + "是否下载游戏“Game1”？");
    // The open question locks the carousel, so the icon being asked about cannot be turned away.
    // Each way out of the box has to release this lock.
    EXPECT_FALSE(carousel->RotationAllowed);
    EXPECT_FALSE(carousel->CanRotate());
    Click(Box()->cancelButton.Get());
    EXPECT_TRUE(carousel->RotationAllowed);
    // Cancel releases the lock without starting a download, so the bundles are still missing and
    // the icon stays grey.
    EXPECT_TRUE(centre->IsGreyed());
    // On the local network the question comes alone.
    environment.reachability = 2;
    centre->OnClick();
    EXPECT_EQ(BoxText(), "是否下载游戏“Game1”？");
}

TEST_F(GameCarouselTest, AnIconGoneWhileItsPromptIsOpenStillUnlocksTheCarouselOnOk)
{
    AddGames(3);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    SettleMoves();
    carousel->CentreIcon()->OnClick();
    ASSERT_FALSE(carousel->RotationAllowed);
    // The reload replaces the icons while the box still holds the answer handlers of the old one.
    // The lock belongs to the carousel, so the handler must release it even when its icon is gone;
    // otherwise no arrow or swipe would work again.
    carousel->Reload();
    carousel->Refresh();
    RunFrames(1);
    Click(Box()->okButton.Get());
    EXPECT_TRUE(carousel->RotationAllowed);
    // With the icon gone OK starts no download, so the flag that makes other taps answer with a
    // tip must stay down.
    EXPECT_FALSE(carousel->Downloading);
}

TEST_F(GameCarouselTest, AGameMissingFromTheVersionDataGetsTheFiveSecondTipAndNothingElse)
{
    AddGames(2);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    SettleMoves();
    // The version data changed after the carousel was filled.
    GameCore::ManifestText text;
    // Only game 2 is listed now. The carousel is not reloaded, so its centre icon still stands for
    // game 1, which the new version data does not know.
    text.games = {{.id = 2, .enabled = true, .version = 2, .extras = 1}};
    loader->LocalVersions = std::make_shared<GameCore::VersionManager>();
    loader->LocalVersions->LoadXml(text.Text());
    // The index is built from the entries that LoadXml has read, so the two calls keep this order.
    loader->LocalVersions->BuildIndex();
    // The counter keeps running across tests, so the test compares it with its value before the
    // tap and not with a fixed number.
    const int tips = TipPanel::ShownCount();
    carousel->CentreIcon()->OnClick();
    EXPECT_EQ(TipPanel::ShownCount(), tips + 1);
    EXPECT_EQ(TipPanel::Current().text, GameIcon::kNotAvailableTip);
    EXPECT_FLOAT_EQ(TipPanel::Current().seconds, 5.0f);
    EXPECT_FALSE(Box()->IsShown());
    EXPECT_TRUE(carousel->RotationAllowed);
}

TEST_F(GameCarouselTest, AGameBundleDownloadedElsewhereRefreshesTheIcon)
{
    AddGames(1);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(2);
    const sr::Ref<GameIcon> icon = carousel->CentreIcon();
    ASSERT_TRUE(icon->IsGreyed());
    // The files appear without any event, and the icon keeps its grey state until something makes
    // it look again. That lets the events below show which of them cause a refresh.
    StoreGame(1);
    // Another game's own bundle's event changes nothing; any game's extra bundle's refreshes the icon.
    GameCore::BundleDownloadedEvent::Post(BundlePaths::GetBundlePath(2), true, false, "", nullptr, 0);
    // The frames give a wrong refresh time to happen; since the files are already there, it would
    // turn the icon plain and be noticed.
    RunFrames(2);
    EXPECT_TRUE(icon->IsGreyed());
    GameCore::BundleDownloadedEvent::Post("games/2/extra", true, false, "", nullptr, 0);
    RunFrames(2);
    EXPECT_FALSE(icon->IsGreyed());
    EXPECT_TRUE(icon->IsReadyShown());
}

TEST_F(GameCarouselTest, AGameWithoutExtraBundlesIsRefreshedByItsOwnBundlesEvents)
{
    // The last argument is the number of extra bundles. With none, no extra bundle's event can
    // ever arrive, so the game's own bundles have to trigger the refresh.
    AddGames(1, {}, 0);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(2);
    const sr::Ref<GameIcon> icon = carousel->CentreIcon();
    ASSERT_TRUE(icon->IsGreyed());
    // The background prefetch stores the game's bundles after the icon's first refresh; the last
    // one's event is of its own game's kinds, none an extra bundle.
    StoreGame(1);
    ASSERT_TRUE(loader->GetGameBundles(1).empty());
    GameCore::BundleDownloadedEvent::Post(BundlePaths::GetBundlePathC(1), true, false, "", nullptr, 0);
    RunFrames(2);
    EXPECT_FALSE(icon->IsGreyed());
    EXPECT_TRUE(icon->IsReadyShown());
}

TEST_F(GameCarouselTest, TheProgressLabelTruncatesTheFraction)
{
    AddGames(1);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    const sr::Ref<GameIcon> icon = carousel->CentreIcon();
    // The value 0.999 gives 99.9 and is cut to 99%, so the label reaches 100% only when the
    // download is complete. The slider keeps the exact fraction.
    for (const auto& [fraction, label] : std::vector<std::pair<float, std::string>>{{0.999f, "99%"}, {0.0f, "0%"}, {0.5f, "50%"}, {1.0f, "100%"}})
    {
        icon->ShowProgress(fraction);
        EXPECT_EQ(icon->PercentText(), label);
        EXPECT_FLOAT_EQ(icon->ProgressValue(), fraction);
    }
}
} // namespace
} // namespace GameHall::UI

namespace GameHall::UI
{
namespace
{
// The downloads of an icon against the scripted content server.
class GameIconDownloadTest : public GameCarouselTest
{
protected:
    // The prefetcher member is created before this body runs, so it can be installed here. The
    // short retry pause is a static setting and keeps failing downloads from slowing the tests.
    GameIconDownloadTest()
    {
        GameCore::BundlePrefetcher::Install(prefetcher);
        GameCore::BundleDownload::RetryPauseMs = 10;
    }
    // The order matters: first both sources of downloads are stopped, then the main thread queue
    // is pumped until none is in progress, and only then are the shared settings put back. The
    // peer is a member and is destroyed after this body, so the server is still there while the
    // downloads end.
    ~GameIconDownloadTest() override
    {
        prefetcher->Stop();
        GameCore::BundleDownloader::StopAll();
        PollUntil([] { return GameCore::BundleDownloader::InProgressCount() == 0; },
                  [] { GamePlatform::MainThreadDispatcher::Shared().Pump(); }, std::chrono::seconds(30));
        GameCore::BundlePrefetcher::Install(nullptr);
        GameCore::BundleDownload::RetryPauseMs = 1000;
    }
    static std::string PathOf(const std::string& name) { return "/content/ios/" + name; }
    // Serves each bundle of game 1, the failing ones with a 404.
    void StartPeer(const std::vector<std::string>& failing = {})
    {
        // The text grows as a JSON object whose closing brace is added when the file is written.
        // The size test sets a comma before every route but the first, as the string then holds
        // more than its opening brace.
        std::string routes = "{";
        for (const std::string& name : {BundlePaths::GetBundlePathC(1), BundlePaths::GetBundlePath(1),
                                        BundlePaths::GetBundlePathB(1), std::string("games/1/extra")})
        {
            const bool fails = std::find(failing.begin(), failing.end(), name) != failing.end();
            routes += std::string(routes.size() > 1 ? ", " : "") + "\"" + PathOf(name) + "\": {\"size\": 2000" +
                      (fails ? ", \"faults\": [{\"status\": 404}]" : "") + "}";
        }
        const std::string script = (environment.Root() / "peer.json").string();
        GameCore::ContentTestEnvironment::WriteFile(script, "{\"paths\": " + routes + "}}");
        peer = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_CONTENT_PEER, std::vector<std::string>{script});
        // ASSERT_NE returns only from this helper, which is why it has no return value. The port
        // is known only once the peer runs, so the server address is set after it.
        ASSERT_NE(peer->Port(), 0);
        environment.SetServer(peer->Url(""));
    }
    // Both steps are needed in each round: the pump runs work queued for the main thread, and the
    // frame lets the carousel and its icons react to it. The result is false if the condition is
    // not met within 60 s.
    bool RunUntil(const std::function<bool()>& condition)
    {
        return PollUntil(condition,
                         [this] {
                             GamePlatform::MainThreadDispatcher::Shared().Pump();
                             RunFrames(1);
                         },
                         std::chrono::seconds(60));
    }
    std::string PeerLog() const
    {
        std::optional<http::URLResponse> response;
        std::optional<http::URLError> error;
        http::URLRequest request;
        request.url = peer->Url("/log");
        const auto body = http::URLConnection::SendSynchronousRequest(request, response, error);
        // Without a body the log is empty, so every search in it fails and the test reports the
        // missing path.
        return body ? std::string(body->begin(), body->end()) : std::string();
    }

    std::shared_ptr<GameCore::BundlePrefetcher> prefetcher = GameCore::BundlePrefetcher::Create();
    std::unique_ptr<HttpTestPeer> peer;
};

TEST_F(GameIconDownloadTest, OkDownloadsTheThirdFirstAndSecondLocationsThenTheExtrasAndTheIconTurnsPlain)
{
    AddGames(1);
    StartPeer();
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    const sr::Ref<GameIcon> icon = carousel->CentreIcon();
    RunFrames(1);
    ASSERT_TRUE(icon->IsGreyed());
    icon->OnClick();
    ASSERT_TRUE(Box()->IsShown());
    Click(Box()->okButton.Get());
    EXPECT_TRUE(carousel->Downloading);
    EXPECT_FALSE(carousel->RotationAllowed);
    RunFrames(1);
    EXPECT_TRUE(icon->IsProgressShown());
    // A second game's tap while this one downloads only tells the player.
    icon->OnClick();
    EXPECT_EQ(TipPanel::Current().text, GameIcon::kDownloadRunningTip);
    ASSERT_TRUE(RunUntil([&] { return !carousel->Downloading; }));

    const std::string log = PeerLog();
    std::vector<size_t> order;
    for (const std::string& name : {BundlePaths::GetBundlePathC(1), BundlePaths::GetBundlePath(1),
                                    BundlePaths::GetBundlePathB(1), std::string("games/1/extra")})
    {
        // The quotes around the path keep it from matching inside a longer one. Only the first
        // place in the log counts, so a repeated request does not disturb the order.
        order.push_back(log.find("\"" + PathOf(name) + "\""));
        // A missing path gives npos, the largest value there is. In the last place it would still
        // pass as sorted, so each position is checked on its own.
        EXPECT_NE(order.back(), std::string::npos) << name << " in " << log;
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << log;
    EXPECT_TRUE(GameSession::get_Instance()->CheckGameBundles(1));
    EXPECT_FALSE(icon->IsGreyed());
    EXPECT_TRUE(icon->IsReadyShown());
    EXPECT_FALSE(icon->IsProgressShown());
    EXPECT_TRUE(carousel->RotationAllowed);
}

TEST_F(GameIconDownloadTest, AFailedBundleStopsTheDownloadAndShowsItsTextInABoxWithoutCancel)
{
    AddGames(1);
    // The extra bundle comes last, so the game's other three bundles are served normally and only
    // the final step fails.
    StartPeer({"games/1/extra"});
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(2);
    const sr::Ref<GameIcon> icon = carousel->CentreIcon();
    icon->OnClick();
    Click(Box()->okButton.Get());
    const std::string failure = "下载失败：games/1/extra";
    // The same box asked the download question before, so the wait checks the text too and cannot
    // take that question for the failure message.
    ASSERT_TRUE(RunUntil([&] { return Box()->IsShown() && BoxText() == failure; }));
    EXPECT_FALSE(carousel->Downloading);
    EXPECT_FALSE(Box()->cancelButton->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(carousel->RotationAllowed);
    // Three of four bundles have arrived, but a game counts as ready only when all are there, so
    // the icon is still grey.
    EXPECT_TRUE(icon->IsGreyed());
    EXPECT_FALSE(icon->IsProgressShown());
}

TEST_F(GameCarouselTest, AnUpdateCancelledKeepsTheIconGreyedAndTheCarouselTurning)
{
    AddGames(2);
    StoreGame(1);
    StoreGame(2);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    SettleMoves();
    const sr::Ref<GameIcon> icon = carousel->CentreIcon();
    ASSERT_FALSE(icon->IsGreyed());
    // The server has a newer interface bundle of the game.
    loader->RemoteVersions->SetEntry(BundlePaths::GetBundlePathC(icon->GameId), false, 3);
    icon->OnClick();
    EXPECT_TRUE(icon->UpdatePending);
    EXPECT_TRUE(icon->IsGreyed());
    EXPECT_EQ(BoxText(), GameIcon::kUpdateQuestion);
    Click(Box()->cancelButton.Get());
    EXPECT_TRUE(carousel->RotationAllowed);
    EXPECT_TRUE(icon->UpdatePending);
    // A refresh finds all bundles on the device, yet the pending update keeps the icon grey;
    // cancelling the question does not clear that flag.
    icon->RefreshState();
    EXPECT_TRUE(icon->IsGreyed());
}

TEST_F(GameCarouselTest, ARoomOfTheGameAlreadyListedNeedsNoRequestAndOpensTheRoomsAfterTheGamesFirstBundle)
{
    AddGames(1);
    StoreGame(1);
    GameCore::RoomRecord record{};
    record.gameId = 1;
    record.roomId = 501;
    // A room of game 1 is in the list before the tap, so the icon can skip the request together
    // with its waiting state and tip.
    GameCore::RoomList::get_Instance()->Update(GameCore::RoomInfo::FromRecord(record));
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    const sr::Ref<GameIcon> icon = carousel->CentreIcon();
    sr::Ref<GameCore::IRoomInfo> opened;
    GameIcon::OnRoomsReady() = [&opened](sr::Ref<GameCore::IRoomInfo> room) { opened = room; };
    const int tips = TipPanel::ShownCount();
    icon->EnterFromPopup();
    EXPECT_FALSE(icon->Entering);
    EXPECT_EQ(TipPanel::ShownCount(), tips) << "no waiting tip";
    EXPECT_EQ(opened, nullptr) << "the rooms open once the bundle load reports";
    // Without a manifest the loader reports the load after 3 s of frames.
    ASSERT_TRUE(PollUntil([&opened] { return opened != nullptr; },
                          [this] {
                              // The load is reported through frames, so time must be driven here:
                              // 3 s take about 60 frames of 0.05 s. The limit of 20 s is a bound
                              // on real time.
                              GamePlatform::MainThreadDispatcher::Shared().Pump();
                              RunFrames(1);
                          },
                          std::chrono::seconds(20)));
    EXPECT_EQ(opened->get_RoomId(), 501);
}

TEST_F(GameCarouselTest, NoRoomListWithinFiveSecondsEndsTheEntryWithATimeOutTip)
{
    AddGames(1);
    StoreGame(1);
    const sr::Ref<GameCarousel> carousel = MakeCarousel();
    RunFrames(1);
    const sr::Ref<GameIcon> icon = carousel->CentreIcon();
    // No room of the game is listed and nothing answers the request, so the icon stays in its
    // waiting state until its own time limit ends it.
    icon->EnterFromPopup();
    EXPECT_TRUE(icon->Entering);
    EXPECT_EQ(TipPanel::Current().text, GameIcon::kRoomListWaitTip);
    EXPECT_TRUE(TipPanel::Current().flag1) << "the busy icon";
    // The two runs stand on either side of the limit: at 4.5 s the entry must still wait, and at
    // 5.5 s it must have ended by itself.
    RunSeconds(4.5f);
    EXPECT_TRUE(icon->Entering);
    RunSeconds(1);
    EXPECT_FALSE(icon->Entering);
    EXPECT_EQ(TipPanel::Current().text, GameIcon::kRoomListTimeoutTip);
    EXPECT_FLOAT_EQ(TipPanel::Current().seconds, 3.0f);
}
} // namespace
} // namespace GameHall::UI
