/*
 * Shows a window of up to five icons over a longer ring of game entries and turns it. Awake finds
 * the children, filters the entries and records the slot poses; Start then calls Refresh, which
 * creates the icons and brings the stored selection to the centre. Arrows, swipes and MoveToCentre
 * end in ShiftLeft or ShiftRight, which destroy the icons that leave, move the rest and create
 * those that enter. An index into m_Icons is a visible slot, with its pose at the same index of
 * m_VisiblePoses, so the two must keep the same length.
 */
#include "Game/Hall/UI/Lobby/GameCarousel.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/GameIcon.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Geometry.h"

namespace GameHall::UI
{
using namespace KolviEngine;

namespace
{
constexpr const char* kCarouselTag = "GameCarousel";

// The remainder of a negative number is negative in C++, hence the second step: -1 of 7 gives -1,
// then 6, and 7 of 7 gives 0. The count must not be zero; the shifts return early when there are
// no entries.
int32_t WrapEntry(int64_t index, int64_t count)
{
    return static_cast<int32_t>(((index % count) + count) % count);
}
} // namespace

KV_REFLECT(GameCarousel, kUiNamespace, "GameCarousel", GameCore::kGameAssembly)
{
    KV_F(CentreIndex);
    KV_F(SelectedIndex);
    KV_F(MoveDuration);
    KV_F(RotationAllowed);
    KV_F(Downloading);
    KV_F(m_Container).Private();
    KV_F(m_LeftArrow).Private();
    KV_F(m_RightArrow).Private();
    // These three containers hold references to script objects and are declared to the collector
    // here. The pose lists hold plain values and need no tracing.
    b.Trace(&GameCarousel::m_Slots);
    b.Trace(&GameCarousel::m_Icons);
    b.Trace(&GameCarousel::m_Entries);
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDisable);
    KV_M(StepLeft);
    KV_M(StepRight);
}

// The whole rest of the name has to be a number: after the separator "12" gives 12, while "12a",
// an empty rest or a number too large for 32 bits gives 0. A result of 0 can therefore also be a
// real slot 0.
int32_t SlotPose::NumberOf(const std::string& name)
{
    const size_t separator = name.rfind(Names::kCarouselSlotSeparator);
    if (separator == std::string::npos)
        return 0;
    int32_t number = 0;
    const char* first = name.data() + separator + 1;
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, number);
    return error == std::errc() && end == last ? number : 0;
}

// The source is made on the first call and handed out by reference, so assigning to it changes
// where all carousels get their prefabs from.
GameCarousel::IconPrefabSource& GameCarousel::IconPrefabs()
{
    static IconPrefabSource source = [](const std::string& prefabName, int32_t gameId) {
        return GameCore::ResourceLoader::get_Instance().LoadPrefabFromBundle(prefabName,
                                                                            GameCore::BundlePaths::GetBundlePathA(gameId));
    };
    return source;
}

// The catalog and the bundle loader must be in place by now, as the entries are read here. The
// poses come after FindChildren because they are taken from the slots it collects.
void GameCarousel::Awake()
{
    FindChildren();
    LoadEntries();
    RecordSlotPoses();
    // The left arrow moves the icons to the right, which brings the previous game in from the
    // left; the right arrow does the reverse.
    if (m_LeftArrow)
        m_LeftArrow->get_onClick()->AddListener(EngineAction<>::Bind<&GameCarousel::StepRight>(this));
    if (m_RightArrow)
        m_RightArrow->get_onClick()->AddListener(EngineAction<>::Bind<&GameCarousel::StepLeft>(this));
}

