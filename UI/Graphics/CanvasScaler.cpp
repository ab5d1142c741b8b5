/*
 * Sets a root canvas's scale factor and reference pixels per unit from the screen size, the
 * screen's DPI or fixed settings. Handle picks the calculation by scale mode, except that a
 * world-space canvas takes its own path whatever the mode. The calculations end in two setters
 * that write to the canvas only when a value differs from the last one written. OnEnable must find
 * the canvas before Handle can do anything, and OnDisable puts back 1 and 100 through the same
 * setters.
 */
#include "UI/Graphics/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace KolviEngine::UI {

KV_ENUM(ScaleMode, kUINamespace, "CanvasScaler/ScaleMode", kUIAssembly)
{
    e.Member("ConstantPixelSize", ScaleMode::ConstantPixelSize);
    e.Member("ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize);
    e.Member("ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize);
}

KV_ENUM(ScreenMatchMode, kUINamespace, "CanvasScaler/ScreenMatchMode", kUIAssembly)
{
    e.Member("MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight);
    e.Member("Expand", ScreenMatchMode::Expand);
    e.Member("Shrink", ScreenMatchMode::Shrink);
}

KV_ENUM(PhysicalUnit, kUINamespace, "CanvasScaler/Unit", kUIAssembly)
{
    e.Member("Centimeters", PhysicalUnit::Centimeters);
    e.Member("Millimeters", PhysicalUnit::Millimeters);
    e.Member("Inches", PhysicalUnit::Inches);
    e.Member("Points", PhysicalUnit::Points);
    e.Member("Picas", PhysicalUnit::Picas);
}

KV_REFLECT(CanvasScaler, kUINamespace, "CanvasScaler", kUIAssembly)
{
    KV_F(m_ScaleMode).Private().Attr<SerializeField>();
    KV_F(m_ReferencePixelsPerUnit).Private().Attr<SerializeField>();
    KV_F(m_ScaleFactor).Private().Attr<SerializeField>();
    KV_F(m_ReferenceResolution).Private().Attr<SerializeField>();
    KV_F(m_ScreenMatchMode).Private().Attr<SerializeField>();
    KV_F(m_MatchWidthOrHeight).Private().Attr<SerializeField>();
    KV_F(m_PhysicalUnit).Private().Attr<SerializeField>();
    KV_F(m_FallbackScreenDPI).Private().Attr<SerializeField>();
    KV_F(m_DefaultSpriteDPI).Private().Attr<SerializeField>();
    KV_F(m_DynamicPixelsPerUnit).Private().Attr<SerializeField>();
    // Unlike the settings above, the canvas and the last written values are registered without
    // SerializeField: they are working state, not settings.
    KV_F(m_Canvas).Private();
    KV_F(m_PrevScaleFactor).Private();
    KV_F(m_PrevReferencePixelsPerUnit).Private();
    KV_M(get_uiScaleMode);
    KV_M(set_uiScaleMode);
    KV_M(get_referencePixelsPerUnit);
    KV_M(set_referencePixelsPerUnit);
    KV_M(get_scaleFactor);
    KV_M(set_scaleFactor);
    KV_M(get_referenceResolution);
    KV_M(set_referenceResolution);
    KV_M(get_screenMatchMode);
    KV_M(set_screenMatchMode);
    KV_M(get_matchWidthOrHeight);
    KV_M(set_matchWidthOrHeight);
    KV_M(get_physicalUnit);
    KV_M(set_physicalUnit);
    KV_M(get_fallbackScreenDPI);
    KV_M(set_fallbackScreenDPI);
    KV_M(get_defaultSpriteDPI);
    KV_M(set_defaultSpriteDPI);
    KV_M(get_dynamicPixelsPerUnit);
    KV_M(set_dynamicPixelsPerUnit);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Update);
    KV_M(Handle);
    KV_M(HandleWorldCanvas);
    KV_M(HandleConstantPixelSize);
    KV_M(HandleScaleWithScreenSize);
    KV_M(HandleConstantPhysicalSize);
}

namespace {
constexpr int32_t kWorldSpaceRenderMode = 2;

// Keeps a divisor away from zero while preserving its sign; zero itself becomes the positive
// minimum. HandleScaleWithScreenSize divides the screen size by these components.
float AwayFromZero(float component)
{
    if (component > -CanvasScaler::kMinReferenceComponent && component < CanvasScaler::kMinReferenceComponent)
        return component < 0 ? -CanvasScaler::kMinReferenceComponent : CanvasScaler::kMinReferenceComponent;
    return component;
}

float UnitsPerInch(PhysicalUnit unit)
{
    switch (unit)
    {
    case PhysicalUnit::Centimeters: return 2.54f;
    case PhysicalUnit::Millimeters: return 25.4f;
    case PhysicalUnit::Inches: return 1.0f;
    case PhysicalUnit::Points: return 72.0f;
    case PhysicalUnit::Picas: return 6.0f;
    }
    // Reached only by a number outside the enum, which is then treated as inches.
    return 1.0f;
}
} // namespace

void CanvasScaler::set_scaleFactor(float value) { m_ScaleFactor = std::max(kMinScaleFactor, value); }

void CanvasScaler::set_referenceResolution(const Vector2& value)
{
    m_ReferenceResolution = Vector2(AwayFromZero(value.x), AwayFromZero(value.y));
}

void CanvasScaler::OnEnable()
{
    // Looked up on each enabling; Handle works on this cached canvas and does not search again.
    m_Canvas = GetComponent<Canvas>();
    Handle();
}

void CanvasScaler::OnDisable()
{
    // Without a canvas there is nothing to restore, and the setters below would dereference null.
    if (!m_Canvas)
        return;
    SetScaleFactor(1);
    SetReferencePixelsPerUnit(100);
}

void CanvasScaler::Handle()
{
    // A nested canvas is left alone; only the root is scaled.
    if (!m_Canvas || !m_Canvas->get_isRootCanvas())
        return;
    if (m_Canvas->get_renderMode() == kWorldSpaceRenderMode)
    {
        HandleWorldCanvas();
        return;
    }
    switch (m_ScaleMode)
    {
    case ScaleMode::ConstantPixelSize: HandleConstantPixelSize(); break;
    case ScaleMode::ScaleWithScreenSize: HandleScaleWithScreenSize(); break;
    case ScaleMode::ConstantPhysicalSize: HandleConstantPhysicalSize(); break;
    }
}

void CanvasScaler::HandleWorldCanvas()
{
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

// Compares the screen with the reference resolution on each axis. A 1600 x 300 screen against 800
// x 600 gives the ratios 2 and 0.5, which the match mode turns into one scale.
void CanvasScaler::HandleScaleWithScreenSize()
{
    const float width = float(Screen::get_width());
    const float height = float(Screen::get_height());
    const float widthRatio = width / m_ReferenceResolution.x;
    const float heightRatio = height / m_ReferenceResolution.y;
    float scale = 0;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight:
    {
        // Blended on logarithms: halfway is the geometric mean of the two ratios.
        const float t = std::clamp(m_MatchWidthOrHeight, 0.0f, 1.0f);
        const float a = std::log2(widthRatio);
        const float b = std::log2(heightRatio);
        // With ratios 2 and 0.5 the logarithms are 1 and -1; halfway is 0, so the scale is 1 and
        // the doubling and halving cancel out. A plain average would give 1.25.
        scale = std::pow(2.0f, a + (b - a) * t);
        break;
    }
    // The smaller ratio leaves the canvas at least as large as the reference on both axes: at 0.5,
    // 1600 x 300 pixels become 3200 x 600 units. Shrink takes the larger: at 2 they become 800 x
    // 150, no larger than the reference on either axis.
    case ScreenMatchMode::Expand: scale = std::min(widthRatio, heightRatio); break;
    case ScreenMatchMode::Shrink: scale = std::max(widthRatio, heightRatio); break;
    }
    SetScaleFactor(scale);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPhysicalSize()
{
    float dpi = Screen::get_dpi();
    // A DPI of 0 means the screen's density is not known.
    if (dpi == 0)
        dpi = m_FallbackScreenDPI;
    const float target = UnitsPerInch(m_PhysicalUnit);
    SetScaleFactor(dpi / target);
    SetReferencePixelsPerUnit(target * m_ReferencePixelsPerUnit / m_DefaultSpriteDPI);
}

// Callers must have checked m_Canvas, as Handle and OnDisable do. The comparison is with the last
// value written here, not with the canvas, so a scale set on the canvas by other code stays until
// the computed value changes.
void CanvasScaler::SetScaleFactor(float value)
{
    if (value == m_PrevScaleFactor)
        return;
    m_Canvas->set_scaleFactor(value);
    m_PrevScaleFactor = value;
}

// Keeps its own last value, so a change of scale alone does not write the pixels per unit again.
void CanvasScaler::SetReferencePixelsPerUnit(float value)
{
    if (value == m_PrevReferencePixelsPerUnit)
        return;
    m_Canvas->set_referencePixelsPerUnit(value);
    m_PrevReferencePixelsPerUnit = value;
}

} // namespace KolviEngine::UI
