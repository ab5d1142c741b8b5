#pragma once
// The prize shop's records page: the signed-in player's exchange records from the web service,
// one row a record (three texts and a status shown as one of two texts) from the page's template
// row. Records are known by their first text and kept for the panel's life: a later reply adds
// only new ones and shows every known one again. The reply is read on the request's thread; rows
// and tips change only on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Platform/Runtime/HttpRequest.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::UI
{
struct WebRecord
{
    int32_t index = 0;
    std::u16string first, second, third;
    bool status = false;

    bool operator==(const WebRecord& other) const { return first == other.first; }
};

class WebRecordListPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(WebRecordListPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "WebRecordListPanel";
    static constexpr const char16_t* kStatusTexts[2] = {u"\u5df2\u53d1\u653e", u"\u5f85\u53d1\u653e"};
    static constexpr const char16_t* kLoadingTip = u"\u6b63\u5728\u83b7\u53d6\u5151\u6362\u8bb0\u5f55\u2026";
    static constexpr const char16_t* kFailedTip = u"\u5151\u6362\u8bb0\u5f55\u83b7\u53d6\u5931\u8d25";
    // The empty reply and the empty list.
    static constexpr const char16_t* kEmptyTip = u"\u6682\u65e0\u5151\u6362\u8bb0\u5f55";
    static constexpr const char16_t* kUnreadableTip = u"\u5151\u6362\u8bb0\u5f55\u65e0\u6cd5\u8bfb\u53d6";

    void Awake();
    void OnDestroy();
    void OnDisable();
    void Reload();
    void ShowAll();
    void ShowRecord(const WebRecord& record);

    const std::vector<WebRecord>& Records() const { return records; }
    const sr::Vector<sr::Ref<KolviEngine::Transform>>& Rows() const { return rows; }

private:
    template<class>
    friend class sr::ClassBuilder;
    // This behaviour until it is destroyed; what a request's reply reaches it through (main
    // thread): the request's thread holds no reference to it.
    std::shared_ptr<WebRecordListPanel*> m_Live = std::make_shared<WebRecordListPanel*>(this);
    // Request thread: the reply read there and handed over on the main thread while this lives.
    static void OnReply(const std::shared_ptr<WebRecordListPanel*>& live, GamePlatform::HttpRequest& request);
    std::string RequestUrl() const;

    sr::Ref<KolviEngine::Transform> rowContainer;
    sr::Ref<KolviEngine::Transform> templateRow;
    sr::Vector<sr::Ref<KolviEngine::Transform>> rows;
    std::vector<WebRecord> records;
};
} // namespace GameHall::UI
