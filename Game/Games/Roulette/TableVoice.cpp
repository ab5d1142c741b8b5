/*
 * Turns game events into clip names and plays them through the sound manager. The VoiceNames
 * functions only build names, drawing a random variant where a sound has several; TableVoice loads
 * the named clip from the game bundle and plays it, or plays a whole announcement as a sequence.
 * RandomClipGroup and ClipGroupPlayer form a second path, which plays clips already held in named
 * groups without loading by name. A missing clip or sound manager leads to silence, not to a
 * failure.
 */
#include "Game/Games/Roulette/TableVoice.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
namespace
{
constexpr const char* kVoiceTag = "TableVoice";
constexpr int32_t kGameBundle = 0;

sr::Ref<GameCore::GameSoundManager> Sounds()
{
    // Can be null, so each caller tests the result before playing.
    return GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Existing();
}
} // namespace

KV_REFLECT(TableVoice, "Kolvi.Game.Roulette", "TableVoice", GameCore::kGameAssembly)
{
    KV_M(Awake);
    KV_M(OnDestroy);
}

KV_REFLECT(RandomClipGroup, "Kolvi.Game.Roulette", "RandomClipGroup", GameCore::kGameAssembly)
{
    KV_F(name);
    KV_F(clips);
}

KV_REFLECT(ClipGroupPlayer, "Kolvi.Game.Roulette", "ClipGroupPlayer", GameCore::kGameAssembly)
{
    KV_F(playing);
    KV_F(groups);
    KV_F(ready);
}

namespace VoiceNames
{
// Maps a draw onto 1 to n: with n = 5 a draw of 12 gives 12 % 5 + 1 = 3. n must be above zero, as
// it is the divisor.
int32_t Variant(int32_t n) { return KolviEngine::Random::Range(0, 100) % n + 1; }

std::string NumberClip(int32_t number)
{
    if (number == 0)
        return kZeroClip;
    if (number == Roulette::kDoubleZero)
        return kDoubleZeroClip;
    return "rl_num_" + RouletteWheelOrder::NumberText(number);
}

std::vector<std::string> Announcement(int32_t number)
{
    // Checked before the colour and parity lookups, so they are asked only about numbers from 0 to
    // the double zero code. The empty list tells AnnounceNumber that there is nothing to say.
    if (number < 0 || number > Roulette::kDoubleZero)
        return {};
    const int32_t color = RouletteWheelOrder::ColorOf(number);
    // Green pockets are announced by number alone, without colour or parity.
    if (color == int32_t(PocketColor::Green))
        return {NumberClip(number)};
    // The order here is the order in which the clips are heard: number, colour, then odd or even.
    return {NumberClip(number), color == int32_t(PocketColor::Red) ? kRed : kBlack,
            RouletteWheelOrder::IsOdd(number) ? kOdd : kEven};
}

std::string ChipsLanding(int32_t count)
{
    struct Band
    {
        int32_t upTo, pattern, variants;
    };
    // The first band whose limit is not below the count wins, so the limits must stay ascending.
    // Four chips pass 1 and 3 and stop at 5, giving "rl_chips_p3_" and a variant from 1 to 5.
    constexpr Band kBands[] = {{1, 1, 2}, {3, 2, 5}, {5, 3, 5}, {7, 4, 5}, {10, 5, 4}};
    // Kept when no band matches, that is for more than 10 chips: pattern 6 with five variants. Its
    // limit of 0 is never compared.
    Band band{0, 6, 5};
    for (const Band& b : kBands)
        if (count <= b.upTo)
        {
            band = b;
            break;
        }
    return "rl_chips_p" + std::to_string(band.pattern) + "_" + std::to_string(Variant(band.variants));
}

std::string MarkerVoice() { return "rl_marker_" + std::to_string(Variant(3)); }
std::string Voice6() { return "rl_settle_" + std::to_string(Variant(6)); }
// The caller picks the variant here; the neighbouring functions draw theirs at random.
std::string Voice10(int32_t variant) { return "rl_pay_" + RouletteWheelOrder::NumberText(variant); }
std::string Voice10B() { return "rl_stack_" + std::to_string(Variant(10)); }

namespace
{
// A ball clip family: one name, two ("a", "b") or two series of variants 1 to `variants`.
struct BallFamily
{
    int32_t kind;
    const char* family;
    int32_t variants;
};
// These two marks share the field that otherwise holds a variant count. They are zero and below,
// so they cannot be mistaken for a real count.
constexpr int32_t kSingle = 0;
constexpr int32_t kPair = -1;
constexpr BallFamily kBallFamilies[] = {{1, "rl_ball_drop_", kPair},          {2, "rl_ball_knock_", kPair},
                                        {3, "rl_ball_settle", kSingle},       {5, "rl_ball_bounce_", 5},
                                        {6, "rl_ball_roll_", 4},              {7, "rl_ball_against_", 4},
                                        {10, "rl_ball_roll_start_", 5}};

std::string SeriesName(const char* family, int32_t series, int32_t variant)
{
    return std::string(family) + std::to_string(series) + "_" + std::to_string(variant);
}
} // namespace

std::string BallClip(int32_t kind)
{
    for (const BallFamily& entry : kBallFamilies)
    {
        if (entry.kind != kind)
            continue;
        if (entry.variants == kSingle)
            return entry.family;
        if (entry.variants == kPair)
            return std::string(entry.family) + (KolviEngine::Random::Range(0, 100) % 2 ? "b" : "a");
        // Drawn in its own statement, so the series comes before the variant. As two arguments of
        // one call the draws could happen in either order, and a seeded run might then give other
        // names.
        const int32_t drawn = KolviEngine::Random::Range(0, 100) % 2;
        // Kind 5 with series 1 and variant 3 gives "rl_ball_bounce_1_3".
        return SeriesName(entry.family, drawn, Variant(entry.variants));
    }
    return "";
}

// Walks the same table as BallClip and must cover each name that function can draw, so a new sort
// of family has to be handled in both. The present table gives 41 names: 5 from the single and
// paired families and 36 from the series, where for example bounce has 2 * 5 = 10.
std::vector<std::string> AllBallClips()
{
    std::vector<std::string> names;
    for (const BallFamily& entry : kBallFamilies)
    {
        if (entry.variants == kSingle)
            names.push_back(entry.family);
        else if (entry.variants == kPair)
            for (const char* end : {"a", "b"})
                names.push_back(std::string(entry.family) + end);
        else
            for (int32_t series = 0; series < 2; ++series)
                for (int32_t variant = 1; variant <= entry.variants; ++variant)
                    names.push_back(SeriesName(entry.family, series, variant));
    }
    return names;
}
} // namespace VoiceNames

