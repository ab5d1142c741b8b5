#pragma once
// The ring of 24 colour lamps inside the animal ring, the scene's `ColorRing`, and its lamps
// (`ColorLamp`): the ring lays its lamps out in the server's colour order (radius 9) and runs
// them, every lamp dark in turn and then each lit in its colour, one step a time of
// d (1.5 - d) seconds, d the frame time then. It installs itself on wake; a slot outside 0 to 23
// or a colour kind outside 0 to 3 is one line and the call does nothing. Main thread.
#include <cstdint>

#include "Game/Games/AnimalWheel/CircleLayout.h"
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class ColorLamp final : public CircleItem
{
    KV_CLASS(ColorLamp, CircleItem)
public:
    void Start() { Init(); }
    // The first renderer among the children.
    void Init();
    bool IsKind(int32_t k) const { return kind == k; }
    // A colour outside 0 to 3 is one line and changes nothing.
    void SetColor(int32_t colour, bool lit);
    // Its colour's lit material (the dark one for no colour).
    void LightUp();
    void Darken();
    const char* ColorName() const;

    sr::Ref<KolviEngine::Renderer> lampRenderer;
    // The lit materials of red, yellow and green (colour kinds 1 to 3) and the dark one.
    sr::Ref<sr::List<sr::Ref<KolviEngine::Material>>> litMaterials = sr::New<sr::List<sr::Ref<KolviEngine::Material>>>();
    sr::Ref<KolviEngine::Material> darkMaterial;

private:
    void Show(KolviEngine::Material* material, const char* name);
};

class ColorRing final : public CircleLayout, public AnimalWheel::ColorRing
{
    KV_CLASS(ColorRing, CircleLayout)
public:
    // The steps of a run: each lamp dark, then each lit.
    static constexpr int32_t kStepsPerLamp = 2;

    void Awake() { Install(this); }
    void OnDestroy();
    void Update();

    void ArrangeItems() override { ArrangeByOrder(); }

    int32_t FindAtSlot(int32_t slot) override;
    void RunLamps() override;
    void ResetLayout() override;

    ColorLamp* LampAtSlot(int32_t slot);
    ColorLamp* LampAt(int32_t index);
    // Swaps the lamps into the store's colour order, taking each from those not yet placed; a
    // colour outside 0 to 3 or missing from them stops it there with one line.
    void ArrangeByOrder();
    // The wait a lamp step asks at a frame time.
    static float StepSeconds(float frameSeconds) { return frameSeconds * (1.5f - frameSeconds); }
    bool IsRunning() const { return runStep >= 0; }

    // The next step of the run (-1: no run), the wait left before it, and the wait the last asked.
    int32_t runStep = -1;
    float stepWait = 0.0f;
    float lastStepSeconds = 0.0f;

private:
    void RunStep();
};
} // namespace AnimalWheel::Scene
