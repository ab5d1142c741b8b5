/*
 * Collects named children on waking, then hides them together or activates them in order through a
 * coroutine.
 */
#include "Game/Games/AnimalWheel/StaggeredRevealView.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(StaggeredReveal, "Kolvi.Game.AnimalWheel", "StaggeredReveal", GameCore::kGameAssembly)
{
    KV_F(items);
    KV_M(Awake);
    KV_M(OnDestroy);
}

void StaggeredReveal::Awake()
{
    Install(this);
    // A missing child is skipped, so `items` may be shorter than kItemCount and later positions
    // move down: without Item1, Item2 is entry 1.
    for (int32_t i = 0; i < kItemCount; ++i)
    {
        const std::string name = kItemPrefix + std::to_string(i);
        const sr::Ref<KolviEngine::Transform> child = get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(name)));
        if (child)
            items->Add(child->get_gameObject());
        else
            GameCore::Log("The reveal has no child " + name, "StaggeredReveal");
    }
}

void StaggeredReveal::OnDestroy()
{
    if (Instance() == this)
        Install(nullptr);
}

void StaggeredReveal::HideAll()
{
    for (int32_t i = 0; i < items->Count(); ++i)
        (*items)[i]->SetActive(false);
}

void StaggeredReveal::Play()
{
    StartCoroutine(RevealInTurn());
}

sr::Enumerator StaggeredReveal::RevealInTurn()
{
    // The coroutine holds its own reference to the list across its waits.
    const sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> shown = items;
    for (int32_t i = 0; i < shown->Count(); ++i)
    {
        (*shown)[i]->SetActive(true);
        // The wait follows each activation, so the first item appears without delay.
        co_yield sr::New<KolviEngine::WaitForSeconds>(kStepSeconds);
    }
}
} // namespace AnimalWheel::Scene
