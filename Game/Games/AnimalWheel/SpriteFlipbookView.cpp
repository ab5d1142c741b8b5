/*
 * Advances a looping picture sequence from the frame update and lets a caller halt it on a chosen
 * picture; both paths go through ShowFrame, which checks the index before it touches the image.
 */
#include "Game/Games/AnimalWheel/SpriteFlipbookView.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(SpriteFlipbook, "Kolvi.Game.AnimalWheel", "SpriteFlipbook", GameCore::kGameAssembly)
{
    KV_F(sprites);
    KV_F(image);
    KV_F(playing);
    KV_F(frame);
    KV_F(elapsed);
    KV_M(Awake);
    KV_M(Update);
    KV_M(OnDestroy);
}

void SpriteFlipbook::OnDestroy()
{
    // A flipbook installed later stays in place when this one goes.
    if (Instance() == this)
        Install(nullptr);
}

void SpriteFlipbook::ShowFrame(int32_t index)
{
    if (index < 0 || index >= sprites->Count())
    {
        GameCore::Log("Flipbook picture " + std::to_string(index) + " outside its " + std::to_string(sprites->Count()) +
                          ": not shown",
                      "SpriteFlipbook");
        return;
    }
    if (image)
        image->set_sprite((*sprites)[index].Get());
}

void SpriteFlipbook::StopAt(int32_t index)
{
    playing = false;
    ShowFrame(index);
}

void SpriteFlipbook::Update()
{
    // Time adds up while held too, so after a hold of over half a second the first running update
    // shows `frame` at once.
    elapsed += KolviEngine::Time::get_deltaTime();
    if (elapsed <= kStepSeconds || !playing)
        return;
    ShowFrame(frame);
    frame = frame + 1 >= kFrames ? 0 : frame + 1;
    elapsed = 0.0f;
}
} // namespace AnimalWheel::Scene
