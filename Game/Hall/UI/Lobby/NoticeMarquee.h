#pragma once
// The lobby's scrolling notice line (a lobby scene object): one text that crosses its strip from
// right to left at a constant speed, forever. At start it asks for the notice list and queues the
// content of the notice of the lowest order; each pass takes the next queued message, else the
// same text scrolls again. Messages may be queued from any thread; the widget and the tween change
// only on the main thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Platform/Runtime/HttpRequest.h"
#include "Game/Platform/Threads/LockedQueue.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
struct MarqueeNotice
{
    int64_t id = 0;
    std::u16string firstText;
    std::u16string content;
    std::u16string thirdText;
    int64_t order = 0;
};

class NoticeMarquee final : public KolviEngine::UserBehaviour
{
    KV_CLASS(NoticeMarquee, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "NoticeMarquee";
    static constexpr const char* kTextChild = "Text";
    // Half the strip the text starts beyond and ends before, and the seconds to cross it.
    static constexpr float kStripHalf = 800;
    static constexpr float kSecondsPerStrip = 30;

    void Awake();
    void Start();
    void OnDestroy();
    void RequestNotices();
    // Main thread: the notices of the reply; the content of the lowest order is queued. A
    // malformed element ends the parse and queues nothing.
    void ParseNotices(std::u16string_view text);
    // Any thread: the reply's notices appended to `into` as they read; a malformed element raises
    // std::invalid_argument, the elements before it kept.
    static void ReadNotices(std::u16string_view text, std::vector<MarqueeNotice>& into);
    // Any thread.
    void AddMessage(std::u16string text);
    // Main thread.
    void ScrollNext();
    void TakeNext();
    void StartPass();

    bool IsIdle() const { return idle.load(); }
    float Duration() const { return duration; }
    float Travel() const { return travel; }
    size_t QueuedCount() const { return queue.Count(); }
    std::vector<MarqueeNotice> Notices() const { return notices; }

    sr::Ref<KolviEngine::UI::Text> marqueeText;

private:
    template<class>
    friend class sr::ClassBuilder;
    static void OnNoticesHttp(const std::shared_ptr<NoticeMarquee*>& live, GamePlatform::HttpRequest& request);

    GamePlatform::LockedQueue<std::u16string> queue;
    // This marquee until it is destroyed; what a request's reply reaches it through (main thread).
    std::shared_ptr<NoticeMarquee*> m_Live = std::make_shared<NoticeMarquee*>(this);
    // Written on the main thread by the reply, before any pass reads it.
    std::vector<MarqueeNotice> notices;
    sr::Ref<Tweening::Tweener> tween;
    float duration = 0;
    // Read on the request's thread while the main thread starts the first pass.
    std::atomic<bool> idle{true};
    float travel = 0;
};
} // namespace GameHall::UI
