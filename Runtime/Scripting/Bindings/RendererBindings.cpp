// The engine side of KolviEngine.Renderer, SkinnedMeshRenderer, LineRenderer and TrailRenderer:
// materials by reference (a renderer's own copies made on reading the non-shared forms), the
// sorting order as a signed 16-bit value, and the plain trail and line values.
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Scripting/Bindings/BindingRoutines.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Shaders/Material.h"

namespace
{
using MaterialArray = sr::Array<sr::Ref<KolviEngine::Material>>;

// Null is a valid input and comes back as null: an empty slot or a destroyed material reaches
// scripts that way.
KolviEngine::Material* MaterialTwin(Material* material)
{
    return static_cast<KolviEngine::Material*>(ToScriptObject(material));
}

// One element per material slot, each the material the slot gives.
template <class MaterialOfSlot>
MaterialArray* MaterialsArray(KolviEngine::Renderer* self, MaterialOfSlot materialOfSlot)
{
    Renderer& renderer = RequireEngineObject<Renderer>(self);
    // The array is sized by the slots present, so with none the loop never runs. Reading all
    // materials then makes no default copy, unlike reading the single one.
    sr::Ref<MaterialArray> array = MaterialArray::New(uintptr_t(renderer.GetMaterialCount()));
    for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        (*array)[slot] = MaterialTwin(materialOfSlot(renderer, slot));
    // The pool takes over the local reference, so the raw pointer stays valid after this function
    // returns. A caller that needs the array beyond the pool's life has to hold its own reference.
    return sr::Autorelease(std::move(array));
}

// Both setters end here. Self and the array are checked before the first write, so a call that
// raises leaves the renderer's slots as they were.
void SetMaterials(KolviEngine::Renderer* self, MaterialArray* materials)
{
    Renderer& renderer = RequireEngineObject<Renderer>(self);
    if (!materials)
        RaiseNullReferenceException("%s", "material array is null");
    // The slot count follows the array in both directions: two materials given to a renderer with
    // three slots leave two.
    renderer.SetMaterialCount(materials->Count());
    // A null element doesn't raise; it leaves its slot holding no material.
    for (int32_t slot = 0; slot < materials->Count(); ++slot)
        renderer.SetMaterialPPtr(slot, PPtr<Material>(EngineObjectOrNull<Material>((*materials)[slot].Get())));
}
} // namespace

bool ICALL_Renderer_get_enabled(KolviEngine::Renderer* self)
{
    return RequireEngineObject<Renderer>(self).GetEnabled();
}

void ICALL_Renderer_set_enabled(KolviEngine::Renderer* self, bool enabled)
{
    RequireEngineObject<Renderer>(self).SetEnabled(enabled);
}

// This read can change the renderer. The first one puts a copy owned by the renderer into slot 0,
// and later ones return that copy. A renderer without slots gains one, holding a copy of the
// default material.
KolviEngine::Material* ICALL_Renderer_get_material(KolviEngine::Renderer* self)
{
    return MaterialTwin(RequireEngineObject<Renderer>(self).GetInstantiatedMaterial(0));
}

void ICALL_Renderer_set_material(KolviEngine::Renderer* self, KolviEngine::Material* material)
{
    Renderer& renderer = RequireEngineObject<Renderer>(self);
    // Room is made only when there is no slot at all; with three slots, the count stays at three
    // and slots 1 and 2 keep their materials.
    if (renderer.GetMaterialCount() == 0)
        renderer.SetMaterialCount(1);
    // A null material is stored as an empty reference, which clears the slot without removing it.
    renderer.SetMaterialPPtr(0, PPtr<Material>(EngineObjectOrNull<Material>(material)));
}

// Returns what the slot refers to without making a copy, so changes made through the result reach
// every other user of that material.
KolviEngine::Material* ICALL_Renderer_get_sharedMaterial(KolviEngine::Renderer* self)
{
    return MaterialTwin(RequireEngineObject<Renderer>(self).GetMaterial(0).Dereference());
}

