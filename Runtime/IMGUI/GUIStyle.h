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
    RectOffset border, margin, padding, overflow;
    PPtr<TextRenderingPrivate::Font> font;
    int32_t alignment = 0;
    bool wordWrap = false;
    bool richText = true;
    int32_t clipping = 0;
    int32_t imagePosition = kImageLeft;
    Vector2f contentOffset;
    Vector2f clipOffset;
    float fixedWidth = 0;
    float fixedHeight = 0;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    bool stretchWidth = true;
    bool stretchHeight = false;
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
    // False when clipping left no visible content area.
    bool drawsContent = false;
};
GUIStyleDrawPlan PlanStyleDraw(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect,
                               const GUIContent& content, bool isHover, bool isActive, bool on,
                               bool hasKeyboardFocus);
// Derives the hover, active and focus flags from the hot control, the mouse and the keyboard
// control, and records the content's tooltip.
GUIStyleDrawPlan PlanStyleDrawWithControlID(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect,
                                            const GUIContent& content, int32_t controlID, bool on);

// Draws the content through the style in a repaint; other events pass it by.
void DoLabel(DisplayGUIState& s, const Rectf& rect, const GUIContent& content, const GUIStyle& style);

// Press and release inside: true once, with the GUI's changed flag set. Space on the focused
// button does the same.
bool DoButton(DisplayGUIState& s, const Rectf& rect, const GUIContent& content, const GUIStyle& style);

float GetLineHeight(const GUIStyle& style);
Vector2f CalcSize(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content);
// Constraints of 0 or less are absent.
Vector2f CalcSizeWithConstraints(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content,
                                 Vector2f constraints);
float CalcHeight(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content, float width);
// Left unchanged without the text rendering module.
void CalcMinMaxWidth(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content, float& minWidth,
                     float& maxWidth);

constexpr int32_t kButtonHint = 2001146706;
