#pragma once
// The lobby's notice board (slot 7): the hall's notices from the web service, one row a notice
// with its title and picture, sorted by id; a row's tap shows the notice's text in the message
// box. The list is asked for once, when the panel wakes, parsed on the request's thread and
// built on the main thread. The row prefab comes from "hall/shared".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Hall/UI/Lobby/NoticeBoardNames.h"
#include "Game/Platform/Runtime/HttpRequest.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Graphics/RawImage.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
struct NoticeInfo
{
    int32_t id = 0;
    std::u16string pictureUrl;
    std::u16string title;
    std::u16string content;
};

class NoticePanel;

// One row: the title, and the picture downloaded from the notice's address (5 x 5 larger than
// its native size).
class NoticeItem final : public KolviEngine::UserBehaviour
{
    KV_CLASS(NoticeItem, KolviEngine::UserBehaviour)
public:
    void Init();
    void SetData(const NoticeInfo& notice);
    void OnClick();

    const NoticeInfo& Info() const { return info; }
    sr::Ref<KolviEngine::UI::Text> titleText;
    sr::Ref<KolviEngine::UI::RawImage> pictureImage;
    sr::Ref<NoticePanel> owner;

private:
    template<class>
    friend class sr::ClassBuilder;
    NoticeInfo info;
    bool initialised = false;
};

class NoticePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(NoticePanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "NoticePanel";
    static constexpr const char16_t* kWaitingTip = u"\u6b63\u5728\u83b7\u53d6\u516c\u544a\u2026";
    static constexpr const char16_t* kFailedTip = u"\u516c\u544a\u83b7\u53d6\u5931\u8d25\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5";
    static constexpr float kFailedTipSeconds = 3.0f;

    // Where the row prefab comes from: "hall/shared" through the resource loader; tests hand out
    // rows they made.
    using PrefabSource = std::function<sr::Ref<KolviEngine::GameObject>(const std::string& name)>;
    static PrefabSource& RowPrefabs();

    void Awake();
    void OnDestroy();
    void Init();
    void RequestList();
    void OnEnable();
    void OnDisable();
    void ShowList();
    // Hides the board (its waiting tip with it); the lobby's swipes and popups take over again.
    void Close();
    void SetDetailText(sr::String* text);
    // Main thread: the parsed notices kept, one row each.
    void ShowNotices(std::vector<NoticeInfo> parsed);
    void BuildRows();
    void OnItemClick(int32_t id);
    static void OpenWebPage();

    // Request thread: the notices of the reply, sorted by id. An empty or unreadable reply, or a
    // bad element, raises std::invalid_argument.
    static std::vector<NoticeInfo> ParseList(std::u16string_view text);

    const std::vector<NoticeInfo>& Notices() const { return notices; }
    const sr::Vector<sr::Ref<NoticeItem>>& Rows() const { return rows; }
    bool IsLoaded() const { return loaded; }

    sr::Ref<KolviEngine::GameObject> rowPrefab;
    sr::Ref<KolviEngine::Transform> body;
    sr::Ref<KolviEngine::RectTransform> listContent;
    sr::Ref<KolviEngine::RectTransform> detailPane;
    sr::Ref<KolviEngine::UI::Text> detailText;
    sr::Ref<KolviEngine::UI::Button> backButton;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::UI::ScrollRect> scrollRect;

private:
    template<class>
    friend class sr::ClassBuilder;
    // Request thread: the reply parsed there and handed to the board on the main thread while it lives.
    static void OnReply(const std::shared_ptr<NoticePanel*>& live, GamePlatform::HttpRequest& request);
    // Main thread: the busy tip down and the failure tip up.
    void ShowFailure();

    // This board until it is destroyed; what the request's reply reaches it through (main thread):
    // the request's thread holds no reference to the behaviour.
    std::shared_ptr<NoticePanel*> m_Live = std::make_shared<NoticePanel*>(this);
    std::vector<NoticeInfo> notices;
    sr::Vector<sr::Ref<NoticeItem>> rows;
    bool loaded = false;
    bool tipShown = false;
    bool initialised = false;
};
} // namespace GameHall::UI
