// The notice board and the marquee in the running engine against the scripted web server (its
// request log read back), the pictures served to the engine's downloads in the test.
#include "Game/Hall/UI/Lobby/NoticeBoard.h"
#include "Game/Hall/UI/Lobby/NoticeMarquee.h"
#include "Game/Hall/UI/Lobby/PayPanelTestFixture.h"

#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PictureBytes.h"
#include "Game/Platform/TestSupport/ServedDownloads.h"
#include "UI/Graphics/RawImage.h"

namespace GameHall::UI
{
namespace
{
// The board and the marquee ask the same path; only the "kind" parameter tells their queries
// apart, so each route below is given with its parameters too.
std::string NoticePath()
{
    return "/" + sr::Utf16ToUtf8(HallWeb::kNoticeListPath);
}

// BoardReply writes this address into a notice and the tests serve a picture under it, so both
// must come from here. An id whose address is not served stands for a failed download.
std::string PictureUrl(int32_t id)
{
    return "http://pictures.test/notice/" + std::to_string(id) + ".png";
}

// Builds the reply in the order of the given ids and leaves sorting to the board: {3, 1, 2} gives
// the elements 3, 1, 2. The ids are written as quoted text, unlike the marquee's numeric ones.
std::string BoardReply(const std::vector<int32_t>& ids)
{
    std::string elements;
    for (const int32_t id : ids)
    {
        const std::string n = std::to_string(id);
        // The comma goes before an element, and only when one is there already, so neither one id
        // nor an empty list leaves a stray comma in the JSON.
        elements += std::string(elements.empty() ? "" : ",") + "{\"id\":\"" + n + "\",\"title\":\"title " + n +
                    "\",\"content\":\"content " + n + "\",\"picture\":\"" + PictureUrl(id) + "\"}";
    }
    return "{\"notices\":[" + elements + "]}";
}

// The web server's routes answer the board's query only.
const char* const kBoardParams = R"({"kind":"board"})";
// The marquee's query carries two parameters, and the order test compares the whole list, names,
// values and sequence.
const char* const kMarqueeParams = R"({"kind":"marquee","count":"all"})";

// Builds by hand what the game loads from its content, the row, the message box and the board's
// tree, so that NoticePanel runs unchanged against a scripted reply.
class NoticeBoardTest : public PayPanelTest
{
protected:
    // The row source is a static that every NoticePanel shares. It is replaced before any board
    // opens, and each name asked for is noted in askedRows, so a test can prove that the board
    // asks once and not once per row.
    NoticeBoardTest()
    {
        // The row as the content writer builds it in "hall/shared": title and picture.
        KolviEngine::GameObject* row = NewRectObject("NoticeBoardRow");
        // The row is only a template, so it stays inactive and is not itself a live row in the
        // scene.
        row->SetActive(false);
        TextPart(NoticeBoardNames::kRowTitle, row);
        Part<KolviEngine::UI::RawImage>(NoticeBoardNames::kRowPicture, row, 10, 10);
        previousRows = NoticePanel::RowPrefabs();
        NoticePanel::RowPrefabs() = [this, row](const std::string& name) -> sr::Ref<KolviEngine::GameObject> {
            askedRows.push_back(name);
            return sr::Ref<KolviEngine::GameObject>(row);
        };
        KolviEngine::GameObject* layer = NewRectObject("MessageLayer", canvas);
        BuildMessageLayer(layer);
        box = layer->GetComponent<MessageBox>();
    }
    // The board as its prefab holds it, opened as the popup host opens it.
    void OpenBoard()
    {
        // The object is inactive while its children and the panel are added, so the panel first
        // starts at SetActive(true), when the parts it looks up by name are in place.
        panelObject = NewRectObject("Notice", canvas);
        panelObject->SetActive(false);
        KolviEngine::GameObject* body = NewRectObject(NoticeBoardNames::kBody, panelObject);
        NewRectObject(NoticeBoardNames::kListContent, body);
        KolviEngine::GameObject* detail = NewRectObject(NoticeBoardNames::kDetailPane, body);
        TextPart(NoticeBoardNames::kDetailText, detail);
        Part<KolviEngine::UI::Button>(NoticeBoardNames::kBackButton, detail);
        closeButton = Part<KolviEngine::UI::Button>(NoticeBoardNames::kCloseButton, body);
        board = panelObject->AddComponent<NoticePanel>();
        panelObject->SetActive(true);
    }
    // Rebuilds the address that the board requests and runs frames until no request for it is
    // left. The address has to match the board's exactly, or the wait would end at once without
    // having waited for anything.
    bool BoardRequestEnded()
    {
        const std::string url = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetNoticeListUrl() + HallWeb::kNoticeBoardQuery);
        return RunUntil([&] { return !GamePlatform::HttpRequest::IsRunning(url, ""); });
    }

