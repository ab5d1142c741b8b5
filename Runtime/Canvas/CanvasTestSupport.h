#pragma once
// What the canvas tests share: a canvas game object, quads on canvas renderers hung from the
// canvas's lower-left corner (so canvas units are pixels) and one frame of the canvas hooks.
#include <initializer_list>
#include <string>

#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Meshes/Mesh.h"

namespace canvastest
{
inline Canvas& NewCanvas(int32_t renderMode, Transform* parent = nullptr)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Canvas", {"RectTransform", "Canvas"});
    if (parent)
        gameObject.QueryTransform()->SetParent(parent);
    Canvas& canvas = *gameObject.QueryComponent<Canvas>();
    canvas.SetRenderMode(renderMode);
    if (CanvasManager* manager = GetCanvasManager())
        manager->UpdateCanvasRectTransforms();
    return canvas;
}

// A quad mesh over the rectangle at depth z in one triangle list.
inline Mesh& NewQuadMesh(const Rectf& rect, float z = 0.0f)
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    const Vector3f positions[] = {{rect.x, rect.y, z},
                                  {rect.x, rect.y + rect.height, z},
                                  {rect.x + rect.width, rect.y + rect.height, z},
                                  {rect.x + rect.width, rect.y, z}};
    mesh.SetVertices(positions, 4);
    const float uvs[] = {0, 0, 0, 1, 1, 1, 1, 0};
    mesh.SetUVs(0, uvs, 2, 4);
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0);
    return mesh;
}

// The four corners of an image quad as the widget layer fills them: every interface channel, one
// colour per corner, laid out as whole UIVertex records.
struct ImageQuadVertices
{
    Vector3f positions[4];
    ColorRGBA32 colors[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                             ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)};
    Vector2f uv0[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    Vector2f uv1[4] = {};
    Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    Vector4f tangents[4] = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}};

    explicit ImageQuadVertices(const Rectf& rect)
        : positions{{rect.x, rect.y, 0},
                    {rect.x, rect.y + rect.height, 0},
                    {rect.x + rect.width, rect.y + rect.height, 0},
                    {rect.x + rect.width, rect.y, 0}}
    {
    }
};

inline Mesh& NewImageQuadMesh(const ImageQuadVertices& quad)
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    Mesh::InterfaceVertexArrays arrays;
    arrays.positions = {quad.positions, 4};
    arrays.colors = {quad.colors, 4};
    arrays.uv0 = {quad.uv0, 4};
    arrays.uv1 = {quad.uv1, 4};
    arrays.normals = {quad.normals, 4};
    arrays.tangents = {quad.tangents, 4};
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh.SetInterfaceGeometry(arrays, indices, 6);
    return mesh;
}

// A game object below the parent with a canvas renderer, its rect transform's origin on the
// parent rectangle's lower-left corner.
inline CanvasRenderer& NewRendererObject(Transform& parent, std::initializer_list<int32_t> extraClassIDs = {})
{
    Kolvi::GameObject& gameObject = CreateGameObject("Element", {"RectTransform", "CanvasRenderer"});
    for (const int32_t classID : extraClassIDs)
    {
        std::string error;
        ProduceAndAttachComponent(gameObject, classID, error);
    }
    auto& rect = static_cast<UI::RectTransform&>(*gameObject.QueryTransform());
    rect.SetParent(&parent);
    rect.SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect.SetAnchorMax(Vector2f(0.0f, 0.0f));
    rect.SetPivot(Vector2f(0.0f, 0.0f));
    rect.SetAnchoredPosition(Vector2f(0.0f, 0.0f));
    rect.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    return *gameObject.QueryComponent<CanvasRenderer>();
}

// A renderer below the parent drawing the mesh with one material and the texture.
inline CanvasRenderer& NewMeshRenderer(Transform& parent, Mesh& mesh, Material* material, Texture* texture)
{
    CanvasRenderer& renderer = NewRendererObject(parent);
    renderer.SetMesh(&mesh);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material, 0);
    renderer.SetTexture(texture);
    return renderer;
}

inline CanvasRenderer& NewQuad(Transform& parent, const Rectf& rect, const ColorRGBAf& color, Material* material,
                               Texture* texture, float z = 0.0f)
{
    CanvasRenderer& renderer = NewMeshRenderer(parent, NewQuadMesh(rect, z), material, texture);
    renderer.SetColor(color);
    return renderer;
}

inline Transform& TransformOfCanvas(Canvas& canvas)
{
    return *canvas.GetGameObject().QueryTransform();
}

// The hooks of one frame up to the batching.
inline void BatchFrame()
{
    CanvasManager& manager = *GetCanvasManager();
    manager.UpdateCanvasRectTransforms();
    manager.PlaceCameraCanvases();
    manager.WillRenderCanvases();
}
}  // namespace canvastest
