#pragma once
// The text graphic: the string it shows. Its font settings and layout come with text rendering.
#include "UI/Graphics/MaskedGraphic.h"

namespace KolviEngine::UI {

class Text : public MaskedGraphic
{
    KV_CLASS(Text, MaskedGraphic)
public:
    // Its geometry goes through the vertex helper.
    Text() { set_useLegacyMeshPath(false); }

    sr::Ref<sr::String> get_text() const { return m_Text; }
    // Null and empty are the same empty text; a change marks the geometry (and for a new non-empty
    // text the layout) dirty.
    virtual void set_text(sr::String* value);

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<sr::String> m_Text = sr::String::Empty();
};

} // namespace KolviEngine::UI
