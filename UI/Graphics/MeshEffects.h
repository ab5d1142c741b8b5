#pragma once
// Components that rewrite a graphic's geometry after the graphic has filled the shared vertex
// helper and before the mesh is built: a shadow (one offset, recoloured copy under the geometry),
// an outline (four such copies) and the copy of each position into the second texture coordinate.
// Main thread only.
#include <cstdint>

#include "UI/Graphics/Graphic.h"
#include "UI/Graphics/VertexHelper.h"

namespace KolviEngine::UI {

class IMeshModifier
{
    KV_INTERFACE_CLASS(IMeshModifier)
    // The older form, over a whole mesh.
    virtual void ModifyMesh(Mesh* mesh) = 0;
    virtual void ModifyMesh(VertexHelper* vertices) = 0;
};

class BaseMeshEffect : public UIBehaviourBase, public IMeshModifier
{
    KV_CLASS(BaseMeshEffect, UIBehaviourBase)
public:
    // The graphic of this object, looked up again once the cached one is gone.
    sr::Ref<Graphic> GetGraphic();

    // A helper made from the mesh is modified, written back and disposed, also on a failure.
    void ModifyMesh(Mesh* mesh) override;
    void ModifyMesh(VertexHelper* vertices) override = 0;

    // Each marks the graphic's geometry dirty, so it is rebuilt with or without the effect.
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;

protected:
    void MarkGraphicGeometryDirty();

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<Graphic> m_Graphic;
};

class Shadow : public BaseMeshEffect
{
    KV_CLASS(Shadow, BaseMeshEffect)
public:
    // Each component of the distance is kept within this.
    static constexpr float kMaxEffectDistance = 600;

    Color get_effectColor() const { return m_EffectColor; }
    // Stores without comparing and marks the geometry dirty.
    void set_effectColor(const Color& color);
    Vector2 get_effectDistance() const { return m_EffectDistance; }
    // Clamped; a distance equal to the stored one changes nothing.
    void set_effectDistance(const Vector2& distance);
    bool get_useGraphicAlpha() const { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool use);

    using BaseMeshEffect::ModifyMesh;
    // The helper's triangles become the shadows followed by the unchanged geometry.
    void ModifyMesh(VertexHelper* vertices) override;

protected:
    using VertexList = VertexHelper::VertexList;
    // One shadow of the whole triangle list.
    virtual void AddShadows(VertexList& stream);
    // Appends an unchanged copy of each vertex of [start, end) and turns the vertex in place into
    // its shadow: moved by (x, y) and in the effect colour (its alpha scaled by the vertex's when
    // the graphic's alpha is used).
    void ApplyShadow(VertexList& vertices, const Color32& color, int32_t start, int32_t end, float x, float y);

private:
    template <class>
    friend class sr::ClassBuilder;
    Color m_EffectColor = Color(0, 0, 0, 0.5f);
    Vector2 m_EffectDistance = Vector2(1, -1);
    bool m_UseGraphicAlpha = true;
};

// Four shadows, one per diagonal, under the unchanged geometry.
class Outline : public Shadow
{
    KV_CLASS(Outline, Shadow)

protected:
    // Each pass shadows the unchanged copy the previous one appended: 5n vertices in the end.
    void AddShadows(VertexList& stream) override;
};

// Each vertex's position (x, y) becomes its second texture coordinate.
class PositionToUv1 : public BaseMeshEffect
{
    KV_CLASS(PositionToUv1, BaseMeshEffect)
public:
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(VertexHelper* vertices) override;
};

} // namespace KolviEngine::UI
