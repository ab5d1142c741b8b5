// The notices' and the prize catalogue's reading over 10, 100 and 1,000 elements (the notices
// sorted by id, so n log n; the catalogue linear), and one frame of the lobby with the marquee's
// pass running (one tween).
#include <benchmark/benchmark.h>

#include <string>

#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/NoticeBoard.h"
#include "Game/Hall/UI/Lobby/NoticeMarquee.h"
#include "Game/Hall/UI/Lobby/PrizeShopPanel.h"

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
