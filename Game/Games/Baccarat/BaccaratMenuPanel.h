#pragma once
// The table's slide-out menu: its "Body" and an "Arrow" pointing the way it will move, with the
// animator on the panel's own object. Open at creation. Closing plays a sound, a second one half
// a second later, and replays the hint. Main thread.
#include "ScriptAPI/ScriptTypes.h"

namespace Baccarat
{
class BaccaratMenuPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratMenuPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kBodyName = "Body";
    static constexpr const char* kArrowName = "Arrow";
    static constexpr const char* kOpenState = "Open";
    static constexpr const char* kCloseState = "Close";
    static constexpr float kSecondSoundSeconds = 0.5f;
    static constexpr float kSoundVolume = 0.8f;

    static BaccaratMenuPanel* Current() { return s_Current; }

    void Awake();
    void OnDestroy();
    // The body shows in every case; an open menu does nothing more.
    void Open();
    // The body as asked in every case; a closed menu does nothing more.
    void Close(bool keepBody);
    void Toggle();

    sr::Ref<KolviEngine::Transform> Arrow;
    bool IsOpen = true;
    sr::Ref<KolviEngine::Animator> MenuAnimator;
    sr::Ref<KolviEngine::Transform> Body;
    // The scene's sounds: the close, and the one after it.
    sr::Ref<KolviEngine::AudioClip> closeClip;
    sr::Ref<KolviEngine::AudioClip> afterCloseClip;

private:
    void PlayState(const char* state);
    sr::Enumerator PlayAfterCloseSound();

    static inline BaccaratMenuPanel* s_Current = nullptr;
};
} // namespace Baccarat
