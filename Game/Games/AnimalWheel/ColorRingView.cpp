/*
 * Orders the ring's lamps by the colours in the shared game data and plays the lamp run over them.
 * A reset goes through the base class's Relayout, which calls ArrangeByOrder and then places the
 * lamps, giving each the slot number that the slot look-up searches for. A run is one step counter
 * that Update moves on: the first half of its steps darkens the lamps, the second half gives each
 * its colour. Changes to a lamp's look end in Show, which logs a missing renderer or material.
 */
#include "Game/Games/AnimalWheel/ColorRingView.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kLampsTag = "ColorRing";
constexpr int32_t kLastColour = int32_t(ColourKind::Green);

// No colour (0) passes too: such a lamp is valid and shows dark.
bool IsColour(int32_t colour)
{
    return colour >= int32_t(ColourKind::None) && colour <= kLastColour;
}
} // namespace

KV_REFLECT(ColorLamp, "Kolvi.Game.AnimalWheel", "ColorLamp", GameCore::kGameAssembly)
{
    KV_F(lampRenderer);
    KV_F(litMaterials);
    KV_F(darkMaterial);
    KV_M(Start);
}

KV_REFLECT(ColorRing, "Kolvi.Game.AnimalWheel", "ColorRing", GameCore::kGameAssembly)
{
    KV_F(runStep);
    KV_F(stepWait);
    KV_F(lastStepSeconds);
    KV_M(Awake);
    KV_M(Update);
    KV_M(OnDestroy);
}

// --- ColorLamp -----------------------------------------------------------------------------

void ColorLamp::Init()
{
    lampRenderer = GetComponentInChildren<KolviEngine::Renderer>();
}

void ColorLamp::SetColor(int32_t colour, bool lit)
{
    // The check comes before the kind is stored, so a bad colour leaves both kind and material as
    // they were.
    if (!IsColour(colour))
    {
        GameCore::Log("Lamp colour " + std::to_string(colour) + " outside 0 to 3: not shown", kLampsTag);
        return;
    }
    kind = colour;
    if (lit)
        LightUp();
    else
        Darken();
}

void ColorLamp::LightUp()
{
    // Kinds 1 to 3 map to list entries 0 to 2; kind 0 gives -1 and goes dark.
    const int32_t index = kind - 1;
    if (index < 0)
    {
        Darken();
        return;
    }
    // A list too short for the kind passes null, which Show reports by the colour's name.
    Show(index < litMaterials->Count() ? (*litMaterials)[index].Get() : nullptr, ColorName());
}

void ColorLamp::Darken()
{
    Show(darkMaterial.Get(), "dark");
}

void ColorLamp::Show(KolviEngine::Material* material, const char* name)
{
    // A run may reach a lamp of a scene loaded this frame before the lamp's own start.
    if (!lampRenderer)
        Init();
    if (!material || !lampRenderer)
    {
        GameCore::Log(material ? std::string("Lamp without its renderer: not shown")
                               : std::string("Lamp without its ") + name + " material: not shown",
                      kLampsTag);
        return;
    }
    lampRenderer->set_material(material);
}

const char* ColorLamp::ColorName() const
{
    return ColourKindText(kind);
}

// --- ColorRing -----------------------------------------------------------------------------

void ColorRing::OnDestroy()
{
    // Another ring may have installed itself since, and it must stay installed.
    if (Instance() == this)
        Install(nullptr);
}

ColorLamp* ColorRing::LampAt(int32_t index)
{
    return index >= 0 && index < items->Count() ? sr::Cast<ColorLamp>((*items)[index]).Get() : nullptr;
}

ColorLamp* ColorRing::LampAtSlot(int32_t slot)
{
    if (slot < 0 || slot >= int32_t(kSlotCount))
    {
        GameCore::Log("Colour ring look-up at slot " + std::to_string(slot) + " outside 0 to 23: none", kLampsTag);
        return nullptr;
    }
    // The search goes by the stored slot, not the list index, as the two differ between a swap and
    // the next placement.
    for (int32_t i = 0; i < items->Count(); ++i)
        if (ColorLamp* lamp = LampAt(i); lamp && lamp->slotIndex == slot)
            return lamp;
    GameCore::LogWithStack("No colour lamp stands at slot " + std::to_string(slot), kLampsTag);
    return nullptr;
}

int32_t ColorRing::FindAtSlot(int32_t slot)
{
    const ColorLamp* lamp = LampAtSlot(slot);
    // 0 stands both for a lamp without colour and for no lamp found.
    return lamp ? lamp->kind : 0;
}

void ColorRing::ArrangeByOrder()
{
    const auto& order = WheelGameData::Instance().colourOrder;
    // Settles one position at a time. With kinds 1, 2, 3 and order 3, 2, 1, position 0 finds its 3
    // at index 2 and swaps, and the other two then match already.
    for (int32_t i = 0; i < items->Count() && i < int32_t(order.size()); ++i)
    {
        const int32_t wanted = int32_t(order[size_t(i)]);
        if (ColorLamp* lamp = LampAt(i); lamp && lamp->IsKind(wanted))
            continue;
        if (!IsColour(wanted))
        {
            GameCore::Log("Colour order names colour " + std::to_string(wanted) + " outside 0 to 3 at slot " +
                              std::to_string(i) + ": the arrangement stops there",
                          kLampsTag);
            return;
        }
        int32_t found = -1;
        // Starting after i leaves the lamps already settled where they are.
        for (int32_t j = i + 1; j < items->Count() && found < 0; ++j)
            if (ColorLamp* other = LampAt(j); other && other->IsKind(wanted))
                found = j;
        if (found < 0)
        {
            GameCore::LogWithStack("No colour lamp of colour " + std::to_string(wanted) + " left for slot " +
                                       std::to_string(i) + ": the arrangement stops there",
                                   kLampsTag);
            return;
        }
        Swap(i, found);
    }
}

void ColorRing::ResetLayout()
{
    // The relayout arranges the lamps first.
    Relayout();
}

void ColorRing::RunLamps()
{
    // A call during a run starts it over from the first lamp.
    runStep = 0;
    RunStep();
}

void ColorRing::Update()
{
    if (!IsRunning())
        return;
    // Time past the wait is dropped, since RunStep sets a new one; a frame therefore takes at most
    // one step.
    stepWait -= KolviEngine::Time::get_deltaTime();
    if (stepWait <= 0.0f)
        RunStep();
}

void ColorRing::RunStep()
{
    const int32_t count = items->Count();
    // With 24 lamps, steps 0 to 23 darken, 24 to 47 light, and 48 ends the run. An empty ring ends
    // at once.
    if (runStep >= kStepsPerLamp * count)
    {
        runStep = -1;
        return;
    }
    if (runStep < count)
    {
        if (ColorLamp* lamp = LampAt(runStep))
            lamp->Darken();
    }
    else
    {
        // Step 30 lights lamp 6. The order is read at each step, so one that changes during a run
        // applies to the lamps not yet lit.
        const int32_t index = runStep - count;
        const auto& order = WheelGameData::Instance().colourOrder;
        if (ColorLamp* lamp = LampAt(index); lamp && index < int32_t(order.size()))
            lamp->SetColor(int32_t(order[size_t(index)]), true);
    }
    // The counter moves on even when the step had no lamp or a bad colour, so the run still
    // reaches its end.
    ++runStep;
    lastStepSeconds = StepSeconds(KolviEngine::Time::get_deltaTime());
    stepWait = lastStepSeconds;
}
} // namespace AnimalWheel::Scene
