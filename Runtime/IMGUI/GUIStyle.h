#pragma once
// How an immediate-mode control looks and measures: the eight visual states, borders, paddings,
// font, content layout (image beside, above or alone with the text), clipping and fixed sizes.
// Measuring lays the text out through the text rendering module's cache of laid-out texts; with
// no module installed every measure is zero. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/RectOffset.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D.h"

struct DisplayGUIState;

struct GUIStyleState
{
    PPtr<Texture2D> background;
    ColorRGBAf textColor = ColorRGBAf(0, 0, 0, 1);

    bool HasBackground() const { return static_cast<Texture2D*>(background) != nullptr; }
};

enum GUIImagePosition : int32_t
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

struct GUIStyle
{
    std::string name;
    GUIStyleState normal, hover, active, focused, onNormal, onHover, onActive, onFocused;
    RectOffset border, overflow;
    PPtr<TextRenderingPrivate::Font> font;
    int32_t clipping = 0;
    Vector2f contentOffset;
    Vector2f clipOffset;
    // What the layout reads of the record itself, together and in this order (fixedWidth first,
    // richText last): the script side's copy of a style's layout settings begins with the same
    // block, so every layout event copies and compares it whole.
    float fixedWidth = 0;
    float fixedHeight = 0;
    int32_t imagePosition = kImageLeft;
    RectOffset margin, padding;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    bool stretchWidth = true;
    bool stretchHeight = false;
    bool wordWrap = false;
    bool richText = true;
};

// What a control shows; the strings are borrowed for the call.
struct GUIContent
{
    std::u16string_view text;
    std::u16string_view tooltip;
    int32_t image = 0; // texture instance ID, 0 none
};

// Overrides the built-in font for styles without a font of their own (0: none).
void SetDefaultGUIFont(int32_t fontInstanceID);
TextRenderingPrivate::Font* GetEffectiveFont(const GUIStyle& style);
// The default override's instance id (0: none); only SetDefaultGUIFont writes it.
extern int32_t g_DefaultFontOverride;
// The style's own font, else the default override; null when the built-in font is the one taken.
TextRenderingPrivate::Font* FindOwnOrDefaultFont(const GUIStyle& style);
// Most styles have no font of their own and there is rarely an override: that answer is inline, for
// the layout settings of every control of every layout event read the font.
inline TextRenderingPrivate::Font* GetOwnOrDefaultFont(const GUIStyle& style)
{
    if (style.font.GetInstanceID() == 0 && g_DefaultFontOverride == 0)
        return nullptr;
    return FindOwnOrDefaultFont(style);
}

const GUIStyleState& SelectStyleState(const GUIStyle& style, bool isHover, bool isActive, bool on,
                                      bool hasKeyboardFocus, bool enabled);

struct GUIContentLayout
{
    Rectf imageRect;
    Rectf textRect;
    Vector2f totalSize;
};
// Places an image of size imageSize and a text of size textSize inside contentRect.
GUIContentLayout LayoutGUIContent(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize,
                                  int32_t imagePosition, int32_t anchor, Vector2f offset);

// What drawing a style submits: culled, or the chosen state with the background and content
// rects and their colours.
struct GUIStyleDrawPlan
{
    bool culled = true;
    Rectf rect;
    const GUIStyleState* state = nullptr;
    bool drawsBackground = false;
    Rectf backgroundRect;
    ColorRGBAf backgroundColor;
    ColorRGBAf textColor;
    ColorRGBAf imageColor;
    GUIContentLayout content;
    // The cached layout of the text; null without text or text module.
    TextRenderingPrivate::TextMeshGenerator* textGenerator = nullptr;
    // False when clipping left no visible content area.
    bool drawsContent = false;
    // Content larger than the content rect of a clipping style is cut to this rect.
    bool clipsContent = false;
    Rectf contentClipRect;
};
GUIStyleDrawPlan PlanStyleDraw(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect,
                               const GUIContent& content, bool isHover, bool isActive, bool on,
                               bool hasKeyboardFocus);
// Derives the hover, active and focus flags from the hot control, the mouse and the keyboard
// control, and records the content's tooltip.
GUIStyleDrawPlan PlanStyleDrawWithControlID(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect,
                                            const GUIContent& content, int32_t controlID, bool on);

// The device side: background, then text, then image, clipped to the visible rect (and to the
// content rect for a clipping style whose content does not fit).
void SubmitStyleDraw(const DisplayGUIState& s, const GUIStyle& style, const GUIContent& content,
                     const GUIStyleDrawPlan& plan);
void DrawStyle(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool isHover,
               bool isActive, bool on, bool hasKeyboardFocus);
void DrawStyleWithControlID(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                            int32_t controlID, bool on);

// Press and release inside: true once, with the GUI's changed flag set. Space on the focused
// button does the same.
bool DoButton(DisplayGUIState& s, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
// The control id a button takes in every event; in a layout event taking it is all a button does.
int32_t GetButtonControlID(DisplayGUIState& s, const Rectf* rect);

float GetLineHeight(const GUIStyle& style);
Vector2f CalcSize(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content);
// Constraints of 0 or less are absent.
Vector2f CalcSizeWithConstraints(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content,
                                 Vector2f constraints);
float CalcHeight(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content, float width);
// Left unchanged without the text rendering module.
void CalcMinMaxWidth(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content, float& minWidth,
                     float& maxWidth);

// Only on repaint: the style with all flags off; the content's tooltip becomes the mouse tooltip
// when the mouse lies in the rect and the visible clip.
void DoLabel(DisplayGUIState& s, const Rectf& rect, const GUIContent& content, const GUIStyle& style);

// Where the caret before character index lies, in the clip's local coordinates ((0, 0) without
// a layout).
Vector2f GetCursorPixelPosition(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect,
                                const GUIContent& content, int32_t index);
// The character index nearest the point (0 without a layout).
int32_t GetCursorStringIndex(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                             Vector2f point);
// How many characters of the text fit within width less the horizontal padding (0 without the
// text module).
int32_t GetNumCharactersThatFitWithinWidth(const GUIStyle& style, std::u16string_view text, float width);

struct GUIStyleDrawFlags
{
    bool isHover = false;
    bool isActive = false;
    bool on = false;
    bool hasKeyboardFocus = false;
};
// A one-pixel-wide caret of the line height before the character (nothing when disabled).
void DrawCursor(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                int32_t characterIndex, const ColorRGBAf& cursorColor);
// Background, then (with keyboard focus) the selection between the two indices, the caret when
// they are equal, or the input-method composition underline and the caret at lastIndex, then the
// content on top. The rect is rounded, never culled; the shared hover flag is not consulted.
void DrawWithTextSelection(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                           const GUIStyleDrawFlags& flags, int32_t firstIndex, int32_t lastIndex,
                           const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor, bool drawAsComposition);

constexpr int32_t kButtonHint = 2001146706;
