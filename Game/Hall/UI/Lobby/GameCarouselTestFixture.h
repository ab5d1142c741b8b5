/*
 * Gives a carousel test its own services and puts the shared ones back afterwards. A test first
 * calls AddGames, and StoreGame or StoreSelection if it needs them, then MakeCarousel, because the
 * carousel reads its entries as it wakes. Frames then have to run before icons appear, as they are
 * created in Start. Swipe and SettleMoves drive the carousel, while Shown, IconOfEntry and
 * ExpectAt read its state.
 */
#pragma once
// Test support: the game carousel's hierarchy in the engine (five slots, two arrows, the icons'
// parent) over its own bus, bundle loader, version data, game list and preferences, with icon
// prefabs built in code.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Content/Hall/GameIconPrefabs.h"
#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/GameCarousel.h"
#include "Game/Hall/UI/Lobby/GameIcon.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Testing/PollUntil.h"
#include "UI/Controls/Slider.h"
#include "UI/Testing/FakeInput.h"

namespace GameHall::UI
{

// The slots as the written carousel prefab places them.
inline const KolviEngine::Vector3 kSlotPositions[] = {
    {-2 * HallContent::kCarouselSlotSpacing, 0, 0}, {-HallContent::kCarouselSlotSpacing, 0, 0}, {0, 0, 0},
    {HallContent::kCarouselSlotSpacing, 0, 0}, {2 * HallContent::kCarouselSlotSpacing, 0, 0}};
// A reference to an array of exactly five, so a content table of another length would not compile
// here.
inline constexpr const float (&kSlotScales)[5] = HallContent::kCarouselSlotScales;

class GameCarouselTest : public HallUiTest
{
protected:
    // The members below already exist when this body runs, which is why the bus and the loader can
    // be installed here.
    GameCarouselTest()
    {
        EngineRequests::Install();
        KolviEngine::UI::Testing::InstallFakeInput();
        // The icons are clones of their prefabs, destroyed when they leave.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
        GameCore::BundleLoader::Install(loader.Get());
        // The next get_Instance then makes an empty catalog, so no games of an earlier test are
        // listed.
        GamePlatform::Singleton<GameCore::GameCatalog>::ReleaseInstance();
        GameCore::RoomList::get_Instance()->Clear();
        BuildMessageLayer(boxLayer);
        // The prefab source is shared by all carousels. It is saved here because the lambda that
        // replaces it captures this fixture and must not outlive it.
        previousSource = GameCarousel::IconPrefabs();
        GameCarousel::IconPrefabs() = [this](const std::string& name, int32_t) -> sr::Ref<KolviEngine::GameObject> {
            const auto found = prefabs.find(name);
            return found == prefabs.end() ? nullptr : sr::Ref<KolviEngine::GameObject>(found->second);
        };
        // A flag left set would make the carousel's Update ignore the swipes.
        GameHall::HallView::PopupOpen = false;
    }
    // Takes the services down while the members still exist: they are destroyed after this body,
    // so the shared pointers to the bus and the loader have to be reset here.
    ~GameCarouselTest() override
    {
        // Downloads are stopped and waited for before the loader and the bus are taken away. The
        // wait pumps the main thread's queue, since a download may need it to finish, and gives up
        // after 30 s.
        GameCore::BundleDownloader::StopAll();
        PollUntil([] { return GameCore::BundleDownloader::InProgressCount() == 0; },
                  [] { GamePlatform::MainThreadDispatcher::Shared().Pump(); }, std::chrono::seconds(30));
        GameCarousel::IconPrefabs() = previousSource;
        GameIcon::OnRoomsReady() = nullptr;
        GameHall::HallView::PopupOpen = false;
        GameCore::RoomList::get_Instance()->Clear();
        GamePlatform::Singleton<GameCore::GameCatalog>::ReleaseInstance();
        GameCore::BundleLoader::Install(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    }

    // The hall's games 1 to count (kind 100 + id), each listed enabled in both copies of the
    // version data with one extra bundle, and its icon prefab.
    // Games 1 to count, each with `extras` extra bundles.
    void AddGames(int32_t count, std::vector<int32_t> disabled = {}, int32_t extras = 1)
    {
        // Meant for one call per test: a second one would add to the catalog but replace the
        // version data with that of its own games.
        GameCore::ManifestText text;
        for (int32_t id = 1; id <= count; ++id)
        {
            // A disabled game still gets its catalog record and its prefab, so leaving it out is
            // up to LoadEntries. With three games and the second disabled, games 1 and 3 become
            // entries 0 and 1.
            const bool enabled = std::find(disabled.begin(), disabled.end(), id) == disabled.end();
            text.games.push_back({.id = id, .enabled = enabled, .version = 2, .extras = extras});
            // Zeroed first, because the name is copied in without an end mark and the zeros behind
            // it serve as one.
            GameCore::GameEntryRecord record{};
            record.kindId = 100 + id;
            record.gameId = id;
            const std::string name = "Game" + std::to_string(id);
            std::copy(name.begin(), name.end(), record.gameName);
            GameCore::GameCatalog::get_Instance()->AddGame(GameCore::GameInfo::FromRecord(record));
            AddIconPrefab(id);
        }
        // The two sides are read from the same text and so agree, but they are separate objects:
        // marking a bundle downloaded in the local one leaves the remote one unchanged.
        for (auto* side : {&loader->LocalVersions, &loader->RemoteVersions})
        {
            *side = std::make_shared<GameCore::VersionManager>();
            (*side)->LoadXml(text.Text());
            (*side)->BuildIndex();
        }
    }
    // An icon: two images to grey, the ready marker and the progress slider with its label.
    void AddIconPrefab(int32_t gameId)
    {
        // Has to be put together just as CreateIcon does it, container name and then id, or the
        // lookup finds no prefab.
        const std::string name = std::string(Names::kCarouselContainer) + std::to_string(gameId);
        KolviEngine::GameObject* icon = NewRectObject(name.c_str(), templates);
        Place(icon, 0, 0, 200, 200);
        KolviEngine::GameObject* images = NewRectObject(Names::kIconImageGroup, icon);
        Part<KolviEngine::UI::Image>("Art", images, 200, 200);
        Part<KolviEngine::UI::Image>("Frame", images, 200, 200);
        Part<KolviEngine::UI::Image>(Names::kIconReadyMarker, icon, 40, 40);
        const sr::Ref<KolviEngine::UI::Slider> progress = Part<KolviEngine::UI::Slider>(Names::kIconProgress, icon, 180, 20);
        TextPart("Percent", progress->get_gameObject().Get());
        prefabs[name] = icon;
    }
    // Every bundle the icon checks and downloads is stored and recorded downloaded.
    void StoreGame(int32_t gameId)
    {
        // The extra bundles are asked of the loader's version data, so AddGames has to come first.
        std::vector<std::string> names = {GameCore::BundlePaths::GetBundlePathC(gameId), GameCore::BundlePaths::GetBundlePath(gameId),
                                          GameCore::BundlePaths::GetBundlePathB(gameId)};
        for (const std::string& extra : loader->GetGameBundles(gameId))
            names.push_back(extra);
        // A stored bundle is set up in two places, the file on disk and the downloaded mark in the
        // local version data.
        for (const std::string& name : names)
        {
            GameCore::ContentTestEnvironment::WriteFile(GameCore::BundlePaths::GetLocalPath(name), "stored");
            loader->LocalVersions->SetDownloaded(name, true);
        }
    }
    // Takes effect at the next Refresh, so it belongs before the first frames of a new carousel.
    static void StoreSelection(int32_t index) { GamePlatform::SettingsStore::GetInstance().SetInt(GameCarousel::kSelectedKey, index); }
    // The carousel's hierarchy under the canvas, woken: it reads the entries then.
    sr::Ref<GameCarousel> MakeCarousel(float scale = 1)
    {
        // The scale matters for swipes, which are measured in local units. On an unscaled canvas,
        // a 300 pixel swipe at scale 0.01 is 30000 units, or 60 after the factor, and passes the
        // threshold of 50; at scale 1 it gives 0.6 and does nothing.
        KolviEngine::GameObject* root = NewRectObject("Carousel", canvas);
        Place(root, 0, 0, 1440, 600);
        TransformOf(root)->set_localScale(KolviEngine::Vector3(scale, scale, scale));
        NewRectObject(Names::kCarouselContainer, root);
        left = Part<KolviEngine::UI::Button>(Names::kCarouselLeftArrow, root, 80, 80);
        right = Part<KolviEngine::UI::Button>(Names::kCarouselRightArrow, root, 80, 80);
        KolviEngine::GameObject* holder = NewRectObject(Names::kCarouselSlotHolder, root);
        // The names carry the same numbers the carousel looks for, so slot i gets the position and
        // scale at index i of the tables.
        for (int i = 0; i < 5; ++i)
        {
            const std::string name = Names::kCarouselSlotPrefix + std::to_string(i);
            KolviEngine::Transform* slot = TransformOf(NewRectObject(name.c_str(), holder));
            slot->set_localPosition(kSlotPositions[i]);
            slot->set_localScale(KolviEngine::Vector3(kSlotScales[i], kSlotScales[i], kSlotScales[i]));
        }
        // Added after the children, because the component looks for them as it wakes.
        return root->AddComponent<GameCarousel>();
    }
    // The entry index of each icon, left to right (-1 for a slot without one).
    static std::vector<int32_t> Shown(const GameCarousel& carousel)
    {
        // With five games and the first one selected this gives 3, 4, 0, 1, 2, as the selection is
        // turned to the centre.
        std::vector<int32_t> entries;
        for (const sr::Ref<GameIcon>& icon : carousel.Icons())
            entries.push_back(icon ? icon->Entry.entryIndex : -1);
        return entries;
    }
    static KolviEngine::Vector3 PositionOf(const GameIcon& icon) { return const_cast<GameIcon&>(icon).get_transform()->get_localPosition(); }
    static float ScaleOf(const GameIcon& icon) { return const_cast<GameIcon&>(icon).get_transform()->get_localScale().x; }
    static void ExpectAt(const GameIcon& icon, const KolviEngine::Vector3& position, float scale)
    {
        // Compares x, y and the x scale within small tolerances, as the values come out of a timed
        // move. The entry index in the message tells which icon is off.
        const KolviEngine::Vector3 at = PositionOf(icon);
        EXPECT_NEAR(at.x, position.x, 0.01f) << "entry " << icon.Entry.entryIndex;
        EXPECT_NEAR(at.y, position.y, 0.01f) << "entry " << icon.Entry.entryIndex;
        EXPECT_NEAR(ScaleOf(icon), scale, 0.001f) << "entry " << icon.Entry.entryIndex;
    }
    sr::Ref<GameIcon> IconOfEntry(const GameCarousel& carousel, int32_t entry)
    {
        // Slots whose icon could not be made are skipped; null means that the entry is not on
        // show.
        for (const sr::Ref<GameIcon>& icon : carousel.Icons())
            if (icon && icon->Entry.entryIndex == entry)
                return icon;
        return nullptr;
    }
    // The extra 0.1 s lets the last frame fall past the end of the move, so that icons stand on
    // their final poses and the carousel can turn again.
    void SettleMoves() { RunSeconds(GameCarousel::kMoveSeconds + 0.1f); }
    // A press and a release of the first button at the screen points.
    void Swipe(float fromX, float toX)
    {
        // Press and release need a frame of their own, since Update takes the start position in
        // one and the end position in the other. The height stays at 400 because only the
        // horizontal distance counts.
        KolviEngine::UI::Testing::FakeInput().mousePosition = KolviEngine::Vector2(fromX, 400);
        KolviEngine::UI::Testing::FakeInput().mouseDown = {0};
        RunFrames(1);
        // Ends the press for the fake input, so that the release frame does not see a new press
        // and move the start position.
        KolviEngine::UI::Testing::FakeInput().EndFrame();
        KolviEngine::UI::Testing::FakeInput().mousePosition = KolviEngine::Vector2(toX, 400);
        KolviEngine::UI::Testing::FakeInput().mouseUp = {0};
        RunFrames(1);
        KolviEngine::UI::Testing::FakeInput().EndFrame();
    }
    sr::Ref<MessageBox> Box() { return MessageBox::get_instance(); }
    // The box's text less the line end its formatting adds.
    std::string BoxText()
    {
        std::string text = Box()->message->get_text()->ToUtf8();
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // The order matters: members are built from top to bottom, so the preferences and the content
    // environment stand before the loader is made, and they go after it at the end.
    GamePlatform::PreferencesDouble preferences;
    GameCore::ContentTestEnvironment environment;
    sr::Ref<GameCore::EventDispatcher> bus = NewObject("Bus")->AddComponent<GameCore::EventDispatcher>();
    sr::Ref<GameCore::BundleLoader> loader = NewObject("BundleLoader")->AddComponent<GameCore::BundleLoader>();
    KolviEngine::GameObject* boxLayer = NewRectObject("MessageLayer", canvas);
    KolviEngine::GameObject* templates = NewRectObject("Templates");
    std::map<std::string, KolviEngine::GameObject*> prefabs;
    GameCarousel::IconPrefabSource previousSource;
    sr::Ref<KolviEngine::UI::Button> left, right;
};

} // namespace GameHall::UI
