#pragma once
// The lobby's notice list popup: one row per notice of the lobby's notice store (title and
// second line), built at the first opening, and a detail face with one notice's text and a back
// button. Taps on the link group open the hall's home page. Main thread.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class NoticeListPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(NoticeListPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "NoticeListPanel";
    static constexpr float kTweenSeconds = 0.5f;
    // The rows' places: the first at y = 180, each next 100 lower.
    static constexpr float kFirstRowY = 180;
    static constexpr float kRowStep = 100;

    void Awake();
    void OnEnable();
    void OnDisable();
    void ShowNotice(int64_t id);
    void ShowList();
    void Close();
    void OnLinkTapped(sr::Ref<KolviEngine::GameObject> member);

    bool IsShowingDetail() const { return detailArea && detailArea->get_gameObject()->get_activeSelf(); }

    sr::Ref<KolviEngine::GameObject> rowPrefab;
    sr::Ref<KolviEngine::Transform> listRoot;
    sr::Ref<KolviEngine::RectTransform> listContent;
    sr::Ref<KolviEngine::RectTransform> detailArea;
    sr::Ref<KolviEngine::UI::ScrollRect> scroll;
    sr::Ref<KolviEngine::UI::Text> detailText;
    sr::Ref<KolviEngine::UI::Button> backButton;
    sr::Ref<KolviEngine::Transform> body;
    bool initialised = false;
    bool built = false;

private:
    template<class>
    friend class sr::ClassBuilder;
    void FindWidgets();
    void BuildList();
    void OnClosed();
};
} // namespace GameHall::UI
