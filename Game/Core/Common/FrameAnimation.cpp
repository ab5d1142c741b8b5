/*
 * Update gathers frame time and, past the interval, has Advance pick the next index before it
 * shows that sprite. Advance hands over to Finish when a pass runs out.
 */
#include "Game/Core/Common/FrameAnimation.h"

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Core/Services.h"

namespace GameCore
{
KV_REFLECT(FrameAnimation, kCoreNamespace, "FrameAnimation", kGameAssembly)
{
    KV_F(frames);
    KV_F(interval);
    KV_F(loop);
    KV_F(forward);
    KV_F(image);
    KV_F(elapsed);
    KV_F(frameIndex);
    KV_F(playing);
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
    KV_M(Play);
}

void FrameAnimation::Awake()
{
    if (!image)
        image = GetComponent<KolviEngine::UI::Image>();
}

void FrameAnimation::Start()
{
    if (!image)
        image = get_gameObject()->AddComponent<KolviEngine::UI::Image>();
    if (loop)
        Play();
}

void FrameAnimation::Play()
{
    playing = true;
    // One place outside the array, since Advance moves before it shows: with 3 frames, -1 leads to
    // 0 and 3 leads to 2.
    frameIndex = forward ? -1 : get_FrameCount();
}

void FrameAnimation::Update()
{
    if (!playing)
        return;
    elapsed += KolviEngine::Time::get_deltaTime();
    if (elapsed <= interval)
        return;
    elapsed = 0;
    if (!Advance())
        return;
    image->set_sprite((*frames)[uintptr_t(frameIndex)].Get());
    image->SetNativeSize();
}

bool FrameAnimation::Advance()
{
    const int32_t count = get_FrameCount();
    if (forward)
    {
        if (++frameIndex < count)
            return true;
        if (loop && count > 0)
        {
            frameIndex = 0;
            return true;
        }
    }
    else
    {
        // The old index decides: 0 means the first sprite has been shown and the pass is over.
        const int32_t before = frameIndex--;
        if (before > 0 && frameIndex < count)
            return true;
        if (loop && count > 0)
        {
            frameIndex = count - 1;
            return true;
        }
    }
    Finish();
    return false;
}

void FrameAnimation::Finish()
{
    // The state is settled before the callback runs, so a Play made inside it is not undone.
    playing = false;
    frameIndex = -1;
    if (m_Finished)
        m_Finished();
}
} // namespace GameCore
