/*
 * Builds the table's panels on demand and places them. The getters for canvas panels go through
 * CanvasPanel, which returns the stored panel or finds the canvas, instantiates the prefab under
 * it, resets its transform and runs the panel's own layout. The scene widget is made without a
 * parent and skips that path. CreateAll calls the getters up front, and the bet panel calls show
 * or hide two of them together. The getters return null when a prefab cannot be made, so callers
 * check before use.
 */
#include "Game/Games/Roulette/TableUi.h"

#include <string>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
KV_REFLECT(TableUi, "Kolvi.Game.Roulette", "TableUi", GameCore::kGameAssembly)
{
    KV_F(canvasRoot);
    KV_F(resultPanel);
    KV_F(messagePanel);
    KV_F(topPanel);
    KV_F(sceneWidget);
    KV_F(chipPanel);
    KV_F(betInfoPanel);
    KV_F(seatPanel);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(Start);
}

namespace
{
// The rectangle's edges as the docking call numbers them.
enum Edge : int32_t
{
    kLeft = 0,
    kRight = 1,
    kTop = 2,
    kBottom = 3,
};

template<class T>
sr::Ref<T> MakePanel(const char* prefab, KolviEngine::Transform* parent)
{
    sr::Ref<T> panel = GameCore::ComponentUtil::AddNamedPrefab<T>(sr::String::FromUtf8(prefab).Get(), parent);
    if (!panel)
        GameCore::LogWithStack(std::string("[TableUi] No panel prefab ") + prefab, "Roulette");
    return panel;
}

void ResetLocal(KolviEngine::Transform* transform)
{
    transform->set_localPosition(KolviEngine::Vector3(0, 0, 0));
    transform->set_localEulerAngles(KolviEngine::Vector3(0, 0, 0));
    transform->set_localScale(KolviEngine::Vector3(1, 1, 1));
}

// Docked at the edge with the inset, its size along that edge's axis kept.
void Dock(KolviEngine::RectTransform* rect, Edge edge, float inset)
{
    // The docking call sets inset and size together, so the present size is read first and handed
    // back. Only one axis is fixed by each call; two calls, such as top and left, settle a corner.
    const KolviEngine::Rect shown = rect->get_rect();
    rect->SetInsetAndSizeFromParentEdge(edge, inset, edge == kTop || edge == kBottom ? shown.height : shown.width);
}

KolviEngine::RectTransform* RectOf(KolviEngine::Component* panel)
{
    return sr::As<KolviEngine::RectTransform>(panel->get_transform().Get());
}
} // namespace

void TableUi::Awake() { s_Instance = this; }

void TableUi::OnDestroy()
{
    // If a newer TableUi woke before this one is destroyed, the instance already points to the
    // newer one and must stay.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void TableUi::Start() { FindCanvas(); }

void TableUi::FindCanvas()
{
    // Runs from Start and again before a canvas panel is made, so a getter called before Start
    // still finds its parent. After a failed search the field is null and the next call searches
    // again.
    if (canvasRoot)
        return;
    const sr::Ref<KolviEngine::Transform> found = GameCore::FindChildLogged(get_transform().Get(), kCanvasName, "TableUi");
    canvasRoot = sr::Ref<KolviEngine::RectTransform>(found ? sr::As<KolviEngine::RectTransform>(found.Get()) : nullptr);
}

void TableUi::CreateAll()
{
    get_BetInfoPanel();
    get_ChipPanel();
    get_SeatPanel();
    get_MessagePanel();
    get_ResultPanel();
    // The top panel is made here so that it is ready, but stays hidden until something shows it.
    if (TopPanel* top = get_TopPanel())
        top->Hide();
    get_SceneWidget();
    GameCore::ComponentUtil::EnsureEventSystem();
}

template<class T>
T* TableUi::CanvasPanel(sr::Ref<T>& field, const char* prefab, void (*layout)(KolviEngine::RectTransform*))
{
    if (field)
        return field.Get();
    FindCanvas();
    // A failed creation leaves the field null, so the next request tries the prefab again.
    field = MakePanel<T>(prefab, canvasRoot.Get());
    if (!field)
        return nullptr;
    // The betting bars lay themselves out as they wake.
    if (!layout)
        return field.Get();
    // The reset has to come before the layout, since setting the local position afterwards would
    // undo the docking.
    ResetLocal(field->get_transform().Get());
    if (KolviEngine::RectTransform* rect = RectOf(field.Get()))
        layout(rect);
    return field.Get();
}

ResultPanel* TableUi::get_ResultPanel()
{
    // Just outside the left edge: its slide brings it in.
    return CanvasPanel(resultPanel, kResultPrefab, [](KolviEngine::RectTransform* rect) {
        Dock(rect, kTop, 30);
        // The inset is negative to push the panel out: at a width of 300 it is -320, which puts
        // the panel's right edge 20 units left of the parent's left edge.
        Dock(rect, kLeft, -20 - rect->get_rect().width);
    });
}

MessagePanel* TableUi::get_MessagePanel()
{
    // Just outside the right edge.
    return CanvasPanel(messagePanel, kMessagePrefab, [](KolviEngine::RectTransform* rect) {
        Dock(rect, kBottom, 20);
        // Mirrors the result panel: a 300 wide panel gets -320 from the right, leaving a gap of 20
        // beyond the edge.
        Dock(rect, kRight, -20 - rect->get_rect().width);
    });
}

TopPanel* TableUi::get_TopPanel()
{
    return CanvasPanel(topPanel, kTopPrefab, [](KolviEngine::RectTransform* rect) {
        Dock(rect, kTop, 0);
        Dock(rect, kLeft, 0);
    });
}

DesignatePanel* TableUi::get_SceneWidget()
{
    if (sceneWidget)
        return sceneWidget.Get();
    // No parent is given, so this panel needs no canvas. Scale and position are reset below, while
    // its rotation is left alone.
    sceneWidget = MakePanel<DesignatePanel>(kDesignatePrefab, nullptr);
    if (!sceneWidget)
        return nullptr;
    KolviEngine::Transform* transform = sceneWidget->get_transform().Get();
    transform->set_localScale(KolviEngine::Vector3(1, 1, 1));
    transform->set_localPosition(KolviEngine::Vector3(0, 0, 0));
    return sceneWidget.Get();
}

ChipPanel* TableUi::get_ChipPanel()
{
    return CanvasPanel(chipPanel, kChipPanelPrefab, nullptr);
}

BetInfoPanel* TableUi::get_BetInfoPanel()
{
    return CanvasPanel(betInfoPanel, kBetInfoPrefab, nullptr);
}

SeatPanel* TableUi::get_SeatPanel()
{
    return CanvasPanel(seatPanel, kSeatPanelPrefab, [](KolviEngine::RectTransform* rect) {
        Dock(rect, kTop, 70);
        Dock(rect, kLeft, 0);
    });
}

void TableUi::ShowBetPanel()
{
    if (ChipPanel* chips = get_ChipPanel())
        chips->Show();
    if (BetInfoPanel* info = get_BetInfoPanel())
        info->Show();
}

void TableUi::HideBetPanel()
{
    // The getters create what is not there yet, so hiding the bars before they were ever shown
    // makes them first and then hides them.
    if (ChipPanel* chips = get_ChipPanel())
        chips->Hide();
    if (BetInfoPanel* info = get_BetInfoPanel())
        info->Hide();
}
} // namespace Roulette