// Makes the renderer's own copy for each slot that doesn't have one yet; a slot already copied
// gives the same material again.
MaterialArray* ICALL_Renderer_get_materials(KolviEngine::Renderer* self)
{
    return MaterialsArray(self, [](Renderer& renderer, int32_t slot) { return renderer.GetInstantiatedMaterial(slot); });
}

// Stores the given materials themselves. The shared and non-shared forms differ only when read, so
// no copies are made here.
void ICALL_Renderer_set_materials(KolviEngine::Renderer* self, MaterialArray* materials)
{
    SetMaterials(self, materials);
}

MaterialArray* ICALL_Renderer_get_sharedMaterials(KolviEngine::Renderer* self)
{
    // A slot whose material has been destroyed gives a null element, so the array's length still
    // matches the slot count.
    return MaterialsArray(self,
                          [](Renderer& renderer, int32_t slot) { return renderer.GetMaterial(slot).Dereference(); });
}

void ICALL_Renderer_set_sharedMaterials(KolviEngine::Renderer* self, MaterialArray* materials)
{
    SetMaterials(self, materials);
}

int32_t ICALL_Renderer_get_sortingLayerID(KolviEngine::Renderer* self)
{
    return RequireEngineObject<Renderer>(self).GetSortingLayerID();
}

int32_t ICALL_Renderer_get_sortingOrder(KolviEngine::Renderer* self)
{
    return RequireEngineObject<Renderer>(self).GetSortingOrder();
}

void ICALL_Renderer_set_sortingOrder(KolviEngine::Renderer* self, int32_t order)
{
    // The cast keeps the low 16 bits: 40000 becomes 40000 - 65536 = -25536, and 65537 becomes 1.
    // The getter returns the stored value, not the one passed in.
    RequireEngineObject<Renderer>(self).SetSortingOrder(int16_t(order));
}

// Both arguments must have engine objects, self being checked first; the mesh is the output and is
// written in place.
void ICALL_SkinnedMeshRenderer_BakeMesh(KolviEngine::SkinnedMeshRenderer* self, KolviEngine::Mesh* mesh)
{
    SkinnedMeshRenderer& renderer = RequireEngineObject<SkinnedMeshRenderer>(self);
    renderer.BakeMesh(RequireEngineObject<Mesh>(mesh));
}

void ICALL_LineRenderer_INTERNAL_CALL_SetColors(KolviEngine::LineRenderer* self, KolviEngine::Color* start,
                                                KolviEngine::Color* end)
{
    // Float channels become bytes on the way in and are clamped to 0..1 first, so a channel of 2
    // is stored as 255. Values above 1 are lost here.
    RequireEngineObject<LineRenderer>(self).SetColors(ToColor32(ColorRGBAf(start->r, start->g, start->b, start->a)),
                                                      ToColor32(ColorRGBAf(end->r, end->g, end->b, end->a)));
}

// The trail calls pass their floats on with no range check at this level; an end width of -1 reads
// back as -1.
float ICALL_TrailRenderer_get_time(KolviEngine::TrailRenderer* self)
{
    return RequireEngineObject<TrailRenderer>(self).GetTime();
}

void ICALL_TrailRenderer_set_time(KolviEngine::TrailRenderer* self, float seconds)
{
    RequireEngineObject<TrailRenderer>(self).SetTime(seconds);
}

float ICALL_TrailRenderer_get_startWidth(KolviEngine::TrailRenderer* self)
{
    return RequireEngineObject<TrailRenderer>(self).GetStartWidth();
}

void ICALL_TrailRenderer_set_startWidth(KolviEngine::TrailRenderer* self, float width)
{
    RequireEngineObject<TrailRenderer>(self).SetStartWidth(width);
}

float ICALL_TrailRenderer_get_endWidth(KolviEngine::TrailRenderer* self)
{
    return RequireEngineObject<TrailRenderer>(self).GetEndWidth();
}

void ICALL_TrailRenderer_set_endWidth(KolviEngine::TrailRenderer* self, float width)
{
    RequireEngineObject<TrailRenderer>(self).SetEndWidth(width);
}
