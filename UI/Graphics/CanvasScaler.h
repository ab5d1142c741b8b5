#pragma once
// Scales a root canvas to the screen: every frame it works out the canvas's scale factor (screen
// pixels per UI unit) and its reference pixels per unit (sprite pixels per UI unit) from its mode,
// and writes them to the canvas only when they changed. Main thread only.
#include "UI/Events/UIBehaviourBase.h"

namespace KolviEngine::UI {

enum class ScaleMode : int32_t
{
    ConstantPixelSize = 0,
    ScaleWithScreenSize = 1,
    ConstantPhysicalSize = 2,
};
KV_ENUM_DECL(ScaleMode);

enum class ScreenMatchMode : int32_t
{
    MatchWidthOrHeight = 0,
    Expand = 1,
    Shrink = 2,
};
KV_ENUM_DECL(ScreenMatchMode);

enum class PhysicalUnit : int32_t
{
    Centimeters = 0,
    Millimeters = 1,
    Inches = 2,
    Points = 3,
    Picas = 4,
};
KV_ENUM_DECL(PhysicalUnit);

class CanvasScaler : public UIBehaviourBase
{
    KV_CLASS(CanvasScaler, UIBehaviourBase)
public:
    // Reference components closer to 0 than this are pushed out to it, keeping their sign.
    static constexpr float kMinReferenceComponent = 0.00001f;
    static constexpr float kMinScaleFactor = 0.01f;

    ScaleMode get_uiScaleMode() const { return m_ScaleMode; }
    void set_uiScaleMode(ScaleMode value) { m_ScaleMode = value; }
    float get_referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float get_scaleFactor() const { return m_ScaleFactor; }
    void set_scaleFactor(float value);
    Vector2 get_referenceResolution() const { return m_ReferenceResolution; }
    void set_referenceResolution(const Vector2& value);
    ScreenMatchMode get_screenMatchMode() const { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
    float get_matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    PhysicalUnit get_physicalUnit() const { return m_PhysicalUnit; }
    void set_physicalUnit(PhysicalUnit value) { m_PhysicalUnit = value; }
    float get_fallbackScreenDPI() const { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float get_defaultSpriteDPI() const { return m_DefaultSpriteDPI; }
    void set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = value; }
    float get_dynamicPixelsPerUnit() const { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() { Handle(); }

    // Nothing on a nested canvas: it takes its scale from its root.
    virtual void Handle();
    virtual void HandleWorldCanvas();
    virtual void HandleConstantPixelSize();
    virtual void HandleScaleWithScreenSize();
    virtual void HandleConstantPhysicalSize();

protected:
    // The canvas is an engine call away: it is written only when the value changed.
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);

private:
    template <class>
    friend class sr::ClassBuilder;
    ScaleMode m_ScaleMode = ScaleMode::ConstantPixelSize;
    float m_ReferencePixelsPerUnit = 100;
    float m_ScaleFactor = 1;
    Vector2 m_ReferenceResolution = Vector2(800, 600);
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0;
    PhysicalUnit m_PhysicalUnit = PhysicalUnit::Points;
    float m_FallbackScreenDPI = 96;
    float m_DefaultSpriteDPI = 96;
    float m_DynamicPixelsPerUnit = 1;
    sr::Ref<Canvas> m_Canvas;
    float m_PrevScaleFactor = 1;
    float m_PrevReferencePixelsPerUnit = 100;
};

} // namespace KolviEngine::UI
