#include "Content/Hall/HallSounds.h"

#include <cmath>
#include <numbers>

#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/UI/Lobby/CoinReward.h"
#include "Game/Hall/UI/Lobby/LuckyWheel.h"
#include "Game/Hall/UI/Lobby/SoundSettingsPanel.h"

namespace HallContent
{
namespace
{
using UiContent::GeneratedSound;

// One note: a sine of the frequency whose pitch slides to `endHz`, its loudness falling from
// `level` to nothing over its length.
struct Note
{
    float startHz;
    float endHz;
    float seconds;
    float level;
};

void AppendNotes(GeneratedSound& sound, const std::vector<Note>& notes)
{
    for (const Note& note : notes)
    {
        const auto frames = size_t(note.seconds * float(sound.frequency));
        double phase = 0;
        for (size_t i = 0; i < frames; ++i)
        {
            const double t = double(i) / double(frames);
            const double hz = note.startHz + (note.endHz - note.startHz) * t;
            phase += 2 * std::numbers::pi * hz / sound.frequency;
            sound.samples.push_back(float(note.level * (1 - t) * std::sin(phase)));
        }
    }
}

GeneratedSound SoundOf(const std::vector<Note>& notes)
{
    GeneratedSound sound;
    sound.channels = 1;
    sound.frequency = kHallSoundFrequency;
    AppendNotes(sound, notes);
    return sound;
}

// A tune of equal notes over the pitches (Hz), each `beat` seconds.
GeneratedSound TuneOf(const std::vector<float>& pitches, float beat)
{
    std::vector<Note> notes;
    for (const float hz : pitches)
        notes.push_back({hz, hz, beat, 0.4f});
    return SoundOf(notes);
}
} // namespace

std::vector<NamedSound> SharedBundleSounds()
{
    using GameCore::GameSoundManager;
    using GameHall::UI::CoinShower;
    using GameHall::UI::LuckyWheel;
    using GameHall::UI::SoundSettingsPanel;
    return {
        // Two bright blips of a coin landing.
        {CoinShower::kCoinSound, SoundOf({{1760, 1760, 0.05f, 0.6f}, {2637, 2637, 0.12f, 0.6f}})},
        // A click per sector the pointer passes.
        {LuckyWheel::kTickSound, SoundOf({{3000, 1500, 0.02f, 0.7f}})},
        // The lever's pull: a falling sweep.
        {LuckyWheel::kLeverSound, SoundOf({{600, 150, 0.3f, 0.7f}})},
        // A rising major arpeggio.
        {LuckyWheel::kWinSound, SoundOf({{523, 523, 0.12f, 0.6f}, {659, 659, 0.12f, 0.6f}, {784, 784, 0.12f, 0.6f},
                                         {1047, 1047, 0.4f, 0.6f}})},
        // The wheel table's fireworks, which play their spark through the shared effects: a hissing
        // fall.
        {GameSoundManager::kFireworkSparkEffectName, SoundOf({{2400, 900, 0.15f, 0.4f}})},
        {SoundSettingsPanel::kTrackA, TuneOf({262, 330, 392, 330, 294, 349, 440, 349}, 0.25f)},
        {SoundSettingsPanel::kTrackB, TuneOf({440, 392, 349, 330, 294, 330, 349, 392}, 0.25f)},
        {SoundSettingsPanel::kTrackC, TuneOf({392, 494, 587, 494, 440, 523, 659, 523}, 0.25f)},
    };
}

GeneratedSound HallMusicSound()
{
    return TuneOf({330, 392, 494, 392, 349, 440, 523, 440, 330, 392, 494, 587}, 0.25f);
}
} // namespace HallContent