void TableVoice::Awake() { s_Instance = this; }

void TableVoice::OnDestroy()
{
    // An older object destroyed after a newer one woke must not clear the newer one's
    // registration.
    if (s_Instance == this)
        s_Instance = nullptr;
}

sr::Ref<KolviEngine::AudioClip> TableVoice::LoadClip(const std::string& name)
{
    sr::Ref<KolviEngine::AudioClip> clip = GameCore::ResourceLoader::get_Instance().LoadAudioClip(name, kGameBundle);
    // The miss is logged here, once for each request, and null is passed on, so callers need no
    // message of their own.
    if (!clip)
        GameCore::LogWithStack("no clip " + name, kVoiceTag);
    return clip;
}

void TableVoice::PlayVoice(const std::string& name)
{
    const sr::Ref<KolviEngine::AudioClip> clip = LoadClip(name);
    const sr::Ref<GameCore::GameSoundManager> sounds = Sounds();
    if (clip && sounds)
        sounds->PlayEffect(clip.Get(), false, 0);
}

void TableVoice::AnnounceNumber(int32_t number)
{
    const std::vector<std::string> names = VoiceNames::Announcement(number);
    if (names.empty())
    {
        GameCore::LogWithStack("no announcement for number " + std::to_string(number), kVoiceTag);
        return;
    }
    GameCore::Log("announcing " + names.front(), kVoiceTag);
    // A lone clip, as for the green pockets, is played as a plain effect; only longer
    // announcements need the sequence.
    if (names.size() == 1)
    {
        PlayVoice(names.front());
        return;
    }
    const sr::Ref<sr::Array<sr::Ref<KolviEngine::AudioClip>>> clips = sr::Array<sr::Ref<KolviEngine::AudioClip>>::New(names.size());
    // A clip that fails to load leaves a null in its place, so the other clips keep their
    // positions.
    for (size_t i = 0; i < names.size(); ++i)
        (*clips)[i] = LoadClip(names[i]);
    if (const sr::Ref<GameCore::GameSoundManager> sounds = Sounds())
        sounds->PlaySequence(clips.Get());
}

sr::Ref<KolviEngine::AudioClip> RandomClipGroup::PickRandom() const
{
    const int32_t count = clips->Count();
    // An empty group gives null before any index is drawn: PlayAsEffect then stays silent, while
    // PlayAsMusic logs it.
    if (count == 0)
        return nullptr;
    return (*clips)[KolviEngine::Random::Range(0, count - 1)];
}

void RandomClipGroup::PlayAsEffect() const
{
    const sr::Ref<KolviEngine::AudioClip> clip = PickRandom();
    const sr::Ref<GameCore::GameSoundManager> sounds = Sounds();
    if (clip && sounds)
        sounds->PlayEffect(clip.Get(), false, 0);
}

void RandomClipGroup::PlayAsMusic() const
{
    const sr::Ref<KolviEngine::AudioClip> clip = PickRandom();
    if (!clip)
    {
        GameCore::LogWithStack("clip group " + GameCore::Utf8(name.Get()) + " has no clip", kVoiceTag);
        return;
    }
    if (const sr::Ref<GameCore::GameSoundManager> sounds = Sounds())
        sounds->PlayMusic(clip.Get());
}

void ClipGroupPlayer::PlayMusic(const std::string& groupName)
{
    if (!playing || !ready || !groups)
        return;
    // Goes through the whole list, so each group with this name is asked to play its music;
    // PlayEffect stops at the first match.
    for (int32_t i = 0; i < groups->Count(); ++i)
        if (const sr::Ref<RandomClipGroup>& group = (*groups)[i]; group && GameCore::Utf8(group->name.Get()) == groupName)
            group->PlayAsMusic();
    GameCore::Log("music group " + groupName, kVoiceTag);
}

void ClipGroupPlayer::PlayEffect(const std::string& groupName)
{
    // Nothing is played or logged while playing is off, before the groups are ready, or after
    // Clear.
    if (!playing || !ready || !groups)
        return;
    for (int32_t i = 0; i < groups->Count(); ++i)
        if (const sr::Ref<RandomClipGroup>& group = (*groups)[i]; group && GameCore::Utf8(group->name.Get()) == groupName)
        {
            group->PlayAsEffect();
            return;
        }
    GameCore::Log("no effect group " + groupName, kVoiceTag);
}

void ClipGroupPlayer::Clear()
{
    // The groups are cleared one by one before the array is let go, so a group still referred to
    // elsewhere is emptied too. Empty slots are skipped.
    if (groups)
        for (int32_t i = 0; i < groups->Count(); ++i)
            if ((*groups)[i])
                (*groups)[i]->Clear();
    groups = nullptr;
    // With ready false, both play calls return at once until it is set again.
    ready = false;
}
} // namespace Roulette