    // The installed source captures this fixture and its row, so left in place it would reach into
    // destroyed objects from the next test on.
    ~NoticeBoardTest() override { NoticePanel::RowPrefabs() = previousRows; }

    GamePlatform::ServedDownloads pictures;
    sr::Ref<MessageBox> box;
    sr::Ref<NoticePanel> board;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    // The source found at construction, put back by the destructor.
    NoticePanel::PrefabSource previousRows;
    std::vector<std::string> askedRows;
};

TEST_F(NoticeBoardTest, RowsFollowTheIdsAPictureGrowsByFiveAndTheWaitingTipGoesWithTheReply)
{
    // Only notice 1 has a picture to download, so one reply covers both outcomes: row 1 gets a
    // texture, row 3 a logged failure.
    pictures.Serve(PictureUrl(1), GamePlatform::EncodedPng(120, 80), "image/png");
    // The first 200 is the HTTP status, the second the delay in milliseconds. The delay keeps the
    // board waiting long enough for the checks on the waiting tip. The ids come unsorted on
    // purpose.
    Serve({{NoticePath(), kBoardParams, BoardReply({3, 1, 2}), 200, 200}});
    GamePlatform::LogRecorder log{GamePlatform::LogLevel::Trace};
    OpenBoard();
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    EXPECT_EQ(TipText(), sr::Utf16ToUtf8(NoticePanel::kWaitingTip)) << "opened before the reply";
    EXPECT_TRUE(GameHall::TipPanel::Current().flag1) << "the busy icon";
    // The tip counters are static and run on across openings, so the tests compare them with a
    // value taken beforehand and not with a fixed number.
    const int32_t hiddenBefore = GameHall::TipPanel::HiddenCount();
    ASSERT_TRUE(RunUntil([&] { return board->Rows().size() == 3; }));
    EXPECT_EQ(askedRows, std::vector<std::string>{NoticeBoardNames::kRowName}) << "the row asked for once, by its name";
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hiddenBefore + 1) << "the reply hides the waiting tip";
    // The reply's order 3, 1, 2 must have become 1, 2, 3: row i holds the id i + 1, with the title
    // that belongs to that id.
    for (size_t i = 0; i < 3; ++i)
    {
        const sr::Ref<NoticeItem>& row = board->Rows()[i];
        EXPECT_EQ(row->Info().id, int32_t(i + 1));
        EXPECT_EQ(row->titleText->get_text()->ToUtf8(), "title " + std::to_string(i + 1));
        EXPECT_EQ(row->get_transform()->get_parent()->get_name()->ToUtf8(), NoticeBoardNames::kListContent);
    }
    const sr::Ref<KolviEngine::UI::RawImage> picture = board->Rows()[0]->pictureImage;
    // The rows are there before their pictures, which arrive by downloads of their own, so the
    // texture needs a second wait.
    ASSERT_TRUE(RunUntil([&] { return bool(picture->get_texture()); }));
    // The served picture is 120 by 80, and five is added to each side: 120 + 5 = 125 and 80 + 5 =
    // 85.
    EXPECT_EQ(picture->get_rectTransform()->get_sizeDelta().x, 125.0f);
    EXPECT_EQ(picture->get_rectTransform()->get_sizeDelta().y, 85.0f);
    // A failed download changes nothing on the row that could be waited for, so the log line marks
    // the moment from which the missing texture is a result and not just a download still running.
    ASSERT_TRUE(RunUntil([&] { return log.CountContaining("no picture from " + PictureUrl(3)) == 1; }))
        << "a failed picture is logged";
    EXPECT_FALSE(board->Rows()[2]->pictureImage->get_texture()) << "and the row keeps none";

