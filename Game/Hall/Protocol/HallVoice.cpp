#include "Game/Hall/Protocol/HallVoice.h"

#include <exception>
#include <string>

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Platform/Bridge/VoiceMessages.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/VoicePlayer.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kHallVoiceTag = "HallVoice";

// The game's sound manager when one was made; a voice message makes none.
sr::Ref<GameCore::GameSoundManager> SoundManager()
{
    using Sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>;
    return Sounds::Exists() ? Sounds::get_Instance() : nullptr;
}

// A notice's values are the sender's number and the message number.
void PlayNotice(sr::Ref<GameCore::GameEvent> event)
{
    const auto* notice = sr::As<VoiceMessageEvent>(event.Get());
    if (!notice || notice->Values.size() < 2)
        return;
    const int32_t number = static_cast<int32_t>(notice->Values[1]);
    GameCore::Log("playing the voice message " + std::to_string(number), kHallVoiceTag);
    // A listener's failure stays with it; the bus goes on to the next.
    try
    {
        if (const sr::Ref<GamePlatform::VoicePlayer> player =
                GamePlatform::BehaviourSingleton<GamePlatform::VoicePlayer>::get_Instance())
            player->PlayVoiceById(number, nullptr);
    }
    catch (const std::exception& failure)
    {
        GameCore::LogWithStack("the voice message " + std::to_string(number) + " cannot play: " + failure.what(),
                               kHallVoiceTag);
    }
}
} // namespace

void HallVoice::Install()
{
    GamePlatform::VoiceService::Shared().SetHooks({
        .voiceAddress = [] { return sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetVoiceUrl()); },
        .userId =
            [] {
                const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
                return me ? me->get_UserId() : 0;
            },
        .showTip =
            [](const std::u16string& text, bool first, bool second, bool third, float seconds) {
                TipPanel::Show(sr::Autorelease(sr::String::New(text)), first, second, third, seconds);
            },
        .play = nullptr,
        .pauseSounds =
            [] {
                if (const sr::Ref<GameCore::GameSoundManager> sounds = SoundManager())
                {
                    sounds->PauseAllEffects();
                    sounds->PauseMusic();
                }
            },
        .resumeSounds =
            [] {
                if (const sr::Ref<GameCore::GameSoundManager> sounds = SoundManager())
                {
                    sounds->ResumeAllEffects();
                    sounds->ResumeMusic();
                }
            },
    });
    // One callback object, so a second install on the same bus is refused as a duplicate.
    static const sr::StaticRef<GameCore::EventCallback> s_PlayNotice(
        GameCore::EventCallback::FromLambda([](sr::Ref<GameCore::GameEvent> event) { PlayNotice(std::move(event)); }).Get());
    // Held by pointer: a bus that lives on no scene object (a test's) still takes listeners.
    const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
    if (bus.Get())
        bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::VoiceNotice).Get(), s_PlayNotice.Get());
}
} // namespace GameHall
