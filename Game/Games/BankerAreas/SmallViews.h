#pragma once
// The banker table's small views and their models: the phase countdown in two digit pictures, the
// pair of counters, the arrow at the deal's first hand, the path animation selector, the message
// line, panels shown, hidden or slid in and out, and the game's clip loader. The views bind their
// children by fixed names at start (a missing one is one error line) and are reached through
// `SimpleBehaviourSingleton`; the models are `SimpleSingleton`s. Main thread.
#include <cstdint>
#include <string>

#include "Game/Core/Common/PathAnimator.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace BankerAreas
{
inline constexpr const char* kBankerLogTag = "BankerAreas";
inline constexpr float kTableSoundVolume = 0.8f;

// The game's clips by path: the part after the last '/' is the clip's name in the game's bundle.
class ClipLoader final : public GamePlatform::SimpleSingleton<ClipLoader>
{
public:
    static constexpr const char* kMissingPrefab = "Banker table: no prefab ";
    sr::Ref<KolviEngine::AudioClip> Load(const std::string& path) const;
    // A copy of the named prefab, named by the short name, under the parent (with one: at local
    // zero with unit scale); a missing prefab is one error line and null.
    sr::Ref<KolviEngine::GameObject> SpawnPrefab(const std::string& path, KolviEngine::Transform* parent) const;
};

// The own chair from the signed-in user, -1 without one; the player seated on a chair, or null.
int32_t OwnChair();
sr::Ref<GameCore::IUserInfo> PlayerOn(int32_t chair);

// The player's nickname, empty without one.
std::u16string PlayerName(GameCore::IUserInfo& player);
// A view of the table: the one in the scene, else a new object carrying it.
template<class T>
sr::Ref<T> TableView()
{
    return GamePlatform::SimpleBehaviourSingleton<T>::get_Instance();
}

// Plays the clip once at the table's volume; without a clip or a sound manager, nothing plays.
void PlayTableEffect(KolviEngine::AudioClip* clip);

// The table's pictures and voices, filled in the scene: ten normal digits, ten for the last
// seconds, the history's win and loss, and the eleven hand-rank labels and their voices.
class TableResources final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableResources, KolviEngine::UserBehaviour)
public:
    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> digitSprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> alertSprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> historySprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> rankSprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::AudioClip>>> rankVoices = sr::New<sr::List<sr::Ref<KolviEngine::AudioClip>>>();
};

class CountdownModel final : public GamePlatform::SimpleSingleton<CountdownModel>
{
public:
    // Stores the seconds and starts the view's count from them.
    void SetSeconds(int32_t seconds);
    int32_t seconds = 0;
};

// Two digits ("Tens", "Units") counting down one a second; in betting the last three seconds and
// every second at 0 tick. Two digits show up to 99: a larger count shows 99, a negative one 0.
class CountdownView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(CountdownView, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kLargestShown = 99;
    static constexpr int32_t kTickFrom = 3;
    static constexpr int32_t kAlertBelow = 4;
    static constexpr const char* kTickClip = "Sound/countdown_tick";

    void Start();
    void Update();
    void SetRemaining(int32_t seconds);
    void Show(int32_t seconds);

    sr::Ref<KolviEngine::UI::Image> tensDigit;
    sr::Ref<KolviEngine::UI::Image> unitsDigit;
    sr::Ref<KolviEngine::AudioClip> tickClip;
    int32_t remaining = 0;
    float elapsed = 0.0f;
};

class PairCounterModel final : public GamePlatform::SimpleSingleton<PairCounterModel>
{
public:
    void Set(int32_t a, int32_t b);
    int32_t counterA = 0;
    int32_t counterB = 0;
};

// "First" shows the second counter, "Second" the first, as the table lays them out.
class PairCounterView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PairCounterView, KolviEngine::UserBehaviour)
public:
    void Start();
    void SetTexts(int32_t a, int32_t b);
    sr::Ref<KolviEngine::UI::Text> firstText;
    sr::Ref<KolviEngine::UI::Text> secondText;
};

