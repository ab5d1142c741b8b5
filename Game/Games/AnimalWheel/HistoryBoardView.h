#pragma once
// The strip of recent results beside the wheel, the scene's `HistoryBoard`: its cells (every
// `HistoryCell` under "Cells", inactive ones too, in hierarchy order) show the last entries, the
// last entry in the last cell; the cells before stay hidden. `SlideIn` slides the shown cells into
// their places 140 apart from x = -630, each 0.2 s after the previous, from x = 500 when they stand
// left of their place. A cell shows its result's icon (the sprite named by the result's member
// name) and the picture its entry's byte 3 picks; special entries (kind 4, kind 5) add a badge and
// their value in digits. More entries than cells, and an entry whose picture is not among the
// cell's sprites, are one line each; such a cell stays hidden. Both install or bind when they
// wake. Main thread.
#include <cstdint>
#include <string>

#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/Tween/Tween.h"
#include "UI/Graphics/Image.h"

namespace AnimalWheel::Scene
{
class HistoryCell final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HistoryCell, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kIconPath = "Icon";
    static constexpr const char* kPicturePath = "Picture";
    static constexpr const char* kBadgePath = "Badge";
    static constexpr const char* kDigitPaths[2] = {"Digit1", "Digit2"};
    static constexpr const char* kBadgeSprite = "history_badge";
    static constexpr uint8_t kSpecialA = 4;
    static constexpr uint8_t kSpecialB = 5;
    static constexpr float kDigitScale = 0.6f;

    void Awake() { Bind(); }
    // Finds its images. The board binds every cell, as a cell hidden in the scene wakes only
    // once it is first shown, after its entry was set.
    void Bind();
    // False, with one line, when the entry's picture is not among `sprites`; nothing changes then.
    bool SetData(const WheelHistoryItem& entry);
    sr::Ref<Tweening::FloatTweener> MoveTo(float x, float duration, float delay);
    static std::string ResultName(int32_t result);

    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> sprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    sr::Ref<KolviEngine::UI::Image> icon;
    sr::Ref<KolviEngine::UI::Image> picture;
    sr::Ref<KolviEngine::UI::Image> badge;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Image>>> digits = sr::New<sr::List<sr::Ref<KolviEngine::UI::Image>>>();
    uint8_t entryResult = 0;
    uint8_t entryKind = 0;
    int32_t entryValue = 0;
    int32_t entryIndex = 0;
    sr::Ref<KolviEngine::Transform> mover;

private:
    void ShowPlain();
    void ShowSpecialA();
    void ShowSpecialB();
    // The digit's number sprite at its native size, scaled down, at the position.
    void PlaceDigit(int32_t which, int32_t number, const KolviEngine::Vector3& at);
    void HideDigit(int32_t which);
    void SetShown(KolviEngine::UI::Image* image, bool shown);
};

class HistoryBoard final : public KolviEngine::UserBehaviour, public AnimalWheel::HistoryBoard
{
    KV_CLASS(HistoryBoard, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kCellsPath = "Cells";
    static constexpr float kFirstX = -630.0f;
    static constexpr float kCellSpacing = 140.0f;
    static constexpr float kEntryX = 500.0f;
    static constexpr float kSlideSeconds = 1.0f;
    static constexpr float kSlideStagger = 0.2f;

    void Awake();
    void OnDestroy();
    void Show(const WheelHistory& history, int32_t count) override;
    void SlideIn();

    sr::Ref<sr::List<sr::Ref<HistoryCell>>> cells = sr::New<sr::List<sr::Ref<HistoryCell>>>();
    sr::Ref<sr::List<sr::Ref<HistoryCell>>> shown = sr::New<sr::List<sr::Ref<HistoryCell>>>();
};
} // namespace AnimalWheel::Scene
