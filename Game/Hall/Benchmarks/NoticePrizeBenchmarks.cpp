// The notices' and the prize catalogue's reading over 10, 100 and 1,000 elements (the notices
// sorted by id, so n log n; the catalogue linear), the board's rows and the catalogue's tiles made
// for as many (linear), and one frame of the lobby with the marquee's pass running (one tween).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/NoticeBoard.h"
#include "Game/Hall/UI/Lobby/NoticeBoardNames.h"
#include "Game/Hall/UI/Lobby/NoticeMarquee.h"
#include "Game/Hall/UI/Lobby/PrizeShopNames.h"
#include "Game/Hall/UI/Lobby/PrizeShopPanel.h"
#include "Game/Platform/Runtime/HttpRequest.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/TestSupport/PictureBytes.h"
#include "Game/Platform/TestSupport/ServedDownloads.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "UI/Graphics/RawImage.h"

namespace GameHall::UI
{
namespace
{
// Ids in a scrambled order, so the sort has work.
std::u16string NoticeReply(int64_t count)
{
    std::string elements;
    for (int64_t i = 0; i < count; ++i)
    {
        const std::string id = std::to_string((i * 7919) % count);
        elements += std::string(elements.empty() ? "" : ",") + R"({"id":")" + id + R"(","title":"公告标题)" + id +
                    R"(","content":"公告内容","picture":"http://pictures.test/)" + id + R"(.png"})";
    }
    return sr::Utf8ToUtf16("{\"notices\":[" + elements + "]}");
}

std::u16string CatalogueReply(int64_t count)
{
    std::string elements;
    for (int64_t i = 0; i < count; ++i)
        elements += std::string(elements.empty() ? "" : ",") + R"({"id":)" + std::to_string(i) +
                    R"(,"name":"奖品","picture":"http://pictures.test/p.png","stock":5,"cost":)" + std::to_string(i * 10) +
                    R"(,"limit":1})";
    return sr::Utf8ToUtf16("{\"prizes\":[" + elements + "]}");
}

void BM_NoticeParse(benchmark::State& state)
{
    const std::u16string reply = NoticeReply(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(NoticePanel::ParseList(reply));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NoticeParse)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CatalogueParse(benchmark::State& state)
{
    const std::u16string reply = CatalogueReply(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PrizeShopPanel::ParseList(reply));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CatalogueParse)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

constexpr const char* kBenchPicture = "http://pictures.test/notice.png";

// The engine's own calls (the downloads among them) go in before the widget fixture's clocks.
struct BenchEngineCalls
{
    BenchEngineCalls()
    {
        GamePlatform::RegisterEngineCallsOnce();
        GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    }
};

// The board as its prefab holds it, its row as the content writer builds it in "hall/shared"
// (handed out in place of the bundle's), the pictures served in the process; its list request asks
// a closed loopback port, which fails.
class BoardScene final : private BenchEngineCalls, public HallUiTest
{
public:
    BoardScene()
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        ServiceUrls::get_Instance().Text2 = u"http://127.0.0.1:9/";
        pictures.Serve(kBenchPicture, GamePlatform::EncodedPng(120, 80), "image/png");
        row = NewRectObject("NoticeBoardRow");
        row->SetActive(false);
        TextPart(NoticeBoardNames::kRowTitle, row);
        Part<KolviEngine::UI::RawImage>(NoticeBoardNames::kRowPicture, row, 10, 10);
        previousRows = NoticePanel::RowPrefabs();
        NoticePanel::RowPrefabs() = [this](const std::string&) { return sr::Ref<KolviEngine::GameObject>(row); };
    }
    ~BoardScene() override
    {
        NoticePanel::RowPrefabs() = previousRows;
        ServiceUrls::get_Instance() = ServiceUrls{};
    }
    void TestBody() override {}

    // A board whose failed list request has been answered.
    sr::Ref<NoticePanel> NewBoard()
    {
        panelObject = NewRectObject("Notice", canvas);
        KolviEngine::GameObject* body = NewRectObject(NoticeBoardNames::kBody, panelObject);
        NewRectObject(NoticeBoardNames::kListContent, body);
        KolviEngine::GameObject* detail = NewRectObject(NoticeBoardNames::kDetailPane, body);
        TextPart(NoticeBoardNames::kDetailText, detail);
        Part<KolviEngine::UI::Button>(NoticeBoardNames::kBackButton, detail);
        const sr::Ref<NoticePanel> board = panelObject->AddComponent<NoticePanel>();
        const std::string url = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetNoticeListUrl() + HallWeb::kNoticeBoardQuery);
        PumpUntil([&] { return !GamePlatform::HttpRequest::IsRunning(url, ""); });
        return board;
    }
    // Frames until every row shows its picture, so that no download outlives the board.
    bool PicturesShown(const NoticePanel& board)
    {
        return PumpUntil([&] {
            for (const sr::Ref<NoticeItem>& item : board.Rows())
                if (!item->pictureImage->get_texture())
                    return false;
            return true;
        });
    }
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            RunFrames(1);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void DestroyBoard()
    {
        KolviEngine::Object::DestroyImmediate(panelObject);
        panelObject = nullptr;
    }

    GamePlatform::ServedDownloads pictures;
    NoticePanel::PrefabSource previousRows;
    KolviEngine::GameObject* row = nullptr;
    KolviEngine::GameObject* panelObject = nullptr;
};

