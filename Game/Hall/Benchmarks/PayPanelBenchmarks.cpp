// The coin shop and the payment flow: reading a product list and building its rows for 10, 100
// and 1,000 products (should grow linearly), and an order from the buy step to the native
// payment call against the bare request round trip to the same scripted web server (the
// difference is the flow's own work: tip, address, reply parsing and the bridge).
#include <benchmark/benchmark.h>

#include "Game/Hall/UI/Lobby/PayPanelTestFixture.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kOrderReply = R"({"status":"success","message":"ok","order":"O-1"})";

class PayScene final : public PayPanelTest
{
public:
    void TestBody() override {}
    using PayPanelTest::Open;
    using PayPanelTest::RunFrames;
    using PayPanelTest::Serve;
    using PayPanelTest::panel;
    using PayPanelTest::webPeer;
    // A shop of its own on the canvas, awake, with its row parent.
    sr::Ref<ShopPanel> NewShop()
    {
        KolviEngine::GameObject* object = NewRectObject("Shop", canvas);
        NewRectObject(Names::kShopItems, object);
        return object->AddComponent<ShopPanel>();
    }
    static std::u16string Products(int64_t count)
    {
        std::string elements;
        for (int64_t i = 0; i < count; ++i)
            elements += std::string(elements.empty() ? "" : ",") + "{\"id\":\"" + std::to_string(i) +
                        "\",\"price\":\"1,234.5\",\"amount\":\"" + std::to_string(i * 10) + "\",\"code\":\"coins." +
                        std::to_string(i) + "\",\"extra\":\"\",\"kind\":\"" + (i % 2 ? "1" : "2") + "\"}";
        return sr::Utf8ToUtf16("{\"products\":[" + elements + "]}");
    }
};

void BM_ParseAndBuildProducts(benchmark::State& state)
{
    PayScene scene;
    const sr::Ref<ShopPanel> shop = scene.NewShop();
    const std::u16string text = PayScene::Products(state.range(0));
    for (auto _ : state)
    {
        shop->ShowProducts(ShopPanel::ParseList(text));
        state.PauseTiming();
        shop->Clear();
        scene.RunFrames(1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseAndBuildProducts)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Pumps the main thread's queue (where the reply's step runs) until the condition holds.
template<class Done>
void PumpMainUntil(Done done)
{
    while (!done())
        GamePlatform::MainThreadDispatcher::Shared().Pump();
}

void BM_OrderToNativeCall(benchmark::State& state)
{
    PayScene scene;
    std::string orderParams = R"({"op":"create","account":"player01","price":"6","product":"11","channel":"微信支付","kind":"1"})";
    scene.Serve({{"/hall/noticeboard.html", "{}", R"({"products":[]})"}, {"/pay/order", orderParams, kOrderReply}});
    scene.Open();
    scene.panel->SelectChannel(1);
    PumpMainUntil([] { return !GamePlatform::HttpRequest::IsRunning(
                              sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetFormattedUrl()), ""); });
    const ProductInfo product{11, 6, 60, u"coins.6", u"", 1};
    for (auto _ : state)
    {
        const size_t before = GamePlatform::NativeGlueDouble::Calls().size();
        scene.panel->Buy(product);
        PumpMainUntil([&] { return GamePlatform::NativeGlueDouble::Calls().size() > before; });
        state.PauseTiming();
        GamePlatform::NativeGlueDouble::Clear();
        // The request leaves the running list once its callback returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OrderToNativeCall)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same address and reply through the bare request, its callback handing an empty step to the
// main thread as the flow's does.
void BM_BareRequestRoundTrip(benchmark::State& state)
{
    PayScene scene;
    std::string orderParams = R"({"op":"create","account":"player01","price":"6","product":"11","channel":"微信支付","kind":"1"})";
    scene.Serve({{"/pay/order", orderParams, kOrderReply}});
    const std::string url = scene.webPeer->Url("/pay/order") +
                            "?op=create&account=player01&price=6&product=11&channel=%e5%be%ae%e4%bf%a1%e6%94%af%e4%bb%98&kind=1";
    for (auto _ : state)
    {
        std::atomic<bool> done{false};
        const auto request = GamePlatform::HttpRequest::Post(url, [&](GamePlatform::HttpRequest& finished) {
            benchmark::DoNotOptimize(finished.get_Text());
            GamePlatform::ThreadUtil::RunOnMainThreadAndWait([&] { done = true; });
        });
        request->StartThread();
        PumpMainUntil([&] { return done.load(); });
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareRequestRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
} // namespace GameHall::UI
