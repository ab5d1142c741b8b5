#pragma once
// Plays a sequence of sprites on its object's UI image, one per step at a fixed interval, forwards
// or backwards, once or in a loop; a pass that ends without looping runs the finished callback.
// At most one frame advances per engine frame: time gathered past the interval is dropped.
#include <cstdint>

#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "UI/Graphics/Image.h"

namespace GameCore
{
class FrameAnimation final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FrameAnimation, KolviEngine::UserBehaviour)
public:
    void Awake();
    // Adds an image when there is still none; a looping animation starts playing.
    void Start();
    void Update();
    // Restarts from the first frame (the last when backwards).
    void Play();
    void SetFinishedCallback(GamePlatform::ThreadAction callback) { m_Finished = std::move(callback); }
    int32_t get_FrameCount() const { return frames ? int32_t(frames->Length()) : 0; }

    sr::Ref<sr::Array<sr::Ref<KolviEngine::Sprite>>> frames;
    float interval = 0.05f;
    bool loop = false;
    bool forward = true;
    sr::Ref<KolviEngine::UI::Image> image;
    float elapsed = 0;
    int32_t frameIndex = -1;
    bool playing = false;

private:
    // False when the pass ended (nothing to show).
    bool Advance();
    void Finish();

    GamePlatform::ThreadAction m_Finished;
};
} // namespace GameCore
