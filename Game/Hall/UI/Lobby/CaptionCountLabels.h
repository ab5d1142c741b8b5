#pragma once
// Three texts that the reward claim popup's result view fills: a caption chosen by a kind, and
// two counts. Main thread.
#include <cstdint>

#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class CaptionCountLabels final : public KolviEngine::UserBehaviour
{
    KV_CLASS(CaptionCountLabels, KolviEngine::UserBehaviour)
public:
    // Kind 2 takes the second caption, every other kind the first.
    static constexpr const char* kCaptions[2] = {"本次获得", "连续领取"};

    void Awake();
    void SetValues(int32_t kind, int32_t first, int32_t second);

    sr::Ref<KolviEngine::UI::Text> captionText;
    sr::Ref<KolviEngine::UI::Text> firstCountText;
    sr::Ref<KolviEngine::UI::Text> secondCountText;

private:
    void FindTexts();
};
} // namespace GameHall::UI
