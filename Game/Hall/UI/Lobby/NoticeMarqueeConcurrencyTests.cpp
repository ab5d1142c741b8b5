// The marquee's two sides: messages queued from worker threads (the first one starting the first
// pass through the main thread) while the main thread runs the passes; run under ThreadSanitizer
// in the sanitizer tree.
#include <thread>

#include "Game/Hall/UI/Lobby/NoticeMarquee.h"
#include "Game/Hall/UI/Lobby/PayPanelTestFixture.h"

namespace GameHall::UI
{
namespace
{
class MarqueeConcurrencyTest : public PayPanelTest
{
};

TEST_F(MarqueeConcurrencyTest, MessagesQueuedFromWorkersAreShownOneAPassInTheirOrder)
{
    Serve({{"/" + sr::Utf16ToUtf8(HallWeb::kNoticeListPath), R"({"kind":"marquee","count":"all"})",
            R"({"notices":[{"id":1,"title":"t","content":"from the list","link":"","order":1}]})", 200, 10}});
    KolviEngine::GameObject* strip = NewRectObject("Marquee", canvas);
    const sr::Ref<KolviEngine::UI::Text> text = TextPart(NoticeMarquee::kTextChild, strip, 20);
    const sr::Ref<NoticeMarquee> marquee = strip->AddComponent<NoticeMarquee>();
    // The workers' first messages reach the main thread, which the marquee must be started on.
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    RunFrames(1);
    constexpr int kWorkers = 3;
    constexpr int kEach = 4;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i)
                marquee->AddMessage(u"w" + sr::Utf8ToUtf16(std::to_string(w)) + u"-" + sr::Utf8ToUtf16(std::to_string(i)));
        });
    // Each worker's first message may wait for the main thread (the first pass).
    std::vector<std::string> shown;
    // Each pass shows at most one new message: a bounded number of passes, not a wall-clock limit,
    // so a loaded machine only makes the test slower.
    for (int pass = 0; pass < 200 && shown.size() < size_t(kWorkers * kEach + 1); ++pass)
    {
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        RunFrames(1);
        const std::string current = text->get_text()->ToUtf8();
        if (!marquee->IsIdle() && (shown.empty() || shown.back() != current))
            shown.push_back(current);
        // Straight to the pass's end.
        if (!marquee->IsIdle())
            RunSeconds(marquee->Duration());
    }
    for (std::thread& worker : workers)
        worker.join();
    // Every message once, each worker's in the order it queued them.
    ASSERT_EQ(shown.size(), size_t(kWorkers * kEach + 1));
    for (int w = 0; w < kWorkers; ++w)
    {
        int next = 0;
        for (const std::string& message : shown)
        {
            if (message.rfind("w" + std::to_string(w) + "-", 0) == 0)
            {
                EXPECT_EQ(message, "w" + std::to_string(w) + "-" + std::to_string(next++));
            }
        }
        EXPECT_EQ(next, kEach) << w;
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "from the list"), 1);
    KolviEngine::Object::DestroyImmediate(strip);
}
} // namespace
} // namespace GameHall::UI
