/*
 * Searches and switches transform trees by recursion, measures a text from its font's glyph
 * advances, resamples textures pixel by pixel and hands picture loading to the platform's image
 * loader. The static helpers keep no state: they work from their arguments, and LoadPicture looks
 * up its two singletons on each call. The tree helpers accept a null transform, while the text,
 * rectangle and alpha helpers use their argument unchecked. LoadPicture answers through its
 * callback, not through a return value. CopyTextButton reads its fields on each click, so a change
 * to them counts from the next click on.
 */
#include "Game/Hall/UI/UiUtil.h"

#include <cmath>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/Portraits.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Hall/UI/LetterSpacing.h"
#include "Game/Platform/Images/ImageLoader.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Platform/Bridge/NativeBridge.h"
#include "ScriptAPI/Application.h"

namespace GameHall::UI
{
using namespace KolviEngine;

namespace
{
// The engine's largest texture side.
constexpr int32_t kMaxTextureSide = 16384;
} // namespace

sr::Ref<Transform> TransformUtil::FindDeep(Transform* root, sr::String* name)
{
    if (!root)
        return nullptr;
    // A null name matches nothing: the whole tree is walked and the result is null.
    if (name && root->get_name()->View() == name->View())
        return sr::Ref<Transform>(root);
    // A child's whole subtree is searched before its next sibling, so a deep match under the first
    // child wins over a direct child further on.
    for (int32_t i = 0, count = root->get_childCount(); i < count; ++i)
        if (sr::Ref<Transform> found = FindDeep(root->GetChild(i).Get(), name))
            return found;
    return nullptr;
}

void TransformUtil::SetActiveDeep(Transform* transform, bool active)
{
    if (!transform)
        return;
    // Each object's own flag is set, so with `active` true even a child that was switched off by
    // itself comes on.
    transform->get_gameObject()->SetActive(active);
    for (int32_t i = 0, count = transform->get_childCount(); i < count; ++i)
        SetActiveDeep(transform->GetChild(i).Get(), active);
}

sr::Ref<Transform> TransformUtil::FindRequired(Transform* transform, const char* path, const char* owner)
{
    const sr::Ref<sr::String> name = sr::String::FromUtf8(path);
    // A null transform takes the same path as a missing child: logged, then null.
    sr::Ref<Transform> child = transform ? transform->FindChild(name.Get()) : nullptr;
    if (!child)
        GameCore::LogWithStack(std::string(owner) + ": no child \"" + path + "\"", owner);
    return child;
}

float UiUtil::MeasureText(KolviEngine::UI::Text* text)
{
    const sr::Ref<Font> font = text->get_font();
    const sr::Ref<sr::String> content = text->get_text();
    if (!font || !content || content->Length() == 0)
        return 0;
    float factor = 1;
    if (const sr::Ref<LetterSpacing> spacing = text->get_gameObject()->GetComponent<LetterSpacing>())
        factor = spacing->get_spacing() / 100;
    // Spacing 101 at font size 20 gives 20.2, measured at size 21.
    const int32_t size = static_cast<int32_t>(std::ceil(factor * static_cast<float>(text->get_fontSize())));
    const FontStyle style = text->get_fontStyle();
    // The glyphs are requested with the very size and style that the loop looks them up by.
    font->RequestCharactersInTexture(content.Get(), size, style);
    float width = 0;
    for (const char16_t character : content->View())
    {
        CharacterInfo glyph;
        // A character without a glyph adds nothing. The sum never restarts at a line break, and
        // rich text tags count like other characters.
        if (font->GetCharacterInfo(character, glyph, size, style))
            width += static_cast<float>(glyph.get_advance());
    }
    return width;
}

void UiUtil::Stretch(RectTransform* rect)
{
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_pivot(Vector2(0.5f, 0.5f));
    rect->set_offsetMin(Vector2(0, 0));
    rect->set_offsetMax(Vector2(0, 0));
}

void UiUtil::SetAlpha(KolviEngine::UI::Graphic* graphic, float alpha)
{
    Color color = graphic->get_color();
    color.a = alpha;
    graphic->set_color(color);
}

sr::Ref<Texture2D> UiUtil::ScaleTexture(Texture2D* source, int32_t width, int32_t height)
{
    // The upper bound also keeps the pixel index below within int32_t: 16384 x 16384 is 268435456.
    if (!source || width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide)
        return nullptr;
    sr::Ref<Texture2D> scaled = sr::New<Texture2D>(width, height, source->get_format(), false);
    const sr::Ref<sr::Array<Color>> pixels = sr::Array<Color>::New(size_t(width) * size_t(height));
    // Rows are stored one after another. For a width of 4 the samples lie at u = 0, 0.25, 0.5 and
    // 0.75; u never reaches 1.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            (*pixels)[y * width + x] = source->GetPixelBilinear(static_cast<float>(x) / static_cast<float>(width),
                                                                static_cast<float>(y) / static_cast<float>(height));
    scaled->SetPixels(pixels.Get());
    scaled->Apply();
    return scaled;
}

void UiUtil::LoadPicture(int32_t first, int32_t second, sr::Ref<PictureCallback> done)
{
    const sr::Ref<GamePlatform::ImageLoader> loader = GamePlatform::ImageLoader::get_Instance();
    GameCore::UserList* users = GameCore::UserList::get_Instance();
    // Here `done` runs before LoadPicture returns, so a caller must be ready for it during the
    // call.
    if (!loader || !users)
    {
        if (done)
            done->Invoke(nullptr);
        return;
    }
    const std::string fileName = GameCore::PortraitFiles::FileName(first, second);
    const sr::Ref<sr::String> dataFolder = Application::get_persistentDataPath();
    const std::string address = GameCore::PortraitFiles::DownloadAddress(users->PortraitAddressFormat, fileName);
    GameCore::Log("Loading the picture " + address, "UiUtil");
    // The lambda holds its own Ref to `done`, which keeps the callback alive until the load ends.
    // With a null `done` the load still runs.
    loader->LoadImage(GameCore::PortraitFiles::LocalPath(GameCore::Utf8(dataFolder.Get()), fileName), address,
                      GamePlatform::ImageLoader::LoadedCallback::FromLambda(
                          [done](sr::Ref<Sprite> sprite, sr::Ref<sr::Object>) {
                              if (done)
                                  done->Invoke(std::move(sprite));
                          }),
                      nullptr);
}

KV_REFLECT(CopyTextButton, kUiNamespace, "CopyTextButton", GameCore::kGameAssembly)
{
    KV_F(source);
    KV_F(onCopied);
    KV_F(showNotice);
    KV_F(removeText);
    KV_M(OnClick);
}

void CopyTextButton::OnClick()
{
    std::u16string text(source ? source->get_text()->View() : std::u16string_view());
    const std::u16string_view removal = removeText ? removeText->View() : std::u16string_view();
    // An empty removal text would be found at every position and erase nothing, so the loop would
    // never end.
    if (!removal.empty())
        for (size_t at = text.find(removal); at != std::u16string::npos; at = text.find(removal, at))
            text.erase(at, removal.size());
    if (const sr::Ref<GamePlatform::NativeBridge> bridge = GamePlatform::NativeBridge::get_Instance())
        bridge->CopyToClipboard(text);
    else
        GameCore::LogWithStack("CopyTextButton: no native bridge to copy with", "CopyTextButton");
    if (onCopied)
        onCopied->Invoke();
    if (showNotice)
        MessageBox::ShowShared(sr::String::New(kCopiedNotice).Get(), nullptr, nullptr, false);
}
} // namespace GameHall::UI
