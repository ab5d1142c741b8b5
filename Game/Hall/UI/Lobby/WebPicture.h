#pragma once
// A row's or tile's picture from the web: downloaded once (the engine's download), shown at its
// native size, and a grown rectangle (the picture itself or its frame) set to the picture's size
// plus a margin. A failed download, or one whose reply is no picture, is logged with the stack and
// leaves the picture as it was. Main thread, run as the owner's coroutine.
#include <string>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/RawImage.h"

namespace GameHall::UI
{
inline constexpr float kWebPictureMargin = 5;

sr::Enumerator LoadWebPicture(std::u16string url, sr::Ref<KolviEngine::UI::RawImage> picture,
                              sr::Ref<KolviEngine::RectTransform> grown, const char* tag);
} // namespace GameHall::UI