void GameCarousel::FindChildren()
{
    Transform* own = get_transform().Get();
    m_Container = TransformUtil::FindRequired(own, Names::kCarouselContainer, kCarouselTag);
    if (const sr::Ref<Transform> left = TransformUtil::FindRequired(own, Names::kCarouselLeftArrow, kCarouselTag))
        m_LeftArrow = left->GetComponent<KolviEngine::UI::Button>();
    if (const sr::Ref<Transform> right = TransformUtil::FindRequired(own, Names::kCarouselRightArrow, kCarouselTag))
        m_RightArrow = right->GetComponent<KolviEngine::UI::Button>();
    m_Slots.clear();
    const sr::Ref<Transform> holder = TransformUtil::FindRequired(own, Names::kCarouselSlotHolder, kCarouselTag);
    if (!holder)
        return;
    // Slots are looked up by number, so their order in m_Slots does not depend on the order of the
    // children. A missing one is skipped and the later ones move up an index.
    for (int32_t i = 0; i < holder->get_childCount(); ++i)
    {
        const std::string name = Names::kCarouselSlotPrefix + std::to_string(i);
        if (const sr::Ref<Transform> slot = TransformUtil::FindRequired(holder.Get(), name.c_str(), kCarouselTag))
            m_Slots.push_back(slot->get_gameObject());
    }
    // A wrong number is just logged; Refresh checks for itself whether there are enough poses.
    if (m_Slots.size() != kSlotCount)
        GameCore::LogWithStack("the slot holder has " + std::to_string(m_Slots.size()) + " slots, not 5", kCarouselTag);
}

// The poses are copied once, in slot order, and the icons are placed from these copies from then
// on.
void GameCarousel::RecordSlotPoses()
{
    m_SlotPoses.clear();
    for (const sr::Ref<GameObject>& slot : m_Slots)
    {
        const sr::Ref<Transform> transform = slot->get_transform();
        m_SlotPoses.push_back({transform->get_localPosition(), transform->get_localScale(),
                               SlotPose::NumberOf(GameCore::Utf8(slot->get_name().Get()))});
    }
}

// The entry index counts the games that pass the filter, not their catalog positions: if the
// second of three games is disabled, the first and third become entries 0 and 1.
void GameCarousel::LoadEntries()
{
    m_Entries.clear();
    GameCore::GameCatalog* catalog = GameCore::GameCatalog::get_Instance();
    const GameCore::BundleLoader& loader = GameCore::BundleLoader::get_Instance();
    for (int32_t i = 0; i < catalog->GetGameCount(); ++i)
    {
        const sr::Ref<GameCore::IGameInfo> game = catalog->GetGameAt(i);
        const int32_t gameId = game->get_GameId();
        // The preload games are the enabled ones; a game the device's version data lists has its
        // main bundle in the local table.
        if (loader.IsGameEnabled(gameId) && loader.HasGameVersion(gameId))
            m_Entries.push_back({static_cast<int32_t>(m_Entries.size()), game});
    }
}

void GameCarousel::Start()
{
    Refresh();
}

// Chooses the slots and the run of entries to show, then rebuilds the icons. The centre is the
// middle one of the five slots for any count: one game starts at pose 2 with centre 0, two to four
// start at pose 1 with centre 1, and five start at pose 0 with centre 2.
void GameCarousel::Refresh()
{
    const int32_t entryCount = static_cast<int32_t>(m_Entries.size());
    GameCore::Log("showing " + std::to_string(entryCount) + " games", kCarouselTag);
    const int32_t count = std::min(entryCount, kSlotCount);
    // A stored value is outside data: a negative one counts as the first game.
    SelectedIndex = std::max(0, GamePlatform::SettingsStore::GetInstance().GetInt(kSelectedKey, 0));
    int32_t firstPose = 0;
    if (count == 1)
    {
        CentreIndex = 0;
        firstPose = 2;
    }
    else if (count >= 2 && count <= 4)
    {
        CentreIndex = 1;
        firstPose = 1;
    }
    else if (count == kSlotCount)
        CentreIndex = 2;
    // Comes before the early return, so that a refresh with nothing to show does not leave the
    // former icons standing.
    ClearIcons();
    if (count == 0 || m_SlotPoses.size() < static_cast<size_t>(firstPose + count))
        return;
    // 64 bits keep the sum below from overflowing when the stored index is very large.
    const int64_t selected = SelectedIndex;
    const int64_t last = std::min<int64_t>(entryCount - 1, selected + count - 1);
    // The window starts at the selection and is pulled back when it would run past the end. With 7
    // entries and selection 4, last is 6 and first becomes 2, so entries 2 to 6 show. A selection
    // beyond the list shows the last entries, and none of them is centred.
    int64_t first = selected;
    if (last - selected < count - 1)
        first = std::max<int64_t>(0, last - count + 1);
    m_VisiblePoses.assign(m_SlotPoses.begin() + firstPose, m_SlotPoses.begin() + firstPose + count);
    // Sized before the loop because CreateIcon writes its icon in by slot. An icon that can't be
    // made leaves a null there and the others keep their places.
    m_Icons.assign(static_cast<size_t>(count), nullptr);
    for (int64_t entry = first, k = 0; entry <= last; ++entry, ++k)
        if (!CreateIcon(m_Entries[static_cast<size_t>(entry)], static_cast<int32_t>(k)))
            GameCore::LogWithStack("no icon for " + GameCore::Utf8(m_Entries[size_t(entry)].game->get_Name().Get()), kCarouselTag);
    // MoveToCentre rewrites m_Icons, so the loop runs over a copy. With 7 entries and selection 1
    // the window is 1 to 5 with entry 1 on slot 0; two steps right make it 6, 0, 1, 2, 3.
    const sr::Vector<sr::Ref<GameIcon>> shown = m_Icons;
    for (const sr::Ref<GameIcon>& icon : shown)
        if (icon && icon->Entry.entryIndex == SelectedIndex)
            MoveToCentre(icon.Get());
    FixDrawOrder();
}

