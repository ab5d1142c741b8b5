#pragma once
// The table's smaller displays: the board of the last ten numbers (3D text), the result dial that
// turns the winning pocket up, the amount line that slides in at the top, the message box that
// sizes itself to its text and may hide itself, and the entry that sends a designated number.
// Numbers, colours and texts come from the wheel order; 37 is the double zero. Main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Roulette
{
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
} // namespace Roulette
