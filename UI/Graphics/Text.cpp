#include "UI/Graphics/Text.h"

namespace KolviEngine::UI {

KV_REFLECT(Text, kUINamespace, "Text", kUIAssembly)
{
    KV_F(m_Text).Private();
    KV_M(get_text);
    KV_M(set_text);
}

void Text::set_text(sr::String* value)
{
    if (!value || value->Length() == 0)
    {
        if (m_Text->Length() == 0)
            return;
        m_Text = sr::String::Empty();
        MarkGeometryDirty();
        return;
    }
    if (m_Text->Equals(value))
        return;
    m_Text = sr::Ref<sr::String>(value);
    MarkGeometryDirty();
    MarkLayoutDirty();
}

} // namespace KolviEngine::UI
