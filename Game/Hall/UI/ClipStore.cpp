/*
 * Resolves names to assets through one shared linear search over four lists, and keeps a single
 * static reference to the live store, which Awake sets. The play operations go through the clip
 * lookup first and reach the sound manager only with a clip in hand, so a failed play is logged
 * twice: by the search, then with the call stack.
 */
#include "Game/Hall/UI/ClipStore.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kStoreTag = "ClipStore";

// A function-local static is built on first use, so no other static's initialisation order
// matters.
sr::StaticRef<ClipStore>& LiveStore()
{
    static sr::StaticRef<ClipStore> store;
    return store;
}

// A null name is searched as the empty name, and a null list takes the same logged path as a list
// without a match.
template<class T>
sr::Ref<T> FindNamed(sr::List<sr::Ref<T>>* list, sr::String* name, const char* what)
{
    const std::u16string_view wanted = name ? name->View() : std::u16string_view();
    for (int32_t i = 0; list && i < list->Count(); ++i)
    {
        const sr::Ref<T>& entry = (*list)[i];
        // The IsTruthy test has to come first, because get_name is called on the entry right after
        // it. Names must match exactly, case included.
        if (KolviEngine::Object::IsTruthy(entry.Get()) && entry->get_name()->View() == wanted)
            return entry;
    }
    GameCore::Log(std::string("No ") + what + " named " + GameCore::Utf8(name), kStoreTag);
    return nullptr;
}

sr::Ref<GameCore::GameSoundManager> SoundManager()
{
    return GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
}
} // namespace

KV_REFLECT(ClipStore, kUiNamespace, "ClipStore", GameCore::kGameAssembly)
{
    KV_F(clips);
    KV_F(secondList);
    KV_F(thirdList);
    KV_F(fourthList);
    KV_M(Awake);
    KV_M(PlayMusic);
    KV_M(PlayEffect);
    KV_M(PlayFixedEffectA);
    KV_M(PlayFixedEffectB);
}

// Gives null before the first Awake and once the stored object no longer passes IsTruthy. It
// creates nothing, so callers must test the result.
sr::Ref<ClipStore> ClipStore::get_instance()
{
    ClipStore* store = LiveStore().Get();
    return KolviEngine::Object::IsTruthy(store) ? sr::Ref<ClipStore>(store) : nullptr;
}

void ClipStore::Awake()
{
    GameCore::Log("The clip store is awake", kStoreTag);
    // The last store to wake wins: a later Awake replaces the earlier reference.
    LiveStore() = sr::Ref<ClipStore>(this);
}

sr::Ref<KolviEngine::AudioClip> ClipStore::GetClip(sr::String* name)
{
    return FindNamed(clips.Get(), name, "clip");
}

sr::Ref<KolviEngine::Sprite> ClipStore::GetSecond(sr::String* name)
{
    return FindNamed(secondList.Get(), name, "sprite");
}

sr::Ref<KolviEngine::GameObject> ClipStore::GetThird(sr::String* name)
{
    return FindNamed(thirdList.Get(), name, "prefab");
}

sr::Ref<KolviEngine::Texture2D> ClipStore::GetFourth(sr::String* name)
{
    return FindNamed(fourthList.Get(), name, "texture");
}

void ClipStore::PlayMusic(sr::String* name)
{
    const sr::Ref<KolviEngine::AudioClip> clip = GetClip(name);
    if (!clip)
    {
        GameCore::LogWithStack("No music clip to play: " + GameCore::Utf8(name), kStoreTag);
        return;
    }
    if (const sr::Ref<GameCore::GameSoundManager> manager = SoundManager())
        manager->PlayMusic(clip.Get());
}

void ClipStore::PlayEffect(sr::String* name)
{
    const sr::Ref<KolviEngine::AudioClip> clip = GetClip(name);
    if (!clip)
    {
        GameCore::LogWithStack("No effect clip to play: " + GameCore::Utf8(name), kStoreTag);
        return;
    }
    // Without a sound manager the clip is dropped with no log entry.
    if (const sr::Ref<GameCore::GameSoundManager> manager = SoundManager())
        manager->PlayEffect(clip.Get(), false, 1.0f);
}

void ClipStore::PlayFixedEffectA()
{
    // The local reference holds the new string for the whole call, since PlayEffect takes only a
    // raw pointer.
    const sr::Ref<sr::String> name = sr::String::FromUtf8(kFixedEffectA);
    PlayEffect(name.Get());
}

void ClipStore::PlayFixedEffectB()
{
    const sr::Ref<sr::String> name = sr::String::FromUtf8(kFixedEffectB);
    PlayEffect(name.Get());
}
} // namespace GameHall::UI
