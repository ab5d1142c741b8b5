/*
 * Holds the steps that the formations have in common: making the object from its prefab, turning
 * it for the table side, choosing a ring's kind, clearing, and holding slides for a while. A hold
 * is a coroutine that works on a member list of slides, so that `ReleaseSlides` can end it early
 * using the same list. Only one hold counts at a time; a new one stops the routine before it.
 */
#include "Game/Games/Fishing/TideFormation.h"

#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/Fishing/PrefabFactory.h"

namespace Fishing
{
using KolviEngine::Vector3;

template<class Variant>
bool TideFormationOf<Variant>::IsTableFlipped()
{
    return ControllerOf<Variant>::Instance()->IsMyChairInFirstHalf();
}

// With the group kind at entry 100 and kind 5 at entry 101, a ring starting at 100 gets kind 5. An
// entry that holds the group kind must therefore have a next entry in the array.
template<class Variant>
int32_t TideFormationOf<Variant>::RingKindAt(const TideRecord& record, int32_t entry)
{
    const int32_t kind = record.Kinds[size_t(entry)];
    return kind == Variant::kGroupKind ? record.Kinds[size_t(entry) + 1] : kind;
}

template<class Variant>
void TideFormationOf<Variant>::ClearFormation()
{
    FishManager<Variant>::Instance().ClearAll();
    // The fish are cleared in either case, but an object that is inactive in the hierarchy is left
    // in place.
    if (IsGameObjectActiveInHierarchy())
        KolviEngine::Object::Destroy(get_gameObject().Get(), kSecond ? kDestroySeconds : 0.0f);
}

// The turn is added to the present rotation, so it belongs once in a layout: a second call would
// make 360 degrees and undo it.
template<class Variant>
void TideFormationOf<Variant>::TurnForTableSide()
{
    if (IsTableFlipped())
        get_transform()->Rotate(Vector3(0, 0, kFlipDegrees));
}

template<class Variant>
void TideFormationOf<Variant>::HoldSlides(std::initializer_list<KolviEngine::Transform*> parts)
{
    // Without this the older routine would wake at its own time and release the slides too soon.
    // Pausing again after 4 s thus holds until 14 s, not 10.
    if (m_Hold)
        StopCoroutine(m_Hold.Get());
    m_HeldSlides = sr::Vector<sr::Ref<GameHall::Tweens::SlideTween>>();
    // Parts that are null, destroyed or without a slide are passed over, so callers may hand in
    // optional parts.
    for (KolviEngine::Transform* part : parts)
        if (KolviEngine::Object::IsTruthy(part))
            if (const sr::Ref<GameHall::Tweens::SlideTween> slide = part->template GetComponent<GameHall::Tweens::SlideTween>())
                m_HeldSlides.push_back(slide);
    m_Hold = StartCoroutine(HoldRoutine());
}

template<class Variant>
sr::Enumerator TideFormationOf<Variant>::HoldRoutine()
{
    for (const sr::Ref<GameHall::Tweens::SlideTween>& slide : m_HeldSlides)
        slide->SetTimeScale(0);
    co_yield sr::New<KolviEngine::WaitForSeconds>(kHoldSeconds);
    // Cleared once the wait is over, so that a later hold or release does not try to stop a
    // routine that has run out.
    m_Hold = nullptr;
    for (const sr::Ref<GameHall::Tweens::SlideTween>& slide : m_HeldSlides)
        if (KolviEngine::Object::IsTruthy(slide.Get()))
            slide->SetTimeScale(1);
}

// The slides are set running before the routine is stopped, since stopping it also cancels its own
// release. After a hold that ran its full time this only sets the scale to 1 again.
template<class Variant>
void TideFormationOf<Variant>::ReleaseSlides()
{
    for (const sr::Ref<GameHall::Tweens::SlideTween>& slide : m_HeldSlides)
        if (KolviEngine::Object::IsTruthy(slide.Get()))
            slide->SetTimeScale(1);
    if (m_Hold)
        StopCoroutine(m_Hold.Get());
    m_Hold = nullptr;
}

template<class Variant>
template<class Formation>
sr::Ref<Formation> TideFormationOf<Variant>::Instantiate(const char* prefab)
{
    FishBackgroundOf<Variant>* background = FishBackgroundOf<Variant>::Current;
    // Without a background the object is made with no parent.
    const sr::Ref<KolviEngine::GameObject> object =
        PrefabFactory::Instance().Instantiate(prefab, background ? background->fishRoot.Get() : nullptr);
    if (!object)
        return nullptr;
    // The prefab may be stored inactive, as the test fixture's are, and its slides start on
    // enable.
    object->SetActive(true);
    return object->template GetComponent<Formation>();
}

template class TideFormationOf<FirstVariant>;
template class TideFormationOf<SecondVariant>;

KV_REFLECT(TideFormationBase, "Kolvi.Game.Fishing", "TideFormationBase", GameCore::kGameAssembly) {}
} // namespace Fishing
