#pragma once
// The table's info panel: a body ("Root") holding two pages ("PageA", "PageB") with their buttons
// and a close button and, beside the panel, the button that opens it ("InfoButton"). It starts on
// page B. Opening it while the table's feature flag is set also opens the designate panel's child.
// The behaviour's own object stays active, so its buttons keep working. Main thread.
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"

namespace Bet15::Scene
{
class Bet15InfoPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15InfoPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRootPath = "Root";
    static constexpr const char* kPageButtonAPath = "PageButtonA";
    static constexpr const char* kPageButtonBPath = "PageButtonB";
    static constexpr const char* kCloseButtonPath = "CloseButton";
    static constexpr const char* kOpenButtonPath = "InfoButton";
    static constexpr const char* kPageAPath = "PageA";
    static constexpr const char* kPageBPath = "PageB";
    static constexpr float kPageButtonScale = 1.2f;
    static constexpr float kPageScaleSeconds = 0.1f;

    static Bet15InfoPanel* get_Instance() { return s_Instance; }

    void Awake();
    void OnDestroy();
    void FindWidgets();
    void Show();
    void Hide();
    void ShowPageA();
    void ShowPageB();

    sr::Ref<KolviEngine::GameObject> root;
    sr::Ref<KolviEngine::UI::Button> pageButtonA;
    sr::Ref<KolviEngine::UI::Button> pageButtonB;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::UI::Button> openButton;
    sr::Ref<KolviEngine::UI::Image> pageA;
    sr::Ref<KolviEngine::UI::Image> pageB;

private:
    void ShowPage(KolviEngine::UI::Button* enlarged, KolviEngine::UI::Button* other, KolviEngine::UI::Image* shown,
                  KolviEngine::UI::Image* hidden);

    static inline Bet15InfoPanel* s_Instance = nullptr;
};
} // namespace Bet15::Scene
