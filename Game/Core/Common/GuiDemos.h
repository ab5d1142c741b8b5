#pragma once
// Two immediate-mode demo behaviours: a video player's controls (a seek slider, play/pause and
// close) and a label row with a button that opens a web address.
#include "Game/Platform/Bridge/VideoTexturePlayer.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
// Controls the video texture player on its own object in every GUI pass.
class VideoPlayerDemo final : public KolviEngine::UserBehaviour
{
    KV_CLASS(VideoPlayerDemo, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPauseCaption = "Pause";
    static constexpr const char* kPlayCaption = "Play";
    static constexpr const char* kCloseCaption = "Close";
    static constexpr const char* kFinishedText = " finished playing";

    void Awake();
    void OnGUI();

    sr::Ref<GamePlatform::VideoTexturePlayer> player;
};

class LinkLabelDemo final : public KolviEngine::UserBehaviour
{
    KV_CLASS(LinkLabelDemo, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTitle = "Kolvi engine";
    static constexpr const char* kLinkLabel = "Visit:";
    static constexpr const char* kAddress = "https://kolvi.example/";

    void OnGUI();
};
} // namespace GameCore
