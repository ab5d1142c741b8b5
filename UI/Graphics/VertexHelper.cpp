#include "UI/Graphics/VertexHelper.h"

#include <string>

namespace KolviEngine::UI {

KV_REFLECT(VertexHelper, kUINamespace, "VertexHelper", kUIAssembly)
{
    KV_F(m_Positions).Private();
    KV_F(m_Colors).Private();
    KV_F(m_Uv0).Private();
    KV_F(m_Uv1).Private();
    KV_F(m_Normals).Private();
    KV_F(m_Tangents).Private();
    KV_F(m_Indices).Private();
    KV_M(Clear);
    KV_M(GetVertexCount);
    KV_M(GetIndexCount);
    KV_M(FillMesh);
    KV_M(Dispose);
}

namespace {
const Vector3 kDefaultNormal(0, 0, -1);
const Vector4 kDefaultTangent(1, 0, 0, -1);

template <class T>
void AppendArray(sr::List<T>& list, const sr::Ref<sr::Array<T>>& values)
{
    if (!values)
        return;
    ReserveCapacity(list, int32_t(values->Length()));
    for (uintptr_t i = 0; i < values->Length(); ++i)
        list.Add((*values)[i]);
}
} // namespace

VertexHelper::VertexHelper()
    : m_Positions(ListPool<Vector3>::Get()), m_Colors(ListPool<Color32>::Get()), m_Uv0(ListPool<Vector2>::Get()),
      m_Uv1(ListPool<Vector2>::Get()), m_Normals(ListPool<Vector3>::Get()), m_Tangents(ListPool<Vector4>::Get()),
      m_Indices(ListPool<int32_t>::Get())
{
}

VertexHelper::VertexHelper(Mesh* mesh) : VertexHelper()
{
    if (!mesh)
        sr::ThrowNullReference();
    AppendArray(*m_Positions, mesh->get_vertices());
    AppendArray(*m_Colors, mesh->get_colors32());
    AppendArray(*m_Uv0, mesh->get_uv());
    AppendArray(*m_Uv1, mesh->get_uv2());
    AppendArray(*m_Normals, mesh->get_normals());
    AppendArray(*m_Tangents, mesh->get_tangents());
    AppendArray(*m_Indices, mesh->GetIndices(0));
}

void VertexHelper::Clear()
{
    m_Positions->Clear();
    m_Colors->Clear();
    m_Uv0->Clear();
    m_Uv1->Clear();
    m_Normals->Clear();
    m_Tangents->Clear();
    m_Indices->Clear();
}

void VertexHelper::CheckVertexIndex(int32_t index) const
{
    if (index < 0 || index >= GetVertexCount())
        sr::Throw<sr::IndexOutOfRangeException>("Vertex " + std::to_string(index) + " is outside the helper's " +
                                                std::to_string(GetVertexCount()) + " vertices.");
}

void VertexHelper::ReadVertex(UIVertex& vertex, int32_t index)
{
    CheckVertexIndex(index);
    vertex.position = (*m_Positions)[index];
    vertex.color = (*m_Colors)[index];
    vertex.uv0 = (*m_Uv0)[index];
    vertex.uv1 = (*m_Uv1)[index];
    vertex.normal = (*m_Normals)[index];
    vertex.tangent = (*m_Tangents)[index];
}

void VertexHelper::WriteVertex(const UIVertex& vertex, int32_t index)
{
    CheckVertexIndex(index);
    (*m_Positions)[index] = vertex.position;
    (*m_Colors)[index] = vertex.color;
    (*m_Uv0)[index] = vertex.uv0;
    (*m_Uv1)[index] = vertex.uv1;
    (*m_Normals)[index] = vertex.normal;
    (*m_Tangents)[index] = vertex.tangent;
}

void VertexHelper::FillMesh(Mesh* mesh)
{
    if (!mesh)
        sr::ThrowNullReference();
    mesh->Clear();
    if (GetVertexCount() > kMaxVertexCount)
        sr::Throw<sr::ArgumentException>("A UI mesh holds at most " + std::to_string(kMaxVertexCount) +
                                         " vertices; this one has " + std::to_string(GetVertexCount()) + ".");
    mesh->SetVertices(m_Positions.Get());
    mesh->SetColors(m_Colors.Get());
    mesh->SetUVs(0, m_Uv0.Get());
    mesh->SetUVs(1, m_Uv1.Get());
    mesh->SetNormals(m_Normals.Get());
    mesh->SetTangents(m_Tangents.Get());
    mesh->SetTriangles(m_Indices.Get(), 0);
    mesh->RecalculateBounds();
}

void VertexHelper::Dispose()
{
    if (!m_Positions)
        return;
    ListPool<Vector3>::Release(std::move(m_Positions));
    ListPool<Color32>::Release(std::move(m_Colors));
    ListPool<Vector2>::Release(std::move(m_Uv0));
    ListPool<Vector2>::Release(std::move(m_Uv1));
    ListPool<Vector3>::Release(std::move(m_Normals));
    ListPool<Vector4>::Release(std::move(m_Tangents));
    ListPool<int32_t>::Release(std::move(m_Indices));
}

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector2& uv0, const Vector2& uv1,
                           const Vector3& normal, const Vector4& tangent)
{
    m_Positions->Add(position);
    m_Colors->Add(color);
    m_Uv0->Add(uv0);
    m_Uv1->Add(uv1);
    m_Normals->Add(normal);
    m_Tangents->Add(tangent);
}

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector2& uv0)
{
    AddVert(position, color, uv0, Vector2(0, 0), kDefaultNormal, kDefaultTangent);
}

void VertexHelper::AddVert(const UIVertex& vertex)
{
    AddVert(vertex.position, vertex.color, vertex.uv0, vertex.uv1, vertex.normal, vertex.tangent);
}

void VertexHelper::AddTriangle(int32_t index0, int32_t index1, int32_t index2)
{
    m_Indices->Add(index0);
    m_Indices->Add(index1);
    m_Indices->Add(index2);
}

void VertexHelper::AddVertexQuad(const UIVertex (&quad)[4])
{
    const int32_t start = GetVertexCount();
    for (const UIVertex& vertex : quad)
        AddVert(vertex);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddVertexStream(VertexList* vertices, IndexList* indices)
{
    if (vertices)
        CanvasRenderer::AppendVertexStreams(vertices, m_Positions.Get(), m_Colors.Get(), m_Uv0.Get(), m_Uv1.Get(),
                                            m_Normals.Get(), m_Tangents.Get());
    if (indices)
    {
        ReserveCapacity(*m_Indices, m_Indices->Count() + indices->Count());
        for (int32_t i = 0; i < indices->Count(); ++i)
            m_Indices->Add((*indices)[i]);
    }
}

void VertexHelper::AddTriangleStream(VertexList* vertices)
{
    if (vertices)
        CanvasRenderer::SplitVertexStreams(vertices, m_Positions.Get(), m_Colors.Get(), m_Uv0.Get(), m_Uv1.Get(),
                                           m_Normals.Get(), m_Tangents.Get(), m_Indices.Get());
}

void VertexHelper::GetTriangleStream(VertexList* vertices)
{
    if (vertices)
        CanvasRenderer::BuildVertexStream(vertices, m_Positions.Get(), m_Colors.Get(), m_Uv0.Get(), m_Uv1.Get(),
                                          m_Normals.Get(), m_Tangents.Get(), m_Indices.Get());
}

} // namespace KolviEngine::UI