// The arrow ("Arrow") at the hand that gets the deal's first card, hands 1 to 5.
class DealStartArrow final : public KolviEngine::UserBehaviour
{
    KV_CLASS(DealStartArrow, KolviEngine::UserBehaviour)
public:
    static constexpr float kHideSeconds = 0.5f;

    // The deal start's hand (0 to 4) of a server value, negative ones included.
    static int32_t HandOf(int32_t value) { return ((value % 5) + 5) % 5; }
    // The deal start's listener step: stores the hand in the table data and points at it.
    static void OnDealStart(int32_t value);
    // The scene's binding: turns the arrow to the stored hand.
    static void Turn();

    void Start();
    void Point(int32_t hand);
    void HideLater();

    sr::Ref<KolviEngine::Transform> arrow;
    int32_t hand = 1;

private:
    sr::Enumerator HideAfterDelay();
};

// Plays one of the scene's path animations, stopping the one playing.
class AnimationSwitch final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AnimationSwitch, KolviEngine::UserBehaviour)
public:
    // An index outside the list is one line and changes nothing.
    void Play(int32_t index);
    sr::Ref<sr::List<sr::Ref<GameCore::PathAnimator>>> animations = sr::New<sr::List<sr::Ref<GameCore::PathAnimator>>>();
    sr::Ref<GameCore::PathAnimator> current;
};

// Plays the dealer's state on the animator of its child "Dealer".
class StateTrigger final : public KolviEngine::UserBehaviour
{
    KV_CLASS(StateTrigger, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kState = "Deal";
    void Start();
    void Fire();
    sr::Ref<KolviEngine::Animator> animator;
};

// The message line ("Message"): each text restarts its appear animation.
class MessageView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(MessageView, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTextChild = "Message";
    // Every refusal and notice of the game goes here; without a view it is one line.
    static void Say(const std::u16string& text);

    void Start();
    void Show(const std::u16string& text);
    sr::Ref<KolviEngine::UI::Text> messageText;
};

// A panel ("Panel") shown and hidden whole.
class TogglePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TogglePanel, KolviEngine::UserBehaviour)
public:
    void Start();
    void Show();
    void Hide();
    sr::Ref<KolviEngine::GameObject> panel;
};

// A panel (its own transform) that slides in to x 180 and out to x 287.
class SlidePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SlidePanel, KolviEngine::UserBehaviour)
public:
    static constexpr float kShownX = 180.0f;
    static constexpr float kHiddenX = 287.0f;
    static constexpr float kSeconds = 0.5f;

    void Awake();
    void Show();
    void Hide();
    void Toggle();
    sr::Ref<KolviEngine::Transform> panel;
    bool shown = false;
};

// The chip bar in two parts: `SidePanelA` slides as a whole, `SidePanelB` swaps a moving part
// ("Moving") for a resting one ("Rest").
class SidePanelA final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SidePanelA, KolviEngine::UserBehaviour)
};

class SidePanelB final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SidePanelB, KolviEngine::UserBehaviour)
public:
    static constexpr float kDelaySeconds = 0.5f;
    static constexpr float kMoveSeconds = 0.3f;
    static constexpr float kOpenX = -200.0f;

    void Start();
    void Open();
    void Close();
    sr::Ref<KolviEngine::GameObject> movingPart;
    sr::Ref<KolviEngine::GameObject> restPart;

private:
    sr::Enumerator MoveInLater();
};

// The table's opening: its quality level and music; leaving takes the hall's level back.
class TableStart
{
public:
    static constexpr const char* kTableLevel = "Table";
    static constexpr const char* kHallLevel = "Hall";
    static constexpr const char* kMusicClip = "Sound/table_music";

    static void Run();
    static void SetQuality(const std::string& level, bool antiAliasing);
};

class SidePanel
{
public:
    static constexpr float kOutX = -780.0f;
    static constexpr float kInX = -250.0f;
    static constexpr float kSeconds = 0.5f;

    // Stores the state and applies it; the stored state ends as the opposite of `open`.
    static void Set(bool open);
    static void Apply();
    static void SlideOut(KolviEngine::Component* component);
    static void SlideIn(KolviEngine::Component* component);
};
} // namespace BankerAreas