// The slot must be valid in both m_Icons and m_VisiblePoses. A missing prefab or a standard
// exception is logged and answered with null, so one bad game does not stop the rest of the row.
sr::Ref<GameIcon> GameCarousel::CreateIcon(const GameEntry& entry, int32_t slot)
{
    const int32_t gameId = entry.game->get_GameId();
    // The container's name is also the start of the prefab names, followed by the game's id.
    const std::string prefabName = Names::kCarouselContainer + std::to_string(gameId);
    try
    {
        const sr::Ref<GameObject> prefab = IconPrefabs()(prefabName, gameId);
        if (!prefab)
        {
            GameCore::LogWithStack("no icon prefab " + prefabName, kCarouselTag);
            return nullptr;
        }
        const sr::Ref<GameObject> made = Object::Instantiate<GameObject>(prefab.Get());
        const sr::Ref<Transform> transform = made->get_transform();
        // The parent is set first because the pose that follows is local to the container.
        transform->SetParent(m_Container.Get(), false);
        transform->set_localPosition(m_VisiblePoses[size_t(slot)].localPosition);
        transform->set_localScale(m_VisiblePoses[size_t(slot)].localScale);
        const sr::Ref<sr::String> layer = sr::String::FromUtf8(kIconLayer);
        GamePlatform::PlatformUtil::SetLayerRecursively(transform.Get(), LayerMask::NameToLayer(layer.Get()));
        const sr::Ref<sr::String> name = sr::String::FromUtf8(kIconNamePrefix + std::to_string(entry.entryIndex));
        made->set_name(name.Get());
        // A prefab may already carry the component, and a second one on the same object would be a
        // separate icon without its data.
        sr::Ref<GameIcon> icon = made->GetComponent<GameIcon>();
        if (!icon)
            icon = made->AddComponent<GameIcon>();
        icon->Entry = entry;
        icon->Slot = slot;
        icon->GameId = gameId;
        icon->Carousel = this;
        m_Icons[size_t(slot)] = icon;
        if (slot == CentreIndex)
            icon->SetSelected(true);
        return icon;
    }
    catch (const std::exception& error)
    {
        GameCore::LogWithStack(std::string("creating the icon ") + prefabName + " failed: " + error.what(), kCarouselTag);
        return nullptr;
    }
}

// A null icon is stored too, so a gap in the row moves along with its neighbours.
void GameCarousel::Place(const sr::Ref<GameIcon>& icon, int32_t slot)
{
    m_Icons[size_t(slot)] = icon;
    if (!icon)
        return;
    icon->Slot = slot;
    icon->MoveTo(m_VisiblePoses[size_t(slot)], MoveDuration);
}

// CreateIcon puts the icon straight onto its slot's pose. That is overwritten with the entry point
// and zero scale before the move starts, so the icon grows as it slides in.
void GameCarousel::CreateEntering(int32_t entryIndex, int32_t slot, const Vector3& from)
{
    const sr::Ref<GameIcon> icon = CreateIcon(m_Entries[size_t(entryIndex)], slot);
    if (!icon)
        return;
    const sr::Ref<Transform> transform = icon->get_transform();
    transform->set_localPosition(from);
    transform->set_localScale(Vector3::get_zero());
    icon->MoveTo(m_VisiblePoses[size_t(slot)], MoveDuration);
}

