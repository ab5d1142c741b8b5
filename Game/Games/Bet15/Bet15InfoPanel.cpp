/*
 * Runs an info panel with two pages, of which one is shown at a time. Awake finds the widgets by
 * path, connects the buttons to Show, Hide and the two page methods, and opens on page B. Both
 * page methods go through ShowPage with the pairs swapped. A widget that isn't found is logged and
 * stays null, and the rest of the panel works without it.
 */
#include "Game/Games/Bet15/Bet15InfoPanel.h"

#include <string>
#include <type_traits>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Bet15/AreaDesignatePanel.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Host/Tween/Tween.h"

namespace Bet15::Scene
{
namespace
{
constexpr const char* kInfoTag = "Bet15InfoPanel";

// Accepts a null parent and treats it as a missing child. If the body is absent, that gives one
// line for it and one for each of the five widgets looked up inside it.
template<class T>
sr::Ref<T> InfoWidget(KolviEngine::Transform* parent, const char* path)
{
    const sr::Ref<KolviEngine::Transform> child =
        parent ? parent->Find(sr::Autorelease(sr::String::FromUtf8(path))) : nullptr;
    if (!child)
    {
        GameCore::Log(std::string("no ") + path + " for the info panel", kInfoTag);
        return nullptr;
    }
    if constexpr (std::is_same_v<T, KolviEngine::GameObject>)
        return child->get_gameObject();
    else
        return child->GetComponent<T>();
}

// Tweens x and y to the given scale and z to 1, so the button changes size over kPageScaleSeconds
// and not at once.
void ScalePageButton(KolviEngine::UI::Button* button, float scale)
{
    if (button)
        Tweening::DOScale(button->get_transform().Get(), KolviEngine::Vector3{scale, scale, 1.0f}, Bet15InfoPanel::kPageScaleSeconds);
}

void ShowImageObject(KolviEngine::UI::Image* image, bool shown)
{
    if (image)
        image->get_gameObject()->SetActive(shown);
}
} // namespace

KV_REFLECT(Bet15InfoPanel, "Kolvi.Game.Bet15", "Bet15InfoPanel", GameCore::kGameAssembly)
{
    KV_F(root);
    KV_F(pageButtonA);
    KV_F(pageButtonB);
    KV_F(closeButton);
    KV_F(openButton);
    KV_F(pageA);
    KV_F(pageB);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(FindWidgets);
    KV_M(Show);
    KV_M(Hide);
    KV_M(ShowPageA);
    KV_M(ShowPageB);
}

void Bet15InfoPanel::Awake()
{
    s_Instance = this;
    FindWidgets();
    // Has to come after FindWidgets, which fills the buttons and pages used here.
    ShowPageB();
}

void Bet15InfoPanel::OnDestroy()
{
    // Leaves the instance alone when another panel has replaced this one.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void Bet15InfoPanel::FindWidgets()
{
    root = InfoWidget<KolviEngine::GameObject>(get_transform().Get(), kRootPath);
    // The pages and their buttons lie in the body, so hiding the body hides them too.
    const sr::Ref<KolviEngine::Transform> body = root ? root->get_transform() : nullptr;
    pageButtonA = InfoWidget<KolviEngine::UI::Button>(body.Get(), kPageButtonAPath);
    pageButtonB = InfoWidget<KolviEngine::UI::Button>(body.Get(), kPageButtonBPath);
    closeButton = InfoWidget<KolviEngine::UI::Button>(body.Get(), kCloseButtonPath);
    // Looked up from this object's parent and not from the body, so hiding the body does not hide
    // the button that reopens it.
    openButton = InfoWidget<KolviEngine::UI::Button>(get_transform()->get_parent().Get(), kOpenButtonPath);
    pageA = InfoWidget<KolviEngine::UI::Image>(body.Get(), kPageAPath);
    pageB = InfoWidget<KolviEngine::UI::Image>(body.Get(), kPageBPath);
    using Action = KolviEngine::EngineAction<>;
    // Every call adds the listeners and none are removed here, so calling FindWidgets again would
    // connect the buttons again.
    if (pageButtonA)
        pageButtonA->get_onClick()->AddListener(Action::Bind<&Bet15InfoPanel::ShowPageA>(this));
    if (pageButtonB)
        pageButtonB->get_onClick()->AddListener(Action::Bind<&Bet15InfoPanel::ShowPageB>(this));
    if (closeButton)
        closeButton->get_onClick()->AddListener(Action::Bind<&Bet15InfoPanel::Hide>(this));
    if (openButton)
        openButton->get_onClick()->AddListener(Action::Bind<&Bet15InfoPanel::Show>(this));
}

// Shows the body and, only with the feature flag on, the value panel's child as well. The flag is
// read at each opening, so a change takes effect the next time.
void Bet15InfoPanel::Show()
{
    if (root)
        root->SetActive(true);
    if (!Bet15State::get_Instance().featureFlag)
        return;
    if (Bet15ValuePanel* values = Bet15ValuePanel::get_Instance())
        values->ShowChild();
    else
        GameCore::Log("the feature is on but the scene has no value panel", kInfoTag);
}

// Hides the body alone; the value panel's child that Show may have opened is not touched.
void Bet15InfoPanel::Hide()
{
    if (root)
        root->SetActive(false);
}

void Bet15InfoPanel::ShowPageA() { ShowPage(pageButtonA.Get(), pageButtonB.Get(), pageA.Get(), pageB.Get()); }

void Bet15InfoPanel::ShowPageB() { ShowPage(pageButtonB.Get(), pageButtonA.Get(), pageB.Get(), pageA.Get()); }

// The chosen button and page come before the other one in each pair. Both sides are set on every
// call, so the result doesn't depend on which page was shown before.
void Bet15InfoPanel::ShowPage(KolviEngine::UI::Button* enlarged, KolviEngine::UI::Button* other, KolviEngine::UI::Image* shown,
                              KolviEngine::UI::Image* hidden)
{
    ScalePageButton(enlarged, kPageButtonScale);
    ScalePageButton(other, 1.0f);
    ShowImageObject(shown, true);
    ShowImageObject(hidden, false);
}
} // namespace Bet15::Scene
