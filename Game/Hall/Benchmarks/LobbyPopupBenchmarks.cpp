// The lobby popups' costs that grow with their input: the download panel's rows for 10, 100,
// 1,000 and 3,000 game ids on rows the pool gives back, and the rank panel's fill of 20, 200 and
// 2,000 entries. Each should grow linearly. The 3,000 rows show the time an id once the rows no
// longer fit in the caches (from 100 to 1,000 the time an id rises while the work an id does not).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstring>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Data/HallRecords.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/GameDownloadPanel.h"
#include "Game/Hall/UI/Lobby/RankPanel.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;
constexpr int32_t kFirstGameId = 20000;

class LobbyPopupScene final : public HallUiTest
{
public:
    LobbyPopupScene()
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        resources = CreateObject<ResourceManager>(kMemResource);
        SetManagerAt(kResourceManagerSlot, resources);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(NewObject("Pools")->AddComponent<GamePlatform::PoolHost>());
    }
    ~LobbyPopupScene() override
    {
        GameCore::BundleLoader::Install(nullptr);
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        SetManagerAt(kResourceManagerSlot, nullptr);
    }
    void TestBody() override {}
    using HallUiTest::RunFrames;

    // A download panel over `count` catalogued games, opened once so its rows exist.
    sr::Ref<GameDownloadPanel> DownloadPanel(int32_t count)
    {
        loader = NewObject("BundleLoader")->AddComponent<GameCore::BundleLoader>();
        GameCore::ManifestText text;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t gameId = kFirstGameId + i;
            text.games.push_back({.id = gameId, .enabled = i % 2 == 0, .extras = 0});
            if (!GameCore::GameCatalog::get_Instance()->FindGame(gameId))
            {
                GameCore::GameEntryRecord record{};
                record.kindId = gameId;
                record.gameId = gameId;
                std::memcpy(record.gameName, "Game", 4);
                GameCore::GameCatalog::get_Instance()->AddGame(GameCore::GameInfo::FromRecord(record));
            }
        }
        loader->LocalVersions = std::make_shared<GameCore::VersionManager>();
        loader->LocalVersions->LoadXml(text.Text());
        loader->LocalVersions->BuildIndex();
        GameCore::BundleLoader::Install(loader.Get());
        GameObject* row = NewRectObject("GameDownloadRow");
        TextPart(Names::kRowName, row);
        GameObject* select = NewRectObject(Names::kRowSelectArea, row);
        Part<KolviEngine::UI::Toggle>("Toggle", select);
        GameObject* download = NewRectObject(Names::kRowDownloadArea, row);
        Part<KolviEngine::UI::Button>("DownloadButton", download);
        Part<KolviEngine::UI::Slider>("Progress", download, 300, 20);
        NewRectObject("Queued", download);
        std::string key = Names::kGameDownloadRowPrefab;
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        resources->AddResource(key, PPtr<::Object>(row->m_InstanceID));

        GameObject* panelObject = NewRectObject("GameDownloadPanel", canvas);
        panelObject->SetActive(false);
        GameObject* body = NewRectObject(Names::kDownloadBody, panelObject);
        Part<KolviEngine::UI::Button>("ConfirmButton", body);
        Part<KolviEngine::UI::Button>("CloseButton", body);
        NewRectObject("Rows", body);
        const sr::Ref<GameDownloadPanel> panel = panelObject->AddComponent<GameDownloadPanel>();
        panelObject->SetActive(true);
        return panel;
    }
    sr::Ref<RankPanel> Rank()
    {
        const sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_NickName(sr::String::New(u"me"));
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        GameObject* panelObject = NewRectObject("RankPanel", canvas);
        panelObject->SetActive(false);
        GameObject* window = NewRectObject(Names::kRankWindow, panelObject);
        Part<KolviEngine::UI::Button>("CloseButton", window);
        GameObject* mine = NewRectObject("MyRow", window);
        for (const char* part : {Names::kRankRowName, Names::kRankRowAmount, Names::kRankRowPlace})
            TextPart(part, mine);
        Part<KolviEngine::UI::Image>(Names::kRankRowAvatar, mine);
        GameObject* row = NewRectObject("Row", NewRectObject("List", window));
        for (const char* part : {Names::kRankRowName, Names::kRankRowAmount, Names::kRankRowPlace})
            TextPart(part, row);
        Part<KolviEngine::UI::Image>(Names::kRankRowMedal, row);
        const sr::Ref<RankPanel> panel = panelObject->AddComponent<RankPanel>();
        panelObject->SetActive(true);
        return panel;
    }

    GameCore::ContentTestEnvironment environment;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    sr::Ref<GameCore::BundleLoader> loader;
    ResourceManager* resources = nullptr;
};

// Closing gives the rows back to the pool; populating takes them out again; then one frame. Only
// the populating is timed: the closing and the frame walk every row as well and are not what
// is measured.
void BM_PopulatePooledRows(benchmark::State& state)
{
    LobbyPopupScene scene;
    const sr::Ref<GameDownloadPanel> panel = scene.DownloadPanel(static_cast<int32_t>(state.range(0)));
    if (panel->Rows().size() != static_cast<size_t>(state.range(0)))
    {
        state.SkipWithError("the panel did not make a row per game");
        return;
    }
    panel->OnDisable();
    for (auto _ : state)
    {
        panel->Populate();
        // A frame between openings, as in the lobby: the rows' toggles' fades run and their
        // delayed calls drain instead of piling up across the iterations.
        state.PauseTiming();
        scene.RunFrames(1);
        panel->OnDisable();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PopulatePooledRows)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The twenty places over and over, so that every entry after the first twenty reuses a row.
// Two lists of other names and amounts take turns, so that every fill changes every text it
// sets, whatever the size (a text set to what it shows costs nothing).
void BM_RankFill(benchmark::State& state)
{
    LobbyPopupScene scene;
    const sr::Ref<RankPanel> panel = scene.Rank();
    std::vector<NameValueListEvent::NameValueItem> lists[2];
    for (int64_t i = 0; i < state.range(0); ++i)
        for (int64_t turn = 0; turn < 2; ++turn)
            lists[turn].push_back({u"player" + std::u16string(1, char16_t(u'a' + (i + turn) % 26)), 1000 - i - turn * 7,
                                   static_cast<int32_t>(i % 20)});
    panel->Fill(lists[1]);
    if (panel->Rows().size() != 20)
    {
        state.SkipWithError("the fill did not make the twenty places");
        return;
    }
    size_t turn = 0;
    for (auto _ : state)
    {
        panel->Fill(lists[turn]);
        turn ^= 1;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RankFill)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace GameHall::UI
