#include "Game/Hall/UI/Lobby/CaptionCountLabels.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kCaptionTag = "CaptionCountLabels";

void SetDecimal(KolviEngine::UI::Text* text, int32_t value)
{
    if (text)
        text->set_text(sr::String::FromUtf8(std::to_string(value)).Get());
}
} // namespace

KV_REFLECT(CaptionCountLabels, kUiNamespace, "CaptionCountLabels", GameCore::kGameAssembly)
{
    KV_F(captionText);
    KV_F(firstCountText);
    KV_F(secondCountText);
    KV_M(Awake);
    KV_M(SetValues);
}

void CaptionCountLabels::Awake()
{
    FindTexts();
}

void CaptionCountLabels::FindTexts()
{
    if (captionText)
        return;
    KolviEngine::Transform* own = get_transform().Get();
    captionText = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kCaptionText, kCaptionTag);
    firstCountText =
        TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kCaptionFirstCount, kCaptionTag);
    secondCountText =
        TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kCaptionSecondCount, kCaptionTag);
}

void CaptionCountLabels::SetValues(int32_t kind, int32_t first, int32_t second)
{
    // A view added by its popup while inactive has not woken yet.
    FindTexts();
    if (captionText)
        captionText->set_text(sr::String::FromUtf8(kCaptions[kind == 2 ? 1 : 0]).Get());
    SetDecimal(firstCountText.Get(), first);
    SetDecimal(secondCountText.Get(), second);
}
} // namespace GameHall::UI
