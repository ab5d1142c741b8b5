// The engine side of KolviEngine.Mesh and KolviEngine.MeshFilter. A mesh scripts may not read
// refuses every data call with an error naming the mesh, and its getters answer zero-length
// arrays; script lists are read in place (their item array and count).
#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"

namespace
{
// Moves vertex, uv and index data between script arrays or lists and engine meshes. Getters fill a
// new script array through ChannelArray; setters pass a pointer into the script's own storage and
// a count to the mesh, without a copy in between. AccessibleMesh is the gate for single-channel
// calls. The interface setters hand over all channels at once and fall back to the single calls
// when the mesh is not readable, so that each refusal is logged. The pointer casts depend on
// script and engine types sharing one layout.
const char kVerticesRefusal[] = "Not allowed to access vertices on mesh '%s'";
const char kNormalsRefusal[] = "Not allowed to access normals on mesh '%s'";
const char kTangentsRefusal[] = "Not allowed to access tangents on mesh '%s'";
const char kUVRefusal[] = "Not allowed to access uv on mesh '%s'";
const char kColorsRefusal[] = "Not allowed to access colors on mesh '%s'";

// The mesh behind self when scripts may access its data; else the refusal, filled with the
// mesh's name, is logged and the answer is null.
Mesh* AccessibleMesh(KolviEngine::Mesh* self, const char* refusal)
{
    // A null or destroyed mesh raises here, before readability is asked, so the logged refusal
    // concerns live meshes only.
    Mesh& mesh = RequireEngineObject<Mesh>(self);
    if (mesh.IsReadable())
        return &mesh;
    // The mesh's name is the one argument given, so a refusal text must contain exactly one %s.
    KV_LOG_ERROR(FormatString(refusal, mesh.GetName()));
    return nullptr;
}

// A script array of the vertex count filled by the mesh's getter; zero-length when the mesh
// refuses or the channel is absent.
template <class Element, class Read>
sr::Array<Element>* ChannelArray(KolviEngine::Mesh* self, const char* refusal, int32_t channel, Read read)
{
    const Mesh* mesh = AccessibleMesh(self, refusal);
    const bool present = mesh && mesh->HasChannel(channel);
    // Scripts get an array and not null in either case: a mesh of 4 vertices without normals
    // answers length 0, with normals length 4.
    sr::Ref<sr::Array<Element>> array = sr::Array<Element>::New(present ? mesh->GetVertexCount() : 0);
    // The getter writes one element per vertex, so it must not run on the zero-length array.
    if (present)
        read(*mesh, array->begin());
    // The local reference would release the array on return; the pool takes it over, so the raw
    // pointer stays valid for the caller.
    return sr::Autorelease(std::move(array));
}

// The elements of a script list (null list: none), for the setters.
template <class Element>
std::pair<const Element*, uint32_t> ListElements(sr::Object* list)
{
    // The item array can be longer than the list, since it includes spare capacity. The list's own
    // count therefore sets how much is read: 3 elements in an array of 4 give 3.
    sr::ArrayBase* items = ScriptListItems(list);
    const int32_t count = ScriptListCount(list);
    if (!items || count <= 0)
        return {nullptr, 0};
    // Nothing is copied, so the pointer is good only while the list keeps this item array. The
    // cast does not check the element type; the caller must name the right one.
    return {static_cast<const Element*>(items->Data()), uint32_t(count)};
}

// The counterpart for plain arrays, where the whole length counts; null and empty both give a null
// pointer and zero.
template <class Element>
std::pair<const Element*, uint32_t> ArrayElements(sr::Array<Element>* array)
{
    if (!array || !array->Length())
        return {nullptr, 0};
    return {array->begin(), uint32_t(array->Length())};
}

const Vector3f* AsVector3f(const KolviEngine::Vector3* values)
{
    // The assertion covers the size only. The order of the components must match too, and this
    // cast and the two below depend on it.
    static_assert(sizeof(KolviEngine::Vector3) == sizeof(Vector3f));
    return reinterpret_cast<const Vector3f*>(values);
}

const Vector4f* AsVector4f(const KolviEngine::Vector4* values)
{
    static_assert(sizeof(KolviEngine::Vector4) == sizeof(Vector4f));
    return reinterpret_cast<const Vector4f*>(values);
}

const ColorRGBA32* AsColorRGBA32(const KolviEngine::Color32* values)
{
    static_assert(sizeof(KolviEngine::Color32) == sizeof(ColorRGBA32));
    return reinterpret_cast<const ColorRGBA32*>(values);
}

// A script list's elements as the engine type of the same layout, for the whole-vertex setter.
template <class Engine, class Script>
Mesh::InterfaceVertexArrays::Array<Engine> ListArray(sr::Object* list)
{
    // Equal sizes are what let the element count carry over unchanged to the engine type.
    static_assert(sizeof(Engine) == sizeof(Script));
    const auto [values, count] = ListElements<Script>(list);
    return {reinterpret_cast<const Engine*>(values), count};
}

// The interface vertex lists (positions, colours, two uv sets, normals, tangents) in place.
Mesh::InterfaceVertexArrays InterfaceVertexArraysOf(sr::Object* positions, sr::Object* colors, sr::Object* uv0,
                                                    sr::Object* uv1, sr::Object* normals, sr::Object* tangents)
{
    // Holds pointers into the script lists and owns nothing, so the lists must stay unchanged
    // until the mesh has taken the data. A null or empty list leaves its channel with a null
    // pointer and count zero.
    Mesh::InterfaceVertexArrays arrays;
    arrays.positions = ListArray<Vector3f, KolviEngine::Vector3>(positions);
    arrays.colors = ListArray<ColorRGBA32, KolviEngine::Color32>(colors);
    arrays.uv0 = ListArray<Vector2f, KolviEngine::Vector2>(uv0);
    arrays.uv1 = ListArray<Vector2f, KolviEngine::Vector2>(uv1);
    arrays.normals = ListArray<Vector3f, KolviEngine::Vector3>(normals);
    arrays.tangents = ListArray<Vector4f, KolviEngine::Vector4>(tangents);
    return arrays;
}

// A setter given the list's elements, when the mesh allows it.
template <class Element, class Set>
void SetChannelFromList(KolviEngine::Mesh* self, const char* refusal, sr::Object* list, Set set)
{
    if (Mesh* mesh = AccessibleMesh(self, refusal))
    {
        // An empty or null list still reaches the setter, with a null pointer and zero, so the
        // mesh decides what that means for the channel.
        const auto [values, count] = ListElements<Element>(list);
        set(*mesh, values, count);
    }
}

// The array property and the list call both end here and differ only in how they obtain the
// pointer and count.
void SetVerticesFrom(KolviEngine::Mesh* self, std::pair<const KolviEngine::Vector3*, uint32_t> positions)
{
    if (Mesh* mesh = AccessibleMesh(self, kVerticesRefusal))
        mesh->SetVertices(AsVector3f(positions.first), positions.second);
}

sr::Array<KolviEngine::Vector2>* UVArray(KolviEngine::Mesh* self, uint32_t uvSet)
{
    // The uv sets occupy consecutive channels, so set 1 is the channel after
    // kShaderChannelTexCoord0.
    return ChannelArray<KolviEngine::Vector2>(self, kUVRefusal, kShaderChannelTexCoord0 + int32_t(uvSet),
                                              [uvSet](const Mesh& mesh, KolviEngine::Vector2* out) {
                                                  // The mesh writes plain floats, two for each vertex,
                                                  // starting at the first x. This needs Vector2 to be
                                                  // two floats without padding.
                                                  mesh.GetUVs(uvSet, &out->x, 2);
                                              });
}

// Read in place as unsigned (the two types may alias): a negative index reads as the huge value
// the mesh refuses, as a converted copy would.
void SetTrianglesOfSubMesh(Mesh& mesh, const int32_t* indices, uint32_t count, int32_t subMesh)
{
    // The sub-mesh number is converted too: -1 arrives at the mesh as 4294967295.
    mesh.SetTriangles(reinterpret_cast<const uint32_t*>(indices), count, uint32_t(subMesh));
}
} // namespace

