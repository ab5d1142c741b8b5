/*
 * Measures, lays out and draws a box of text and image in a GUIStyle, and builds labels and
 * buttons on top of that. Drawing runs in two phases: the planning functions pick a style state
 * and work out rects, colours, clipping and a text generator into a GUIStyleDrawPlan, and the
 * submit functions turn that plan into clipped texture and text calls. A plan points into the
 * style, so the style has to outlive it, and submission needs the same style and content as
 * planning. Measuring, caret lookup and drawing share GetTextGenerator, which keeps their font,
 * size and anchor in step. Controls read and write DisplayGUIState for the current event, the hot
 * and keyboard control, the tint colours and the visible clip rect.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/IMGUI/GUIDrawing.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/BuiltinTextures.h"

using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMeshGenerator;

// Instance ID of the font used by styles without a usable font of their own; 0 means no override
// is set.
int32_t g_DefaultFontOverride = 0;

namespace
{
// Halves go up on both sides of zero (2.5 gives 3, -2.5 gives -2), unlike std::round, so moving a
// rect by whole pixels across the origin does not change how its edges snap.
float Round(float v) { return std::floor(v + 0.5f); }

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b) { return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

// Halves the alpha and leaves the colour channels alone. Apply it once per final colour, since a
// second pass would give a quarter of the alpha.
ColorRGBAf DimWhenDisabled(ColorRGBAf c, const DisplayGUIState& s)
{
    if (s.enabled == 0)
        c.a *= 0.5f;
    return c;
}

Rectf Inset(const Rectf& r, const RectOffset& o)
{
    return Rectf(r.x + float(o.m_Left), r.y + float(o.m_Top), r.width - float(o.m_Left + o.m_Right),
                 r.height - float(o.m_Top + o.m_Bottom));
}

// Exact opposite of Inset. Overflow uses it to let a background reach beyond the rect the control
// was given.
Rectf Outset(const Rectf& r, const RectOffset& o)
{
    return Rectf(r.x - float(o.m_Left), r.y - float(o.m_Top), r.width + float(o.m_Left + o.m_Right),
                 r.height + float(o.m_Top + o.m_Bottom));
}

Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    // Rects that don't overlap give a size of 0 instead of a negative one. PlanStateAndContent
    // relies on this when it tests the clip size against 0 to skip the content.
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

bool MouseIn(const DisplayGUIState& s, const Rectf& r)
{
    const float mx = s.currentEvent->mousePosition[0];
    const float my = s.currentEvent->mousePosition[1];
    // Left and top edges count as inside, right and bottom edges don't, so two rects that share an
    // edge can't both contain the mouse.
    return r.x <= mx && mx < r.x + r.width && r.y <= my && my < r.y + r.height;
}

// Returns a zero size for a text-only style, for no image and for an ID that doesn't resolve to a
// texture, so callers need one test on the size. The size is that of the texture data, not scaled
// by pixelsPerPoint.
Vector2f ImageSize(const GUIStyle& style, const GUIContent& content)
{
    if (content.image == 0 || style.imagePosition == kTextOnly)
        return Vector2f();
    Texture* texture = PPtr<Texture>(content.image);
    return texture ? Vector2f(float(texture->GetDataWidth()), float(texture->GetDataHeight())) : Vector2f();
}

// Width of an image left of the text once fitted into the content rect.
float FittedImageWidth(const Rectf& r, Vector2f image)
{
    // Shrinks to fit but doesn't enlarge. A 40x40 image in a 100x20 rect gets min(2.5, 0.5) = 0.5
    // and so a width of 20. Both image sides are divisors, so the caller checks for an image
    // first.
    const float s = std::clamp(std::min(r.width / image.x, r.height / image.y), 0.0f, 1.0f);
    return Round(image.x * s);
}

// Builds the one text request behind drawing, measuring and caret lookup. A null result means
// there is no text module, or a wrapping style that shows the image alone, or that the module gave
// none; callers treat it as text of zero size or position.
TextMeshGenerator* GetTextGenerator(const DisplayGUIState& s, const GUIStyle& style, const Rectf& contentRect,
                                    const GUIContent& content, const ColorRGBAf& color)
{
    TextRendering::ITextRendering* text = GetITextRendering();
    if (text == nullptr || (style.wordWrap && style.imagePosition == kImageOnly))
        return nullptr;
    // A width limit of 0 is what a style without word wrap sends, so it stands for no wrapping.
    float wrapWidth = 0;
    if (style.wordWrap)
    {
        wrapWidth = contentRect.width;
        const Vector2f image = ImageSize(style, content);
        // The layout can't supply the image width here, because it needs the finished text size
        // first. The image is therefore fitted to the content rect alone: with a 100x20 rect and a
        // 40x40 image it takes 20, and the text wraps at 80.
        if (style.imagePosition == kImageLeft && image.x > 0)
            wrapWidth -= FittedImageWidth(contentRect, image);
    }
    TextRenderingPrivate::TextMeshRequest request;
    // The request holds a bare pointer into the content's text, with its length beside it, so the
    // content has to stay alive and unchanged through the call below.
    request.text = content.text.data();
    request.length = int32_t(content.text.size());
    request.font = GetEffectiveFont(style);
    request.anchor = style.alignment;
    request.alignment = 3;
    request.richText = style.richText;
    request.pixelCorrect = true;
    request.color = GUIColorToBytes(color);
    request.widthLimit = wrapWidth;
    request.tabSize = 16;
    request.lineSpacing = 1.0f;
    request.pixelScale = s.pixelsPerPoint;
    request.fontSize = style.fontSize;
    request.fontStyle = style.fontStyle;
    return text->GetTextMeshGenerator(request);
}

// Colour for requests that want a size or caret position and have no chosen state at hand; it
// takes the normal state's text colour with the same tint and dimming that drawing applies.
ColorRGBAf MeasuringColor(const DisplayGUIState& s, const GUIStyle& style)
{
    return DimWhenDisabled(Multiply(Multiply(s.color, s.contentColor), style.normal.textColor), s);
}

Vector2f TextSize(const DisplayGUIState& s, const GUIStyle& style, const Rectf& contentRect, const GUIContent& content,
                  const ColorRGBAf& color)
{
    // Empty text is answered here without a text request. The caret functions call
    // GetTextGenerator directly instead, so an empty field can still get a caret position.
    if (content.text.empty() || style.imagePosition == kImageOnly)
        return Vector2f();
    const TextMeshGenerator* generator = GetTextGenerator(s, style, contentRect, content, color);
    return generator ? generator->rect.GetSize() : Vector2f();
}

// Both helpers keep the aspect ratio: 40x20 scaled to width 10 becomes 10x5. Each divides by the
// side it replaces, which must not be 0.
Vector2f ScaledToWidth(Vector2f image, float width) { return Vector2f(width, image.y * width / image.x); }
Vector2f ScaledToHeight(Vector2f image, float height) { return Vector2f(image.x * height / image.y, height); }
} // namespace

void SetDefaultGUIFont(int32_t fontInstanceID) { g_DefaultFontOverride = fontInstanceID; }

// An empty reference is not looked up (each measure, draw and layout read asks).
Font* FindOwnOrDefaultFont(const GUIStyle& style)
{
    // An ID that is set but doesn't resolve to a font falls through to the override, and an
    // override that doesn't resolve gives null.
    if (style.font.GetInstanceID() != 0)
        if (Font* own = style.font)
            return own;
    if (g_DefaultFontOverride != 0)
        if (Font* override = PPtr<Font>(g_DefaultFontOverride))
            return override;
    return nullptr;
}

Font* GetEffectiveFont(const GUIStyle& style)
{
    if (Font* font = GetOwnOrDefaultFont(style))
        return font;
    // Last resort after the style's own font and the default. Callers such as GetLineHeight still
    // check the result for null.
    return TextRenderingPrivate::GetBuiltinFont();
}

// Picks the look by priority: active over keyboard focus over hover over normal, where a state
// takes part only if it has a background. The result refers to a member of the style, so it is
// valid as long as the style is.
const GUIStyleState& SelectStyleState(const GUIStyle& style, bool isHover, bool isActive, bool on,
                                      bool hasKeyboardFocus, bool enabled)
{
    const GUIStyleState& hover = on ? style.onHover : style.hover;
    const GUIStyleState& focused = on ? style.onFocused : style.focused;
    const GUIStyleState& active = on ? style.onActive : style.active;
    const GUIStyleState* candidate = isHover && hover.HasBackground() ? &hover : nullptr;
    // Focus doesn't need the mouse. A style without a focused background borrows its hover look,
    // so the focused control still stands out.
    if (hasKeyboardFocus)
    {
        if (focused.HasBackground())
            candidate = &focused;
        else if (hover.HasBackground())
            candidate = &hover;
    }
    // Active also requires hover, so a pressed control drops its pressed look while the mouse is
    // off it.
    if (isHover && isActive && active.HasBackground())
        candidate = &active;
    // A disabled control falls back to normal, or to onNormal when it is on, whatever the mouse
    // and focus say.
    if (!on)
    {
        if (!enabled || candidate == nullptr)
            candidate = &style.normal;
    }
    else if (candidate == nullptr || !candidate->HasBackground() || !enabled)
        candidate = &style.onNormal;
    // An on style without an onNormal background ends up with the normal state as a whole, its
    // text colour included.
    return candidate->HasBackground() ? *candidate : style.normal;
}

// Places image and text in r by image position and anchor. It works on plain sizes, so the text
// must be measured beforehand; image is a copy that the fit lambda shrinks in place, and the code
// after a fit sees the reduced size.
GUIContentLayout LayoutGUIContent(const Rectf& r, Vector2f image, Vector2f text, int32_t position, int32_t anchor,
                                  Vector2f offset)
{
    GUIContentLayout layout;
    auto fit = [&image](float ratioA, float ratioB, bool clampBelow) {
        float s = std::min(ratioA, ratioB);
        // With text beside or above, the space left for the image can be negative, and the lower
        // clamp then shrinks it to nothing instead of mirroring it. The upper limit of 1 keeps
        // small images at their own size.
        s = clampBelow ? std::clamp(s, 0.0f, 1.0f) : std::min(s, 1.0f);
        image = Vector2f(Round(s * image.x), Round(s * image.y));
    };
    const bool hasImage = image.x > 0;
    float w = 0, h = 0;
    switch (position)
    {
    case kImageLeft:
        // The text keeps its size and the image gets the rest. In a 100x20 rect with 30x16 text, a
        // 40x40 image gets min(70/40, 20/40) = 0.5, becomes 20x20, and the total is 50x20.
        if (hasImage)
            fit((r.width - text.x) / image.x, r.height / image.y, true);
        w = image.x + text.x;
        h = std::max(text.y, image.y);
        break;
    case kImageAbove:
        if (hasImage)
            fit((r.height - text.y) / image.y, r.width / image.x, true);
        w = std::max(text.x, image.x);
        h = image.y + text.y;
        break;
    case kImageOnly:
        if (hasImage)
            fit(r.width / image.x, r.height / image.y, false);
        w = image.x;
        h = image.y;
        break;
    case kTextOnly:
        w = text.x;
        h = text.y;
        break;
    default:
        // An unknown position returns the layout as constructed, with no total size or rects
        // filled in.
        return layout;
    }
    layout.totalSize = Vector2f(w, h);
    // Anchors 0 to 8 run row by row through a 3x3 grid. Anchor 5 gives 5 % 3 = 2, so hf is 1
    // (right), and 5 / 3 = 1, so vf is 0.5 (middle). Values outside the range act as top left.
    const float hf = anchor >= 0 && anchor <= 8 ? float(anchor % 3) / 2.0f : 0.0f;
    const float vf = anchor >= 0 && anchor <= 8 ? float(anchor / 3) / 2.0f : 0.0f;
    // Content larger than the rect makes r.width - w negative, so a centred anchor overflows
    // equally on both sides and a right anchor overflows to the left.
    const float x = Round(offset.x + r.x + hf * (r.width - w));
    const float y = Round(offset.y + r.y + vf * (r.height - h));
    const bool hasText = text.x > 0;
    switch (position)
    {
    case kImageLeft:
        if (hasImage)
            layout.imageRect = Rectf(x, y + (h - image.y) / 2, image.x, image.y);
        // The one pixel gap between image and text is not part of totalSize, so it plays no role
        // in anchoring or in the decision to clip.
        if (hasText)
            layout.textRect = Rectf(hasImage ? x + image.x + 1 : x, y + (h - text.y) / 2, text.x, text.y);
        break;
    case kImageAbove:
        if (hasImage)
            layout.imageRect = Rectf(Round(x + (w - image.x) / 2), y, image.x, image.y);
        if (hasText)
            layout.textRect = Rectf(Round(x + (w - text.x) / 2), y + image.y, text.x, text.y);
        break;
    case kImageOnly:
        if (hasImage)
            layout.imageRect = Rectf(Round(x + (w - image.x) / 2), y, image.x, image.y);
        break;
    default:
        if (hasText)
            layout.textRect = Rectf(x, y, text.x, text.y);
        break;
    }
    return layout;
}

namespace
{
// The background and content of the state chosen for the (already rounded) rect.
void PlanStateAndContent(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content,
                         const GUIStyleState& state, GUIStyleDrawPlan& plan)
{
    // The plan's rect must be set before this call, since the background and content rects are
    // derived from it. Clearing culled here is what lets SubmitStyleDraw draw the plan.
    plan.culled = false;
    plan.state = &state;
    if (state.HasBackground())
    {
        plan.drawsBackground = true;
        plan.backgroundColor = DimWhenDisabled(Multiply(s.color, s.backgroundColor), s);
        plan.backgroundRect = Outset(plan.rect, style.overflow);
    }

    const ColorRGBAf tint = Multiply(s.color, s.contentColor);
    // Text takes the state's own colour on top of the GUI tint, while the image takes the tint
    // alone, so a state's text colour doesn't stain icons.
    plan.textColor = DimWhenDisabled(Multiply(tint, state.textColor), s);
    plan.imageColor = DimWhenDisabled(tint, s);
    const Rectf contentRect = Inset(plan.rect, style.padding);
    // The generator comes before the layout because its rect supplies the text size. Without text
    // the pointer stays unset and the layout gets a zero size.
    if (!content.text.empty() && style.imagePosition != kImageOnly)
        plan.textGenerator = GetTextGenerator(s, style, contentRect, content, plan.textColor);
    const Vector2f textSize = plan.textGenerator ? plan.textGenerator->rect.GetSize() : Vector2f();
    plan.content = LayoutGUIContent(contentRect, ImageSize(style, content), textSize, style.imagePosition,
                                    style.alignment, style.contentOffset);
    plan.drawsContent = true;
    const Vector2f total = plan.content.totalSize;
    // Clipping is set up only when a clipping style's content really overflows: with a 100 wide
    // content rect, a total of 130 clips and a total of 100 does not. Content that fits is drawn
    // against the visible rect.
    if (style.clipping != 0 && (total.x > contentRect.width || total.y > contentRect.height))
    {
        const Rectf moved(contentRect.x + style.contentOffset.x + style.clipOffset.x,
                          contentRect.y + style.contentOffset.y + style.clipOffset.y, contentRect.width,
                          contentRect.height);
        plan.contentClipRect = Intersect(moved, s.clip.GetVisibleRect());
        plan.clipsContent = true;
        // When the moved content rect lies outside the visible rect, the content is dropped but
        // the background still draws.
        plan.drawsContent = plan.contentClipRect.width != 0 && plan.contentClipRect.height != 0;
    }
}

void SubmitBackground(const DisplayGUIState& s, const GUIStyle& style, const GUIStyleDrawPlan& plan)
{
    // Set even when there is no background, because SubmitContent draws unclipped content under
    // this same rect.
    SetGUIClipTextureRect(s.clip.GetVisibleRect());
    if (plan.drawsBackground)
        DrawGUIClippedTexture(plan.backgroundRect, plan.state->background, plan.backgroundColor, style.border.m_Left,
                              style.border.m_Right, style.border.m_Top, style.border.m_Bottom);
}

void SubmitContent(const DisplayGUIState& s, const GUIStyle& style, const GUIContent& content,
                   const GUIStyleDrawPlan& plan)
{
    if (!plan.drawsContent)
        return;
    if (plan.clipsContent)
        SetGUIClipTextureRect(plan.contentClipRect);
    // A rect of zero width is how the layout says that there is no text or image to show, so both
    // tests use it.
    if (plan.textGenerator != nullptr && plan.content.textRect.width != 0)
        DrawGUIClippedText(*plan.textGenerator, plan.content.textRect, GetEffectiveFont(style), plan.textColor);
    if (plan.content.imageRect.width != 0)
        if (Texture* image = PPtr<Texture>(content.image))
            DrawGUIClippedTexture(plan.content.imageRect, image, plan.imageColor);
    // Puts back the rect that SubmitBackground set, so the next draw isn't cut to this control's
    // content.
    if (plan.clipsContent)
        SetGUIClipTextureRect(s.clip.GetVisibleRect());
}
} // namespace

// Works out a draw without issuing it. A fixed width or height replaces that of rect; 0 means not
// fixed.
GUIStyleDrawPlan PlanStyleDraw(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                               bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    GUIStyleDrawPlan plan;
    const float w = style.fixedWidth != 0 ? style.fixedWidth : rect.width;
    const float h = style.fixedHeight != 0 ? style.fixedHeight : rect.height;
    const float x0 = Round(rect.x);
    const float y0 = Round(rect.y);
    // Rounds both edges and takes the difference, instead of rounding the size. With x = 0.4 and w
    // = 10.3 the edges go to 0 and 11, so the width is 11, and a neighbour starting at 10.7 also
    // starts at 11 with no gap or overlap.
    plan.rect = Rectf(x0, y0, Round(rect.x + w) - x0, Round(rect.y + h) - y0);
    const Rectf& visible = s.clip.GetVisibleRect();
    // Tests the vertical range alone, the usual case for long scrolled lists. A rect that just
    // touches the visible edge still gets a plan. Returning here skips the text request and leaves
    // culled uncleared.
    if (plan.rect.y + plan.rect.height < visible.y || plan.rect.y > visible.y + visible.height)
        return plan;
    // Turning hover off through hoverAllowed also turns off the active look, because
    // SelectStyleState requires hover for it.
    PlanStateAndContent(
        s, style, content,
        SelectStyleState(style, isHover && s.shared->hoverAllowed, isActive, on, hasKeyboardFocus, s.enabled != 0),
        plan);
    return plan;
}

void SubmitStyleDraw(const DisplayGUIState& s, const GUIStyle& style, const GUIContent& content,
                     const GUIStyleDrawPlan& plan)
{
    if (plan.culled)
        return;
    SubmitBackground(s, style, plan);
    SubmitContent(s, style, content, plan);
}

void DrawStyle(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool isHover,
               bool isActive, bool on, bool hasKeyboardFocus)
{
    SubmitStyleDraw(s, style, content, PlanStyleDraw(s, style, rect, content, isHover, isActive, on, hasKeyboardFocus));
}

void DrawStyleWithControlID(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                            int32_t controlID, bool on)
{
    SubmitStyleDraw(s, style, content, PlanStyleDrawWithControlID(s, style, rect, content, controlID, on));
}

// Derives the four look flags from the control ID, then plans as PlanStyleDraw does. It also has
// side effects on the state, marking the mouse as used and setting tooltips, and these happen even
// if the plan ends up culled.
GUIStyleDrawPlan PlanStyleDrawWithControlID(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect,
                                            const GUIContent& content, int32_t controlID, bool on)
{
    const int32_t hot = s.shared->hotControl;
    const bool inRect = MouseIn(s, rect);
    const bool enabled = s.enabled != 0;
    bool isHover = false;
    if (inRect && s.clip.IsMouseInside())
    {
        // While one control holds the mouse, the others don't light up under it: with control 7
        // hot, control 8 gets no hover, but 7 does. mouseUsed is set in both cases.
        isHover = hot == controlID || hot == 0;
        s.mouseUsed = 1;
    }
    const bool isActive = hot == controlID && enabled && inRect;
    // Focus shows only when showKeyboardFocus allows it, so a control can own the keyboard without
    // looking focused or giving a keyboard tooltip.
    const bool hasKeyboardFocus = s.keyboardControl == controlID && enabled && s.showKeyboardFocus != 0;
    GUIStyleDrawPlan plan = PlanStyleDraw(s, style, rect, content, isHover, isActive, on, hasKeyboardFocus);
    if (!content.tooltip.empty())
    {
        const std::u16string tooltip(content.tooltip);
        // A hot control keeps its tooltip while the mouse is dragged off it; otherwise the mouse
        // must be over both the rect and the clip.
        if (hot == controlID || (inRect && s.clip.IsMouseInside()) || isActive)
            SetMouseTooltip(s, tooltip);
        if (hasKeyboardFocus)
            SetKeyboardTooltip(s, tooltip);
    }
    return plan;
}

// A label takes no control ID, so it has no hover, active or focus look and reacts to repaint
// alone.
void DoLabel(DisplayGUIState& s, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    if (s.currentEvent->type != kGUIRepaint)
        return;
    DrawStyle(s, style, rect, content, false, false, false, false);
    // The second test keeps a label that is partly scrolled out from showing its tooltip where its
    // hidden part would be.
    if (!content.tooltip.empty() && MouseIn(s, rect) && MouseIn(s, s.clip.GetVisibleRect()))
        SetMouseTooltip(s, std::u16string(content.tooltip));
}

// Maps a character index to a point, shifted by both the content offset and the clip offset.
// Returns the zero vector if there is no text generator.
Vector2f GetCursorPixelPosition(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect,
                                const GUIContent& content, int32_t index)
{
    const Rectf contentRect = Inset(rect, style.padding);
    TextMeshGenerator* generator = GetTextGenerator(s, style, contentRect, content, MeasuringColor(s, style));
    if (generator == nullptr)
        return Vector2f();
    // The module needs no null check here, since GetTextGenerator returns null when it is absent.
    const Vector2f p = GetITextRendering()->GetCursorPosition(*generator, contentRect, index);
    return Vector2f(p.x + style.contentOffset.x + style.clipOffset.x, p.y + style.contentOffset.y + style.clipOffset.y);
}

int32_t GetCursorStringIndex(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                             Vector2f point)
{
    const Rectf contentRect = Inset(rect, style.padding);
    TextMeshGenerator* generator = GetTextGenerator(s, style, contentRect, content, MeasuringColor(s, style));
    if (generator == nullptr)
        return 0;
    // Undoes the shift that GetCursorPixelPosition adds, so the two stay inverse: with a content
    // offset of -10, text at 50 appears at 40, and a click at 40 is looked up at 50. Change the
    // offsets in both places together.
    const Vector2f local(point.x - style.contentOffset.x - style.clipOffset.x,
                         point.y - style.contentOffset.y - style.clipOffset.y);
    return GetITextRendering()->GetCursorIndexAtPosition(*generator, contentRect, local);
}

int32_t GetNumCharactersThatFitWithinWidth(const GUIStyle& style, std::u16string_view text, float width)
{
    TextRendering::ITextRendering* rendering = GetITextRendering();
    if (rendering == nullptr)
        return 0;
    return rendering->GetCharacterIndexAtWidth(GetEffectiveFont(style), text.data(), int32_t(text.size()),
                                               style.fontSize, uint32_t(style.fontStyle),
                                               width - float(style.padding.m_Left + style.padding.m_Right));
}

namespace
{
// Where cursors, selections and underlines may draw: the content rect, cut to the visible rect
// and moved with the content for a clipping style (then also set as the clip texture rect).
Rectf PrepareTextDecorationClip(const DisplayGUIState& s, const GUIStyle& style, const Rectf& rect)
{
    // Set before the style is checked, because a style without clipping draws its decorations
    // under this rect.
    SetGUIClipTextureRect(s.clip.GetVisibleRect());
    Rectf c = Inset(rect, style.padding);
    if (style.clipping != 0)
    {
        c = Intersect(c, s.clip.GetVisibleRect());
        c.x += style.contentOffset.x + style.clipOffset.x;
        c.y += style.contentOffset.y + style.clipOffset.y;
        SetGUIClipTextureRect(c);
    }
    return c;
}

// Pairs with PrepareTextDecorationClip, which narrows the clip rect for clipping styles alone.
// Without it the content drawn afterwards would stay cut to the decoration area.
void FinishTextDecorationClip(const DisplayGUIState& s, const GUIStyle& style)
{
    if (style.clipping != 0)
        SetGUIClipTextureRect(s.clip.GetVisibleRect());
}

Vector2f CaretPosition(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                       int32_t index)
{
    // LayoutGUIContent moves the text by the content offset alone, so the clip offset that
    // GetCursorPixelPosition added is taken off again to line carets and highlights up with the
    // glyphs.
    return GetCursorPixelPosition(s, style, rect, content, index) - style.clipOffset;
}

void DrawWhite(const Rectf& r, const ColorRGBAf& color) { DrawGUIClippedTexture(r, GetWhiteTexture(), color); }

// Draws a one pixel caret when both indices are equal and a highlight otherwise. The indices may
// come in either order, as when a selection is dragged backwards.
void DrawSelection(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                   int32_t firstIndex, int32_t lastIndex, const ColorRGBAf& cursorColor,
                   const ColorRGBAf& selectionColor)
{
    if (s.enabled == 0)
        return;
    const Rectf c = PrepareTextDecorationClip(s, style, rect);
    const float lineHeight = GetLineHeight(style);
    if (firstIndex == lastIndex)
    {
        const Vector2f p = CaretPosition(s, style, rect, content, firstIndex);
        float x = p.x;
        // A caret after the last character can land on the right edge, where it would be outside
        // the rect; with x = 10 and width 100 it moves from 110 to 109.
        if (size_t(firstIndex) == content.text.size() && x >= rect.x + rect.width)
            x -= 1;
        DrawWhite(Rectf(x, p.y, 1, lineHeight), Multiply(cursorColor, s.color));
    }
    else
    {
        const ColorRGBAf color = Multiply(selectionColor, s.color);
        const Vector2f a = CaretPosition(s, style, rect, content, std::min(firstIndex, lastIndex));
        const Vector2f b = CaretPosition(s, style, rect, content, std::max(firstIndex, lastIndex));
        // Equal heights mean both ends share a line, so one bar is enough. From 20 to 50 it is 31
        // wide, the extra pixel covering the position of the end caret.
        if (a.y == b.y)
            DrawWhite(Rectf(a.x, a.y, b.x - a.x + 1, lineHeight), color);
        else
        {
            // Three bars cover a selection over several lines: the first line to the right edge,
            // the full lines between, and the last line up to the end. With line height 16, a.y =
            // 10 and b.y = 42, they start at 10, 26 and 42, and the middle one is 42 - 10 - 16 =
            // 16 high. For adjacent lines its height is 0.
            DrawWhite(Rectf(a.x, a.y, c.x + c.width - a.x, lineHeight), color);
            DrawWhite(Rectf(c.x, a.y + lineHeight, c.width, b.y - a.y - lineHeight), color);
            // A selection that ends at the very start of a line would otherwise leave a one pixel
            // sliver there.
            if (b.x != c.x)
                DrawWhite(Rectf(c.x, b.y, b.x - c.x + 1, lineHeight), color);
        }
    }
    FinishTextDecorationClip(s, style);
}

// Underlines the range line by line, in the text colour of the state being drawn.
void DrawCompositionUnderline(DisplayGUIState& s, const GUIStyle& style, const GUIStyleState& state,
                              const Rectf& rect, const GUIContent& content, int32_t firstIndex, int32_t lastIndex)
{
    if (s.enabled == 0)
        return;
    const ColorRGBAf color = Multiply(Multiply(state.textColor, s.color), s.contentColor);
    const Rectf c = PrepareTextDecorationClip(s, style, rect);
    const float lineHeight = GetLineHeight(style);
    // The line is at least one pixel thick and ends at 95% of the line height. At height 20, 0.6
    // is raised to 1 and drop is 18; at height 50 the thickness is 1.5 and drop is 46.
    const float thickness = std::max(0.03f * lineHeight, 1.0f);
    const float drop = 0.95f * lineHeight - thickness;
    Vector2f a = CaretPosition(s, style, rect, content, std::min(firstIndex, lastIndex));
    const Vector2f b = CaretPosition(s, style, rect, content, std::max(firstIndex, lastIndex));
    // The small margin keeps a rounding difference between a.y and b.y from counting as one more
    // line.
    const float end = b.y - 0.01f;
    float x = a.x;
    // A line height of 0 (no font) would never advance.
    const float advance = std::max(std::ceil(lineHeight), 1.0f);
    while (a.y < end)
    {
        DrawWhite(Rectf(x, a.y + drop, c.x + c.width - x + 1, thickness), color);
        // After the first line, the underline starts at the left edge of the content.
        x = c.x;
        a.y += advance;
    }
    // Last or sole line. If the loop didn't run, x is still the start of the range.
    DrawWhite(Rectf(x, a.y + drop, b.x - x + 1, thickness), color);
    FinishTextDecorationClip(s, style);
}
} // namespace

// Sets no clip rect of its own and draws under the current one. In DrawWithTextSelection that is
// the visible rect, which the underline drawn before it leaves in place.
void DrawCursor(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                int32_t characterIndex, const ColorRGBAf& cursorColor)
{
    if (s.enabled == 0)
        return;
    const Vector2f p = CaretPosition(s, style, rect, content, characterIndex);
    DrawWhite(Rectf(p.x, p.y, 1, GetLineHeight(style)), Multiply(cursorColor, s.color));
}

// Draws a text field with its caret, selection or composition underline. It takes the flags as
// given, without applying hoverAllowed, and does no culling.
void DrawWithTextSelection(DisplayGUIState& s, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                           const GUIStyleDrawFlags& flags, int32_t firstIndex, int32_t lastIndex,
                           const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor, bool drawAsComposition)
{
    GUIStyleDrawPlan plan;
    const float w = style.fixedWidth != 0 ? style.fixedWidth : rect.width;
    const float h = style.fixedHeight != 0 ? style.fixedHeight : rect.height;
    // Width and height are rounded on their own here, not by edges as in PlanStyleDraw: x = 0.4
    // with width 10.3 gives 10, not 11.
    plan.rect = Rectf(Round(rect.x), Round(rect.y), Round(w), Round(h));
    const GUIStyleState& state =
        SelectStyleState(style, flags.isHover, flags.isActive, flags.on, flags.hasKeyboardFocus, s.enabled != 0);
    PlanStateAndContent(s, style, content, state, plan);
    // The order matters: background, then highlight or caret, then content, so that the glyphs
    // stay readable on top of the selection.
    SubmitBackground(s, style, plan);
    if (flags.hasKeyboardFocus)
    {
        if (drawAsComposition)
        {
            DrawCompositionUnderline(s, style, state, plan.rect, content, firstIndex, lastIndex);
            DrawCursor(s, style, plan.rect, content, lastIndex, cursorColor);
        }
        else
            DrawSelection(s, style, plan.rect, content, firstIndex, lastIndex, cursorColor, selectionColor);
    }
    SubmitContent(s, style, content, plan);
}

int32_t GetButtonControlID(DisplayGUIState& s, const Rectf* rect)
{
    return GetNextControlID(s, kButtonHint, kGUIFocusNone, rect);
}

// Returns true in the one event that completes a click: a mouse release inside after a press
// inside, or a space key while the button has the keyboard.
bool DoButton(DisplayGUIState& s, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // Asked for before the event type is looked at, because immediate mode IDs depend on the same
    // sequence of calls in every event pass.
    const int32_t id = GetButtonControlID(s, &rect);
    InputEvent& event = *s.currentEvent;
    // A reference into the shared state, so the assignments below change the hot control for the
    // other controls too.
    int32_t& hot = s.shared->hotControl;
    switch (GetEventTypeForControl(s, event, id))
    {
    case kGUIMouseDown:
        if (MouseIn(s, rect))
        {
            // Taking the hot control is what ties later drag and release events to this button,
            // even when the mouse has left it.
            hot = id;
            event.type = kGUIUsed;
        }
        return false;
    case kGUIMouseUp:
        if (hot != id)
            return false;
        // Released before the position test, so letting go outside cancels the click but still
        // frees the mouse for other controls.
        hot = 0;
        event.type = kGUIUsed;
        if (!MouseIn(s, rect))
            return false;
        s.changed = 1;
        return true;
    case kGUIMouseDrag:
        if (hot == id)
            event.type = kGUIUsed;
        return false;
    case kGUIKeyDown:
        // Keyboard activation is immediate and doesn't involve the hot control.
        if (event.character != u' ' || s.keyboardControl != id)
            return false;
        event.type = kGUIUsed;
        s.changed = 1;
        return true;
    case kGUIRepaint:
        DrawStyleWithControlID(s, style, rect, content, id, false);
        return false;
    default:
        return false;
    }
}

// Scales the font's line spacing to the style's size: a spacing of 18 at font size 16 becomes 36
// for a style size of 32. Sizes above kMaxFontSize count as that maximum.
float GetLineHeight(const GUIStyle& style)
{
    const Font* font = GetEffectiveFont(style);
    if (font == nullptr)
        return 0;
    // A style size of 0 means the font's own size. The second test also keeps the division below
    // from dividing by 0.
    if (style.fontSize == 0 || font->m_FontSize == 0)
        return font->m_LineSpacing;
    return float(std::min(style.fontSize, TextRenderingPrivate::kMaxFontSize)) * font->m_LineSpacing /
           float(font->m_FontSize);
}

Vector2f CalcSize(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content)
{
    // Zero constraints mean no limit, since CalcSizeWithConstraints tests for values above 0.
    return CalcSizeWithConstraints(s, style, content, Vector2f());
}

Vector2f CalcSizeWithConstraints(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content,
                                 Vector2f constraints)
{
    if (style.fixedWidth != 0 && style.fixedHeight != 0)
        return Vector2f(style.fixedWidth, style.fixedHeight);
    // The empty rect gives a wrapping style a width limit of 0 too, so the text is measured
    // unwrapped here.
    const Vector2f text = TextSize(s, style, Rectf(), content, MeasuringColor(s, style));
    Vector2f image = ImageSize(style, content);
    const float cw = constraints.x;
    const float ch = constraints.y;
    Vector2f size;
    switch (style.imagePosition)
    {
    case kImageLeft:
        if (image.x > 0)
        {
            const bool tooTall = ch > 0 && image.y > ch;
            const bool tooWide = cw > 0 && text.x + image.x > cw;
            // The tighter ratio decides which side to scale by. For an 80x40 image with 30 wide
            // text and limits of 100x20, 20/40 is below 100/80, so it becomes 40x20 and the size
            // is 70x20. The divisors can't be 0, because both sides have just been found larger
            // than a positive number.
            if (tooTall && tooWide)
                image = ch / image.y < cw / image.x ? ScaledToHeight(image, ch) : ScaledToWidth(image, cw - text.x);
            else if (tooTall)
                image = ScaledToHeight(image, ch);
            else if (tooWide)
                image = ScaledToWidth(image, cw - text.x);
        }
        size = Vector2f(text.x + image.x, std::max(image.y, text.y));
        break;
    case kImageAbove:
        if (image.y > 0)
        {
            const bool tooTall = ch > 0 && text.y + image.y > ch;
            const bool tooWide = cw > 0 && image.x > cw;
            if (tooTall && tooWide)
                image = ch / image.y < cw / image.x ? ScaledToHeight(image, ch - text.y) : ScaledToWidth(image, cw);
            else if (tooTall)
                image = ScaledToHeight(image, ch - text.y);
            else if (tooWide)
                image = ScaledToWidth(image, cw);
        }
        size = Vector2f(std::max(image.x, text.x), text.y + image.y);
        break;
    case kImageOnly:
        size = image;
        break;
    case kTextOnly:
        size = text;
        break;
    default:
        break;
    }
    // Content with neither text nor image still gets one line of height, so an empty text field
    // doesn't collapse to its padding. Image-only styles are left out.
    if (style.imagePosition != kImageOnly && image.x == 0 && image.y == 0 && text.x == 0 && text.y == 0)
        size.y = GetLineHeight(style);
    // Padding is added to computed sizes alone; a fixed size already stands for the whole outer
    // size.
    return Vector2f(style.fixedWidth != 0 ? style.fixedWidth : size.x + float(style.padding.m_Left + style.padding.m_Right),
                    style.fixedHeight != 0 ? style.fixedHeight
                                           : size.y + float(style.padding.m_Top + style.padding.m_Bottom));
}

float CalcHeight(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content, float width)
{
    if (style.fixedHeight != 0)
        return style.fixedHeight;
    const float imageHeight = ImageSize(style, content).y;
    // The height of this rect matters only for a wrapping style with the image at the left, where
    // it goes into the image fit that reduces the wrap width.
    const float textHeight = TextSize(s, style, Rectf(0, 0, width, 1000), content, MeasuringColor(s, style)).y;
    float height = 0;
    switch (style.imagePosition)
    {
    case kImageLeft: height = std::max(imageHeight, textHeight); break;
    case kImageAbove: height = imageHeight + textHeight; break;
    case kImageOnly: height = imageHeight; break;
    case kTextOnly: height = textHeight; break;
    default: break;
    }
    return height + float(style.padding.m_Top + style.padding.m_Bottom);
}

// Gives the range a layout may choose a width from. A fixed width fills both ends and includes the
// padding; without a text module both outputs keep the values the caller put in.
void CalcMinMaxWidth(DisplayGUIState& s, const GUIStyle& style, const GUIContent& content, float& minWidth,
                     float& maxWidth)
{
    if (style.fixedWidth != 0)
    {
        minWidth = maxWidth = style.fixedWidth;
        return;
    }
    if (GetITextRendering() == nullptr)
        return;
    // Measured unwrapped, so the maximum is the text's full width.
    GUIStyle unwrapped = style;
    // Changed on a copy because the style is shared and const. The minimum below still depends on
    // the original's wordWrap.
    unwrapped.wordWrap = false;
    maxWidth = content.text.empty() ? 0.0f : TextSize(s, unwrapped, Rectf(), content, ColorRGBAf(1, 1, 1, 1)).x;
    // Text that can wrap may shrink to 32, or to its full width if that is less: 120 wide text
    // gives 32 to 120, 20 wide text gives 20 to 20. Without wrapping both ends are equal.
    minWidth = style.wordWrap ? std::min(maxWidth, 32.0f) : maxWidth;
    const float imageWidth = ImageSize(style, content).x;
    if (imageWidth > 0)
    {
        if (style.imagePosition == kImageOnly)
            minWidth = maxWidth = imageWidth;
        else if (style.imagePosition == kImageAbove)
        {
            // Stacked parts need the wider of the two widths, while parts side by side add up.
            // With 32 to 120 for the text, a 16 wide image at the left and 8 of padding, the
            // result is 56 to 144.
            minWidth = std::max(minWidth, imageWidth);
            maxWidth = std::max(maxWidth, imageWidth);
        }
        else if (style.imagePosition == kImageLeft)
        {
            minWidth += imageWidth;
            maxWidth += imageWidth;
        }
    }
    const float padding = float(style.padding.m_Left + style.padding.m_Right);
    minWidth += padding;
    maxWidth += padding;
}
