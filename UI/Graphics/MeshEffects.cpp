/*
 * Changes a graphic's vertices in two stages. Setters, enabling, disabling and animation only mark
 * the graphic's geometry dirty; the work happens when ModifyMesh is called with the filled vertex
 * helper. Shadow takes the triangles out as one flat list, lets the virtual AddShadows extend it
 * and puts the result back, so Outline replaces only that step. PositionToUv1 edits the helper's
 * vertices in place.
 */
#include "UI/Graphics/MeshEffects.h"

#include <algorithm>

namespace KolviEngine::UI {

KV_INTERFACE(IMeshModifier, kUINamespace, "IMeshModifier", kUIAssembly) {}

KV_REFLECT(BaseMeshEffect, kUINamespace, "BaseMeshEffect", kUIAssembly)
{
    KV_F(m_Graphic).Private();
    b.Implements<IMeshModifier>();
}

KV_REFLECT(Shadow, kUINamespace, "Shadow", kUIAssembly)
{
    KV_F(m_EffectColor).Private();
    KV_F(m_EffectDistance).Private();
    KV_F(m_UseGraphicAlpha).Private();
    KV_M(get_effectColor);
    KV_M(set_effectColor);
    KV_M(get_effectDistance);
    KV_M(set_effectDistance);
    KV_M(get_useGraphicAlpha);
    KV_M(set_useGraphicAlpha);
}

KV_REFLECT(Outline, kUINamespace, "Outline", kUIAssembly) {}
KV_REFLECT(PositionToUv1, kUINamespace, "PositionToUv1", kUIAssembly) {}

sr::Ref<Graphic> BaseMeshEffect::GetGraphic()
{
    if (!Object::IsTruthy(m_Graphic.Get()))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void BaseMeshEffect::MarkGraphicGeometryDirty()
{
    // An object without a live graphic has nothing to rebuild, so the call does nothing.
    if (const sr::Ref<Graphic> graphic = GetGraphic(); Object::IsTruthy(graphic.Get()))
        graphic->MarkGeometryDirty();
}

void BaseMeshEffect::OnEnable()
{
    UIBehaviourBase::OnEnable();
    MarkGraphicGeometryDirty();
}

void BaseMeshEffect::OnDisable()
{
    MarkGraphicGeometryDirty();
    UIBehaviourBase::OnDisable();
}

void BaseMeshEffect::OnDidApplyAnimationProperties()
{
    // Animation writes the fields directly and passes by the setters, so the rebuild has to be
    // requested here.
    MarkGraphicGeometryDirty();
}

void BaseMeshEffect::ModifyMesh(Mesh* mesh)
{
    const sr::Ref<VertexHelper> vertices = sr::New<VertexHelper>(mesh);
    try
    {
        // Calls the derived class's override. If it throws, FillMesh is not reached and the mesh
        // keeps its old contents.
        ModifyMesh(vertices.Get());
        vertices->FillMesh(mesh);
    }
    catch (...)
    {
        vertices->Dispose();
        throw;
    }
    vertices->Dispose();
}

void Shadow::set_effectColor(const Color& color)
{
    m_EffectColor = color;
    MarkGraphicGeometryDirty();
}

void Shadow::set_effectDistance(const Vector2& distance)
{
    const Vector2 clamped(std::clamp(distance.x, -kMaxEffectDistance, kMaxEffectDistance),
                          std::clamp(distance.y, -kMaxEffectDistance, kMaxEffectDistance));
    // Compared after clamping: with 600 stored, setting 700 clamps to 600 and causes no rebuild.
    if (clamped == m_EffectDistance)
        return;
    m_EffectDistance = clamped;
    MarkGraphicGeometryDirty();
}

void Shadow::set_useGraphicAlpha(bool use)
{
    m_UseGraphicAlpha = use;
    MarkGraphicGeometryDirty();
}

void Shadow::ApplyShadow(VertexList& vertices, const Color32& color, int32_t start, int32_t end, float x, float y)
{
    ReserveCapacity(vertices, vertices.Count() + end - start);
    for (int32_t i = start; i < end; ++i)
    {
        // A copy, not a reference: Add may move the list's storage, and the unchanged vertex has
        // to be appended before this one is altered.
        UIVertex vertex = vertices[i];
        vertices.Add(vertex);
        Color32 shadowColor = color;
        if (m_UseGraphicAlpha)
            shadowColor.a = uint8_t(uint32_t(color.a) * vertex.color.a / 255);
        vertex.position.x += x;
        vertex.position.y += y;
        vertex.color = shadowColor;
        // The shadow takes the earlier index and the original moves to the end, so the shadow's
        // triangles come first and the original is drawn over them.
        vertices[i] = vertex;
    }
}

void Shadow::ModifyMesh(VertexHelper* vertices)
{
    if (!vertices)
        sr::ThrowNullReference();
    if (!IsActive())
        return;
    const sr::Ref<VertexList> stream = ListPool<UIVertex>::Get();
    vertices->GetTriangleStream(stream.Get());
    AddShadows(*stream);
    // The stream already contains the original triangles, so leaving the helper filled would keep
    // them twice.
    vertices->Clear();
    vertices->AddTriangleStream(stream.Get());
    ListPool<UIVertex>::Release(stream);
}

void Shadow::AddShadows(VertexList& stream)
{
    ApplyShadow(stream, Color32::FromColor(m_EffectColor), 0, stream.Count(), m_EffectDistance.x, m_EffectDistance.y);
}

void Outline::AddShadows(VertexList& stream)
{
    // Taken before the list grows, because the ranges below are multiples of the original count.
    // With n = 6 the passes cover [0, 6), [6, 12), [12, 18) and [18, 24), and the unchanged
    // geometry ends in [24, 30).
    const int32_t n = stream.Count();
    ReserveCapacity(stream, 5 * n);
    const Color32 color = Color32::FromColor(get_effectColor());
    const Vector2 distance = get_effectDistance();
    ApplyShadow(stream, color, 0, n, distance.x, distance.y);
    // Starts at n, where the first pass put the unchanged copy; starting at 0 would shadow a
    // shadow, with its offset and alpha applied twice.
    ApplyShadow(stream, color, n, 2 * n, distance.x, -distance.y);
    ApplyShadow(stream, color, 2 * n, 3 * n, -distance.x, distance.y);
    ApplyShadow(stream, color, 3 * n, 4 * n, -distance.x, -distance.y);
}

void PositionToUv1::ModifyMesh(VertexHelper* vertices)
{
    if (!vertices)
        sr::ThrowNullReference();
    UIVertex vertex;
    for (int32_t i = 0; i < vertices->GetVertexCount(); ++i)
    {
        // Reads the whole vertex first, so writing it back changes uv1 and keeps the other
        // attributes.
        vertices->ReadVertex(vertex, i);
        vertex.uv1 = Vector2(vertex.position.x, vertex.position.y);
        vertices->WriteVertex(vertex, i);
    }
}

} // namespace KolviEngine::UI
