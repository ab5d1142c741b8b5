#include "UI/Layout/LayoutGroup.h"

#include "UI/Layout/LayoutRebuilder.h"

namespace KolviEngine::UI {

KV_REFLECT(LayoutGroup, kUINamespace, "LayoutGroup", kUIAssembly) {}

void LayoutGroup::SetDirty()
{
    if (!IsActive())
        return;
    const sr::Ref<Transform> transform = get_transform();
    LayoutRebuilder::MarkLayoutForRebuild(sr::As<RectTransform>(transform.Get()));
}

} // namespace KolviEngine::UI
