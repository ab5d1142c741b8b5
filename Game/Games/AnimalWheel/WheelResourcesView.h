#pragma once
// The wheel scene's access point for its sounds, sprites, materials and the three scene prefabs,
// the scene's `WheelResources` ("WheelResources"): all of them come from the game's bundle
// ("games/105/extra") through the resource loader; a missing one is one line naming it. When it
// wakes it installs itself as the round phases' resources and makes the scene prefabs under its
// own object. It also holds the spotlights' textures, one per colour kind. Main thread.
#include <string>

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"

namespace KolviEngine::UI
{
class Image;
}

namespace AnimalWheel::Scene
{
class WheelResources final : public KolviEngine::UserBehaviour, public AnimalWheel::WheelResources
{
    KV_CLASS(WheelResources, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kMissingPrefix = "Wheel resource missing: ";
    // The scene prefabs in the order they are made (the panels' canvas, the history strip, the
    // effects' anchors); the first is named `kPanelsName` in the scene.
    static constexpr const char* kScenePrefabs[3] = {"WheelPanels", "WheelHistory", "WheelEffects"};
    static constexpr const char* kPanelsName = "Panels";
    static constexpr const char* kBetSound = "bet";
    static constexpr const char* kRefuseSound = "refuse";
    static constexpr const char* kClickSound = "click";
    static constexpr const char* kWarningSound = "warning";
    static constexpr const char* kLoadingMusic = "music_loading";

    // The live instance while the scene runs (null before the first wakes).
    static WheelResources* Current() { return static_cast<WheelResources*>(Instance()); }

    void Awake();
    void OnDestroy();
    // Makes each scene prefab under this object, its local transform reset.
    void CreateScenePrefabs();

    static sr::Ref<KolviEngine::AudioClip> LoadClip(const std::string& name);
    static sr::Ref<KolviEngine::Sprite> LoadSprite(const std::string& name);
    static sr::Ref<KolviEngine::Material> LoadMaterial(const std::string& name);
    // The named sprite on the image at its native size (nothing without the image).
    static void ShowSprite(KolviEngine::UI::Image* image, const std::string& name);
    // The component of the child at the path; null, with one line under the tag, without the child.
    template<class T>
    static sr::Ref<T> ChildComponent(KolviEngine::Transform* parent, const std::string& path, const char* tag)
    {
        const sr::Ref<KolviEngine::Transform> child = parent->Find(sr::Autorelease(sr::String::FromUtf8(path)));
        if (!child)
        {
            GameCore::Log("No child " + path + " under " + GameCore::Utf8(parent->get_name().Get()), tag);
            return nullptr;
        }
        return child->GetComponent<T>();
    }
    // The object's button (when it has one) takes the owner's action as its one click listener.
    template<auto Action, class Owner>
    static bool SetClickAction(Owner* owner, KolviEngine::GameObject* object)
    {
        const sr::Ref<KolviEngine::UI::Button> button = object ? object->GetComponent<KolviEngine::UI::Button>() : nullptr;
        if (!button)
            return false;
        GameCore::BindButton<Action>(button.Get(), owner);
        return true;
    }
    // The same for the child at the path; one line under the tag without the child or its button.
    template<auto Action, class Owner>
    static bool SetChildClickAction(Owner* owner, KolviEngine::Transform* parent, const std::string& path, const char* tag)
    {
        const sr::Ref<KolviEngine::Transform> child = parent->Find(sr::Autorelease(sr::String::FromUtf8(path)));
        if (SetClickAction<Action>(owner, child ? child->get_gameObject().Get() : nullptr))
            return true;
        GameCore::Log("No button " + path + " under " + GameCore::Utf8(parent->get_name().Get()), tag);
        return false;
    }
    static sr::Ref<KolviEngine::UI::Image> ChildImage(KolviEngine::Transform* parent, const char* path, const char* tag);
    // A missing clip is one line with the stack and nothing plays.
    static void PlayMusicNamed(const std::string& name);
    static void PlayEffectNamed(const std::string& name);
    static void PlayBetSound() { PlayEffectNamed(kBetSound); }
    static void PlayRefuseSound() { PlayEffectNamed(kRefuseSound); }
    static void PlayClickSound() { PlayEffectNamed(kClickSound); }
    static void PlayWarningSound() { PlayEffectNamed(kWarningSound); }

    void PlayEffect(const std::string& clip) override { PlayEffectNamed(clip); }
    void PlayMusic(const std::string& clip) override { PlayMusicNamed(clip); }

    // One texture per colour kind 0 to 3, for the spotlights.
    sr::Ref<sr::List<sr::Ref<KolviEngine::Texture>>> spotTextures = sr::New<sr::List<sr::Ref<KolviEngine::Texture>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::Texture>>> lastSpotTextures = sr::New<sr::List<sr::Ref<KolviEngine::Texture>>>();
};
} // namespace AnimalWheel::Scene
