/*
 * Registers the store's clips and its Clear message with the script runtime, and hands out the
 * single instance through the shared singleton helper.
 */
#include "Game/Games/Roulette/BallSoundStore.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Attributes.h"

namespace Roulette
{
KV_REFLECT(BallSoundStore, "Kolvi.Game.Roulette", "BallSoundStore", GameCore::kGameAssembly)
{
    b.Attr<KolviEngine::ComponentMenuAttribute>(sr::String::FromUtf8(kComponentMenuPath).Get());
    KV_F(dropA);
    KV_F(dropB);
    KV_F(knockA);
    KV_F(knockB);
    KV_F(settle);
    KV_F(bounce);
    KV_F(rollStart);
    KV_F(relativeLoop);
    // Registered without the member prefix; lookups by field name must use "rollingLoop".
    b.Field(&BallSoundStore::m_RollingLoop, "rollingLoop").Private().Attr<KolviEngine::SerializeField>();
    KV_M(Clear);
}

sr::Ref<BallSoundStore> BallSoundStore::get_Instance()
{
    return GamePlatform::BehaviourSingleton<BallSoundStore>::get_Instance();
}

void BallSoundStore::Clear()
{
    // A clip added to the class must join this list, or Clear leaves it referenced.
    for (sr::Ref<KolviEngine::AudioClip>* clip :
         {&dropA, &dropB, &knockA, &knockB, &settle, &bounce, &rollStart, &relativeLoop, &m_RollingLoop})
        *clip = nullptr;
}
} // namespace Roulette
