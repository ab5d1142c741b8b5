#pragma once
// The table's smaller displays: the board of the last ten numbers (3D text), the result dial that
// turns the winning pocket up, the amount line that slides in at the top, the message box that
// sizes itself to its text and may hide itself, and the entry that sends a designated number.
// Numbers, colours and texts come from the wheel order; 37 is the double zero. The two bars that
// slide in while betting runs: the chip panel at the bottom (the five chips, the undo, cancel and
// repeat buttons, the confirm button) and the bet-information bar at the top (name, counted gold,
// the round's bet total, the countdown). Main thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Roulette
{
class ChipPanel;
class TableSeat;

class NumberBoard final : public KolviEngine::UserBehaviour
{
    KV_CLASS(NumberBoard, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kCapacity = 10;
    static constexpr const char* kTextsName = "Numbers";

    // The texts named 0-9 under `kTextsName`, in that order; a missing one is a line.
    void Awake();
    // The oldest number leaves a full board.
    void Add(int32_t number);
    // At most the last ten of the list, after what the board keeps room for.
    void SetAll(const std::vector<int32_t>& list);
    void Refresh();
    static std::string NumberText(int32_t number);

    sr::Vector<sr::Ref<KolviEngine::TextMesh>> texts;
    std::vector<int32_t> numbers;
    int32_t capacity = kCapacity;
};

class ResultPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ResultPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kDialName = "Dial";
    static constexpr const char* kBackgroundName = "Background";
    static constexpr const char* kNumberName = "Number";
    static constexpr const char* kGreenSprite = "rl_result_green";
    static constexpr const char* kRedSprite = "rl_result_red";
    static constexpr int32_t kLayout = 1;
    static constexpr float kSlide = 300;
    static constexpr float kSlideSeconds = 0.5f;

    void Awake();
    // The table's winning number on the dial, then in; a number off the wheel is a line.
    void Show();
    // The next pocket of the layout; the last wraps to the first.
    void Next();
    void Apply();
    void SetColour(int32_t colour);
    void SlideIn();
    void SlideOut();

    sr::Ref<KolviEngine::Transform> dial;
    sr::Ref<KolviEngine::UI::Image> background;
    sr::Ref<KolviEngine::UI::Text> numberText;
    int32_t slot = 0;
    float stepTime = 0;
    int32_t number = 0;
};

class TopPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TopPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kAmountName = "Amount";
    static constexpr const char* kVoiceName = "rl_top_amount";
    static constexpr float kSlideSeconds = 0.3f;

    void Awake();
    void ShowAmount(int64_t amount);
    void SlideIn();
    void Hide();

    sr::Ref<KolviEngine::UI::Text> amountText;
    sr::Ref<KolviEngine::RectTransform> rect;

private:
    void SlideBy(float x);
};

class MessagePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(MessagePanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTextName = "Text";
    static constexpr float kGoldenRatio = 1.618f;
    static constexpr float kSlideSeconds = 1.0f;

    // The parent's rectangle (a cast error when it has none), the text, the box.
    void Awake();
    // The box sized to the text (a short one by the golden ratio of its height), then in.
    void Show(const std::string& message, bool autoHide, float seconds);
    void ShowFor5s(const std::string& message) { Show(message, true, 5.0f); }
    void SlideIn();
    void StartAutoHide();
    void SlideOut();
    void Hide();

    sr::Ref<KolviEngine::UI::Image> image;
    sr::Ref<KolviEngine::UI::Text> text;
    float autoHideSeconds = 0;
    bool autoHide = false;
    bool shown = false;
    sr::Ref<KolviEngine::RectTransform> parentRect;

private:
    sr::Enumerator AutoHide();
    KolviEngine::RectTransform* Box();
};

class DesignatePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(DesignatePanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kEntryName = "Entry";
    static constexpr const char* kConfirmName = "Confirm";
    static constexpr const char* kCancelName = "Cancel";
    static constexpr int32_t kNoneChosen = 50;

    void Awake();
    // The entry's number to the server, then hidden.
    void OnConfirm();
    void Show();
    void Hide();
    // The pocket an entry names: the double-zero text is 37; 0-37 as they are; 50 is the panel's
    // "none" and sends nothing quietly; anything else is a line and nothing.
    static std::optional<int32_t> DesignatedNumber(const std::string& entry);

    sr::Ref<KolviEngine::UI::Text> inputText;
    sr::Ref<KolviEngine::UI::Button> confirmButton;
    sr::Ref<KolviEngine::UI::Button> cancelButton;
};

// One chip of the chip panel: its picture (larger when selected) and its value.
class ChipButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ChipButton, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kAmountName = "Amount";
    static constexpr const char* kSpritePrefix = "rl_chip_";
    static constexpr const char* kSelectedSuffix = "_on";
    static constexpr int32_t kFontSize = 14;
    static constexpr int64_t kPlainUpTo = 100;

    void Awake();
    void FindParts();
    // The id's value from the table's chips when a table exists.
    void SetKind(int32_t id);
    void SetAmount(int64_t value);
    void OnClick(sr::Ref<KolviEngine::GameObject> clicked);
    void SetSelected(bool on);
    // 1 is full size, 0 is 0.4 of it.
    void SetScale(float s);
    std::string SpriteName() const { return SpriteNameOf(kind); }
    // The pattern filled with the chip id's lower-case name.
    static std::string SpriteNameOf(int32_t id);
    std::string SelectedSpriteName() const { return SpriteName() + kSelectedSuffix; }
    int32_t GetKind() const { return kind; }

    int32_t kind = 0;
    sr::Ref<KolviEngine::UI::Image> image;
    sr::Ref<KolviEngine::UI::Text> amountText;
    sr::Ref<ChipPanel> panel;
    bool selected = false;
    float scale = 1;
};

// The chip bar's sliding and selection; the own seat chooses the chip and tells the panel back.
class ChipPanelBase : public KolviEngine::UserBehaviour
{
    KV_CLASS(ChipPanelBase, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kFirstKind = 3;
    static constexpr float kSlideSeconds = 0.5f;

    virtual void Reset() {}
    virtual void RequestKind(int32_t id) { SelectKind(id); }
    virtual void SetButtonScale(int32_t, float) {}
    virtual void SetViewFlag(bool flag) { viewFlag = flag; }
    virtual int32_t GetSelectedKind() const { return selectedKind; }
    // The selection display.
    virtual void SetSelectedKind(int32_t id) { selectedKind = id; }
    virtual void ShowConfirm() {}
    virtual void HideConfirm() {}

    // As wide as the interface's canvas, docked to the bottom edge; hidden its height lower.
    void Awake();
    void Show();
    void Hide();
    // A chip other than the selected one: the click voice and the own seat's choice.
    void SelectKind(int32_t id);
    void Reselect() { SetSelectedKind(GetSelectedKind()); }
    static void SetTableChipFlag(bool flag);
    // The own seat's three bet actions.
    void UndoLast();
    void CancelAll();
    void Repeat();

    int32_t selectedKind = kFirstKind;
    sr::Ref<KolviEngine::RectTransform> rect;
    float shownY = 0;
    float hiddenY = 0;
    sr::Ref<TableSeat> ownSeat;
    bool viewFlag = false;
};

class ChipPanel final : public ChipPanelBase
{
    KV_CLASS(ChipPanel, ChipPanelBase)
public:
    static constexpr const char* kChipRowName = "Chips";
    static constexpr const char* kMarkerName = "Marker";
    static constexpr const char* kConfirmName = "Confirm";
    static constexpr std::array<const char*, 3> kToolNames{"Undo", "Cancel", "Repeat"};
    static constexpr std::array<const char*, 5> kChipNames{"Chip1", "Chip2", "Chip3", "Chip4", "Chip5"};
    static constexpr const char* kTipName = "Tip";
    static constexpr const char* kTipTextName = "Text";
    static constexpr std::array<const char*, 3> kToolTips{"Take back the last chip", "Take back every chip",
                                                          "The last round's bets again"};
    static constexpr float kTipSeconds = 1.0f;
    static constexpr float kTipMargin = 100;

