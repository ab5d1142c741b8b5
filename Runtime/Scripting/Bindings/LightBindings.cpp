// The engine side of KolviEngine.Light: each write gives the light its own light data first.
#include "Runtime/Lighting/Light.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

// Forwards the script side's light properties to the engine's Light: each function resolves the
// script object through RequireEngineObject, then calls one getter or setter. Colours cross
// through pointers to the script colour type, other values as plain floats.
void ICALL_Light_INTERNAL_get_color(KolviEngine::Light* self, KolviEngine::Color* out)
{
    const ColorRGBAf& color = RequireEngineObject<Light>(self).GetColor();
    *out = KolviEngine::Color(color.r, color.g, color.b, color.a);
}

void ICALL_Light_INTERNAL_set_color(KolviEngine::Light* self, KolviEngine::Color* color)
{
    RequireEngineObject<Light>(self).SetColor(ColorRGBAf(color->r, color->g, color->b, color->a));
}

float ICALL_Light_get_intensity(KolviEngine::Light* self)
{
    return RequireEngineObject<Light>(self).GetIntensity();
}

// No limit is applied here; SetIntensity does that, so a written 9 is stored as 8.
void ICALL_Light_set_intensity(KolviEngine::Light* self, float intensity)
{
    RequireEngineObject<Light>(self).SetIntensity(intensity);
}

float ICALL_Light_get_shadowStrength(KolviEngine::Light* self)
{
    return RequireEngineObject<Light>(self).GetShadowStrength();
}

void ICALL_Light_set_shadowStrength(KolviEngine::Light* self, float strength)
{
    RequireEngineObject<Light>(self).SetShadowStrength(strength);
}

// The value is handed on as given, and negative bias is kept.
void ICALL_Light_set_shadowBias(KolviEngine::Light* self, float bias)
{
    RequireEngineObject<Light>(self).SetShadowBias(bias);
}

// The floor lies in SetRange: -3 becomes 0.
void ICALL_Light_set_range(KolviEngine::Light* self, float range)
{
    RequireEngineObject<Light>(self).SetRange(range);
}
