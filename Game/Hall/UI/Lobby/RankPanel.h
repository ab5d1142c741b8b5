#pragma once
// The lobby popup with the wealth ranking: the hall's list of twenty named amounts (133/0), one
// row per place with medals for the first three, and the player's own row (its place and amount
// when listed, else gold plus bank and the not-ranked text). Rows are addressed by the entry's
// index and kept between shows. Main thread.
#include <cstdint>
#include <string>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class RankRow final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RankRow, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kMedalPrefix = "medal_";
    static constexpr int32_t kMedalPlaces = 3;

    // Finds its children by name once.
    void Bind();
    void Set(const std::u16string& name, int64_t amount, int32_t place);

    sr::Ref<KolviEngine::UI::Text> nameText;
    sr::Ref<KolviEngine::UI::Text> amountText;
    sr::Ref<KolviEngine::UI::Image> medal;
    sr::Ref<KolviEngine::UI::Text> rankText;
    // The medal sprite asked for by the last fill; empty without a medal.
    std::string medalName;
};

class RankPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RankPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kLoadingText = u"正在获取排行榜…";
    static constexpr const char16_t* kFailureText = u"获取排行榜失败，请稍后再试";
    static constexpr const char16_t* kNotRankedText = u"未上榜";
    static constexpr int32_t kLastIndex = 19;
    static constexpr float kTweenSeconds = 0.5f;
    static constexpr float kTipSeconds = 3.0f;

    RankPanel();
    void Awake();
    void Init();
    void OnEnable();
    void OnDisable();
    void RequestRank();
    void OnRankResult(sr::Ref<GameCore::GameEvent> event);
    void Fill(const std::vector<NameValueListEvent::NameValueItem>& entries);
    void AddRow(const NameValueListEvent::NameValueItem& entry);
    void SetMyRow(const std::u16string& name, const std::u16string& amount, const std::u16string& place);
    void Close();

    const sr::Vector<sr::Ref<RankRow>>& Rows() const { return rows; }

    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::Transform> myRow;
    sr::Ref<KolviEngine::Transform> listContent;
    sr::Ref<KolviEngine::RectTransform> root;

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Vector<sr::Ref<RankRow>> rows;
};
} // namespace GameHall::UI