    const std::vector<WebRequest> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Param("kind"), "board");

    // A row's tap: the notice's text in the box, whose button only closes it.
    RunFrames(1);
    // Row 1 is the second row, so it holds the id 2 and the box must show "content 2", with the
    // line break that the board appends.
    Click(board->Rows()[1]->get_gameObject()->GetComponent<KolviEngine::UI::Button>().Get());
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->message->get_text()->ToUtf8(), "content 2\n");
    Click(box->okButton.Get());
    EXPECT_FALSE(box->IsShown());

    // An id outside the list, called directly because no row could send it, must only leave a log
    // line.
    board->OnItemClick(99);
    EXPECT_EQ(log.CountContaining("no notice with the id 99"), 1u);

    // Reopened, the kept list shows at once with no request and no tip.
    const int32_t shownBefore = GameHall::TipPanel::ShownCount();
    // Hiding and showing the same object runs the opening again on a board that has its list, so
    // the tip counter and the server's request log must both stand still.
    panelObject->SetActive(false);
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
    panelObject->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shownBefore);
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(NoticeBoardTest, ItsCloseButtonHidesTheBoardWithItsWaitingTipAndGivesTheLobbyItsSwipesBack)
{
    // With 200 milliseconds of delay the request is still running when the close button is
    // clicked, which is the case where a waiting tip could be left behind.
    Serve({{NoticePath(), kBoardParams, BoardReply({1}), 200, 200}});
    OpenBoard();
    ASSERT_TRUE(closeButton);
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    const int32_t hiddenBefore = GameHall::TipPanel::HiddenCount();
    RunFrames(1);
    Click(closeButton.Get());
    EXPECT_FALSE(panelObject->get_activeSelf());
    EXPECT_FALSE(GameHall::HallView::PopupOpen) << "the carousel and the lists swipe again";
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hiddenBefore + 1) << "no waiting tip is left over the lobby";
    // The first opening's request has to be over before the board opens again. The test leaves
    // open whether the row then comes from that reply or from a new request, and asks only that it
    // appears.
    ASSERT_TRUE(BoardRequestEnded());
    // Opened again, the board shows its list and closes again.
    panelObject->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return board->Rows().size() == 1; }));
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    Click(closeButton.Get());
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
}

// Every case must end alike: waiting tip hidden once, failure tip up for three seconds, no rows,
// and the board not marked as loaded. The cases cover the transport, the JSON syntax, a missing
// field and a field of the wrong form.
TEST_F(NoticeBoardTest, AFailedEmptyOrUnreadableReplyHidesTheWaitingTipForTheFailureTip)
{
    const struct
    {
        const char* name;
        int status;
        std::string body;
    } cases[] = {
        {"a failed request", 500, "{}"},
        {"an empty reply", 200, ""},
        {"no JSON", 200, "not json"},
        {"a notice without a title", 200, R"({"notices":[{"id":"1","content":"c","picture":"p"}]})"},
        {"an id that is no number", 200, R"({"notices":[{"id":"x","title":"t","content":"c","picture":"p"}]})"},
    };
    for (const auto& c : cases)
    {
        Serve({{NoticePath(), kBoardParams, c.body, c.status, 100}});
        OpenBoard();
        // Read after the opening and before any frame runs, so that the difference counts just the
        // one hide caused by the reply.
        const int32_t hiddenBefore = GameHall::TipPanel::HiddenCount();
        ASSERT_TRUE(BoardRequestEnded()) << c.name;
        // The end of the request is not yet the end of its handling, so one more frame is run
        // before the tip is read.
        RunFrames(1);
        EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hiddenBefore + 1) << c.name;
        EXPECT_EQ(TipText(), sr::Utf16ToUtf8(NoticePanel::kFailedTip)) << c.name;
        EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 3.0f) << c.name;
        EXPECT_TRUE(GameHall::TipPanel::Current().flag2) << c.name << ": the tip hides itself";
        EXPECT_TRUE(board->Rows().empty()) << c.name;
        EXPECT_FALSE(board->IsLoaded()) << c.name;
        KolviEngine::Object::DestroyImmediate(panelObject);
        // DestroyImmediate leaves the raw pointer dangling, so it is cleared before the next case
        // builds its own board.
        panelObject = nullptr;
    }
}

