#pragma once
// The lobby's game picker in the home mode: up to five game icons on five fixed slots, the centre
// one the current game. The player turns it with two arrows or a horizontal swipe; it lists the
// hall's games that are preload games with a known main bundle, and remembers the last chosen
// one. Main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Core/Data/GameCatalog.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"

namespace GameHall::UI
{
class GameIcon;

// One game of the carousel: its position in the entry list and its record.
struct GameEntry
{
    int32_t entryIndex = 0;
    sr::Ref<GameCore::IGameInfo> game;

    // The holders declare their entries to the collector.
    template <class Visitor>
    friend void TraceMember(GameEntry& entry, Visitor& visitor)
    {
        sr::TraceMember(entry.game, visitor);
    }
    friend void ClearMember(GameEntry& entry) { entry.game = nullptr; }
};

// Where an icon stands: position and scale, and the number its slot's name ends in.
struct SlotPose
{
    KolviEngine::Vector3 localPosition;
    KolviEngine::Vector3 localScale;
    int32_t number = 0;
    // The text after the last separator read as an integer; 0 when it does not parse.
    static int32_t NumberOf(const std::string& name);
};

class GameCarousel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GameCarousel, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kSlotCount = 5;
    static constexpr float kMoveSeconds = 0.25f;
    // The swipe: the local distance is scaled by this, and must pass the threshold.
    static constexpr float kSwipeScale = 0.002f;
    static constexpr float kSwipeThreshold = 50.0f;
    static constexpr const char16_t* kSelectedKey = u"SelectedGameIndex";
    static constexpr const char* kIconLayer = "UI";
    static constexpr const char* kIconNamePrefix = "Icon";
    // Where a new icon enters from (right of the slots for a left turn, left for a right one).
    inline static const KolviEngine::Vector3 kEnterRight{500, 200, 0};
    inline static const KolviEngine::Vector3 kEnterLeft{-500, 200, 0};

    // The icon prefab of the game (by its name): from the game's main bundle unless replaced.
    using IconPrefabSource = std::function<sr::Ref<KolviEngine::GameObject>(const std::string& prefabName, int32_t gameId)>;
    static IconPrefabSource& IconPrefabs();
    // The lobby's answer to a chosen game (the centre icon of a playable game clicked): it opens
    // the game's popup, which comes back through `GameIcon::EnterFromPopup`.
    std::function<void(GameIcon& icon)> OnGameChosen;

    void Awake();
    void Start();
    void Update();
    void OnDisable();

    void Refresh();
    void Reload();
    void ClearIcons();
    void LoadEntries();

    void SetSelectedIndex(int32_t index);
    void MoveToCentre(GameIcon* icon);
    bool IsAnyIconMoving() const;
    bool CanRotate() const;
    void RotateRight();
    void RotateLeft();
    void StepRight();
    void StepLeft();
    void ShiftRight(int32_t steps);
    void ShiftLeft(int32_t steps);

    const sr::Vector<GameEntry>& Entries() const { return m_Entries; }
    const sr::Vector<sr::Ref<GameIcon>>& Icons() const { return m_Icons; }
    const std::vector<SlotPose>& SlotPoses() const { return m_SlotPoses; }
    sr::Ref<GameIcon> CentreIcon() const;

    int32_t CentreIndex = 0;
    int32_t SelectedIndex = 0;
    float MoveDuration = kMoveSeconds;
    bool RotationAllowed = true;
    bool Downloading = false;

private:
    template<class>
    friend class sr::ClassBuilder;
    void FindChildren();
    void RecordSlotPoses();
    sr::Ref<GameIcon> CreateIcon(const GameEntry& entry, int32_t slot);
    void FixDrawOrder();
    // Puts the icon on the slot and moves it to the slot's pose.
    void Place(const sr::Ref<GameIcon>& icon, int32_t slot);
    void CreateEntering(int32_t entryIndex, int32_t slot, const KolviEngine::Vector3& from);
    static void Discard(const sr::Ref<GameIcon>& icon);

    sr::Ref<KolviEngine::Transform> m_Container;
    sr::Ref<KolviEngine::UI::Button> m_LeftArrow;
    sr::Ref<KolviEngine::UI::Button> m_RightArrow;
    sr::Vector<sr::Ref<KolviEngine::GameObject>> m_Slots;
    std::vector<SlotPose> m_SlotPoses;
    std::vector<SlotPose> m_VisiblePoses;
    sr::Vector<sr::Ref<GameIcon>> m_Icons;
    sr::Vector<GameEntry> m_Entries;
    KolviEngine::Vector3 m_PressPosition;
    bool m_Pressed = false;
};
} // namespace GameHall::UI
