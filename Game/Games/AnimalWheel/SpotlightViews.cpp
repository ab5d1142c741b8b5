/*
 * Runs a timer that passes colour patterns down from the chaser to its groups and from each group
 * to its spotlights. Waking collects the groups and their spotlights, so it must come before any
 * update. A spotlight's start gathers the materials that a later colour change works on and sets
 * the range to 0, which the chaser's first update raises again by spreading the groups. Forcing a
 * pattern only stores it; the timer's steps apply it.
 */
#include "Game/Games/AnimalWheel/SpotlightViews.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kLightsTag = "WheelSpotlight";

// The call's name is used only in the log line. Both entry points that take a colour from outside
// ask here before they change anything.
bool IsLitColour(int32_t colourKind, const char* call)
{
    if (colourKind >= int32_t(ColourKind::Red) && colourKind <= int32_t(ColourKind::Green))
        return true;
    GameCore::Log(std::string("Spotlight ") + call + " of colour " + std::to_string(colourKind) + " outside 1 to 3: not done",
                  kLightsTag);
    return false;
}
} // namespace

KV_REFLECT(WheelSpotlight, "Kolvi.Game.AnimalWheel", "WheelSpotlight", GameCore::kGameAssembly)
{
    KV_F(spotLight);
    KV_F(materials);
    KV_F(spotTextures);
    KV_F(lastSpotTextures);
    KV_M(Start);
}

KV_REFLECT(SpotlightGroup, "Kolvi.Game.AnimalWheel", "SpotlightGroup", GameCore::kGameAssembly)
{
    KV_F(spots);
}

KV_REFLECT(LightChaser, "Kolvi.Game.AnimalWheel", "LightChaser", GameCore::kGameAssembly)
{
    KV_F(interval);
    KV_F(spacing);
    KV_F(spread);
    KV_F(groups);
    KV_F(forced);
    KV_F(forcedPattern);
    KV_F(currentPattern);
    KV_F(patternCounter);
    KV_F(tickTimer);
    KV_F(stepCounter);
    KV_M(Awake);
    KV_M(Update);
    KV_M(OnDestroy);
}

// --- WheelSpotlight ------------------------------------------------------------------------

void WheelSpotlight::Start()
{
    const sr::Ref<sr::List<sr::Ref<KolviEngine::Renderer>>> renderers = sr::New<sr::List<sr::Ref<KolviEngine::Renderer>>>();
    GetComponentsInChildren<KolviEngine::Renderer>(false, renderers.Get());
    // Renderers without a material are skipped, so an index here can differ from the renderer's.
    materials = sr::New<sr::List<sr::Ref<KolviEngine::Material>>>();
    for (int32_t i = 0; i < renderers->Count(); ++i)
        if (const sr::Ref<KolviEngine::Material> material = (*renderers)[i]->get_material())
            materials->Add(material);
    if (spotLight)
        spotLight->set_range(0.0f);
}

void WheelSpotlight::SetSpot(int32_t colourKind)
{
    if (!IsLitColour(colourKind, "spot"))
        return;
    for (int32_t i = 0; i < materials->Count(); ++i)
        ApplyKindTexture(colourKind, i);
    if (spotLight)
        spotLight->set_color(WheelUtil::Instance().ColorOf(colourKind));
}

void WheelSpotlight::ApplyKindTexture(int32_t colourKind, int32_t index)
{
    // With three materials, 0 and 1 use the common list and 2 the last one's; a single material
    // counts as the last.
    TextureList& textures = index == materials->Count() - 1 ? *lastSpotTextures : *spotTextures;
    const int32_t texture = colourKind - 1;
    // A list that is too short costs one log line and leaves that material as it was; the caller
    // goes on with the rest.
    if (texture < 0 || texture >= textures.Count() || index < 0 || index >= materials->Count())
    {
        GameCore::Log("Spotlight material " + std::to_string(index) + " has no texture of colour " +
                          std::to_string(colourKind),
                      kLightsTag);
        return;
    }
    (*materials)[index]->set_mainTexture(textures[texture].Get());
}

void WheelSpotlight::SetRange(float spacing)
{
    if (spotLight)
        spotLight->set_range(2.0f * spacing);
}

// --- SpotlightGroup ------------------------------------------------------------------------

void SpotlightGroup::Collect()
{
    GetComponentsInChildren<WheelSpotlight>(false, spots.Get());
}

void SpotlightGroup::SetSpot(int32_t colourKind)
{
    for (int32_t i = 0; i < spots->Count(); ++i)
        (*spots)[i]->SetSpot(colourKind);
}

void SpotlightGroup::Spread(float spacing)
{
    for (int32_t i = 0; i < spots->Count(); ++i)
    {
        WheelSpotlight& spot = *(*spots)[i];
        spot.SetRange(spacing);
        // With a spacing of 3 the spotlights stand at 0, 3 and 6, each with a range of 6.
        spot.get_transform()->set_localPosition(KolviEngine::Vector3(0.0f, float(i) * spacing, 0.0f));
    }
}

// --- LightChaser ---------------------------------------------------------------------------

void LightChaser::Awake()
{
    Install(this);
    groups = sr::New<sr::List<sr::Ref<SpotlightGroup>>>();
    GetComponentsInChildren<SpotlightGroup>(false, groups.Get());
    for (int32_t i = 0; i < groups->Count(); ++i)
        (*groups)[i]->Collect();
}

void LightChaser::OnDestroy()
{
    if (Instance() == this)
        Install(nullptr);
}

void LightChaser::Update()
{
    if (!spread)
    {
        spread = true;
        Spread(spacing);
    }
    if (Tick())
        Step();
}

void LightChaser::Spread(float by)
{
    for (int32_t i = 0; i < groups->Count(); ++i)
        (*groups)[i]->Spread(by);
}

void LightChaser::ForcePattern(int32_t colourKind)
{
    if (!IsLitColour(colourKind, "pattern"))
        return;
    // The lights change at the next pattern step, not here.
    forced = true;
    forcedPattern = uint8_t(colourKind);
}

void LightChaser::NextPattern()
{
    uint8_t pattern = 0;
    if (forced)
    {
        pattern = forcedPattern;
        // The counter stands still while a pattern is forced, so after the release the cycle goes
        // on from where it was.
        if (pattern == currentPattern)
            return;
    }
    else
    {
        // Counted up before use, so the first pattern is 1 % 3 + 1 = 2, then 3, then 1.
        ++patternCounter;
        pattern = uint8_t(patternCounter % kPatternCount + 1);
    }
    currentPattern = pattern;
    for (int32_t i = 0; i < groups->Count(); ++i)
        (*groups)[i]->SetSpot(pattern);
}

void LightChaser::Step()
{
    // The old count decides: step 0 does nothing and step 1 changes the pattern. At an interval of
    // 0.5 s that is a change about once a second.
    const int32_t old = stepCounter++;
    if (old % 2 == 1)
        NextPattern();
}

bool LightChaser::Tick()
{
    tickTimer += KolviEngine::Time::get_deltaTime();
    if (tickTimer < interval)
        return false;
    // Time beyond the interval is dropped, so a long frame gives one tick and no catching up.
    tickTimer = 0.0f;
    return true;
}
} // namespace AnimalWheel::Scene
