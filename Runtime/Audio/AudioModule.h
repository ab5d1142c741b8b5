#pragma once
// The audio module: the registration list of the audio and video classes (the audio manager among
// them, which the player reads from its global managers), and its start and end, which make the
// module interface (IAudio) the rest of the engine reaches audio and video through. Main thread.
#include <cstdint>

class ClassRegistry;

// The classes of the module, in the order the registration list enters them.
struct AudioModuleClass
{
    int32_t classID;
    void (*registration)(ClassRegistry& registry);
};
constexpr int32_t kAudioModuleClassCount = 19;
extern const AudioModuleClass kAudioModuleClasses[kAudioModuleClassCount];

void RegisterAudioClasses(ClassRegistry& registry);
// The module's callbacks of the engine's start-up, remaining and shutdown lists.
void InitializeAudioModule();
void AudioModuleRemainingCallback();
void CleanupAudioModule();
