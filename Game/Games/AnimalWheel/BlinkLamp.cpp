/*
 * Switches a lamp's material while the bet panel reports a win, and puts its own material back
 * when the win ends. `Init` must run first, as it finds the renderer and remembers the material to
 * return to. `showingBase` records which of the two is due to be showing.
 */
#include "Game/Games/AnimalWheel/BlinkLamp.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(BlinkLamp, "Kolvi.Game.AnimalWheel", "BlinkLamp", GameCore::kGameAssembly)
{
    KV_F(lampRenderer);
    KV_F(baseMaterial);
    KV_F(blinkTimer);
    KV_F(showingBase);
    KV_F(materialIndex);
    KV_F(blinkMaterials);
    KV_M(Start);
    KV_M(Update);
}

void BlinkLamp::Init()
{
    lampRenderer = GetComponentInChildren<KolviEngine::Renderer>();
    baseMaterial = lampRenderer ? lampRenderer->get_sharedMaterial() : nullptr;
    materialIndex = 2;
}

void BlinkLamp::Update()
{
    const bool winShown = AnimalWheel::WheelBetPanel::Ask(false, [](AnimalWheel::WheelBetPanel& panel) { return panel.IsWinFlagSet(); });
    if (!winShown)
    {
        // Without this check the material would be set again in every frame without a win.
        if (!showingBase)
        {
            ShowBase();
            showingBase = true;
        }
        return;
    }
    blinkTimer += KolviEngine::Time::get_deltaTime();
    if (blinkTimer <= kBlinkSeconds)
        return;
    // `Toggle` picks the material from the old state, so the state may flip only afterwards.
    Toggle();
    showingBase = !showingBase;
    blinkTimer = 0.0f;
}

void BlinkLamp::Toggle()
{
    if (showingBase)
        ShowIndexed();
    else
        ShowBase();
}

void BlinkLamp::ShowBase()
{
    Show(baseMaterial.Get());
}

void BlinkLamp::ShowIndexed()
{
    // An index outside the list, such as 2 with two materials, becomes null, which `Show` logs and
    // skips.
    Show(materialIndex >= 0 && materialIndex < blinkMaterials->Count() ? (*blinkMaterials)[materialIndex].Get() : nullptr);
}

void BlinkLamp::Show(KolviEngine::Material* material)
{
    if (!material || !lampRenderer)
    {
        GameCore::Log(std::string("Blink lamp without its ") + (material ? "renderer" : "material") + ": not shown", "BlinkLamp");
        return;
    }
    lampRenderer->set_material(material);
}
} // namespace AnimalWheel::Scene
