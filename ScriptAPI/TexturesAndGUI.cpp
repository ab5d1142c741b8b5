// The script classes of textures, GUI elements, rect offsets and the on-screen keyboard.
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_REFLECT(Texture, "KolviEngine", "Texture", kEngineAssembly) {}
KV_REFLECT(Texture2D, "KolviEngine", "Texture2D", kEngineAssembly) {}
KV_REFLECT(GUIElement, "KolviEngine", "GUIElement", kEngineAssembly) {}
KV_REFLECT(GUILayer, "KolviEngine", "GUILayer", kEngineAssembly) {}
KV_REFLECT(GUITexture, "KolviEngine", "GUITexture", kEngineAssembly) {}
KV_REFLECT(RectOffset, "KolviEngine", "RectOffset", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}
KV_REFLECT(TouchScreenKeyboard, "KolviEngine", "TouchScreenKeyboard", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}

RectOffset::RectOffset()
{
    InternalCalls::RectOffset_Init(this);
}

void RectOffset::Finalize()
{
    FinalizeAfter([this] { InternalCalls::RectOffset_Cleanup(this); }, [this] { sr::Object::Finalize(); });
}

void TouchScreenKeyboard::Finalize()
{
    FinalizeAfter([this] { InternalCalls::TouchScreenKeyboard_Destroy(this); }, [this] { sr::Object::Finalize(); });
}

} // namespace KolviEngine