// Drives the strip with small frames, because its checks compare positions and pass lengths that
// the usual frame would blur.
class NoticeMarqueeTest : public PayPanelTest
{
protected:
    static constexpr float kStep = 0.025f;

    // The lobby's strip with its text, started over the reply.
    void StartMarquee(const std::string& reply, int status = 200)
    {
        Serve({{NoticePath(), kMarqueeParams, reply, status}});
        strip = NewRectObject("Marquee", canvas);
        text = TextPart(NoticeMarquee::kTextChild, strip, 20);
        text->set_text(Text("prefab text"));
        marquee = strip->AddComponent<NoticeMarquee>();
    }
    // Joins the query's parts in the same way as NoticeMarquee::RequestNotices, since the running
    // request is looked up by its full address.
    bool MarqueeRequestEnded()
    {
        std::u16string address = ServiceUrls::get_Instance().GetNoticeListUrl();
        for (const char16_t* part : HallWeb::kMarqueeQuery)
            address += part;
        const std::string url = sr::Utf16ToUtf8(address);
        return RunUntil([&] { return !GamePlatform::HttpRequest::IsRunning(url, ""); });
    }
    // Frames of a quarter of the fixture's until the seconds have passed.
    void RunFine(float seconds)
    {
        ScriptApiTesting::g_FrameSeconds = kStep;
        ScriptApiTesting::g_UnscaledFrameSeconds = kStep;
        // The quotient is rounded, not cut off: a float result just below a whole number, such as
        // 674.9999 for 675 steps, would otherwise lose a step.
        for (int i = 0, n = int(std::lround(seconds / kStep)); i < n; ++i)
            frames.RunFrame(kStep);
        ScriptApiTesting::g_FrameSeconds = kFrameSeconds;
        ScriptApiTesting::g_UnscaledFrameSeconds = kFrameSeconds;
    }
    float X() const { return text->get_rectTransform()->get_localPosition().x; }
    std::string Shown() const { return text->get_text()->ToUtf8(); }

    KolviEngine::GameObject* strip = nullptr;
    sr::Ref<KolviEngine::UI::Text> text;
    sr::Ref<NoticeMarquee> marquee;
};

