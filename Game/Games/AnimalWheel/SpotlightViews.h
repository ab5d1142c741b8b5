#pragma once
// The table's coloured spotlights: `WheelSpotlight` (a light and the materials of the renderers
// beneath it, which show the colour's texture), `SpotlightGroup` (the spotlights below it), and
// the scene's `LightChaser`, which drives every group through the three colour patterns, or holds
// the one the round forced. The chaser installs itself on wake. A colour kind outside 1 to 3 is
// one line and the call does nothing. Main thread.
#include <cstdint>

#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
using TextureList = sr::List<sr::Ref<KolviEngine::Texture>>;

class WheelSpotlight final : public KolviEngine::UserBehaviour
{
    KV_CLASS(WheelSpotlight, KolviEngine::UserBehaviour)
public:
    // Every renderer's own material beneath it, and the light dark (range 0).
    void Start();
    // Each material shows the colour's texture (the last material from its own array) and the
    // light takes the colour.
    void SetSpot(int32_t colourKind);
    void ApplyKindTexture(int32_t colourKind, int32_t index);
    // The light's range, twice the spacing.
    void SetRange(float spacing);

    sr::Ref<KolviEngine::Light> spotLight;
    sr::Ref<sr::List<sr::Ref<KolviEngine::Material>>> materials = sr::New<sr::List<sr::Ref<KolviEngine::Material>>>();
    // One texture per colour kind, 1 to 3.
    sr::Ref<TextureList> spotTextures = sr::New<TextureList>();
    sr::Ref<TextureList> lastSpotTextures = sr::New<TextureList>();
};

class SpotlightGroup final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SpotlightGroup, KolviEngine::UserBehaviour)
public:
    void Collect();
    void SetSpot(int32_t colourKind);
    // Spotlight i at height i x spacing, its range twice the spacing.
    void Spread(float spacing);

    sr::Ref<sr::List<sr::Ref<WheelSpotlight>>> spots = sr::New<sr::List<sr::Ref<WheelSpotlight>>>();
};

class LightChaser final : public KolviEngine::UserBehaviour, public AnimalWheel::LightChaser
{
    KV_CLASS(LightChaser, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kPatternCount = 3;

    // Installs itself and collects every group beneath it (each collecting its spotlights).
    void Awake();
    void OnDestroy();
    // On its first frame (after every spotlight's start darkened it) spreads the groups by
    // `spacing`; then a step every `interval` seconds, every second step the next pattern.
    void Update();

    void ForcePattern(int32_t colourKind) override;
    void ReleasePattern() { forced = false; }
    // The forced pattern (nothing when already shown), else the next of 1, 2, 3.
    void NextPattern();
    void Step();
    bool Tick();
    void Spread(float spacing);

    float interval = 0.5f;
    float spacing = 3.0f;
    bool spread = false;
    sr::Ref<sr::List<sr::Ref<SpotlightGroup>>> groups = sr::New<sr::List<sr::Ref<SpotlightGroup>>>();
    bool forced = false;
    uint8_t forcedPattern = 0;
    uint8_t currentPattern = 0;
    int32_t patternCounter = 0;
    float tickTimer = 0.0f;
    int32_t stepCounter = 0;
};
} // namespace AnimalWheel::Scene