// Destroys the whole icon object but leaves m_Icons as it is; the callers overwrite or clear the
// slot themselves.
void GameCarousel::Discard(const sr::Ref<GameIcon>& icon)
{
    if (icon)
        Object::Destroy(icon->get_gameObject().Get());
}

// With icons 0 to 4 of 7 entries, one step destroys entry 0, moves 1 to 4 onto slots 0 to 3 and
// creates entry 5 on slot 4. With at least as many steps as slots, the whole row is replaced.
void GameCarousel::ShiftLeft(int32_t steps)
{
    const int32_t count = static_cast<int32_t>(m_Icons.size());
    if (steps <= 0 || count == 0 || m_Entries.empty())
        return;
    // Place overwrites m_Icons while the old row is still being read, so the old icons and their
    // entry indices are kept aside first. An empty slot counts as entry 0.
    const sr::Vector<sr::Ref<GameIcon>> before = m_Icons;
    std::vector<int32_t> entryBefore(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i)
        entryBefore[size_t(i)] = before[size_t(i)] ? before[size_t(i)]->Entry.entryIndex : 0;
    for (int32_t i = 0; i < count && i < steps; ++i)
        Discard(before[size_t(i)]);
    for (int32_t i = 0; i + steps < count; ++i)
        Place(before[size_t(i + steps)], i);
    const int64_t entryCount = static_cast<int64_t>(m_Entries.size());
    // A slot on the right gets its old entry plus the steps. With three games showing 0, 1, 2, one
    // step gives 1, 2, 0: the game that left on the left comes back as a new icon.
    for (int32_t i = std::max(0, count - steps); i < count; ++i)
    {
        // If the new icon can't be made, the slot has to read as empty and not still point to the
        // icon that stood there before.
        m_Icons[size_t(i)] = nullptr;
        CreateEntering(WrapEntry(int64_t(entryBefore[size_t(i)]) + steps, entryCount), i, kEnterRight);
    }
}

// The mirror of ShiftLeft. With icons 0 to 4 of 7 entries, two steps destroy 3 and 4, move 0 to 2
// onto slots 2 to 4, and give slots 1 and 0 the entries -1 and -2, wrapped to 6 and 5.
void GameCarousel::ShiftRight(int32_t steps)
{
    const int32_t count = static_cast<int32_t>(m_Icons.size());
    if (steps <= 0 || count == 0 || m_Entries.empty())
        return;
    const sr::Vector<sr::Ref<GameIcon>> before = m_Icons;
    std::vector<int32_t> entryBefore(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i)
        entryBefore[size_t(i)] = before[size_t(i)] ? before[size_t(i)]->Entry.entryIndex : 0;
    for (int32_t i = std::max(0, count - steps); i < count; ++i)
        Discard(before[size_t(i)]);
    for (int32_t i = count - 1 - steps; i >= 0; --i)
        Place(before[size_t(i)], i + steps);
    const int64_t entryCount = static_cast<int64_t>(m_Entries.size());
    for (int32_t i = std::min(steps, count) - 1; i >= 0; --i)
    {
        const int32_t wrapped = WrapEntry(int64_t(entryBefore[size_t(i)]) - steps, entryCount);
        GameCore::Log("slot " + std::to_string(i) + ": entry " + std::to_string(entryBefore[size_t(i)] - steps) + " is " +
                          std::to_string(wrapped),
                      kCarouselTag);
        m_Icons[size_t(i)] = nullptr;
        CreateEntering(wrapped, i, kEnterLeft);
    }
}

// Turns by as many steps as the icon is away from the centre: from slot 4 with centre 2, two steps
// left. Unlike the arrows and swipes it does not ask CanRotate, so moving icons do not hold it
// back.
void GameCarousel::MoveToCentre(GameIcon* icon)
{
    if (!RotationAllowed || !icon)
        return;
    const int32_t distance = std::abs(icon->Slot - CentreIndex);
    if (distance == 0)
        return;
    if (icon->Slot < CentreIndex)
        ShiftRight(distance);
    else
        ShiftLeft(distance);
    FixDrawOrder();
}

