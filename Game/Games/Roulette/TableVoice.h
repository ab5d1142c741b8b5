#pragma once
// The table's voices and effects: clips of the game's bundle found by name and played through the
// sound manager as effects. The croupier announces the winning number with its colour and parity;
// many families have numbered variants, one drawn at random. Two small helpers play named groups
// of clips set in the scene. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
namespace VoiceNames
{
// Variant k of n: an integer 1..n from the engine's draw.
int32_t Variant(int32_t n);
std::string NumberClip(int32_t number);
// The clips that announce the number in playing order: the number alone for 0 and 37, else the
// number, its colour and its parity. Empty for a number off the wheel.
std::vector<std::string> Announcement(int32_t number);
// The landing pattern for that many chips, with its variant.
std::string ChipsLanding(int32_t count);
std::string MarkerVoice();
std::string Voice6();
std::string Voice10(int32_t variant);
std::string Voice10B();

// The ball's clip for a sound kind (1-3, 5-7, 10; empty for any other), its series and variant drawn.
std::string BallClip(int32_t kind);
// Every name BallClip can give, for the bundle.
std::vector<std::string> AllBallClips();

constexpr const char* kFixedA = "rl_chip_click";
constexpr const char* kFixedB = "rl_count_tick";
constexpr const char* kFixedC = "rl_count_last";
constexpr const char* kFixedD = "rl_bets_closed";
constexpr const char* kZeroClip = "rl_num_zero";
constexpr const char* kDoubleZeroClip = "rl_num_double_zero";
constexpr const char* kRed = "rl_color_red";
constexpr const char* kBlack = "rl_color_black";
constexpr const char* kOdd = "rl_parity_odd";
constexpr const char* kEven = "rl_parity_even";
} // namespace VoiceNames

class TableVoice final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableVoice, KolviEngine::UserBehaviour)
public:
    static TableVoice* get_Instance() { return s_Instance; }
    void Awake();
    void OnDestroy();

    // The game bundle's clip; a missing one is an error line naming it.
    static sr::Ref<KolviEngine::AudioClip> LoadClip(const std::string& name);
    // Plays the named clip once as an effect; a missing clip plays nothing.
    static void PlayVoice(const std::string& name);
    // The announcement of the number: one effect, or the three clips in turn.
    static void AnnounceNumber(int32_t number);

    void PlayFixedA() { PlayVoice(VoiceNames::kFixedA); }
    void PlayFixedB() { PlayVoice(VoiceNames::kFixedB); }
    void PlayFixedC() { PlayVoice(VoiceNames::kFixedC); }
    void PlayFixedD() { PlayVoice(VoiceNames::kFixedD); }
    void PlayMarkerVoice() { PlayVoice(VoiceNames::MarkerVoice()); }
    void PlayVoice6() { PlayVoice(VoiceNames::Voice6()); }
    void PlayVoice10() { PlayVoice(VoiceNames::Voice10(VoiceNames::Variant(10))); }
    void PlayVoice10B() { PlayVoice(VoiceNames::Voice10B()); }
    void PlayChipsLanding(int32_t count) { PlayVoice(VoiceNames::ChipsLanding(count)); }

private:
    static inline TableVoice* s_Instance = nullptr;
};

// A named group of clips of the scene; one is drawn for each play.
class RandomClipGroup final : public sr::Object
{
    KV_CLASS(RandomClipGroup, sr::Object)
public:
    // Draws below count - 1, so with two or more clips the last one never plays.
    sr::Ref<KolviEngine::AudioClip> PickRandom() const;
    void PlayAsEffect() const;
    // A group without clips is an error line.
    void PlayAsMusic() const;
    void Clear() { clips->Clear(); }

    sr::Ref<sr::String> name;
    sr::Ref<sr::List<sr::Ref<KolviEngine::AudioClip>>> clips = sr::New<sr::List<sr::Ref<KolviEngine::AudioClip>>>();
};

class ClipGroupPlayer final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ClipGroupPlayer, KolviEngine::UserBehaviour)
public:
    // Nothing unless enabled and ready: every group of the name plays as music.
    void PlayMusic(const std::string& groupName);
    // Nothing unless enabled and ready: the first group of the name plays as an effect.
    void PlayEffect(const std::string& groupName);
    void Clear();
    void SetReady() { ready = true; }
    void Enable() { playing = true; }

    bool playing = false; // the behaviour's own switch, apart from the component's
    sr::Ref<sr::List<sr::Ref<RandomClipGroup>>> groups = sr::New<sr::List<sr::Ref<RandomClipGroup>>>();
    bool ready = false;
};
} // namespace Roulette
