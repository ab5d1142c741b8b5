/*
 * Connects the buttons and sliders of a fishing table's scene to the table's view and to the own
 * player's seat. Awake fills the view's seat array and publishes the view as Current; Start then
 * adds the listeners. From there a press goes straight through: the level buttons reach the seat
 * that OwnSeat finds, the management button finds or makes its panel, and the others call the
 * view. The toggled values live in the view, so this class holds nothing but references. One
 * template serves both game variants, and Variant picks the view, seat and panel classes.
 */
#include "Game/Games/Fishing/FishTableControls.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Games/Fishing/TableManagementPanel.h"

namespace Fishing
{
// Runs in Awake so that the seats and Current are set before any Start reads them. Without a view
// it logs and returns, leaving Current and the seats as they were.
template<class Variant>
void FishTableControlsOf<Variant>::Awake()
{
    // The rest of the method writes through view, so this check has to come first.
    if (!KolviEngine::Object::IsTruthy(view.Get()))
    {
        GameCore::LogWithStack("The table's controls have no view", Variant::kName);
        return;
    }
    // The controller's start fills seats, so the view is current and seated before any start.
    const int32_t count = seats->Count();
    // Too long a list is reported but still used: with 8 entries, chairs 0 to 5 are filled and
    // entries 6 and 7 are ignored.
    if (count > int32_t(ViewType::kSeats))
        GameCore::LogWithStack("The table has " + std::to_string(count) + " seats: the first six are used", Variant::kName);
    // Both bounds are needed: count keeps the read inside the list, kSeats keeps the write inside
    // the view's array. A list of 4 entries therefore leaves chairs 4 and 5 of the view untouched,
    // without even the lookup by name.
    for (int32_t chair = 0; chair < count && chair < int32_t(ViewType::kSeats); ++chair)
    {
        // An entry of the list wins over the lookup by name. An empty entry at index 2, for
        // example, makes the code search the view for a child called "Seat2".
        sr::Ref<KolviEngine::GameObject> object = (*seats)[chair];
        // Else the view's child of the seat's name, "Seat<view chair>".
        if (!KolviEngine::Object::IsTruthy(object.Get()))
            if (const sr::Ref<KolviEngine::Transform> child = view->get_transform()->Find(NameText(kSeatPrefix + std::to_string(chair))))
                object = child->get_gameObject();
        // The array holds the seat component, not its object. An object without that component
        // ends up as null here, the same as no object at all.
        view->seats[size_t(chair)] =
            KolviEngine::Object::IsTruthy(object.Get()) ? object->template GetComponent<SeatClassOf<Variant>>() : nullptr;
        // A chair without a seat is logged and skipped, and the remaining chairs are still filled.
        // The continue also matters because object may be empty at this point, and the line that
        // hides it would use it.
        if (!view->seats[size_t(chair)])
        {
            GameCore::LogWithStack("View chair " + std::to_string(chair) + " has no seat", Variant::kName);
            continue;
        }
        // The scene holds the seats shown, so their behaviours are there to bind; a seat stays
        // hidden until its player sits.
        object->SetActive(false);
    }
    // Set last, so whoever reads Current from here on finds the seat array already filled. The
    // view's own Start sets the same pointer again, and its OnDestroy clears it.
    FishTableViewOf<Variant>::Current = view.Get();
}

// Adds the listeners once, at the start of the behaviour. Buttons and sliders are optional: a
// scene that lacks one loses that control and nothing else.
template<class Variant>
void FishTableControlsOf<Variant>::Start()
{
    using Action = KolviEngine::EngineAction<>;
    // The first half of a pair is a reference to the member, so the table copies no button
    // reference. A new button needs a row here, a field and a handler in the header, and entries
    // in the reflection list below.
    const std::pair<sr::Ref<KolviEngine::UI::Button>&, sr::Ref<Action>> bindings[] = {
        {lockButton, Action::Bind<&FishTableControlsOf::OnLock>(this)},
        {fastButton, Action::Bind<&FishTableControlsOf::OnFast>(this)},
        {autoButton, Action::Bind<&FishTableControlsOf::OnAuto>(this)},
        {levelUpButton, Action::Bind<&FishTableControlsOf::OnLevelUp>(this)},
        {levelDownButton, Action::Bind<&FishTableControlsOf::OnLevelDown>(this)},
        {leaveButton, Action::Bind<&FishTableControlsOf::OnLeave>(this)},
        {settingsButton, Action::Bind<&FishTableControlsOf::OnSettings>(this)},
        {settingsCloseButton, Action::Bind<&FishTableControlsOf::OnSettingsClose>(this)},
        {helpButton, Action::Bind<&FishTableControlsOf::OnHelp>(this)},
        {helpCloseButton, Action::Bind<&FishTableControlsOf::OnHelpClose>(this)},
        {exitHintButton, Action::Bind<&FishTableControlsOf::OnExitHint>(this)},
        {exitHintCloseButton, Action::Bind<&FishTableControlsOf::OnExitHintClose>(this)},
        {managementButton, Action::Bind<&FishTableControlsOf::OnManage>(this)},
    };
    // The same loop wires every row, so the check for a missing button stands in one place.
    for (const auto& [button, action] : bindings)
        if (KolviEngine::Object::IsTruthy(button.Get()))
            button->get_onClick()->AddListener(action);
    // The sliders belong to the view, unlike the buttons, which are fields of this class. That is
    // why the buttons are wired before this return: they get their listeners even without a view.
    if (!KolviEngine::Object::IsTruthy(view.Get()))
        return;
    using VolumeAction = KolviEngine::EngineAction<float>;
    // The volume handlers are static methods of the view, so these actions are bound to no object.
    // Their float argument is the slider's new value.
    const std::pair<KolviEngine::UI::Slider*, sr::Ref<VolumeAction>> sliders[] = {
        {view->effectSlider.Get(), VolumeAction::FromStatic<&FishTableViewOf<Variant>::OnEffectVolume>()},
        {view->musicSlider.Get(), VolumeAction::FromStatic<&FishTableViewOf<Variant>::OnMusicVolume>()},
    };
    for (const auto& [slider, action] : sliders)
        if (KolviEngine::Object::IsTruthy(slider))
            slider->get_onValueChanged()->AddListener(action);
}

// Walks from the current player controller to its cannon and from there to the seat, giving null
// as soon as a link is missing. The result is a plain pointer for immediate use; callers look it
// up anew on each press instead of keeping it, since the seat may change or go away.
template<class Variant>
SeatClassOf<Variant>* FishTableControlsOf<Variant>::OwnSeat()
{
    FishPlayerControllerOf<Variant>* player = FishPlayerControllerOf<Variant>::Current;
    // Tests the controller before its cannon, because OwnCannon is read through the controller.
    if (!player || !KolviEngine::Object::IsTruthy(player->OwnCannon.Get()))
        return nullptr;
    SeatClassOf<Variant>* seat = player->OwnCannon->seat.Get();
    return KolviEngine::Object::IsTruthy(seat) ? seat : nullptr;
}

// The new state is worked out in the view, which flips its own flag. This handler, like the others
// that call the view, does nothing when the view is gone.
template<class Variant>
void FishTableControlsOf<Variant>::OnLock()
{
    if (KolviEngine::Object::IsTruthy(view.Get()))
        view->ToggleLock();
}

// Changes the firing interval through the view; the shots themselves are not started here.
template<class Variant>
void FishTableControlsOf<Variant>::OnFast()
{
    if (KolviEngine::Object::IsTruthy(view.Get()))
        view->ToggleSpeed();
}

// The view copies the flipped flag to the shared FishConfig, so the press takes effect outside the
// view as well.
template<class Variant>
void FishTableControlsOf<Variant>::OnAuto()
{
    if (KolviEngine::Object::IsTruthy(view.Get()))
        view->ToggleAutoFire();
}

// Acts on the own seat alone, not on the view. A press before the player has a cannon and a seat
// is ignored.
template<class Variant>
void FishTableControlsOf<Variant>::OnLevelUp()
{
    if (SeatClassOf<Variant>* seat = OwnSeat())
        seat->NextLevel();
}

// Mirrors OnLevelUp; the limits of the level are left to the seat, as no range is checked here.
template<class Variant>
void FishTableControlsOf<Variant>::OnLevelDown()
{
    if (SeatClassOf<Variant>* seat = OwnSeat())
        seat->PreviousLevel();
}

// Does not leave the table by itself. The view shows the settlement panel if there is one, and
// otherwise the press has no effect.
template<class Variant>
void FishTableControlsOf<Variant>::OnLeave()
{
    // The catches are shown first; the panel's own leave button leaves.
    if (KolviEngine::Object::IsTruthy(view.Get()))
        view->ShowCatchCounts();
}

// Opening also loads the current volumes into the sliders, so it should go through the view's
// ShowSettings rather than merely activate the panel.
template<class Variant>
void FishTableControlsOf<Variant>::OnSettings()
{
    if (KolviEngine::Object::IsTruthy(view.Get()))
        view->ShowSettings();
}

// Hides the panel without saving anything: the volumes were already passed on while the sliders
// moved.
template<class Variant>
void FishTableControlsOf<Variant>::OnSettingsClose()
{
    if (KolviEngine::Object::IsTruthy(view.Get()))
        view->HideSettings();
}

// Opening help twice is harmless, because the view skips objects that are already in the wanted
// state.
template<class Variant>
void FishTableControlsOf<Variant>::OnHelp()
{
    if (KolviEngine::Object::IsTruthy(view.Get()))
        view->ShowHelp();
}

// Counterpart of OnHelp, also through the view, which owns the help object.
template<class Variant>
void FishTableControlsOf<Variant>::OnHelpClose()
{
    if (KolviEngine::Object::IsTruthy(view.Get()))
        view->HideHelp();
}

// The view decides whether the hint appears: it needs a current player whose TableMode is 1.
template<class Variant>
void FishTableControlsOf<Variant>::OnExitHint()
{
    if (KolviEngine::Object::IsTruthy(view.Get()))
        view->ShowExitHint();
}

// Hides the hint whatever the table mode is, so a hint once shown can be closed even if the mode
// has changed since.
template<class Variant>
void FishTableControlsOf<Variant>::OnExitHintClose()
{
    // The view is tested first because exitHint is read through it.
    if (KolviEngine::Object::IsTruthy(view.Get()) && KolviEngine::Object::IsTruthy(view->exitHint.Get()))
        view->exitHint->SetActive(false);
}

// Reuses a panel found under the view and makes one otherwise. Reuse depends on the panel's object
// bearing kPrefabName there; under another name the search would miss it and the next press would
// make a second one.
template<class Variant>
void FishTableControlsOf<Variant>::OnManage()
{
    using Panel = ManagementPanelClassOf<Variant>;
    if (!KolviEngine::Object::IsTruthy(view.Get()))
        return;
    KolviEngine::Transform* parent = view->get_transform().Get();
    sr::Ref<KolviEngine::Transform> made = parent->Find(NameText(Panel::kPrefabName));
    if (!made)
    {
        // The view's transform is passed as parent, so the new panel is placed where the search
        // above looks for it.
        const sr::Ref<KolviEngine::GameObject> object = PrefabFactory::Instance().Instantiate(Panel::kPrefabName, parent);
        if (!object)
            return;
        made = object->get_transform();
    }
    // Checked for a found object as well as for a new one, since a child with the right name need
    // not carry the panel component.
    const sr::Ref<Panel> panel = made->GetComponent<Panel>();
    if (!panel)
    {
        GameCore::LogWithStack(std::string("The prefab ") + Panel::kPrefabName + " lacks its panel", Variant::kName);
        return;
    }
    // Activated before Open, so that Open runs on a shown object. A reused panel may have been
    // hidden since its last use.
    made->get_gameObject()->SetActive(true);
    panel->Open();
}

// The method bodies stand in this source file and not in the header, so both variants are
// instantiated explicitly here. A further variant needs its own line, or its users fail to link.
template class FishTableControlsOf<FirstVariant>;
template class FishTableControlsOf<SecondVariant>;

// One list for both classes keeps their reflected members the same. It has no semicolon after the
// last entry; the place of use supplies it.
#define KV_TABLE_CONTROLS_FIELDS                                                                                       \
    KV_F(view);                                                                                                        \
    KV_F(seats);                                                                                                       \
    KV_F(lockButton);                                                                                                  \
    KV_F(fastButton);                                                                                                  \
    KV_F(autoButton);                                                                                                  \
    KV_F(levelUpButton);                                                                                               \
    KV_F(levelDownButton);                                                                                             \
    KV_F(leaveButton);                                                                                                 \
    KV_F(settingsButton);                                                                                              \
    KV_F(settingsCloseButton);                                                                                         \
    KV_F(helpButton);                                                                                                  \
    KV_F(helpCloseButton);                                                                                             \
    KV_F(exitHintButton);                                                                                              \
    KV_F(exitHintCloseButton);                                                                                         \
    KV_F(managementButton);                                                                                            \
    KV_M(Awake);                                                                                                       \
    KV_M(Start);                                                                                                       \
    KV_M(OnLock);                                                                                                      \
    KV_M(OnFast);                                                                                                      \
    KV_M(OnAuto);                                                                                                      \
    KV_M(OnLevelUp);                                                                                                   \
    KV_M(OnLevelDown);                                                                                                 \
    KV_M(OnLeave);                                                                                                     \
    KV_M(OnSettings);                                                                                                  \
    KV_M(OnSettingsClose);                                                                                             \
    KV_M(OnHelp);                                                                                                      \
    KV_M(OnHelpClose);                                                                                                 \
    KV_M(OnExitHint);                                                                                                  \
    KV_M(OnExitHintClose);                                                                                             \
    KV_M(OnManage)

// Both classes register the type name "FishTableControls", and the namespace string tells the
// variants apart. Changing either string changes the name under which the class is found.
KV_REFLECT(FishTableControls, "Kolvi.Game.Fishing", "FishTableControls", GameCore::kGameAssembly)
{
    KV_TABLE_CONTROLS_FIELDS;
}
KV_REFLECT(SecondFishTableControls, "Kolvi.Game.Fishing2", "FishTableControls", GameCore::kGameAssembly)
{
    KV_TABLE_CONTROLS_FIELDS;
}
#undef KV_TABLE_CONTROLS_FIELDS
} // namespace Fishing
