#pragma once
// The base of the raycasters, which append the hits under a pointer for one kind of content, and
// the class-wide list of the enabled ones, in the order they were enabled. Main thread only.
#include <cstdint>
#include <limits>

#include "UI/Events/EventData.h"

namespace KolviEngine::UI {

class BaseRaycaster : public UIBehaviourBase
{
    KV_CLASS(BaseRaycaster, UIBehaviourBase)
public:
    using ResultList = sr::List<RaycastResult>;

    // Appends this raycaster's hits, each stamped with the list's count before it as its index.
    virtual void Raycast(PointerEventData* eventData, ResultList* results) = 0;
    virtual sr::Ref<Camera> get_eventCamera() = 0;
    virtual int32_t get_sortOrderPriority() { return std::numeric_limits<int32_t>::min(); }
    virtual int32_t get_renderOrderPriority() { return std::numeric_limits<int32_t>::min(); }

    void OnEnable() override;
    void OnDisable() override;
};

class RaycasterManager
{
public:
    using RaycasterList = sr::List<sr::Ref<BaseRaycaster>>;

    static void AddRaycaster(BaseRaycaster* raycaster);
    static void RemoveRaycasters(BaseRaycaster* raycaster);
    static RaycasterList& GetRaycasters();

private:
    static sr::StaticRef<RaycasterList> s_Raycasters;
};

} // namespace KolviEngine::UI