std::vector<NoticeInfo> BenchNotices(int64_t count)
{
    std::vector<NoticeInfo> notices;
    for (int64_t i = 0; i < count; ++i)
        notices.push_back({static_cast<int32_t>(i), sr::Utf8ToUtf16(kBenchPicture), u"公告标题" + sr::Utf8ToUtf16(std::to_string(i)),
                           u"公告内容"});
    return notices;
}

// The rows of a reply on a fresh board, each starting its picture's download; the pictures'
// arrival and the board's teardown are left out.
void BM_NoticeRows(benchmark::State& state)
{
    BoardScene scene;
    const std::vector<NoticeInfo> notices = BenchNotices(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        const sr::Ref<NoticePanel> board = scene.NewBoard();
        state.ResumeTiming();
        board->ShowNotices(notices);
        state.PauseTiming();
        const bool shown = board->Rows().size() == notices.size() && scene.PicturesShown(*board);
        scene.DestroyBoard();
        state.ResumeTiming();
        if (!shown)
        {
            state.SkipWithError("a row or its picture is missing");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NoticeRows)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The catalogue's tiles on a fresh shop whose page is hidden (tiles given their prize while hidden
// keep their placeholder: the pictures' downloads are measured with the board's rows).
class ShopScene final : public HallUiTest
{
public:
    ShopScene() { sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle); }
    void TestBody() override {}
    sr::Ref<PrizeShopPanel> NewShop()
    {
        namespace N = PrizeShopNames;
        panelObject = NewRectObject("PrizeShop", canvas);
        panelObject->SetActive(false);
        KolviEngine::GameObject* tile = NewRectObject(N::kTemplateTile, NewRectObject(N::kContent, NewRectObject(N::kCataloguePage, panelObject)));
        TextPart(N::kTileName, tile);
        KolviEngine::GameObject* frame = NewRectObject(N::kTileFrame, tile);
        frame->AddComponent<KolviEngine::CanvasRenderer>();
        frame->AddComponent<KolviEngine::UI::Image>();
        Part<KolviEngine::UI::RawImage>(N::kTilePicture, frame, 40, 40);
        TextPart(N::kTileCost, tile);
        Part<KolviEngine::UI::Button>(N::kTileButton, tile);
        const sr::Ref<PrizeShopPanel> shop = panelObject->AddComponent<PrizeShopPanel>();
        shop->Init();
        return shop;
    }
    void DestroyShop()
    {
        KolviEngine::Object::DestroyImmediate(panelObject);
        panelObject = nullptr;
    }
    KolviEngine::GameObject* panelObject = nullptr;
};

void BM_CatalogueTiles(benchmark::State& state)
{
    ShopScene scene;
    const std::vector<PrizeInfo> prizes = PrizeShopPanel::ParseList(CatalogueReply(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        const sr::Ref<PrizeShopPanel> shop = scene.NewShop();
        state.ResumeTiming();
        shop->ShowPrizes(prizes);
        state.PauseTiming();
        const int32_t made = scene.panelObject->get_transform()->Find(sr::String::FromUtf8("Catalogue/Content").Get())->get_childCount();
        scene.DestroyShop();
        state.ResumeTiming();
        if (made != static_cast<int32_t>(prizes.size()))
        {
            state.SkipWithError("a tile is missing");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CatalogueTiles)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

class MarqueeScene final : public HallUiTest
{
public:
    void TestBody() override {}
    sr::Ref<NoticeMarquee> AddMarquee()
    {
        KolviEngine::GameObject* strip = NewRectObject("Marquee", canvas);
        TextPart(NoticeMarquee::kTextChild, strip, 20);
        return strip->AddComponent<NoticeMarquee>();
    }
    void Frame() { frames.RunFrame(kFrameSeconds); }
};

// A frame with the marquee's pass running; its start asks a closed loopback port, which fails.
void BM_MarqueeFrame(benchmark::State& state)
{
    ServiceUrls::get_Instance().Text2 = u"http://127.0.0.1:9/";
    MarqueeScene scene;
    const sr::Ref<NoticeMarquee> marquee = scene.AddMarquee();
    marquee->AddMessage(u"\u6b22\u8fce\u6765\u5230\u5927\u5385");
    if (marquee->IsIdle())
        state.SkipWithError("the pass did not start");
    for (auto _ : state)
        scene.Frame();
    // The text moved: the frames ran the tween.
    state.counters["x"] = marquee->marqueeText->get_rectTransform()->get_localPosition().x;
    ServiceUrls::get_Instance() = ServiceUrls{};
}
BENCHMARK(BM_MarqueeFrame)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace GameHall::UI
