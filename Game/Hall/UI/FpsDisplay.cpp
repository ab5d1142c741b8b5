/*
 * Update counts frames and, once an interval has passed, turns the count into a rate that OnGUI
 * draws until the next one replaces it; the label shows 0 until then.
 */
#include "Game/Hall/UI/FpsDisplay.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

namespace GameHall::UI
{
KV_REFLECT(FpsDisplay, kUiNamespace, "FpsDisplay", GameCore::kGameAssembly)
{
    KV_F(interval);
    KV_F(intervalStart);
    KV_F(frames);
    KV_F(fps);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnGUI);
}

void FpsDisplay::Start()
{
    intervalStart = HallClocks::Real();
    frames = 0;
}

void FpsDisplay::Update()
{
    ++frames;
    const float now = HallClocks::Real();
    if (now > intervalStart + interval)
    {
        // Divides by the time really elapsed, not the nominal interval: 30 frames in 0.6 seconds
        // give 50.
        fps = static_cast<float>(frames) / (now - intervalStart);
        frames = 0;
        intervalStart = now;
    }
}

void FpsDisplay::OnGUI()
{
    KolviEngine::GUI::Label(LabelRect(), LabelText().Get());
}

sr::Ref<sr::String> FpsDisplay::LabelText() const
{
    return sr::Format(u"Version {0}  FPS {1:F1}", sr::String::FromUtf8(kVersion), fps);
}
} // namespace GameHall::UI
