/*
 * Gathers vertices and triangle indices in pooled lists, then hands them to a mesh or has a
 * renderer compare them with what it shows. One vertex is spread over six lists at the same index,
 * so those lists must stay equally long; the position list's count stands for all six. Vertices
 * enter singly through AddVert, or in blocks through AddQuads, which lengthens the lists and
 * returns pointers the caller must fill. Conversions to and from lists of whole vertices are left
 * to CanvasRenderer. Dispose moves the lists out, so it has to be the last call.
 */
#include "UI/Graphics/VertexHelper.h"

#include <algorithm>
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
// Shared by the short AddVert and WriteVertexRest, so a vertex gets the same normal and tangent
// whichever way it is added.
const Vector3 kDefaultNormal(0, 0, -1);
const Vector4 kDefaultTangent(1, 0, 0, -1);

template <class T>
void AppendArray(sr::List<T>& list, const sr::Ref<sr::Array<T>>& values)
{
    if (!values)
        return;
    // Reserves for the array's length alone, which covers everything appended when the list starts
    // empty.
    ReserveCapacity(list, int32_t(values->Length()));
    for (uintptr_t i = 0; i < values->Length(); ++i)
        list.Add((*values)[i]);
}
// The list's count raised by `count` (its capacity at least doubling when it grows, so a list
// filled step by step grows rarely); the new elements, still holding what they held, to write.
template <class T>
[[gnu::noinline]] void GrowCapacity(sr::List<T>& list, int32_t needed)
{
    // Capacity 4 with 5 needed gives 8; capacity 8 with 24 needed gives 24, since doubling would
    // fall short. An empty list starts at 4 or more.
    ReserveCapacity(list, std::max(needed, std::max(4, list.Capacity() * 2)));
}

template <class T>
[[gnu::always_inline]] inline T* Grow(sr::List<T>& list, int32_t count)
{
    const int32_t needed = list.Count() + count;
    if (needed > list.Capacity()) [[unlikely]]
        GrowCapacity(list, needed);
    // Taken after any growth, because growing may move the storage. For the same reason the
    // pointer holds only until the list grows again.
    T* added = list.begin() + list.Count();
    list._size = needed;
    // The count is written directly, past the list's own methods, so the change has to be recorded
    // by hand.
    ++list._version;
    return added;
}

// Empties a list of plain values without clearing its elements: nothing they hold is counted.
template <class T>
void Empty(sr::List<T>& list)
{
    // Elements beyond the count are left in place; references among them would keep their objects
    // alive.
    static_assert(!sr::IsRefType<T>::value, "only plain values are left behind");
    // The capacity stays, so a helper cleared and refilled to the same size allocates nothing.
    list._size = 0;
    ++list._version;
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
    // The delegated constructor has already fetched the lists, so the appends below have somewhere
    // to go.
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
    Empty(*m_Positions);
    Empty(*m_Colors);
    Empty(*m_Uv0);
    Empty(*m_Uv1);
    Empty(*m_Normals);
    Empty(*m_Tangents);
    Empty(*m_Indices);
}

void VertexHelper::CheckVertexIndex(int32_t index) const
{
    // The position count bounds all six channels. With three vertices, 0 to 2 pass while -1 and 3
    // raise.
    if (index < 0 || index >= GetVertexCount())
        sr::Throw<sr::IndexOutOfRangeException>("Vertex " + std::to_string(index) + " is outside the helper's " +
                                                std::to_string(GetVertexCount()) + " vertices.");
}

void VertexHelper::ReadVertex(UIVertex& vertex, int32_t index)
{
    // Checked before the first assignment, so a bad index leaves the caller's vertex untouched.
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
    // Checked first, so a bad index changes none of the streams.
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
    // 64999 vertices pass and 65000 are refused.
    if (GetVertexCount() > kMaxVertexCount)
    {
        // Emptied before the raise, so the mesh does not keep the geometry of an earlier fill.
        mesh->Clear();
        sr::Throw<sr::ArgumentException>("A UI mesh holds at most " + std::to_string(kMaxVertexCount) +
                                         " vertices; this one has " + std::to_string(GetVertexCount()) + ".");
    }
    // The clear, every vertex channel and the triangles in one engine call: the engine keeps the
    // vertex block it refills, lays the vertices out once and writes each whole, and bounds the
    // mesh as its vertices and triangles are set.
    mesh->SetInterfaceGeometry(m_Positions.Get(), m_Colors.Get(), m_Uv0.Get(), m_Uv1.Get(), m_Normals.Get(),
                               m_Tangents.Get(), m_Indices.Get());
}

bool VertexHelper::IsShownBy(CanvasRenderer* renderer, int64_t version) const
{
    return renderer->ShowsInterfaceGeometry(version, m_Positions.Get(), m_Colors.Get(), m_Uv0.Get(), m_Uv1.Get(),
                                            m_Normals.Get(), m_Tangents.Get(), m_Indices.Get());
}