    void Start();
    void Init();
    void Reset() override;
    void SetButtonScale(int32_t id, float s) override;
    void SetSelectedKind(int32_t id) override;
    void ShowConfirm() override;
    void HideConfirm() override;
    // The confirm button keeps the round's bets.
    void OnConfirm();
    // Undo, cancel or repeat, by the tool clicked.
    void OnToolClick(sr::Ref<KolviEngine::GameObject> tool);
    // The tool's tip over it (an object that is no tool: an empty tip), hidden again after 1 s.
    void ShowTip(sr::Ref<KolviEngine::GameObject> object);
    void HideTip();
    void OnToolLeft(sr::Ref<KolviEngine::GameObject>) { HideTip(); }
    ChipButton* Button(int32_t id) const;

    // By chip id, from 1.
    sr::Vector<sr::Ref<ChipButton>> buttons;
    sr::Ref<KolviEngine::Transform> marker;
    sr::Vector<sr::Ref<KolviEngine::GameObject>> toolButtons;
    sr::Ref<KolviEngine::UI::Button> confirmButton;
    sr::Ref<KolviEngine::UI::Image> tipBox;
    sr::Ref<KolviEngine::UI::Text> tipText;
};

// The top bar's sliding and counting: the shown gold and winnings move towards the seat's.
class BetInfoPanelBase : public KolviEngine::UserBehaviour
{
    KV_CLASS(BetInfoPanelBase, KolviEngine::UserBehaviour)
public:
    static constexpr int64_t kStepAtOnce = 5;
    static constexpr float kRate = 10;
    static constexpr float kSlideSeconds = 0.5f;

    virtual void ShowWin(int64_t) {}
    virtual void HideWin() {}

    // As wide as the canvas, docked to the top edge; hidden its height higher.
    void Awake();
    void Show();
    void Hide();
    void SetSeat(TableSeat* shown);
    void Update();
    // A rise of more than 5 a tenth of the way a frame-second; anything else at once.
    static int64_t Approach(int64_t target, int64_t shown, float dt);
    std::string DisplayName() const;
    int64_t BetTotal() const;

    int64_t shownGold = 0;
    int64_t shownSecond = 0;
    sr::Ref<TableSeat> seat;
    bool frameToggle = false;
    sr::Ref<KolviEngine::RectTransform> rect;
    float shownY = 0;
    float hiddenY = 0;
};

class BetInfoPanel final : public BetInfoPanelBase
{
    KV_CLASS(BetInfoPanel, BetInfoPanelBase)
public:
    static constexpr const char* kCountdownName = "Countdown";
    static constexpr const char* kFillName = "Fill Area/Fill";
    static constexpr const char* kCountdownTextName = "Countdown/Total";
    static constexpr const char* kPlayerName = "Player";
    static constexpr const char* kGoldName = "Player/Gold";
    static constexpr const char* kNameName = "Player/Name";
    static constexpr const char* kWinMessage = "You win";
    static constexpr const char* kLeaveName = "Leave";
    static constexpr const char* kLeaveQuestion = "Leave the table?";
    // Below this share of the time left the bar is empty; below kKeepColour its colour stays.
    static constexpr float kEmptyBelow = 0.1f;
    static constexpr float kKeepColour = 0.05f;

    void Awake();
    void Start();
    void Update();
    // The bar for the share of the countdown left.
    void ShowCountdown(float length, float elapsed);
    void ShowWin(int64_t amount) override;
    void HideWin() override;
    // Unless the program is quitting, the hall's message box asks; its confirm leaves the table.
    static void RequestLeave();
    void OnLeaveClick() { RequestLeave(); }

    bool winMessagePending = true;
    sr::Ref<KolviEngine::UI::Image> fillImage;
    sr::Ref<KolviEngine::UI::Text> countdownText;
    sr::Ref<KolviEngine::UI::Text> goldText;
    sr::Ref<KolviEngine::UI::Text> nameText;
    sr::Ref<KolviEngine::UI::Slider> countdown;
};
} // namespace Roulette
