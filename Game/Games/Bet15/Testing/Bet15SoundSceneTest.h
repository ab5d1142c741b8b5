#pragma once
// Test support of the Bet15 views that play sounds: the effect fixture's engine with recording
// audio calls, the real sound manager installed, and the scene's sound bank whose clips are tones
// named as the bank names them (the game's bundle is not loaded), so a test reads which effects
// play and which music runs by their clips' names.
#include <string>
#include <vector>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Bet15/Bet15SoundBank.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Sound/SoundSource.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"

namespace Bet15::Testing
{
class Bet15SoundSceneTest : public GameCore::EffectTest
{
protected:
    using Bank = Scene::Bet15SoundBank;

    Bet15SoundSceneTest() : EffectTest(std::vector<std::string>{GamePlatform::kPlatformAssembly}, &RegisterWithAudio)
    {
        AudioTesting::InstallRecordingAudio();
        // Effects are copies of their template, so the real clone replaces the fixture's counting one.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sounds = NewObject("Sound")->AddComponent<GameCore::GameSoundManager>();
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(sounds.Get());
        bank = NewObject("Sounds")->AddComponent<Bank>();
        for (auto [field, name] : {std::pair{&bank->freeMusic, Bank::kFreeMusic}, {&bank->roundStartClip, Bank::kRoundStart},
                                   {&bank->betAcceptedClip, Bank::kBetAccepted}, {&bank->countdownOneClip, Bank::kCountdownOne},
                                   {&bank->countdownZeroClip, Bank::kCountdownZero}, {&bank->resultMusic, Bank::kResultMusic},
                                   {&bank->resultLoopClip, Bank::kResultLoop}, {&bank->stripEndClip, Bank::kStripEnd},
                                   {&bank->piecesClip, Bank::kPieces}})
            *field = Tone(name);
        for (int32_t area = 0; area < Bank::kAreaClipCount; ++area)
            (*bank->areaClips)[area] = Tone(Bank::kAreaPrefix + std::to_string(area));
    }
    ~Bet15SoundSceneTest() override
    {
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(nullptr);
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
    }
    static sr::String* Str(const std::string& text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
    static sr::Ref<KolviEngine::AudioClip> Tone(const std::string& name)
    {
        return sr::Ref<KolviEngine::AudioClip>(sr::Autorelease(KolviEngine::AudioClip::Create(Str(name), 200, 1, 1000, false)));
    }
    static void RegisterWithAudio(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        AudioTesting::RegisterAudioStandIns(registry);
        // The result pieces and markers carry animators.
        RegisterAnimatorClasses(registry);
    }
    // The effects playing now, by clip name, then stopped for the next look.
    std::vector<std::string> Effects()
    {
        std::vector<std::string> playing;
        const sr::Ref<KolviEngine::GameObject> effect = KolviEngine::GameObject::Find(Str(GameCore::GameSoundManager::kEffectTemplateName));
        const sr::Ref<GamePlatform::SpawnPool> pool = GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool();
        for (const sr::Ref<KolviEngine::Transform>& copy :
             pool->SpawnedFrom(effect->get_transform().Get()).value_or(GamePlatform::SpawnPool::Copies{}))
            playing.push_back(GameCore::Utf8(copy->GetComponent<GamePlatform::SoundSource>()->get_ClipName()));
        sounds->StopAllEffects();
        return playing;
    }
    std::string Music()
    {
        return GameCore::Utf8(sounds->get_gameObject()->GetComponent<KolviEngine::AudioSource>()->get_clip()->get_name().Get());
    }

    GamePlatform::PreferencesDouble preferences;
    sr::Ref<GameCore::GameSoundManager> sounds;
    sr::Ref<Bank> bank;
};
} // namespace Bet15::Testing
