/*
 * Draws two immediate-mode screens again in each OnGUI call. The video demo caches its player in
 * Awake, reads the player's state in each pass and turns slider and button input straight into
 * player calls. It keeps no playback state of its own, so OnGUI needs Awake to have run first.
 */
#include "Game/Core/Common/GuiDemos.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace GameCore
{
namespace
{
// The string goes through Autorelease, so callers pass the raw pointer on without releasing it.
sr::String* DemoText(const char* text)
{
    return sr::Autorelease(sr::String::FromUtf8(text));
}
} // namespace

KV_REFLECT(VideoPlayerDemo, kCoreNamespace, "VideoPlayerDemo", kGameAssembly)
{
    // Awake relies on this requirement: it throws when the object has no player.
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<GamePlatform::VideoTexturePlayer>());
    KV_F(player);
    KV_M(Awake);
    KV_M(OnGUI);
}

void VideoPlayerDemo::Awake()
{
    player = GetComponent<GamePlatform::VideoTexturePlayer>();
    if (!player)
        sr::ThrowNullReference();
    // The lambda captures nothing, so it does not depend on this demo. A missing player or path
    // logs the suffix alone.
    player->add_Finished(GamePlatform::VideoFinishedHandler::FromLambda([](sr::Ref<GamePlatform::VideoTexturePlayer> finished) {
        const std::string path = finished && finished->Path ? finished->Path->ToUtf8() : std::string();
        KolviEngine::Debug::Log(sr::Autorelease(sr::String::FromUtf8(path + kFinishedText)));
    }));
}

void VideoPlayerDemo::OnGUI()
{
    using KolviEngine::GUILayout;
    GUILayout::BeginArea(KolviEngine::Rect(0, 0, float(KolviEngine::Screen::get_width()),
                                           float(KolviEngine::Screen::get_height())));
    // Narrowed once so that an untouched slider hands back the same float. Compared with the
    // double, a time such as 0.1234567 would differ and seek in each pass.
    const float now = float(player->get_Time());
    const float chosen = GUILayout::HorizontalSlider(now, 0, float(player->GetDuration()));
    if (chosen != now)
        player->Seek(chosen);
    GUILayout::FlexibleSpace();
    GUILayout::BeginHorizontal();
    // Read once, so the caption and the action of a press agree.
    const bool playing = player->IsPlaying();
    if (GUILayout::Button(DemoText(playing ? kPauseCaption : kPlayCaption)))
    {
        if (playing)
            player->SetPaused(true);
        else if (player->IsPaused())
            player->SetPaused(false);
        else
            player->Open();
    }
    if (GUILayout::Button(DemoText(kCloseCaption)))
        player->Close();
    GUILayout::EndHorizontal();
    GUILayout::EndArea();
}

KV_REFLECT(LinkLabelDemo, kCoreNamespace, "LinkLabelDemo", kGameAssembly)
{
    KV_M(OnGUI);
}

void LinkLabelDemo::OnGUI()
{
    using KolviEngine::GUILayout;
    GUILayout::Label(DemoText(kTitle));
    GUILayout::BeginHorizontal();
    GUILayout::Label(DemoText(kLinkLabel));
    if (GUILayout::Button(DemoText(kAddress)))
        KolviEngine::Application::OpenURL(DemoText(kAddress));
    GUILayout::EndHorizontal();
}
} // namespace GameCore
