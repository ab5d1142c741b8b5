#include "Game/Games/AnimalWheel/PointerView.h"

#include <cmath>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/AnimalWheelRecords.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "ScriptAPI/Math/Mathf.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kPointerTag = "WheelPointer";
// Six turns forward less the slot distance.
constexpr float kSpinTurns = 360.0f + 1800.0f;
} // namespace

KV_REFLECT(WheelPointer, "Kolvi.Game.AnimalWheel", "WheelPointer", GameCore::kGameAssembly)
{
    KV_F(moving);
    KV_F(model);
    KV_F(rotator);
    KV_F(currentSlot);
    KV_F(animation);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnSpinStart);
    KV_M(OnSpinEnd);
}

void WheelPointer::OnDestroy()
{
    if (Instance() == this)
        Install(nullptr);
}

void WheelPointer::Start()
{
    model = get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(kModelPath)));
    animation = model ? model->GetComponent<KolviEngine::Animation>() : nullptr;
    rotator = GetComponent<WheelRotator>();
    if (!rotator)
        rotator = get_gameObject()->AddComponent<WheelRotator>();
    rotator->AddOnSpinStart(WheelRotator::Callback::Bind<&WheelPointer::OnSpinStart>(this));
    rotator->AddOnSpinEnd(WheelRotator::Callback::Bind<&WheelPointer::OnSpinEnd>(this));
}

bool WheelPointer::IsSlot(int32_t slot, const char* call)
{
    if (slot >= 0 && slot < int32_t(kSlotCount))
        return true;
    GameCore::Log(std::string("Pointer ") + call + " to slot " + std::to_string(slot) + " outside 0 to 23: not done", kPointerTag);
    return false;
}

void WheelPointer::SetSlot(int32_t slot)
{
    if (!IsSlot(slot, "set"))
        return;
    currentSlot = slot;
    const float distance = kSlotDegrees * float(slot);
    const float angle = float(KolviEngine::Mathf::RoundToInt(std::fmod(kSpinTurns - distance, 360.0f)));
    get_transform()->set_localEulerAngles(KolviEngine::Vector3(0.0f, angle, 0.0f));
}

void WheelPointer::SpinTo(int32_t slot, float secondsLeft)
{
    if (!IsSlot(slot, "spin"))
        return;
    const int32_t from = currentSlot;
    currentSlot = slot;
    const float distance = slot >= from ? float(slot - from) * kSlotDegrees : float(from - slot) * -kSlotDegrees + 360.0f;
    if (rotator)
        rotator->Spin(secondsLeft, WheelGameData::Instance().spinTime, kSpinTurns - distance);
    else
        GameCore::Log("Pointer spin before its start bound a rotator: not done", kPointerTag);
}

void WheelPointer::Stop()
{
    moving = false;
    if (rotator)
        rotator->Stop();
}

void WheelPointer::JumpNearEnd()
{
    PlayClip(0.9f, 0.0f, false);
}

void WheelPointer::PlayClip(float normalizedTime, float speed, bool setSpeed)
{
    const sr::Ref<sr::String> clip = sr::String::FromUtf8(kClipName);
    const sr::Ref<KolviEngine::AnimationState> state = animation ? animation->get_Item(clip.Get()) : nullptr;
    if (!state)
    {
        GameCore::Log(std::string("Pointer without its clip ") + kClipName + ": not played", kPointerTag);
        return;
    }
    state->set_normalizedTime(normalizedTime);
    if (setSpeed)
        state->set_speed(speed);
    animation->Play(clip.Get());
}
} // namespace AnimalWheel::Scene