// Later siblings are drawn over earlier ones. The outer icons go to the bottom and the centre icon
// to the top; the centre comes last so that it also wins when it is the first or last icon of a
// short row.
void GameCarousel::FixDrawOrder()
{
    if (m_Icons.empty())
        return;
    for (const sr::Ref<GameIcon>& icon : {m_Icons.back(), m_Icons.front()})
        if (icon)
            icon->get_transform()->SetAsFirstSibling();
    if (const sr::Ref<GameIcon> centre = CentreIcon())
        centre->get_transform()->SetAsLastSibling();
}

// Null when the row is empty, when the centre index lies outside it or when the centre icon could
// not be made.
sr::Ref<GameIcon> GameCarousel::CentreIcon() const
{
    if (CentreIndex < 0 || static_cast<size_t>(CentreIndex) >= m_Icons.size())
        return nullptr;
    return m_Icons[size_t(CentreIndex)];
}

bool GameCarousel::IsAnyIconMoving() const
{
    return std::any_of(m_Icons.begin(), m_Icons.end(), [](const sr::Ref<GameIcon>& icon) { return icon && icon->Moving; });
}

// Two entries are the least that can turn: with one, the wrapped neighbour is the same game, and a
// step would just destroy its icon and make it again.
bool GameCarousel::CanRotate() const
{
    return RotationAllowed && !IsAnyIconMoving() && m_Entries.size() > 1;
}

// The swipe's way to turn. It differs from StepRight in the sound, which is played after the check
// so that a refused swipe stays silent.
void GameCarousel::RotateRight()
{
    if (!CanRotate())
        return;
    GameCore::GameSoundManager::PlayCommonEffect();
    ShiftRight(1);
    FixDrawOrder();
}

void GameCarousel::RotateLeft()
{
    if (!CanRotate())
        return;
    GameCore::GameSoundManager::PlayCommonEffect();
    ShiftLeft(1);
    FixDrawOrder();
}

// The arrows turn only when a swipe could: a step during a move or with one game would leave
// icons behind.
void GameCarousel::StepRight()
{
    if (!CanRotate())
        return;
    ShiftRight(1);
    FixDrawOrder();
}

void GameCarousel::StepLeft()
{
    if (!CanRotate())
        return;
    ShiftLeft(1);
    FixDrawOrder();
}

void GameCarousel::Update()
{
    // While the flag is set the mouse is not read at all, so a drag over a popup does not turn the
    // row behind it.
    if (GameHall::HallView::PopupOpen)
        return;
    if (Input::GetMouseButtonDown(0))
    {
        // Both ends of the swipe are taken in the carousel's local space, so its scale counts. The
        // threshold of 50 over the factor 0.002 asks for about 25000 local units, which at a world
        // scale of 0.01 is a pointer movement of 250.
        m_PressPosition = get_transform()->InverseTransformPoint(Input::get_mousePosition());
        m_Pressed = true;
    }
    // A release counts only after a press seen here; OnDisable also forgets a press that is still
    // open.
    if (Input::GetMouseButtonUp(0) && m_Pressed)
    {
        m_Pressed = false;
        const Vector3 release = get_transform()->InverseTransformPoint(Input::get_mousePosition());
        const float distance = (release.x - m_PressPosition.x) * kSwipeScale;
        if (distance > kSwipeThreshold)
            RotateRight();
        else if (distance < -kSwipeThreshold)
            RotateLeft();
    }
}

// Remembers the choice without turning the row. Refresh reads the stored value back, so a change
// of the field alone would be lost there.
void GameCarousel::SetSelectedIndex(int32_t index)
{
    SelectedIndex = index;
    GamePlatform::SettingsStore::GetInstance().SetInt(kSelectedKey, index);
}

void GameCarousel::ClearIcons()
{
    // While the application quits the objects go with it.
    if (!GameHall::AppRoot::IsQuitting())
        for (const sr::Ref<GameIcon>& icon : m_Icons)
            Discard(icon);
    // Emptied in either case; with no icons the shifts and the draw order return at once.
    m_Icons.clear();
}

// Enabling the object again does not bring the icons back by itself: that takes a call of Refresh.
void GameCarousel::OnDisable()
{
    m_Pressed = false;
    ClearIcons();
}

// The old icons carry indices into the old list, so they go before it is read again. The row stays
// empty until Refresh is called.
void GameCarousel::Reload()
{
    ClearIcons();
    LoadEntries();
}
} // namespace GameHall::UI
