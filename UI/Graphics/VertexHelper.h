#pragma once
// The one builder of UI meshes: seven parallel streams (position, colour, two texture coordinates,
// normal, tangent, triangle indices) taken from the list pools, written into an engine mesh in one
// step. Every graphic fills the same shared helper; mesh effects rewrite it before the mesh is
// built. Main thread only.
#include <cstdint>
#include <span>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/Pools.h"
#include "UI/Events/UIBehaviourBase.h"

namespace KolviEngine::UI {

class VertexHelper final : public sr::Object
{
    KV_CLASS(VertexHelper, sr::Object)
public:
    using VertexList = sr::List<UIVertex>;
    using IndexList = sr::List<int32_t>;

    // A mesh holds at most this many vertices.
    static constexpr int32_t kMaxVertexCount = 64999;

    VertexHelper();
    // The streams of the mesh's vertices and the indices of its sub-mesh 0.
    explicit VertexHelper(Mesh* mesh);

    void Clear();
    int32_t GetVertexCount() const { return m_Positions->Count(); }
    int32_t GetIndexCount() const { return m_Indices->Count(); }
    // An index outside the vertex streams raises IndexOutOfRangeException.
    void ReadVertex(UIVertex& vertex, int32_t index);
    void WriteVertex(const UIVertex& vertex, int32_t index);
    // Clears the mesh; more than kMaxVertexCount vertices raise ArgumentException and leave it
    // empty; otherwise sets every channel and the bounds.
    void FillMesh(Mesh* mesh);
    // Whether the renderer's geometry is still the version's and holds exactly these streams: what
    // FillMesh and the renderer's SetMesh would hand it again.
    bool IsShownBy(CanvasRenderer* renderer, int64_t version) const;
    // Gives the lists back to their pools; the helper is unusable afterwards.
    void Dispose();

    void AddVert(const Vector3& position, const Color32& color, const Vector2& uv0, const Vector2& uv1,
                 const Vector3& normal, const Vector4& tangent);
    void AddVert(const Vector3& position, const Color32& color, const Vector2& uv0);
    void AddVert(const UIVertex& vertex);
    void AddTriangle(int32_t index0, int32_t index1, int32_t index2);
    // Four vertices of the colour (z = 0, no second texture coordinate, the default normal and
    // tangent) and their two triangles (0, 1, 2) and (2, 3, 0), each stream grown once: the
    // corners (posMin.x, posMin.y), (posMin.x, posMax.y), (posMax.x, posMax.y), (posMax.x,
    // posMin.y) with the same corners of the texture coordinates.
    void AddQuad(const Vector2& posMin, const Vector2& posMax, const Color32& color, const Vector2& uvMin,
                 const Vector2& uvMax);
    // An axis-aligned quad: its lower-left and upper-right corners and theirs of the texture.
    struct RectQuad
    {
        Vector2 posMin, posMax, uvMin, uvMax;
    };
    // The quads as AddQuad adds each, all of the colour, every stream grown once for all.
    void AddRectQuads(std::span<const RectQuad> quads, const Color32& color);
    // The same with four positions and four texture coordinates (x and y of each) in quad order.
    void AddQuad(const Vector3 (&positions)[4], const Color32& color, const Vector3 (&uvs)[4]);
    // Two triangles over the four vertices: (0, 1, 2) and (2, 3, 0).
    void AddVertexQuad(const UIVertex (&quad)[4]);
    // Where the vertices of quads added at the streams' ends are written, four a quad.
    struct QuadVertices
    {
        Vector3* positions;
        Color32* colors;
        Vector2* uv0;
        Vector2* uv1;
        Vector3* normals;
        Vector4* tangents;
    };
    // Room for `quadCount` quads, each stream grown once, and their triangles, (0, 1, 2) and
    // (2, 3, 0) of each; the caller writes every vertex of every stream before the helper is used
    // again.
    QuadVertices AddQuads(int32_t quadCount);
    // The vertices replace the six vertex streams; the indices are appended as they are. A null
    // list is passed over.
    void AddVertexStream(VertexList* vertices, IndexList* indices);
    // The triangle list replaces all seven streams, its vertices indexed 0..n-1.
    void AddTriangleStream(VertexList* vertices);
    // The list becomes one vertex per index, in index order; an index outside the streams raises
    // IndexOutOfRangeException and leaves the list as it was.
    void GetTriangleStream(VertexList* vertices);

private:
    template <class>
    friend class sr::ClassBuilder;
    void CheckVertexIndex(int32_t index) const;
    // The quad's colour, default normal, tangent and second coordinate.
    // The colour, no second texture coordinate, the default normal and tangent for that many
    // vertices from the start of what was added.
    static void WriteVertexRest(const QuadVertices& quad, int32_t vertexCount, const Color32& color);

    sr::Ref<sr::List<Vector3>> m_Positions;
    sr::Ref<sr::List<Color32>> m_Colors;
    sr::Ref<sr::List<Vector2>> m_Uv0;
    sr::Ref<sr::List<Vector2>> m_Uv1;
    sr::Ref<sr::List<Vector3>> m_Normals;
    sr::Ref<sr::List<Vector4>> m_Tangents;
    sr::Ref<IndexList> m_Indices;
};

} // namespace KolviEngine::UI
