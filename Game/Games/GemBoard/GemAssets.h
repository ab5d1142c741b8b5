#pragma once
// The gem game's access to its bundle: clips, sprites and materials by name (a missing one is
// one line with its name, and null), effects and music played through the sound manager (a
// missing clip is a line with the stack and nothing plays), and the game's root object made from
// its prefab when the scene's instance wakes. The last instance to wake is the current one. Main
// thread.
#include <string>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"

namespace GemBoard
{
class GemAssets final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GemAssets, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRootName = "GemRoot";
    static constexpr const char* kMissingPrefix = "No gem asset ";
    static constexpr const char* kClickClip = "gem_click";
    static constexpr const char* kAlertClip = "gem_alert";

    static GemAssets* Instance() { return s_Instance; }

    void Awake();
    void OnDestroy();
    void CreateRoot();

    static sr::Ref<KolviEngine::AudioClip> LoadClip(const std::string& name);
    static sr::Ref<KolviEngine::Sprite> LoadSprite(const std::string& name);
    static sr::Ref<KolviEngine::Material> LoadMaterial(const std::string& name);
    static void PlayEffect(const std::string& name);
    static void PlayMusic(const std::string& name);
    static void PlayClick() { PlayEffect(kClickClip); }
    static void PlayAlert() { PlayEffect(kAlertClip); }
    // The named sprite at its native size; a missing one leaves the image as it was.
    static void ShowSprite(KolviEngine::UI::Image* image, const std::string& name);

private:
    static inline GemAssets* s_Instance = nullptr;
};
} // namespace GemBoard