// Half the text, 100, plus half the strip, 800, puts the start at 900 and the end at -900. The
// 1800 units in 33.75 seconds are 1600 / 30, about 53.3 units a second.
TEST_F(NoticeMarqueeTest, ThePassOfATextTwoHundredWideCrossesNineHundredEachWayIn33Point75Seconds)
{
    StartMarquee(R"({"notices":[]})");
    ASSERT_TRUE(MarqueeRequestEnded());
    EXPECT_TRUE(marquee->IsIdle()) << "an empty list queues nothing";
    EXPECT_EQ(Shown(), "prefab text");
    // Ten ideographs of 20: the preferred width 200.
    marquee->AddMessage(u"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341");
    ASSERT_FLOAT_EQ(text->get_preferredWidth(), 200.0f);
    EXPECT_FALSE(marquee->IsIdle());
    EXPECT_FLOAT_EQ(X(), 900.0f);
    EXPECT_FLOAT_EQ(marquee->Duration(), 33.75f);
    EXPECT_GE(text->get_rectTransform()->get_rect().width, 200.0f) << "the rectangle takes the text's width";
    // Half of 33.75 seconds is 675 steps, and the text must stand at the middle.
    RunFine(16.875f);
    EXPECT_NEAR(X(), 0.0f, 0.05f);
    // One step before the end the text is 53.3 * 0.025, about 1.33 units, short of -900. Together
    // with the middle this holds the movement to a constant speed.
    RunFine(33.75f - 16.875f - kStep);
    EXPECT_NEAR(X(), -900.0f + 1600.0f / 30.0f * kStep, 0.05f) << "a step before the end";
    // The last step ends the pass (the clock's rounding may leave it one step more).
    RunFine(kStep);
    // A negative position means that the old pass is still running, since a new one starts at
    // +900.
    if (X() < 0)
        RunFine(kStep);
    // The tolerance is one step's way, as the new pass may already have moved by one frame.
    EXPECT_NEAR(X(), 900.0f, 1600.0f / 30.0f * kStep) << "the end starts the same text again";
    EXPECT_EQ(Shown(), "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03\u516b\u4e5d\u5341");
}

// The orders arrive as 5, 1, 3, so neither the first nor the last element of the reply is the
// right answer.
TEST_F(NoticeMarqueeTest, TheLowestOrdersContentIsQueuedAndMessagesOfOnePassFollowInOrder)
{
    StartMarquee(R"({"notices":[)"
                 R"({"id":10,"title":"a","content":"order five","link":"","order":5},)"
                 R"({"id":11,"title":"b","content":"order one","link":"","order":1},)"
                 R"({"id":12,"title":"c","content":"order three","link":"","order":3}]})");
    ASSERT_TRUE(RunUntil([&] { return Shown() == "order one"; }));
    // The notice was queued and taken out again at once to start the first pass, and the other two
    // notices never enter the queue.
    EXPECT_EQ(marquee->QueuedCount(), 0u) << "only the one notice is queued";
    const std::vector<WebRequest> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params, (std::vector<std::pair<std::string, std::string>>{{"kind", "marquee"}, {"count", "all"}}));

    marquee->AddMessage(u"second");
    marquee->AddMessage(u"third");
    EXPECT_EQ(Shown(), "order one") << "the pass runs on";
    EXPECT_EQ(marquee->QueuedCount(), 2u);
    // Duration is read before the frames run, so it belongs to the pass in progress. Each text has
    // its own width and therefore its own duration, which is why it is read anew for every pass.
    RunFine(marquee->Duration());
    EXPECT_EQ(Shown(), "second");
    RunFine(marquee->Duration());
    EXPECT_EQ(Shown(), "third");
    RunFine(marquee->Duration());
    EXPECT_EQ(Shown(), "third") << "an empty queue scrolls the same text";
}

// In the first case the leading notice is well formed, yet it must not be shown either: one
// unreadable element stops the whole reply before anything is queued.
TEST_F(NoticeMarqueeTest, AMalformedElementOrAFailedRequestQueuesNothing)
{
    const struct
    {
        const char* name;
        std::string reply;
        int status;
    } cases[] = {
        {"an order as text", R"({"notices":[{"id":1,"title":"a","content":"x","link":"","order":1},)"
                             R"({"id":2,"title":"b","content":"y","link":"","order":"2"}]})", 200},
        {"no list", R"({"items":[]})", 200},
        {"a failed request", "{}", 500},
    };
    for (const auto& c : cases)
    {
        StartMarquee(c.reply, c.status);
        ASSERT_TRUE(MarqueeRequestEnded()) << c.name;
        RunFrames(2);
        EXPECT_TRUE(marquee->IsIdle()) << c.name;
        EXPECT_EQ(marquee->QueuedCount(), 0u) << c.name;
        EXPECT_EQ(Shown(), "prefab text") << c.name;
        // Each case starts its own strip, so this one goes first, and its marquee ends with it.
        KolviEngine::Object::DestroyImmediate(strip);
    }
}
} // namespace
} // namespace GameHall::UI
