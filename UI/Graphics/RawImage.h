#pragma once
// The texture graphic: any texture (a downloaded picture, a render texture) over the rectangle,
// through a rectangle of texture coordinates that shows a part of it or repeats it through the
// texture's wrap mode. Main thread only.
#include "UI/Graphics/MaskedGraphic.h"

namespace KolviEngine::UI {

class RawImage : public MaskedGraphic
{
    KV_CLASS(RawImage, MaskedGraphic)
public:
    // Its geometry goes through the vertex helper.
    RawImage() { set_useLegacyMeshPath(false); }

    sr::Ref<Texture> get_texture() const { return m_Texture; }
    // A different texture marks the geometry and the material; the same one marks nothing.
    void set_texture(Texture* value);
    Rect get_uvRect() const { return m_UvRect; }
    // Any component that differs, compared exactly, marks the geometry.
    void set_uvRect(const Rect& value);

    // The texture; without one the material's main texture, else white.
    sr::Ref<Texture> GetMainTexture() override;
    // The rectangle's anchors close (max = min) and its size becomes the shown part of the main
    // texture in pixels, rounded (halves to even). The resize marks what it changes.
    void SetNativeSize() override;

    using Graphic::OnPopulateMesh;
    // One quad over the pixel-adjusted rectangle with the uv rectangle's corners; nothing without
    // a texture of its own or the material's.
    void OnPopulateMesh(VertexHelper* vertices) override;

private:
    template <class>
    friend class sr::ClassBuilder;

    sr::Ref<Texture> m_Texture;
    Rect m_UvRect{0, 0, 1, 1};
};

} // namespace KolviEngine::UI
