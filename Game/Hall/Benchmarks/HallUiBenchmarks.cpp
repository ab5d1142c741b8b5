// The hall interface's costs that grow with their input: measuring a text and spacing its letters
// over 10, 100 and 1,000 characters, and scheduling a call among 10, 100 and 1,000 waiting ones.
// Each should grow linearly. Then the lobby's entry and the notice list's first opening over 10, 100 and
// 1,000 notices.
#include <benchmark/benchmark.h>

#include "Game/Hall/UI/DelayedCallScheduler.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/LetterSpacing.h"
#include "Game/Hall/UI/Lobby/LobbyTestFixture.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
namespace
{
class Scene final : public HallUiTest
{
public:
    void TestBody() override {}
    sr::Ref<KolviEngine::UI::Text> NewText(size_t characters)
    {
        const sr::Ref<KolviEngine::UI::Text> text = TextPart("Text", canvas, 24);
        std::u16string content;
        for (size_t i = 0; i < characters; ++i)
            content += u"金币余额不足请充值"[i % 9];
        text->set_text(sr::String::New(content).Get());
        return text;
    }
};

void BM_MeasureText(benchmark::State& state)
{
    Scene scene;
    const sr::Ref<KolviEngine::UI::Text> text = scene.NewText(static_cast<size_t>(state.range(0)));
    UiUtil::MeasureText(text.Get());
    for (auto _ : state)
        benchmark::DoNotOptimize(UiUtil::MeasureText(text.Get()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeasureText)->Arg(10)->Arg(100)->Arg(1000);

void BM_LetterSpacing(benchmark::State& state)
{
    Scene scene;
    const sr::Ref<KolviEngine::UI::Text> text = scene.NewText(static_cast<size_t>(state.range(0)));
    text->set_alignment(KolviEngine::TextAnchor::MiddleCenter);
    const sr::Ref<LetterSpacing> effect = text->get_gameObject()->AddComponent<LetterSpacing>();
    effect->set_spacing(10);
    using VertexList = KolviEngine::UI::VertexHelper::VertexList;
    const sr::Ref<VertexList> vertices = sr::New<VertexList>();
    for (int64_t i = 0; i < state.range(0) * 6; ++i)
        vertices->Add(KolviEngine::UIVertex());
    for (auto _ : state)
        effect->ModifyVertices(*vertices);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LetterSpacing)->Arg(10)->Arg(100)->Arg(1000);

// One call scheduled into the middle of the waiting ones and cancelled again.
void BM_ScheduleAmong(benchmark::State& state)
{
    Scene scene;
    const sr::Ref<DelayedCallScheduler> scheduler = DelayedCallScheduler::get_Instance();
    const sr::Ref<DelayedCallScheduler::Callback> waiting = DelayedCallScheduler::Callback::FromLambda([](sr::Object*) {});
    for (int64_t i = 0; i < state.range(0); ++i)
        scheduler->Schedule(waiting, nullptr, static_cast<float>(i));
    const sr::Ref<DelayedCallScheduler::Callback> probe = DelayedCallScheduler::Callback::FromLambda([](sr::Object*) {});
    const float middle = static_cast<float>(state.range(0)) / 2;
    for (auto _ : state)
    {
        scheduler->Schedule(probe, nullptr, middle);
        scheduler->Cancel(probe.Get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScheduleAmong)->Arg(10)->Arg(100)->Arg(1000);
} // namespace
} // namespace GameHall::UI

namespace GameHall::UI
{
namespace
{
class LobbyScene final : public LobbyFixture
{
public:
    void TestBody() override {}
    void Enter()
    {
        BuildLobby();
        RunFrames(1);
    }
    void Leave()
    {
        KolviEngine::Object::DestroyImmediate(lobby);
        lobby = nullptr;
    }
};

// The lobby entered from the login: the scene's root wakes (binding every child, the bars' tags,
// the badge, the popup host), starts and shows home, then goes again. Set beside the sign-in
// benchmark (`BM_SignInToSeated` of the protocol's executable) to see the lobby's share of the
// way from the guest tap to the lobby.
void BM_LobbyEntry(benchmark::State& state)
{
    LobbyScene scene;
    scene.AddAppRoot();
    for (auto _ : state)
    {
        AppRoot::SetState(AppState::LobbyHome);
        scene.Enter();
        scene.Leave();
    }
}
BENCHMARK(BM_LobbyEntry)->Unit(benchmark::kMicrosecond);

// The notice list's first opening over 10, 100 and 1,000 notices: one row each, so linear.
void BM_NoticeListBuild(benchmark::State& state)
{
    LobbyScene scene;
    scene.AddNoticePrefabs();
    scene.Enter();
    const sr::Ref<NoticeStore> store = scene.view->get_NoticeStore();
    for (int64_t id = 0; id < state.range(0); ++id)
        store->Put({id, u"公告标题", u"公告内容", u"副标题"});
    const sr::Ref<HallPopupHost> host = scene.view->get_PopupHost();
    for (auto _ : state)
    {
        host->ShowNoticeList();
        state.PauseTiming();
        KolviEngine::Object::DestroyImmediate(host->PopupObject(15).Get());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NoticeListBuild)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace GameHall::UI
