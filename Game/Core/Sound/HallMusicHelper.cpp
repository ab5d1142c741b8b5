/*
 * Looks up a clip by name and hands it to the sound manager's PlayMusic; the lookup comes first,
 * so a name without a clip leaves music that is already playing untouched.
 */
#include "Game/Core/Sound/HallMusicHelper.h"

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GameCore {

void HallMusicHelper::PlayMusicByName(const std::string& clipName)
{
    const sr::Ref<KolviEngine::AudioClip> clip = GameSoundManager::LoadClip(clipName);
    if (!clip)
    {
        LogWithStack("no music clip named " + clipName, "HallMusicHelper");
        return;
    }
    if (const sr::Ref<GameSoundManager> manager = GamePlatform::BehaviourSingleton<GameSoundManager>::get_Instance())
        manager->PlayMusic(clip.Get());
}

} // namespace GameCore
