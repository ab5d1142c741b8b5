// The notices' two threads: the board's list is parsed on its request's thread and its rows made
// on the main thread, a board destroyed meanwhile reached by nothing; the marquee's notices are
// answered on their request's thread and read on the main thread, and messages queued on other
// threads reach the strip and its tween only through the main thread (run under ThreadSanitizer
// in the sanitizer tree).
#include <thread>

#include "Game/Hall/UI/Lobby/NoticeBoard.h"
#include "Game/Hall/UI/Lobby/NoticeMarquee.h"
#include "Game/Hall/UI/Lobby/PayPanelTestFixture.h"
#include "UI/Graphics/RawImage.h"

namespace GameHall::UI
{
namespace
{
std::string NoticeListPath()
{
    return "/" + sr::Utf16ToUtf8(HallWeb::kNoticeListPath);
}

class NoticeBoardThreadsTest : public PayPanelTest
{
protected:
    NoticeBoardThreadsTest()
    {
        KolviEngine::GameObject* row = NewRectObject("NoticeBoardRow");
        row->SetActive(false);
        TextPart(NoticeBoardNames::kRowTitle, row);
        Part<KolviEngine::UI::RawImage>(NoticeBoardNames::kRowPicture, row, 10, 10);
        previousRows = NoticePanel::RowPrefabs();
        NoticePanel::RowPrefabs() = [row](const std::string&) { return sr::Ref<KolviEngine::GameObject>(row); };
    }
    ~NoticeBoardThreadsTest() override { NoticePanel::RowPrefabs() = previousRows; }
    // The board opened over a reply that waits, so that it can go before the reply comes.
    sr::Ref<NoticePanel> OpenBoard()
    {
        Serve({{NoticeListPath(), R"({"kind":"board"})", R"({"notices":[{"id":"1","title":"t","content":"c","picture":"http://127.0.0.1:9/p.png"}]})",
                200, 300}});
        panelObject = NewRectObject("Notice", canvas);
        KolviEngine::GameObject* body = NewRectObject(NoticeBoardNames::kBody, panelObject);
        NewRectObject(NoticeBoardNames::kListContent, body);
        KolviEngine::GameObject* detail = NewRectObject(NoticeBoardNames::kDetailPane, body);
        TextPart(NoticeBoardNames::kDetailText, detail);
        Part<KolviEngine::UI::Button>(NoticeBoardNames::kBackButton, detail);
        return panelObject->AddComponent<NoticePanel>();
    }
    bool RequestEnded()
    {
        const std::string url = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetNoticeListUrl() + HallWeb::kNoticeBoardQuery);
        return RunUntil([&] { return !GamePlatform::HttpRequest::IsRunning(url, ""); });
    }

    NoticePanel::PrefabSource previousRows;
};

TEST_F(NoticeBoardThreadsTest, ABoardDestroyedBeforeItsReplyIsReachedByNothing)
{
    const sr::Ref<NoticePanel> board = OpenBoard();
    KolviEngine::Object::DestroyImmediate(panelObject);
    panelObject = nullptr;
    const int32_t hidden = TipPanel::HiddenCount();
    ASSERT_TRUE(RequestEnded());
    RunFrames(2);
    EXPECT_EQ(TipPanel::HiddenCount(), hidden) << "the reply hid no tip";
    EXPECT_FALSE(board->IsLoaded());
    EXPECT_TRUE(board->Rows().empty());
}

TEST_F(NoticeBoardThreadsTest, ALivingBoardGetsItsRowsOnTheMainThread)
{
    const sr::Ref<NoticePanel> board = OpenBoard();
    ASSERT_TRUE(RunUntil([&] { return board->Rows().size() == 1; }));
    EXPECT_TRUE(board->IsLoaded());
    EXPECT_EQ(board->Rows()[0]->titleText->get_text()->ToUtf8(), "t");
}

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
        Serve({{NoticeListPath(), R"({"kind":"marquee","count":"all"})", reply, 200, delayMs}});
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
