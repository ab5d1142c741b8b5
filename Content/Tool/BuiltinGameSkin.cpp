/*
 * Builds the default skin from two tables: kSkinImages gives the colours of small bordered
 * squares, and kSkinStyles says which of them each slot draws with and how it is laid out.
 * AddBuiltinGameSkin queues a texture per image, the script asset, and the skin behaviour. The
 * behaviour's link step, LinkSkin, then attaches the script, fetches the script instance and fills
 * its slots through FillStyle. Images, script and font are found by listed identifier in the same
 * file, so the default font must be queued in the same description.
 */
#include "Content/Tool/BuiltinGameSkin.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/Behaviours/DefaultGUISkin.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

namespace
{
constexpr const char* kSkinScriptName = "GUISkin";
constexpr const char* kDefaultFontName = "Arial.ttf";

// A square of the fill colour inside an edge of the edge colour.
struct SkinImage
{
    const char* name;
    ColorRGBA32 fill;
    ColorRGBA32 edge;
};

// One level for the three colour channels, opaque unless an alpha is given.
ColorRGBA32 Grey(uint8_t level, uint8_t alpha = 255) { return ColorRGBA32(level, level, level, alpha); }

// The names are the keys SkinImageIdentifier looks up, so kSkinStyles must spell them letter for
// letter the same, "GameSkin/slidert humb hover.png" included. An image added here must also have
// a listed identifier.
const SkinImage kSkinImages[] = {
    {"GameSkin/box.png", Grey(38, 204), Grey(90, 230)},
    {"GameSkin/button active.png", Grey(30), Grey(110)},
    {"GameSkin/button hover.png", Grey(80), Grey(140)},
    {"GameSkin/button on hover.png", ColorRGBA32(60, 95, 140, 255), ColorRGBA32(110, 150, 200, 255)},
    {"GameSkin/button on.png", ColorRGBA32(50, 80, 120, 255), ColorRGBA32(90, 130, 180, 255)},
    {"GameSkin/button.png", Grey(64), Grey(110)},
    {"GameSkin/horizontal scrollbar thumb.png", Grey(100), Grey(130)},
    {"GameSkin/horizontal scrollbar.png", Grey(30, 200), Grey(60, 200)},
    {"GameSkin/horizontalslider.png", Grey(20, 220), Grey(70, 220)},
    {"GameSkin/slider thumb active.png", Grey(140), Grey(90)},
    {"GameSkin/slider thumb.png", Grey(170), Grey(110)},
    {"GameSkin/slidert humb hover.png", Grey(200), Grey(130)},
    {"GameSkin/toggle active.png", Grey(25), Grey(120)},
    {"GameSkin/toggle hover.png", Grey(55), Grey(150)},
    {"GameSkin/toggle on hover.png", ColorRGBA32(110, 170, 240, 255), Grey(150)},
    {"GameSkin/toggle on.png", ColorRGBA32(90, 150, 220, 255), Grey(120)},
    {"GameSkin/toggle on active.png", ColorRGBA32(70, 120, 190, 255), Grey(120)},
    {"GameSkin/toggle.png", Grey(40), Grey(120)},
    {"GameSkin/vertical scrollbar thumb.png", Grey(100), Grey(130)},
    {"GameSkin/vertical scrollbar.png", Grey(30, 200), Grey(60, 200)},
    {"GameSkin/verticalslider.png", Grey(20, 220), Grey(70, 220)},
    {"GameSkin/window on.png", Grey(60, 240), Grey(120, 240)},
    {"GameSkin/window.png", Grey(50, 240), Grey(90, 240)},
    {"GameSkin/textfield.png", Grey(20), Grey(80)},
    {"GameSkin/textfield on.png", Grey(20), ColorRGBA32(90, 130, 180, 255)},
    {"GameSkin/textfield hover.png", Grey(20), Grey(120)},
};

// Alignment counts three columns to a row: the middle row starts at 3, so its centre is 3 + 1 = 4.
constexpr int32_t kUpperLeft = 0, kUpperCenter = 1, kMiddleLeft = 3, kMiddleCenter = 4;
constexpr int32_t kOverflow = 0, kClip = 1;

// One built-in slot of the skin: its state images (normal, hover, active, focused, then the "on"
// four; none for a state without a background), offsets and layout values.
struct SkinStyle
{
    // Counted from 1, as SetSlot takes it; FillStyle subtracts 1 to index the slot names.
    int32_t slot;
    // A shorter list in the table leaves the remaining entries null, and FillStyle sets no
    // background for those.
    const char* images[8];
    RectOffset border, margin, padding;
    int32_t alignment = kUpperLeft;
    bool wordWrap = false;
    int32_t clipping = kOverflow;
    float fixedWidth = 0, fixedHeight = 0;
    bool stretchWidth = true;
};

constexpr RectOffset Even(int32_t side) { return RectOffset{side, side, side, side}; }
// The horizontal pair comes first in RectOffset: Sides(6, 3) gives {6, 6, 3, 3}.
constexpr RectOffset Sides(int32_t horizontal, int32_t vertical)
{
    return RectOffset{horizontal, horizontal, vertical, vertical};
}

// Rows are filled by position, so reordering the fields of SkinStyle would shift values without an
// error wherever the types agree. Fields left off the end take their defaults; a row that only
// needs stretchWidth false must still spell out everything before it, as slot 14 does. The
// non-zero borders are 3 to 5 pixels: wider than the 2-pixel edge, so the edge isn't stretched,
// and less than half of the 12-pixel image, so some middle is left to stretch.
const SkinStyle kSkinStyles[] = {
    {1, {"GameSkin/box.png"}, Even(4), Even(4), Even(4), kUpperCenter},
    {2,
     {"GameSkin/button.png", "GameSkin/button hover.png", "GameSkin/button active.png", nullptr,
      "GameSkin/button on.png", "GameSkin/button on hover.png", "GameSkin/button active.png"},
     Even(4), Even(4), Sides(6, 3), kMiddleCenter, false, kClip},
    {3,
     {"GameSkin/toggle.png", "GameSkin/toggle hover.png", "GameSkin/toggle active.png", nullptr,
      "GameSkin/toggle on.png", "GameSkin/toggle on hover.png", "GameSkin/toggle on active.png"},
     Even(4), Even(4), RectOffset{15, 0, 3, 0}, kUpperLeft, false, kClip},
    {4, {}, RectOffset{}, Even(4), Sides(3, 3), kUpperLeft, true},
    {5,
     {"GameSkin/textfield.png", "GameSkin/textfield hover.png", nullptr, "GameSkin/textfield on.png",
      "GameSkin/textfield on.png"},
     Even(3), Even(4), Even(3), kUpperLeft, false, kClip},
    {6,
     {"GameSkin/textfield.png", "GameSkin/textfield hover.png", nullptr, "GameSkin/textfield on.png",
      "GameSkin/textfield on.png"},
     Even(3), Even(4), Even(3), kUpperLeft, true, kClip},
    {7,
     {"GameSkin/window.png", nullptr, nullptr, nullptr, "GameSkin/window on.png"},
     Even(5), RectOffset{}, RectOffset{8, 8, 20, 8}, kUpperCenter, false, kClip},
    {8, {"GameSkin/horizontalslider.png"}, Sides(3, 0), Even(4), RectOffset{}, kUpperLeft, false, kOverflow, 0, 12},
    {9,
     {"GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png", "GameSkin/slider thumb active.png"},
     Sides(4, 0), RectOffset{}, Sides(5, 5), kUpperLeft, false, kOverflow, 10, 12, false},
    {10, {"GameSkin/verticalslider.png"}, Sides(0, 3), Even(4), RectOffset{}, kUpperLeft, false, kOverflow, 12, 0,
     false},
    {11,
     {"GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png", "GameSkin/slider thumb active.png"},
     Sides(0, 4), RectOffset{}, Sides(5, 5), kUpperLeft, false, kOverflow, 12, 10, false},
    {12, {"GameSkin/horizontal scrollbar.png"}, Sides(4, 0), Even(4), RectOffset{}, kUpperLeft, false, kOverflow, 0,
     15},
    {13, {"GameSkin/horizontal scrollbar thumb.png"}, Sides(4, 0), RectOffset{}, Sides(5, 5), kUpperLeft, false,
     kOverflow, 0, 13},
    {14, {}, RectOffset{}, RectOffset{}, RectOffset{}, kUpperLeft, false, kOverflow, 0, 0, false},
    {15, {}, RectOffset{}, RectOffset{}, RectOffset{}, kUpperLeft, false, kOverflow, 0, 0, false},
    {16, {"GameSkin/vertical scrollbar.png"}, Sides(0, 4), Even(4), RectOffset{}, kUpperLeft, false, kOverflow, 15,
     0, false},
    {17, {"GameSkin/vertical scrollbar thumb.png"}, Sides(0, 4), RectOffset{}, Sides(5, 5), kUpperLeft, false,
     kOverflow, 13, 0, false},
    {18, {}, RectOffset{}, RectOffset{}, RectOffset{}, kUpperLeft, false, kOverflow, 0, 0, false},
    {19, {}, RectOffset{}, RectOffset{}, RectOffset{}, kUpperLeft, false, kOverflow, 0, 0, false},
    {20, {}, RectOffset{}, RectOffset{}, RectOffset{}, kMiddleLeft},
};
// Checks the number of rows only. The slot numbers themselves have to run from 1 without gaps or
// repeats by hand, as a repeated number would fill one slot twice and leave another unfilled.
static_assert(std::size(kSkinStyles) == KolviEngine::kGUISkinSlotNames.size());

// Light text, white while hovered or pressed.
const ColorRGBAf kStyleText(0.9f, 0.9f, 0.9f, 1.0f);
const ColorRGBAf kStyleLitText(1.0f, 1.0f, 1.0f, 1.0f);

void DrawSkinImage(Texture2D& texture, const SkinImage& image)
{
    texture.SetName(image.name);
    texture.InitTexture(kGameSkinImageSide, kGameSkinImageSide, kTexFormatRGBA32, 0);
    std::vector<ColorRGBA32> pixels;
    for (int32_t y = 0; y < kGameSkinImageSide; ++y)
        for (int32_t x = 0; x < kGameSkinImageSide; ++x)
        {
            // Distance to the nearest side: min(x, y) covers the two low sides and 11 - max(x, y)
            // the two high ones. Pixel (10, 5) gives min(5, 1) = 1 and takes the edge colour; (2,
            // 9) gives min(2, 2) = 2 and is already fill. The fill is thus an 8 by 8 square.
            const int32_t fromEdge = std::min(std::min(x, y), kGameSkinImageSide - 1 - std::max(x, y));
            pixels.push_back(fromEdge < kGameSkinImageEdge ? image.edge : image.fill);
        }
    // The picture is the same upside down, so it doesn't matter which row counts as the first.
    texture.SetPixels32(0, pixels.data(), int32_t(pixels.size()));
}

// Used both when a texture is queued and when a style looks for it, which keeps the two
// identifiers the same.
int64_t SkinImageIdentifier(const char* name) { return GetListedResourceIdentifier(kClassID_Texture2D, name); }

// The style's record filled from the table, its images and font the file's own.
void FillStyle(::GUIStyle& record, const SkinStyle& style, const PlayerDataObjectOfFile& objectOfFile)
{
    record.name = KolviEngine::kGUISkinSlotNames[size_t(style.slot - 1)];
    // The static_cast checks nothing; it relies on the identifier having been looked up for the
    // Font class. The same holds for the textures below.
    record.font = PPtr<TextRenderingPrivate::Font>(static_cast<TextRenderingPrivate::Font*>(
        objectOfFile(GetListedResourceIdentifier(kClassID_Font, kDefaultFontName))));
    ::GUIStyleState* states[] = {&record.normal,   &record.hover,   &record.active,   &record.focused,
                                 &record.onNormal, &record.onHover, &record.onActive, &record.onFocused};
    // The array above follows the order of SkinStyle::images, so one index picks both the image
    // and the state it belongs to.
    for (size_t i = 0; i < std::size(states); ++i)
    {
        if (style.images[i])
            states[i]->background =
                PPtr<Texture2D>(static_cast<Texture2D*>(objectOfFile(SkinImageIdentifier(style.images[i]))));
        // Both groups of four run normal, hover, active, focused, so the remainder picks the same
        // state in each: 1 and 5 are hover, 2 and 6 active. Index 7, the focused "on" state,
        // leaves 3 and keeps the ordinary text colour.
        const bool lit = i % 4 == 1 || i % 4 == 2;
        states[i]->textColor = lit ? kStyleLitText : kStyleText;
    }
    record.border = style.border;
    record.margin = style.margin;
    record.padding = style.padding;
    record.alignment = style.alignment;
    record.wordWrap = style.wordWrap;
    record.clipping = style.clipping;
    record.fixedWidth = style.fixedWidth;
    record.fixedHeight = style.fixedHeight;
    record.stretchWidth = style.stretchWidth;
}

void LinkSkin(UserBehaviour& behaviour, const PlayerDataObjectOfFile& objectOfFile)
{
    const int64_t scriptIdentifier = GetListedResourceIdentifier(kClassID_UserScript, kSkinScriptName);
    // The script is set before the instance is asked for, since the cast to GUISkin below rests on
    // the behaviour being of that script's class.
    behaviour.SetScript(PPtr<UserScript>(static_cast<UserScript*>(objectOfFile(scriptIdentifier))));
    auto* skin = static_cast<KolviEngine::GUISkin*>(behaviour.GetInstance());
    // Without an instance the behaviour keeps its script reference but gets no font and no styles.
    if (!skin)
        return;
    // The skin's field takes the script-side font object, so the native one is converted first;
    // FillStyle refers to the native font directly.
    skin->set_font(static_cast<KolviEngine::Font*>(
        ToScriptObject(objectOfFile(GetListedResourceIdentifier(kClassID_Font, kDefaultFontName)))));
    for (const SkinStyle& style : kSkinStyles)
    {
        // Each row gets a style object of its own, as the slots would otherwise share one record
        // and end up with the last row's values.
        const sr::Ref<KolviEngine::GUIStyle> made = sr::New<KolviEngine::GUIStyle>();
        // m_Native holds the address of the native record as an integer. The record is filled in
        // place through it, before the style is handed to the skin.
        FillStyle(*reinterpret_cast<::GUIStyle*>(intptr_t(made->m_Native)), style, objectOfFile);
        skin->SetSlot(style.slot, made.Get());
    }
}
} // namespace

