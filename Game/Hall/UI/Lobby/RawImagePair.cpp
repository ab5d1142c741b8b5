/*
 * Looks up two named children when the behaviour wakes and stores their RawImage components in
 * reflected fields.
 */
#include "Game/Hall/UI/Lobby/RawImagePair.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
KV_REFLECT(RawImagePair, kUiNamespace, "RawImagePair", GameCore::kGameAssembly)
{
    KV_F(firstImage);
    KV_F(secondImage);
    KV_M(Awake);
    KV_M(Init);
}

void RawImagePair::Awake()
{
    Init();
}

void RawImagePair::Init()
{
    KolviEngine::Transform* transform = get_transform().Get();
    const sr::Ref<KolviEngine::Transform> first = TransformUtil::FindRequired(transform, SceneLoader::kLobbyScene, kTag);
    const sr::Ref<KolviEngine::Transform> second = TransformUtil::FindRequired(transform, kSecondChild, kTag);
    // Both lookups run before this check, so each missing child gets its own log line, and neither
    // field is set unless both children exist.
    if (!first || !second)
        return;
    firstImage = first->GetComponent<KolviEngine::UI::RawImage>();
    secondImage = second->GetComponent<KolviEngine::UI::RawImage>();
}
} // namespace GameHall::UI
