// The sound bank over the real sound manager and recording audio calls: which effects stop the
// ones still playing, the looped result effect, and an area with no clip.
#include "Game/Games/Bet15/Bet15SoundBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"

namespace Bet15
{
namespace
{
using GameCore::GameSoundManager;
using GamePlatform::BehaviourSingleton;
using Bank = Scene::Bet15SoundBank;

class Bet15SoundBankTest : public GamePlatform::SoundEngineTest
{
protected:
    Bet15SoundBankTest() : SoundEngineTest({GamePlatform::kPlatformAssembly, GameCore::kGameAssembly})
    {
        // Effects are copies of their template, so the real clone replaces the fixture's counting one.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sounds = sr::Autorelease(NewGameObject("Sound")->AddComponent<GameSoundManager>());
        BehaviourSingleton<GameSoundManager>::Install(sounds);
        bank = sr::Autorelease(NewGameObject("Sounds")->AddComponent<Bank>());
        clip = sr::Ref<KolviEngine::AudioClip>(sr::Autorelease(KolviEngine::AudioClip::Create(Text("tone"), 200, 1, 1000, false)));
        // The game's bundle is not loaded here: every clip the bank asked for is missing, and the
        // test gives each the same tone.
        for (sr::Ref<KolviEngine::AudioClip>* field : {&bank->freeMusic, &bank->resultMusic, &bank->countdownOneClip, &bank->stripEndClip,
                                                       &bank->roundStartClip, &bank->countdownZeroClip, &bank->betAcceptedClip,
                                                       &bank->resultLoopClip, &bank->piecesClip})
        {
            EXPECT_EQ(*field, nullptr);
            *field = clip;
        }
        for (sr::Ref<KolviEngine::AudioClip>& area : *bank->areaClips)
            area = clip;
        TakenCalls();
    }
    ~Bet15SoundBankTest() override
    {
        BehaviourSingleton<GameSoundManager>::Install(nullptr);
        BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
    }
    static long Count(const std::vector<std::string>& calls, const std::string& call)
    {
        return std::count(calls.begin(), calls.end(), call);
    }

    GamePlatform::PreferencesDouble preferences;
    GamePlatform::LogRecorder log;
    GameSoundManager* sounds = nullptr;
    Bank* bank = nullptr;
    sr::Ref<KolviEngine::AudioClip> clip;
};

TEST_F(Bet15SoundBankTest, EveryEffectButTheRoundStartStopsTheEffectsStillPlaying)
{
    struct Case
    {
        const char* name;
        std::function<void(Bank&)> play;
        bool stopsOthers;
        bool loops;
    };
    const Case cases[] = {
        {"round start", [](Bank& b) { b.PlayRoundStart(); }, false, false},
        {"bet accepted", [](Bank& b) { b.PlayBetAccepted(); }, true, false},
        {"countdown one", [](Bank& b) { b.PlayCountdownOne(); }, true, false},
        {"countdown zero", [](Bank& b) { b.PlayCountdownZero(); }, true, false},
        {"strip end", [](Bank& b) { b.PlayStripEnd(); }, true, false},
        {"result loop", [](Bank& b) { b.PlayResultLoop(); }, true, true},
        {"pieces ready", [](Bank& b) { b.PlayPiecesReady(); }, true, false},
        {"area 14", [](Bank& b) { b.PlayAreaClip(14); }, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sounds->StopAllEffects();
        sounds->PlayEffect(clip.Get(), true, 0.0f); // still playing when the bank's effect comes
        TakenCalls();
        c.play(*bank);
        const std::vector<std::string> calls = TakenCalls();
        EXPECT_EQ(Count(calls, "Stop()"), c.stopsOthers ? 1 : 0);
        EXPECT_EQ(Count(calls, "Play(0)"), 1);
        EXPECT_EQ(Count(calls, "set_loop(true)"), c.loops ? 1 : 0);
    }
}

TEST_F(Bet15SoundBankTest, AnAreaOutsideTheFifteenIsOneLineAndStopsNothing)
{
    sounds->PlayEffect(clip.Get(), true, 0.0f);
    TakenCalls();
    for (const int32_t area : {15, -1})
        bank->PlayAreaClip(area);
    EXPECT_EQ(TakenCalls(), std::vector<std::string>{});
    EXPECT_EQ(log.CountContaining("no clip for area 15"), 1u);
    EXPECT_EQ(log.CountContaining("no clip for area -1"), 1u);
}

TEST_F(Bet15SoundBankTest, AnAreaPlaysTheClipKeptForItAtTheWake)
{
    // The bundle is not loaded here, so a clip looked up again at play time would be missing:
    // only the clip kept in the area's entry plays.
    for (int32_t area = 0; area < Bank::kAreaClipCount; ++area)
        (*bank->areaClips)[area] = area == 14 ? clip : sr::Ref<KolviEngine::AudioClip>();
    bank->PlayAreaClip(14);
    EXPECT_EQ(Count(TakenCalls(), "Play(0)"), 1);
    bank->PlayAreaClip(13);
    EXPECT_EQ(Count(TakenCalls(), "Play(0)"), 0) << "area 13's entry holds no clip";
    EXPECT_EQ(log.CountContaining("an effect without a clip plays nothing"), 1u);
}

TEST_F(Bet15SoundBankTest, TheMusicGoesToTheMusicSourceAndLeavesTheEffects)
{
    sounds->PlayEffect(clip.Get(), true, 0.0f);
    TakenCalls();
    bank->PlayFreeMusic();
    bank->PlayResultMusic();
    const std::vector<std::string> calls = TakenCalls();
    EXPECT_EQ(Count(calls, "Play(0)"), 2);
    EXPECT_EQ(Count(calls, "Stop()"), 2) << "the music source stops its last clip each time, the effect plays on";
    EXPECT_EQ(Bank::get_Instance(), bank);
}
} // namespace
} // namespace Bet15
