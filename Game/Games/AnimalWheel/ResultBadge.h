#pragma once
// One badge of the round's result panel: the area's icon (the sprite named by the area's member
// of the result enumeration), and under it the area's shown total ("x<total>") unless the round is
// of kind 6. Area 0 shows only its icon. An area outside 0 to 15 is one line and the badge stays
// hidden. Main thread.
#include <cstdint>

#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel::Scene
{
class ResultBadge final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ResultBadge, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kIconPath = "Icon";
    static constexpr const char* kValuePath = "Value";
    static constexpr const char* kValuePrefix = "x";
    static constexpr int32_t kLastArea = 15;
    // The round kind whose badges carry no totals.
    static constexpr uint8_t kNoTotalsKind = 6;

    void Awake();
    void Show(int32_t area);
    void SetIcon(int32_t area);
    void SetValue(int64_t value);

    sr::Ref<KolviEngine::UI::Image> icon;
    sr::Ref<KolviEngine::GameObject> valueGroup;
    sr::Ref<KolviEngine::UI::Text> valueLabel;
};
} // namespace AnimalWheel::Scene