void ICALL_Mesh_Internal_Create(KolviEngine::Mesh* twin)
{
    // The new mesh is reset first, then bound, then awakened, so the twin already leads to the
    // mesh while AwakeFromLoad runs.
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    mesh->Reset();
    if (twin)
        BindScriptingObject(reinterpret_cast<ScriptingObjectPtr>(static_cast<sr::Object*>(twin)), *mesh);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Goes to the mesh without the readability check that the data calls make;
// SetInterfaceGeometryInternal counts on this in its fallback.
void ICALL_Mesh_Clear(KolviEngine::Mesh* self, bool keepVertexLayout)
{
    RequireEngineObject<Mesh>(self).Clear(keepVertexLayout);
}

sr::Array<KolviEngine::Vector3>* ICALL_Mesh_get_vertices(KolviEngine::Mesh* self)
{
    return ChannelArray<KolviEngine::Vector3>(self, kVerticesRefusal, kShaderChannelVertex,
                                              [](const Mesh& mesh, KolviEngine::Vector3* out) {
                                                  mesh.GetVertices(reinterpret_cast<Vector3f*>(out));
                                              });
}

void ICALL_Mesh_set_vertices(KolviEngine::Mesh* self, sr::Array<KolviEngine::Vector3>* positions)
{
    SetVerticesFrom(self, ArrayElements(positions));
}

void ICALL_Mesh_SetVerticesInternal(KolviEngine::Mesh* self, sr::Object* positions)
{
    // The list version of set_vertices; it reads up to the list's count, not to the end of the
    // item array.
    SetVerticesFrom(self, ListElements<KolviEngine::Vector3>(positions));
}

sr::Array<KolviEngine::Vector3>* ICALL_Mesh_get_normals(KolviEngine::Mesh* self)
{
    return ChannelArray<KolviEngine::Vector3>(self, kNormalsRefusal, kShaderChannelNormal,
                                              [](const Mesh& mesh, KolviEngine::Vector3* out) {
                                                  mesh.GetNormals(reinterpret_cast<Vector3f*>(out));
                                              });
}

void ICALL_Mesh_SetNormalsInternal(KolviEngine::Mesh* self, sr::Object* normals)
{
    SetChannelFromList<KolviEngine::Vector3>(self, kNormalsRefusal, normals,
                                             [](Mesh& mesh, const auto* values, uint32_t count) {
                                                 mesh.SetNormals(AsVector3f(values), count);
                                             });
}

sr::Array<KolviEngine::Vector4>* ICALL_Mesh_get_tangents(KolviEngine::Mesh* self)
{
    return ChannelArray<KolviEngine::Vector4>(self, kTangentsRefusal, kShaderChannelTangent,
                                              [](const Mesh& mesh, KolviEngine::Vector4* out) {
                                                  mesh.GetTangents(reinterpret_cast<Vector4f*>(out));
                                              });
}

void ICALL_Mesh_SetTangentsInternal(KolviEngine::Mesh* self, sr::Object* tangents)
{
    SetChannelFromList<KolviEngine::Vector4>(self, kTangentsRefusal, tangents,
                                             [](Mesh& mesh, const auto* values, uint32_t count) {
                                                 mesh.SetTangents(AsVector4f(values), count);
                                             });
}

sr::Array<KolviEngine::Vector2>* ICALL_Mesh_get_uv(KolviEngine::Mesh* self)
{
    return UVArray(self, 0);
}

sr::Array<KolviEngine::Vector2>* ICALL_Mesh_get_uv2(KolviEngine::Mesh* self)
{
    // Sets are numbered from zero, so the script's uv2 is set 1.
    return UVArray(self, 1);
}

void ICALL_Mesh_set_uv(KolviEngine::Mesh* self, sr::Array<KolviEngine::Vector2>* uvs)
{
    if (Mesh* mesh = AccessibleMesh(self, kUVRefusal))
    {
        const auto [values, count] = ArrayElements(uvs);
        // The test avoids taking a member's address through a null pointer; a null or empty array
        // reaches the mesh as null with count zero.
        mesh->SetUVs(0, values ? &values->x : nullptr, 2, count);
    }
}

void ICALL_Mesh_SetUVsInternal(KolviEngine::Mesh* self, sr::ArrayBase* values, int32_t uvSet, int32_t dimension,
                               int32_t count)
{
    // Checked before the arguments, so an unreadable mesh logs its refusal even when the dimension
    // is out of range.
    Mesh* mesh = AccessibleMesh(self, kUVRefusal);
    // An element has 2 to 4 floats. Other dimensions, or a negative set, end the call without a
    // message and leave the mesh as it was.
    if (!mesh || dimension < 2 || dimension > 4 || uvSet < 0)
        return;
    // The array's element type is not known here; its bytes are taken as floats and the dimension
    // says how many make one element.
    const float* floats = values ? static_cast<const float*>(values->Data()) : nullptr;
    // A count beyond the array's bytes is cut to what it holds, so nothing past it is read.
    const uint64_t available =
        values ? values->Length() * uint64_t(values->ElementClass().elementSize) / (uint64_t(dimension) * 4) : 0;
    // Four elements of 12 bytes hold 48 bytes. At dimension 3 that is 4 elements, so a count of 10
    // is cut to 4; at dimension 4 it is 3. A negative count becomes zero before the unsigned
    // comparison.
    const uint32_t taken = uint32_t(std::min<uint64_t>(uint64_t(std::max(count, 0)), available));
    mesh->SetUVs(uint32_t(uvSet), floats, uint32_t(dimension), taken);
}

sr::ArrayBase* ICALL_Mesh_ExtractListData(sr::Object* list)
{
    // Returns the list's own item array, not a copy. It may be longer than the list, which is why
    // SetUVsInternal takes the count separately.
    return ScriptListItems(list);
}

sr::Array<KolviEngine::Color32>* ICALL_Mesh_get_colors32(KolviEngine::Mesh* self)
{
    return ChannelArray<KolviEngine::Color32>(self, kColorsRefusal, kShaderChannelColor,
                                              [](const Mesh& mesh, KolviEngine::Color32* out) {
                                                  mesh.GetColors32(reinterpret_cast<ColorRGBA32*>(out));
                                              });
}

void ICALL_Mesh_SetColors32Internal(KolviEngine::Mesh* self, sr::Object* colors)
{
    SetChannelFromList<KolviEngine::Color32>(self, kColorsRefusal, colors,
                                             [](Mesh& mesh, const auto* values, uint32_t count) {
                                                 mesh.SetColors32(AsColorRGBA32(values), count);
                                             });
}

void ICALL_Mesh_SetInterfaceVerticesInternal(KolviEngine::Mesh* self, sr::Object* positions, sr::Object* colors,
                                             sr::Object* uv0, sr::Object* uv1, sr::Object* normals,
                                             sr::Object* tangents)
{
    // Resolved without AccessibleMesh, because one refusal for the whole call would hide which
    // channels were refused.
    Mesh& mesh = RequireEngineObject<Mesh>(self);
    if (!mesh.IsReadable())
    {
        // Each channel's own refusal, in the order the channels are set.
        ICALL_Mesh_SetVerticesInternal(self, positions);
        // With the mesh unreadable these calls only log. Together with the vertices there are six
        // errors, the uv text appearing twice.
        ICALL_Mesh_SetColors32Internal(self, colors);
        ICALL_Mesh_SetUVsInternal(self, ScriptListItems(uv0), 0, 2, ScriptListCount(uv0));
        ICALL_Mesh_SetUVsInternal(self, ScriptListItems(uv1), 1, 2, ScriptListCount(uv1));
        ICALL_Mesh_SetNormalsInternal(self, normals);
        ICALL_Mesh_SetTangentsInternal(self, tangents);
        return;
    }
    // The six lists are gathered first and passed in a single call, so the mesh sees all channels
    // together.
    const Mesh::InterfaceVertexArrays arrays = InterfaceVertexArraysOf(positions, colors, uv0, uv1, normals, tangents);
    mesh.SetInterfaceVertices(arrays);
}

void ICALL_Mesh_SetInterfaceGeometryInternal(KolviEngine::Mesh* self, sr::Object* positions, sr::Object* colors,
                                             sr::Object* uv0, sr::Object* uv1, sr::Object* normals, sr::Object* tangents,
                                             sr::Object* indices)
{
    Mesh& mesh = RequireEngineObject<Mesh>(self);
    if (!mesh.IsReadable())
    {
        // What the three calls do one after another, each refusal in its place.
        ICALL_Mesh_Clear(self, true);
        // Takes its own fallback in turn and logs six refusals; the triangles below add a seventh
        // with a different text.
        ICALL_Mesh_SetInterfaceVerticesInternal(self, positions, colors, uv0, uv1, normals, tangents);
        ICALL_Mesh_SetTrianglesInternal(self, indices, 0);
        return;
    }
    const Mesh::InterfaceVertexArrays arrays = InterfaceVertexArraysOf(positions, colors, uv0, uv1, normals, tangents);
    // Read in place as unsigned, as SetTrianglesInternal reads them.
    const auto [values, count] = ListElements<int32_t>(indices);
    // A null or empty index list arrives as a null pointer and zero. No sub-mesh is named here;
    // the fallback above uses number 0.
    mesh.SetInterfaceGeometry(arrays, reinterpret_cast<const uint32_t*>(values), count);
}

void ICALL_Mesh_RecalculateBounds(KolviEngine::Mesh* self)
{
    // The text names the method and not a channel, so the log tells which call was refused.
    if (Mesh* mesh = AccessibleMesh(self, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh->RecalculateBounds();
}

void ICALL_Mesh_RecalculateNormals(KolviEngine::Mesh* self)
{
    if (Mesh* mesh = AccessibleMesh(self, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh->RecalculateNormals();
}

void ICALL_Mesh_set_triangles(KolviEngine::Mesh* self, sr::Array<int32_t>* triangles)
{
    if (Mesh* mesh = AccessibleMesh(self, "Not allowed to access triangles on mesh '%s'"))
    {
        const auto [indices, count] = ArrayElements(triangles);
        // Assigning all triangles makes the mesh a single sub-mesh. The count is set before the
        // indices so that sub-mesh 0 exists to receive them.
        mesh->SetSubMeshCount(1, false);
        SetTrianglesOfSubMesh(*mesh, indices, count, 0);
    }
}

void ICALL_Mesh_SetTrianglesInternal(KolviEngine::Mesh* self, sr::Object* triangles, int32_t subMesh)
{
    if (Mesh* mesh = AccessibleMesh(self, "Not allowed to call SetTriangles() on mesh '%s'"))
    {
        // Only the given sub-mesh is written. Unlike set_triangles, this call does not set the
        // sub-mesh count.
        const auto [indices, count] = ListElements<int32_t>(triangles);
        SetTrianglesOfSubMesh(*mesh, indices, count, subMesh);
    }
}

sr::Array<int32_t>* ICALL_Mesh_GetIndices(KolviEngine::Mesh* self, int32_t subMesh)
{
    // Stays empty when the mesh refuses, so the script still receives a zero-length array and not
    // null.
    std::vector<uint32_t> indices;
    if (const Mesh* mesh = AccessibleMesh(self, "Not allowed to call GetIndices() on mesh '%s'"))
        mesh->GetIndices(indices, uint32_t(subMesh));
    sr::Ref<sr::Array<int32_t>> array = sr::Array<int32_t>::New(indices.size());
    // Each index changes from unsigned to signed, the type scripts use for triangles.
    std::copy(indices.begin(), indices.end(), array->begin());
    return sr::Autorelease(std::move(array));
}

KolviEngine::Mesh* ICALL_MeshFilter_get_sharedMesh(KolviEngine::MeshFilter* self)
{
    return static_cast<KolviEngine::Mesh*>(ToScriptObject(RequireEngineObject<MeshFilter>(self).GetSharedMesh()));
}

KolviEngine::Mesh* ICALL_MeshFilter_get_mesh(KolviEngine::MeshFilter* self)
{
    // Asks for the filter's instantiated mesh, where get_sharedMesh asks for the shared one, so
    // the two getters need not return the same object.
    return static_cast<KolviEngine::Mesh*>(ToScriptObject(RequireEngineObject<MeshFilter>(self).GetInstantiatedMesh()));
}

void ICALL_MeshFilter_set_mesh(KolviEngine::MeshFilter* self, KolviEngine::Mesh* mesh)
{
    // Assigning mesh sets the filter's shared mesh. A null mesh is passed on as null; only a null
    // or destroyed filter raises.
    RequireEngineObject<MeshFilter>(self).SetSharedMesh(EngineObjectOrNull<Mesh>(mesh));
}
