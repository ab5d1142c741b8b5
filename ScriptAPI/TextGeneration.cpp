// The script classes of fonts and text generation: the font, the generator and the records it fills.
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_REFLECT(Font, "KolviEngine", "Font", kEngineAssembly) {}

KV_REFLECT(TextGenerator, "KolviEngine", "TextGenerator", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}

KV_STRUCT(UIVertex, "KolviEngine", "UIVertex", kEngineAssembly)
{
    KV_F(position);
    KV_F(normal);
    KV_F(color);
    KV_F(uv0);
    KV_F(uv1);
    KV_F(tangent);
}

KV_STRUCT(UICharInfo, "KolviEngine", "UICharInfo", kEngineAssembly)
{
    KV_F(cursorPos);
    KV_F(charWidth);
}

KV_STRUCT(UILineInfo, "KolviEngine", "UILineInfo", kEngineAssembly)
{
    KV_F(startCharIdx);
    KV_F(height);
    KV_F(topY);
}

} // namespace KolviEngine