void AddBuiltinGameSkin(PlayerDataDescription& description)
{
    // The configure function keeps a reference to the table entry and runs after this loop is
    // over. That works because kSkinImages has static storage; a local table would leave the
    // reference dangling.
    for (const SkinImage& image : kSkinImages)
        description.builtinResources.push_back({"Texture2D", SkinImageIdentifier(image.name), [&image](Object& object) {
                                                    DrawSkinImage(static_cast<Texture2D&>(object), image);
                                                }});
    description.builtinResources.push_back(
        {UserScript::kClassName, GetListedResourceIdentifier(kClassID_UserScript, kSkinScriptName), [](Object& object) {
             auto& script = static_cast<UserScript&>(object);
             // The script asset takes its identity from the GUISkin class, then is awakened as an
             // object created from code, since it wasn't read from a file.
             script.InitFromClass(KolviEngine::GUISkin::Class());
             script.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
         }});
    PlayerDataObject skin{UserBehaviour::kClassName,
                          GetListedResourceIdentifier(kClassID_UserBehaviour, kDefaultGUISkinResourceName),
                          [](Object& object) { static_cast<UserBehaviour&>(object).SetName("GameSkin"); }};
    skin.link = [](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
        LinkSkin(static_cast<UserBehaviour&>(object), objectOfFile);
    };
    // The skin's images, script and font are looked up only when the link step runs, not while the
    // description is being put together.
    description.builtinResources.push_back(std::move(skin));
}
