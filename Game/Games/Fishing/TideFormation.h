#pragma once
// What the five tide formations share: made from their prefab in the fish container, turned when
// the table is seen from the other side, the record's fish spawned and registered, cleared with
// every fish of the table (the second variant's object goes 2 s later), and the second variant's
// ten-second hold of the formation's slides. Main thread only.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "Game/Games/Fishing/Fish.h"
#include "Game/Games/Fishing/FishRecords.h"
#include "Game/Games/Fishing/FishVariants.h"
#include "Game/Games/Fishing/TideController.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
template<class Variant>
class TideFormationOf : public TideFormationBase
{
public:
    using FishType = FishClassOf<Variant>;
    static constexpr bool kSecond = std::is_same_v<Variant, SecondVariant>;
    static constexpr float kDestroySeconds = 2;
    static constexpr float kHoldSeconds = 10;
    // The turn of a table seen from the other side.
    static constexpr float kFlipDegrees = 180;

    // The prefab's formation component, made under the fish container; none without the prefab.
    template<class Formation>
    static sr::Ref<Formation> Instantiate(const char* prefab);
    // The record's kind at the entry, or the next entry's when that one is the group kind.
    static int32_t RingKindAt(const TideRecord& record, int32_t entry);
    static bool IsTableFlipped();

    // Every fish of the table despawned; the formation's object goes at once (second variant:
    // 2 s later) when it is active.
    void ClearFormation();
    // Turned by 180 degrees about z when the table is seen from the other side.
    void TurnForTableSide();
    // Second variant: the slides of the parts stand still for 10 s; `ReleaseSlides` ends it early
    // (before any hold it has nothing to do).
    void HoldSlides(std::initializer_list<KolviEngine::Transform*> parts);
    void ReleaseSlides();

    // The live fish of a group go to the formation's parent, and those active then swim on as
    // `swim` starts them.
    template<class Swim>
    void ReleaseFish(const sr::Vector<sr::Ref<FishType>>& group, Swim swim)
    {
        const sr::Ref<KolviEngine::Transform> parent = get_transform()->get_parent();
        for (const sr::Ref<FishType>& fish : group)
        {
            if (!KolviEngine::Object::IsTruthy(fish.Get()))
                continue;
            fish->get_transform()->SetParent(parent.Get());
            if (fish->IsGameObjectActiveInHierarchy())
                swim(*fish);
        }
    }

protected:
    sr::Enumerator HoldRoutine();

    sr::Vector<sr::Ref<GameHall::Tweens::SlideTween>> m_HeldSlides;
    sr::Ref<KolviEngine::Coroutine> m_Hold;
};
} // namespace Fishing
