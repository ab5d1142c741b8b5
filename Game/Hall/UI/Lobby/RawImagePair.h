#pragma once
// Two picture widgets of a hall prefab, found by name when the behaviour wakes, so other hall code
// can set their textures through it. The first is the child named as the lobby scene. A missing
// child is logged and leaves both unset.
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/RawImage.h"

namespace GameHall::UI
{
class RawImagePair final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RawImagePair, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "RawImagePair";
    static constexpr const char* kSecondChild = "Picture";

    void Awake();
    void Init();

    sr::Ref<KolviEngine::UI::RawImage> firstImage;
    sr::Ref<KolviEngine::UI::RawImage> secondImage;
};
} // namespace GameHall::UI
