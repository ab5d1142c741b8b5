// The engine side of KolviEngine.GUITexture and GUILayer (Runtime/Camera's screen-space GUI
// elements).
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Textures/Texture.h"

// Converts colours, textures and points between script and engine types around calls on the GUI
// elements. Each call first resolves its script object to the engine's, and a null one raises
// NullReferenceException.
void ICALL_GUITexture_INTERNAL_get_color(KolviEngine::GUITexture* self, KolviEngine::Color* out)
{
    const ColorRGBAf& color = RequireEngineObject<GUITexture>(self).GetColor();
    *out = KolviEngine::Color(color.r, color.g, color.b, color.a);
}

void ICALL_GUITexture_INTERNAL_set_color(KolviEngine::GUITexture* self, KolviEngine::Color* color)
{
    RequireEngineObject<GUITexture>(self).SetColor(ColorRGBAf(color->r, color->g, color->b, color->a));
}

void ICALL_GUITexture_set_texture(KolviEngine::GUITexture* self, KolviEngine::Texture* texture)
{
    // A null texture is allowed and clears the element's texture, unlike a null self.
    RequireEngineObject<GUITexture>(self).SetTexture(EngineObjectOrNull<Texture>(texture));
}

KolviEngine::GUIElement* ICALL_GUILayer_INTERNAL_CALL_HitTest(KolviEngine::GUILayer* layer,
                                                              KolviEngine::Vector3* screenPosition)
{
    // Only x and y take part, in display pixels; z is ignored.
    GUIElement* element =
        RequireEngineObject<GUILayer>(layer).HitTest(Vector2f(screenPosition->x, screenPosition->y));
    // A miss comes back to the script as null.
    return static_cast<KolviEngine::GUIElement*>(ToScriptObject(element));
}
