/*
 * Scrolls one text after another across the lobby's strip, beginning with the fetched notice of
 * the lowest order. Replies and messages may come in on other threads; they reach the widgets only
 * through tasks on the main thread, which first look into the shared m_Live cell to see whether
 * the marquee still exists. Each pass ends in ScrollNext, which takes the next queued message or
 * repeats the present text, so once started the strip keeps moving until OnDestroy kills the
 * tween.
 */
#include "Game/Hall/UI/Lobby/NoticeMarquee.h"

#include <algorithm>
#include <stdexcept>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/WebReplyReading.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameHall::UI
{
KV_REFLECT(NoticeMarquee, kUiNamespace, "NoticeMarquee", GameCore::kGameAssembly)
{
    KV_F(marqueeText);
    KV_F(tween).Private();
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(ScrollNext);
}

void NoticeMarquee::Awake()
{
    if (const sr::Ref<KolviEngine::Transform> text = TransformUtil::FindRequired(get_transform().Get(), kTextChild, kTag))
        marqueeText = text->GetComponent<KolviEngine::UI::Text>();
}

void NoticeMarquee::Start()
{
    RequestNotices();
}

// Clearing the cell turns tasks still to come into no-ops, and killing the tween keeps its
// callback, bound to this object, from firing later.
void NoticeMarquee::OnDestroy()
{
    *m_Live = nullptr;
    if (tween)
        tween->Kill();
    tween = nullptr;
}

void NoticeMarquee::RequestNotices()
{
    std::u16string address = ServiceUrls::get_Instance().GetNoticeListUrl();
    for (const char16_t* part : HallWeb::kMarqueeQuery)
        address += part;
    const std::string url = sr::Utf16ToUtf8(address);
    GameCore::Log("marquee notices: " + url, kTag);
    // The request's thread holds no reference to the behaviour (its last release there would
    // race the main thread's teardown); the reply is read on the main thread while the marquee lives.
    const std::shared_ptr<NoticeMarquee*> live = m_Live;
    const std::shared_ptr<GamePlatform::HttpRequest> request =
        GamePlatform::HttpRequest::Post(url, [live](GamePlatform::HttpRequest& finished) { OnNoticesHttp(live, finished); });
    if (request)
        request->StartThread();
}

// Runs on the request's thread, so the text is taken out of the request here and only the copy
// goes to the main thread. After a failed request the strip stays as it is.
void NoticeMarquee::OnNoticesHttp(const std::shared_ptr<NoticeMarquee*>& live, GamePlatform::HttpRequest& request)
{
    if (request.IsError)
        return;
    const std::u16string text = sr::Utf8ToUtf16(request.get_Text());
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([live, text] {
        // OnDestroy clears the cell on this same thread, so the marquee cannot go between the
        // check and the call.
        if (!*live)
            return;
        try
        {
            (*live)->ParseNotices(text);
        }
        catch (const std::exception& error)
        {
            GameCore::LogWithStack(std::string("the marquee's notices are unreadable: ") + error.what(), kTag);
        }
    });
}

void NoticeMarquee::ParseNotices(std::u16string_view text)
{
    GameCore::Log("marquee reply: " + sr::Utf16ToUtf8(text), kTag);
    ReadNotices(text, notices);
    // A stable sort keeps the reply's order among equal values; 5, 1, 3 becomes 1, 3, 5, and only
    // the front notice is queued.
    std::stable_sort(notices.begin(), notices.end(),
                     [](const MarqueeNotice& a, const MarqueeNotice& b) { return a.order < b.order; });
    if (!notices.empty())
        AddMessage(notices.front().content);
}

// An unreadable element throws, and ParseNotices then neither sorts nor queues. Elements read
// before it are already in the vector.
void NoticeMarquee::ReadNotices(std::u16string_view text, std::vector<MarqueeNotice>& into)
{
    if (text.empty())
        return;
    const GamePlatform::JsonValue root = GamePlatform::JsonReader::Parse(text);
    for (const GamePlatform::JsonValue& element : WebReplyReading::ListOf(root, HallWeb::kNoticeList))
    {
        MarqueeNotice notice;
        notice.id = WebReplyReading::NumberOf<int64_t>(element, HallWeb::kNoticeId);
        notice.firstText = WebReplyReading::TextOf(element, HallWeb::kMarqueeFirstText);
        notice.content = WebReplyReading::TextOf(element, HallWeb::kNoticeContent);
        notice.thirdText = WebReplyReading::TextOf(element, HallWeb::kMarqueeThirdText);
        notice.order = WebReplyReading::NumberOf<int64_t>(element, HallWeb::kMarqueeOrder);
        into.push_back(std::move(notice));
    }
}

// The message is queued before idle is read, so a running strip finds it at the end of its pass.
// If two threads both see an idle strip, the first task starts it and the second leaves its
// message in the queue.
void NoticeMarquee::AddMessage(std::u16string text)
{
    queue.Enqueue(std::move(text));
    if (!idle.load())
        return;
    // As for the reply: the caller's thread holds no reference to the behaviour.
    const std::shared_ptr<NoticeMarquee*> live = m_Live;
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([live] {
        // A marquee gone meanwhile, or one whose first pass another message started, scrolls on.
        if (*live && (*live)->idle.load())
            (*live)->ScrollNext();
    });
}

void NoticeMarquee::ScrollNext()
{
    if (queue.Count() > 0)
    {
        TakeNext();
        GameCore::Log("marquee: the next message", kTag);
    }
    StartPass();
}

// Without a text component the message is taken from the queue and dropped.
void NoticeMarquee::TakeNext()
{
    const std::optional<std::u16string> message = queue.Dequeue();
    if (!message || !marqueeText)
        return;
    marqueeText->set_text(sr::String::New(*message).Get());
    marqueeText->SetNativeSize();
    const sr::Ref<KolviEngine::RectTransform> rect = marqueeText->get_rectTransform();
    const KolviEngine::Vector2 size = rect->get_sizeDelta();
    travel = std::max(rect->get_rect().width, marqueeText->get_preferredWidth());
    // sizeDelta equals the width only for some anchors, so the missing difference is added: with a
    // width of 160 and a text of 200, x grows by 40.
    rect->set_sizeDelta(KolviEngine::Vector2(size.x + travel - rect->get_rect().width, size.y));
}

// Computes travel anew, replacing the width that TakeNext kept there. A text of 200 gives 100 +
// 800 = 900 and 900 * 30 / 800 = 33.75 seconds; the time grows with the way, so every text moves
// at the same speed.
void NoticeMarquee::StartPass()
{
    if (!marqueeText)
        return;
    travel = marqueeText->get_preferredWidth() * 0.5f + kStripHalf;
    const sr::Ref<KolviEngine::RectTransform> rect = marqueeText->get_rectTransform();
    rect->set_localPosition(KolviEngine::Vector3(travel, 0, 0));
    duration = travel * kSecondsPerStrip / kStripHalf;
    tween = Tweening::DOLocalMoveX(rect.Get(), -travel, duration);
    tween->OnComplete(Tweening::TweenCallback::Bind<&NoticeMarquee::ScrollNext>(this));
    // From here on AddMessage only queues, since the end of the pass fetches the next message.
    idle.store(false);
}
} // namespace GameHall::UI
