// The script side of mesh filters and renderers: wrappers of their calls, colours by the address
// of a copy.
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

// Reading this property may create a mesh: the filter makes its own copy of the shared one on the
// first read. Code that only wants to look at the mesh should go through get_sharedMesh.
sr::Ref<Mesh> MeshFilter::get_mesh()
{
    return Calls::MeshFilter_get_mesh(this);
}

void MeshFilter::set_mesh(Mesh* mesh)
{
    Calls::MeshFilter_set_mesh(this, mesh);
}

sr::Ref<Mesh> MeshFilter::get_sharedMesh()
{
    return Calls::MeshFilter_get_sharedMesh(this);
}

bool Renderer::get_enabled()
{
    return Calls::Renderer_get_enabled(this);
}

void Renderer::set_enabled(bool enabled)
{
    Calls::Renderer_set_enabled(this, enabled);
}

// As with the mesh, the first read gives this renderer its own copy of the shared material;
// get_sharedMaterial reads without that copy.
sr::Ref<Material> Renderer::get_material()
{
    return Calls::Renderer_get_material(this);
}

void Renderer::set_material(Material* material)
{
    Calls::Renderer_set_material(this, material);
}

sr::Ref<Material> Renderer::get_sharedMaterial()
{
    return Calls::Renderer_get_sharedMaterial(this);
}

sr::Ref<sr::Array<sr::Ref<Material>>> Renderer::get_materials()
{
    return Calls::Renderer_get_materials(this);
}

void Renderer::set_materials(sr::Array<sr::Ref<Material>>* materials)
{
    // The array goes on unchecked, so the error for a null array is raised beyond this wrapper,
    // not in it.
    Calls::Renderer_set_materials(this, materials);
}

sr::Ref<sr::Array<sr::Ref<Material>>> Renderer::get_sharedMaterials()
{
    return Calls::Renderer_get_sharedMaterials(this);
}

void Renderer::set_sharedMaterials(sr::Array<sr::Ref<Material>>* materials)
{
    Calls::Renderer_set_sharedMaterials(this, materials);
}

int32_t Renderer::get_sortingLayerID()
{
    return Calls::Renderer_get_sortingLayerID(this);
}

int32_t Renderer::get_sortingOrder()
{
    return Calls::Renderer_get_sortingOrder(this);
}

void Renderer::set_sortingOrder(int32_t order)
{
    Calls::Renderer_set_sortingOrder(this, order);
}

void SkinnedMeshRenderer::BakeMesh(Mesh* mesh)
{
    Calls::SkinnedMeshRenderer_BakeMesh(this, mesh);
}

void LineRenderer::SetColors(const Color& start, const Color& end)
{
    // The internal call takes pointers to non-const colours, while the parameters are const
    // references. The copies provide writable addresses and keep the caller's colours untouched,
    // but those addresses are valid only until this method returns.
    Color startCopy = start, endCopy = end;
    Calls::LineRenderer_INTERNAL_CALL_SetColors(this, &startCopy, &endCopy);
}

float TrailRenderer::get_time()
{
    return Calls::TrailRenderer_get_time(this);
}

void TrailRenderer::set_time(float seconds)
{
    Calls::TrailRenderer_set_time(this, seconds);
}

float TrailRenderer::get_startWidth()
{
    return Calls::TrailRenderer_get_startWidth(this);
}

void TrailRenderer::set_startWidth(float width)
{
    Calls::TrailRenderer_set_startWidth(this, width);
}

float TrailRenderer::get_endWidth()
{
    return Calls::TrailRenderer_get_endWidth(this);
}

void TrailRenderer::set_endWidth(float width)
{
    Calls::TrailRenderer_set_endWidth(this, width);
}

sr::Ref<Sprite> SpriteRenderer::get_sprite()
{
    // The sprite comes back as the return value of the call, so no local result slot is needed
    // here.
    return Calls::SpriteRenderer_GetSprite_INTERNAL(this);
}

void SpriteRenderer::set_color(const Color& color)
{
    // One colour, handed over in the same way as the two of LineRenderer::SetColors.
    Color copy = color;
    Calls::SpriteRenderer_INTERNAL_set_color(this, &copy);
}

} // namespace KolviEngine
