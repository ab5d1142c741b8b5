// The marquee's two threads: its notices are answered on their request's thread and read on the
// main thread, and messages queued on other threads reach the strip and its tween only through the
// main thread (run under ThreadSanitizer in the sanitizer tree).
#include <thread>

#include "Game/Hall/UI/Lobby/NoticeMarquee.h"
#include "Game/Hall/UI/Lobby/PayPanelTestFixture.h"

namespace GameHall::UI
{
namespace
{
class NoticeMarqueeThreadsTest : public PayPanelTest
{
protected:
    static constexpr float kStep = 0.25f;

    ~NoticeMarqueeThreadsTest() override
    {
        if (strip)
            KolviEngine::Object::DestroyImmediate(strip);
    }
    // The lobby's strip; its start asks for the notices, answered after `delayMs`.
    void StartMarquee(const std::string& reply, int delayMs = 0)
    {
        Serve({{"/" + sr::Utf16ToUtf8(HallWeb::kNoticeListPath), R"({"kind":"marquee","count":"all"})", reply, 200, delayMs}});
        strip = NewRectObject("Marquee", canvas);
        text = TextPart(NoticeMarquee::kTextChild, strip, 20);
        text->set_text(Text("prefab text"));
        marquee = strip->AddComponent<NoticeMarquee>();
        RunFrames(1);
    }
    bool RequestEnded()
    {
        std::u16string address = ServiceUrls::get_Instance().GetNoticeListUrl();
        for (const char16_t* part : HallWeb::kMarqueeQuery)
            address += part;
        const std::string url = sr::Utf16ToUtf8(address);
        return RunUntil([&] { return !GamePlatform::HttpRequest::IsRunning(url, ""); });
    }
    // Runs frames of `kStep` until the pass in progress has ended.
    void FinishPass()
    {
        ScriptApiTesting::g_FrameSeconds = kStep;
        ScriptApiTesting::g_UnscaledFrameSeconds = kStep;
        for (int i = 0, n = int(marquee->Duration() / kStep) + 2; i < n; ++i)
            frames.RunFrame(kStep);
        ScriptApiTesting::g_FrameSeconds = kFrameSeconds;
        ScriptApiTesting::g_UnscaledFrameSeconds = kFrameSeconds;
    }
    std::string Shown() const { return text->get_text()->ToUtf8(); }

    KolviEngine::GameObject* strip = nullptr;
    sr::Ref<KolviEngine::UI::Text> text;
    sr::Ref<NoticeMarquee> marquee;
};

TEST_F(NoticeMarqueeThreadsTest, TheReplyReadOnTheMainThreadStartsThePassThere)
{
    StartMarquee(R"({"notices":[{"id":1,"title":"a","content":"order two","link":"","order":2},)"
                 R"({"id":2,"title":"b","content":"order one","link":"","order":1}]})");
    ASSERT_TRUE(RunUntil([&] { return Shown() == "order one"; }));
    EXPECT_FALSE(marquee->IsIdle());
    EXPECT_EQ(marquee->Notices().size(), 2u);
    EXPECT_EQ(marquee->QueuedCount(), 0u);
}

TEST_F(NoticeMarqueeThreadsTest, AMarqueeDestroyedBeforeItsReplyIsReachedByNothing)
{
    StartMarquee(R"({"notices":[{"id":1,"title":"a","content":"late","link":"","order":1}]})", 300);
    KolviEngine::Object::DestroyImmediate(strip);
    strip = nullptr;
    ASSERT_TRUE(RequestEnded());
    RunFrames(2);
    EXPECT_TRUE(marquee->Notices().empty()) << "the reply reached no marquee";
    EXPECT_EQ(Shown(), "prefab text");
}

// The first message from another thread waits there until the main thread has started its pass;
// messages queued from threads during a pass follow in the order they were queued.
TEST_F(NoticeMarqueeThreadsTest, MessagesFromOtherThreadsScrollOnTheMainThreadInOrder)
{
    StartMarquee(R"({"notices":[]})");
    ASSERT_TRUE(RequestEnded());
    RunFrames(2);
    ASSERT_TRUE(marquee->IsIdle());
    std::thread first([this] { marquee->AddMessage(u"from a thread"); });
    const bool shown = RunUntil([&] { return Shown() == "from a thread"; });
    first.join();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(marquee->IsIdle());

    std::thread second([this] {
        marquee->AddMessage(u"second");
        marquee->AddMessage(u"third");
    });
    second.join();
    EXPECT_EQ(Shown(), "from a thread") << "the pass runs on";
    EXPECT_EQ(marquee->QueuedCount(), 2u);
    FinishPass();
    EXPECT_EQ(Shown(), "second");
    FinishPass();
    EXPECT_EQ(Shown(), "third");
}
} // namespace
} // namespace GameHall::UI
