#pragma once
// The hall's small utilities: deep search and activation of transform trees, text measuring,
// stretching a rectangle over its parent, a graphic's alpha, texture resampling, and the button
// that copies a text to the clipboard. Main thread only.
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Graphic.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
inline constexpr const char* kUiNamespace = "Kolvi.Game.Hall";

class TransformUtil
{
public:
    // The root itself when its name is the name; else the first match depth-first, children in
    // order; null when none.
    static sr::Ref<KolviEngine::Transform> FindDeep(KolviEngine::Transform* root, sr::String* name);
    // The object and then every child, recursively, parent before children.
    static void SetActiveDeep(KolviEngine::Transform* transform, bool active);
    // The child at the path below the transform; a missing one logs one error naming the owner
    // and the path, and gives null.
    static sr::Ref<KolviEngine::Transform> FindRequired(KolviEngine::Transform* transform, const char* path,
                                                        const char* owner);
    // The component of the type on the child at the path, or null (a missing child logged as above).
    template<class T>
    static sr::Ref<T> FindRequiredComponent(KolviEngine::Transform* transform, const char* path, const char* owner)
    {
        const sr::Ref<KolviEngine::Transform> found = FindRequired(transform, path, owner);
        return found ? found->GetComponent<T>() : nullptr;
    }
};

class UiUtil
{
public:
    // The width of the text's string: the glyph advances at the text's size, scaled by the
    // letter spacing effect on its object (spacing / 100) and rounded up; 0 for an empty text or
    // one without a font.
    static float MeasureText(KolviEngine::UI::Text* text);
    // Anchors (0, 0) to (1, 1), pivot in the middle, no offsets: the rectangle fills its parent.
    static void Stretch(KolviEngine::RectTransform* rect);
    static void SetAlpha(KolviEngine::UI::Graphic* graphic, float alpha);
    // A new texture of the size in the source's format, each pixel the source's bilinear sample
    // at (x / width, y / height). Sizes of 0 or less, or above the engine's largest texture, give
    // null.
    static sr::Ref<KolviEngine::Texture2D> ScaleTexture(KolviEngine::Texture2D* source, int32_t width, int32_t height);
    using PictureCallback = sr::Func<void(sr::Ref<KolviEngine::Sprite>)>;
    // The numbered picture "<first>_<second>.png": from its file under the persistent data folder
    // when that holds one, else downloaded from the user list's picture address and kept there (the
    // portraits' one cache); `done` (may be null) gets the sprite of the whole picture, null when
    // none could be had. Runs as a coroutine of the platform's image loader.
    static void LoadPicture(int32_t first, int32_t second, sr::Ref<PictureCallback> done);
};

// Copies its source text, less every occurrence of the removal text, to the clipboard.
class CopyTextButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(CopyTextButton, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kCopiedNotice = u"\u5df2\u590d\u5236"; // "copied"

    void OnClick();

    sr::Ref<KolviEngine::UI::Text> source;
    sr::Ref<KolviEngine::EngineAction<>> onCopied;
    bool showNotice = false;
    sr::Ref<sr::String> removeText = sr::String::Empty();
};
} // namespace GameHall::UI
