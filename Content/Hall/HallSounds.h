#pragma once
// The hall's sounds, made in code as short tones: the coin shower's "coin", the lucky wheel's
// "tick" per sector, "lever" and "win", the wheel table's "firework" spark, the three music
// tracks "music_1" to "music_3" of the sound settings and the hall music the loading screen
// starts. 22,050 Hz mono; each a fraction of a second (effects) or a few seconds (music, looped
// by the music source).
#include <string>
#include <vector>

#include "Content/Demo/UiSceneWriter.h"

namespace HallContent
{
inline constexpr int32_t kHallSoundFrequency = 22050;

struct NamedSound
{
    std::string name;
    UiContent::GeneratedSound sound;
};

// The effects and tracks "hall/shared" holds, by the names the lobby plays them by.
std::vector<NamedSound> SharedBundleSounds();
// The hall music of the built-in resources.
UiContent::GeneratedSound HallMusicSound();
} // namespace HallContent
