#pragma once
// The draw records of a canvas: one element per canvas renderer (two with a pop instruction), the
// renderer's link to its element, and the canvas's list of both in hierarchy order. The canvas owns
// the list; the renderers' handles point into it. Main thread only, except that the batching jobs
// read the element array between the scheduling and the canvas's job fence.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Meshes/Mesh.h"

constexpr int32_t kMaxCanvasElementDraws = 8;

// What an element hands on to each of its draw entries as it is.
struct CanvasDrawState
{
    int32_t textureID = 0;
    // Texel size x and y, data width and height.
    float textureSampling[4] = {};
    // Vertices of the mesh to the top canvas's local space.
    Matrix4x4f matrix = Matrix4x4f::identity;
    // (min x, min y, -max x, -max y) and (max x, max y, -min x, -min y) of the canvas bounds.
    float rectanglePair[8] = {};
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    float inheritedAlpha = 1.0f;
    // x, y, width, height.
    float clipRect[4] = {};
    bool alphaTexture = false;
    bool clipping = false;
    bool nestedCanvasMarker = false;
    bool flat = true;
};

// What the batching reads of every element comes first, so that it spans few cache lines.
struct CanvasElement : CanvasDrawState
{
    int32_t drawCount = 0;
    bool cull = false;
    // A bit per draw slot whose sub-mesh lies inside the mesh data and indexes only its own
    // vertices, worked out whenever the mesh data or the sub-meshes are copied in.
    uint8_t subMeshesInRange = 0;
    // One reference held by the element.
    SharedMeshData* meshData = nullptr;
    MinMaxAABB canvasBounds;
    int32_t materialIDs[kMaxCanvasElementDraws] = {};
    SubMesh subMeshes[kMaxCanvasElementDraws] = {};
    int32_t elementIndex = 0;
    MinMaxAABB localBounds;
};

class CanvasElementList;

// Detached while list is null.
struct CanvasElementHandle
{
    CanvasElementList* list = nullptr;
    int32_t elementIndex = -1;
    int32_t listIndex = -1;
    int32_t absoluteDepth = -1;

    bool IsAttached() const { return list != nullptr; }
};

class CanvasElementList
{
public:
    enum Flags : uint16_t
    {
        kRebuildBatches = 2,
        kReorderElements = 4,
        kReorderAndRebuild = kRebuildBatches | kReorderElements,
    };

    CanvasElementList() = default;
    ~CanvasElementList() { DetachAll(); }
    CanvasElementList(const CanvasElementList&) = delete;
    CanvasElementList& operator=(const CanvasElementList&) = delete;

    // Appends a zeroed element and links the handle to it.
    CanvasElement& Attach(CanvasElementHandle& handle);
    // Releases the element's mesh reference, clears the handle's slot and the handle; the element
    // stays in the array until the next re-ordering. Marks the list for re-ordering and rebuilding.
    void Detach(CanvasElementHandle& handle);
    // Every handle detached, every element's reference released, counts and totals 0.
    void DetachAll();
    void ReleaseStorage();

    CanvasElement& ElementOf(const CanvasElementHandle& handle) { return elements[size_t(handle.elementIndex)]; }
    // Every mark changes the elements' content as the batching sees it.
    void Mark(uint16_t bits)
    {
        flags = uint16_t(flags | bits);
        NoteContentChanged();
    }
    bool IsMarked(uint16_t bits) const { return (flags & bits) != 0; }
    // The element's colour or its place, and nothing else of it, was changed: marks a rebuild that
    // may rewrite only the redrawn elements' vertices.
    void NoteRedrawn(int32_t elementIndex);
    // Something of the elements other than a colour or a place changed (or a mesh record they
    // read was refilled): the next rebuild is a whole one.
    void NoteContentChanged() { ++contentVersion; }

    Matrix4x4f rootMatrix = Matrix4x4f::identity;
    std::vector<CanvasElementHandle*> handles;
    std::vector<CanvasElement> elements;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    uint16_t flags = 0;
    // Moves on with every change of the elements but a redrawing.
    uint32_t contentVersion = 0;
    // The elements recoloured or moved since the last batching (none twice in a row; at most as
    // many as there are elements, past that the content version moves on instead). The batching
    // empties it.
    std::vector<int32_t> redrawn;
};

// Element bounds through the matrix: the box of the eight transformed corners, the rectangle pair
// and the flat flag (both z extremes within 0.001 of 0). An empty box stays empty.
void SetCanvasBounds(CanvasElement& element);
