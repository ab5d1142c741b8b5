#include "UI/Events/Raycasters.h"

namespace KolviEngine::UI {

KV_REFLECT(BaseRaycaster, kUINamespace, "BaseRaycaster", kUIAssembly)
{
    KV_M(get_sortOrderPriority);
    KV_M(get_renderOrderPriority);
}

sr::StaticRef<RaycasterManager::RaycasterList> RaycasterManager::s_Raycasters;

void BaseRaycaster::OnEnable()
{
    UIBehaviourBase::OnEnable();
    RaycasterManager::AddRaycaster(this);
}

void BaseRaycaster::OnDisable()
{
    RaycasterManager::RemoveRaycasters(this);
    UIBehaviourBase::OnDisable();
}

RaycasterManager::RaycasterList& RaycasterManager::GetRaycasters()
{
    if (!s_Raycasters)
        s_Raycasters = sr::New<RaycasterList>();
    return *s_Raycasters;
}

void RaycasterManager::AddRaycaster(BaseRaycaster* raycaster)
{
    RaycasterList& raycasters = GetRaycasters();
    for (int32_t i = 0; i < raycasters.Count(); ++i)
        if (raycasters[i].Get() == raycaster)
            return;
    raycasters.Add(sr::Ref<BaseRaycaster>(raycaster));
}

void RaycasterManager::RemoveRaycasters(BaseRaycaster* raycaster)
{
    RaycasterList& raycasters = GetRaycasters();
    for (int32_t i = 0; i < raycasters.Count(); ++i)
        if (raycasters[i].Get() == raycaster)
            return raycasters.RemoveAt(i);
}

} // namespace KolviEngine::UI