void VertexHelper::Dispose()
{
    // A null position list marks a helper already disposed, so a second call does not release the
    // lists twice.
    if (!m_Positions)
        return;
    // Moved rather than copied, so the helper keeps no hold on a list that the pool may hand to
    // someone else.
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
    // One element goes to each vertex list, which keeps them in step. The new vertex's index is
    // the vertex count from before the call.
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
    // Stored without a range check; an index outside the streams raises later, in
    // GetTriangleStream.
    m_Indices->Add(index0);
    m_Indices->Add(index1);
    m_Indices->Add(index2);
}

void VertexHelper::AddQuad(const Vector2& posMin, const Vector2& posMax, const Color32& color, const Vector2& uvMin,
                           const Vector2& uvMax)
{
    // Passed on as a span of one, so single and batched quads share one corner order.
    const RectQuad quad{posMin, posMax, uvMin, uvMax};
    AddRectQuads({&quad, 1}, color);
}

void VertexHelper::AddRectQuads(std::span<const RectQuad> quads, const Color32& color)
{
    const QuadVertices added = AddQuads(int32_t(quads.size()));
    // These copies advance while `added` keeps the start of the block, which WriteVertexRest
    // needs. Corners (1, 2) and (3, 4) give (1, 2), (1, 4), (3, 4), (3, 2).
    Vector3* positions = added.positions;
    Vector2* uv0 = added.uv0;
    for (const RectQuad& quad : quads)
    {
        *positions++ = Vector3(quad.posMin.x, quad.posMin.y, 0);
        *positions++ = Vector3(quad.posMin.x, quad.posMax.y, 0);
        *positions++ = Vector3(quad.posMax.x, quad.posMax.y, 0);
        *positions++ = Vector3(quad.posMax.x, quad.posMin.y, 0);
        *uv0++ = Vector2(quad.uvMin.x, quad.uvMin.y);
        *uv0++ = Vector2(quad.uvMin.x, quad.uvMax.y);
        *uv0++ = Vector2(quad.uvMax.x, quad.uvMax.y);
        *uv0++ = Vector2(quad.uvMax.x, quad.uvMin.y);
    }
    WriteVertexRest(added, 4 * int32_t(quads.size()), color);
}

void VertexHelper::AddQuad(const Vector3 (&positions)[4], const Color32& color, const Vector3 (&uvs)[4])
{
    const QuadVertices quad = AddQuads(1);
    for (int32_t i = 0; i < 4; ++i)
    {
        quad.positions[i] = positions[i];
        // The third component of each texture coordinate is dropped, while positions keep their z.
        quad.uv0[i] = Vector2(uvs[i].x, uvs[i].y);
    }
    WriteVertexRest(quad, 4, color);
}

void VertexHelper::WriteVertexRest(const QuadVertices& quad, int32_t vertexCount, const Color32& color)
{
    // Grown elements still hold old contents, so each of these four streams must be written for
    // every added vertex.
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        quad.colors[i] = color;
        quad.uv1[i] = Vector2();
        quad.normals[i] = kDefaultNormal;
        quad.tangents[i] = kDefaultTangent;
    }
}

VertexHelper::QuadVertices VertexHelper::AddQuads(int32_t quadCount)
{
    const int32_t vertexCount = 4 * quadCount;
    // Read before the lists grow, as it is the index of the first new vertex. With one vertex
    // present, a single quad gets the indices 1, 2, 3, 3, 4, 1.
    const int32_t start = m_Positions->Count();
    const QuadVertices quads{Grow(*m_Positions, vertexCount), Grow(*m_Colors, vertexCount),
                             Grow(*m_Uv0, vertexCount),       Grow(*m_Uv1, vertexCount),
                             Grow(*m_Normals, vertexCount),   Grow(*m_Tangents, vertexCount)};
    int32_t* indices = Grow(*m_Indices, 6 * quadCount);
    for (int32_t first = start; first < start + vertexCount; first += 4, indices += 6)
    {
        indices[0] = first;
        indices[1] = first + 1;
        indices[2] = first + 2;
        indices[3] = first + 2;
        indices[4] = first + 3;
        indices[5] = first;
    }
    return quads;
}

void VertexHelper::AddVertexQuad(const UIVertex (&quad)[4])
{
    // All six streams come from the given vertices, so no defaults are filled in.
    const QuadVertices added = AddQuads(1);
    for (int32_t i = 0; i < 4; ++i)
    {
        added.positions[i] = quad[i].position;
        added.colors[i] = quad[i].color;
        added.uv0[i] = quad[i].uv0;
        added.uv1[i] = quad[i].uv1;
        added.normals[i] = quad[i].normal;
        added.tangents[i] = quad[i].tangent;
    }
}

void VertexHelper::AddVertexStream(VertexList* vertices, IndexList* indices)
{
    if (vertices)
        CanvasRenderer::AppendVertexStreams(vertices, m_Positions.Get(), m_Colors.Get(), m_Uv0.Get(), m_Uv1.Get(),
                                            m_Normals.Get(), m_Tangents.Get());
    if (indices)
    {
        // Indices are not shifted: they count from the start of the vertex streams as they stand
        // after the replacement above.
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
