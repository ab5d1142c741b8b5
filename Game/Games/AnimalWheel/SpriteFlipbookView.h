#pragma once
// The three-picture flipbook beside the wheel, the scene's `SpriteFlipbook` ("SpriteFlipbook"):
// while running it shows its next picture every half second (pictures 0, 1, 2 in a loop); a spin's
// end stops it on the round's picture. A picture outside its list is one line and shows nothing
// new. It installs itself as the round phases' flipbook when it wakes. Main thread.
#include <cstdint>

#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "UI/Graphics/Image.h"

namespace AnimalWheel::Scene
{
class SpriteFlipbook final : public KolviEngine::UserBehaviour, public AnimalWheel::SpriteFlipbook
{
    KV_CLASS(SpriteFlipbook, KolviEngine::UserBehaviour)
public:
    static constexpr float kStepSeconds = 0.5f;
    static constexpr int32_t kFrames = 3;

    void Awake() { Install(this); }
    void OnDestroy();
    void Update();
    void ShowFrame(int32_t index);

    void Run() override { playing = true; }
    void StopAt(int32_t index) override;

    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> sprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    sr::Ref<KolviEngine::UI::Image> image;
    bool playing = false;
    int32_t frame = 0;
    float elapsed = 0.0f;
};
} // namespace AnimalWheel::Scene
