#pragma once
// The roulette ball's clips, assigned in the scene: one for each clip the ball's sound kinds
// name. The ball fetches the one store at start-up, which makes it when the scene has none.
// `Clear` drops all nine; the engine calls it as a message. Main thread.
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class BallSoundStore final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BallSoundStore, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kComponentMenuPath = "Scripts/Common/BallSoundStore";

    // The scene's store, or a new one on an object that survives scene loads; null while the
    // application quits.
    static sr::Ref<BallSoundStore> get_Instance();

    void Clear();
    KolviEngine::AudioClip* get_rollingLoop() const { return m_RollingLoop.Get(); }

    sr::Ref<KolviEngine::AudioClip> dropA;
    sr::Ref<KolviEngine::AudioClip> dropB;
    sr::Ref<KolviEngine::AudioClip> knockA;
    sr::Ref<KolviEngine::AudioClip> knockB;
    sr::Ref<KolviEngine::AudioClip> settle;
    sr::Ref<KolviEngine::AudioClip> bounce;
    sr::Ref<KolviEngine::AudioClip> rollStart;
    sr::Ref<KolviEngine::AudioClip> relativeLoop;

private:
    template<class>
    friend class sr::ClassBuilder;
    // Stored with the scene though not public.
    sr::Ref<KolviEngine::AudioClip> m_RollingLoop;
};
} // namespace Roulette
