#include "UI/Layout/LayoutGroup.h"

namespace KolviEngine::UI {

KV_REFLECT(LayoutGroup, kUINamespace, "LayoutGroup", kUIAssembly)
{
    KV_F(m_RebuildRequests).Private();
    KV_M(get_rebuildRequests);
}

void LayoutGroup::SetDirty()
{
    if (IsActive())
        ++m_RebuildRequests;
}

} // namespace KolviEngine::UI
