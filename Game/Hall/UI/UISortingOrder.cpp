/*
 * Applies `order` once, when Start runs, either to a canvas on its own object or to the renderers
 * found through its children. Later changes to `order` or `canvasMode` are not picked up by this
 * code.
 */
#include "Game/Hall/UI/UISortingOrder.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
KV_REFLECT(UISortingOrder, kUiNamespace, "UISortingOrder", GameCore::kGameAssembly)
{
    KV_F(order);
    KV_F(canvasMode);
    KV_M(Start);
}

void UISortingOrder::Start()
{
    const sr::Ref<KolviEngine::GameObject> object = get_gameObject();
    if (canvasMode)
    {
        sr::Ref<KolviEngine::Canvas> canvas = object->GetComponent<KolviEngine::Canvas>();
        if (!canvas)
            canvas = object->AddComponent<KolviEngine::Canvas>();
        canvas->set_overrideSorting(true);
        canvas->set_sortingOrder(order);
        // Canvas mode ends here, so the renderers below keep their own orders.
        return;
    }
    const sr::Ref<KolviEngine::ArrayOf<KolviEngine::Renderer>> renderers =
        object->GetComponentsInChildren<KolviEngine::Renderer>();
    for (const sr::Ref<KolviEngine::Renderer>& renderer : *renderers)
        renderer->set_sortingOrder(order);
}
} // namespace GameHall::UI
