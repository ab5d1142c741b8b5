/*
 * Runs a chip's look and its trip through the object pool. ChipPool collects one mesh per chip id,
 * and Spawn takes a copy from the pool, resets it and sets its kind, which looks up the value and
 * the mesh. While in use, a chip switches body, label and size through its own setters, and the
 * bet stack relies on the flags they keep. Despawn ends the trip: it leaves the stack first, then
 * drops its owner and goes back to the pool. Since objects are reused, whatever a chip can change
 * must be set again in Spawn.
 */
#include "Game/Games/Roulette/Chip.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Roulette/BetChipStack.h"
#include "Game/Games/Roulette/ChipColumn.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
KV_REFLECT(Chip, "Kolvi.Game.Roulette", "Chip", GameCore::kGameAssembly)
{
    KV_F(kind);
    KV_F(value);
    KV_F(shown);
    KV_F(bodyHidden);
    KV_F(small);
    KV_F(label);
    KV_F(labelRenderer);
    KV_F(owner);
    KV_F(stack);
    KV_F(bodyRenderer).Private();
    KV_F(meshFilter).Private();
    KV_M(Awake);
}

KV_REFLECT(ChipPool, "Kolvi.Game.Roulette", "ChipPool", GameCore::kGameAssembly)
{
    KV_F(prefab);
    KV_F(labelSize);
    b.Trace(&ChipPool::meshes);
}

namespace
{
sr::Ref<KolviEngine::Transform> ChildNamed(KolviEngine::Component* owner, const char* name)
{
    return owner->get_transform()->Find(sr::String::FromUtf8(name).Get());
}

sr::Ref<ChipPool> Pool()
{
    return GamePlatform::BehaviourSingleton<ChipPool>::get_Instance();
}
} // namespace

void Chip::Awake()
{
    home = get_transform()->get_position();
    FindLabel();
}

// Label users call this first, so they also work before Awake has run. Once the label is found the
// search is not repeated; while it is missing, each call looks again, and both fields may stay
// null.
void Chip::FindLabel()
{
    if (label)
        return;
    if (const sr::Ref<KolviEngine::Transform> child = ChildNamed(this, kLabelName))
    {
        label = child->GetComponent<KolviEngine::TextMesh>();
        labelRenderer = child->GetComponent<KolviEngine::Renderer>();
    }
}

// Cached after the first success; the result is null when the chip has no body child or that child
// has no renderer.
sr::Ref<KolviEngine::Renderer> Chip::BodyRenderer()
{
    if (!bodyRenderer)
        if (const sr::Ref<KolviEngine::Transform> body = ChildNamed(this, kBodyName))
            bodyRenderer = body->GetComponent<KolviEngine::Renderer>();
    return bodyRenderer;
}

sr::Ref<KolviEngine::MeshFilter> Chip::BodyMesh()
{
    if (!meshFilter)
        if (const sr::Ref<KolviEngine::Transform> body = ChildNamed(this, kBodyName))
            meshFilter = body->GetComponent<KolviEngine::MeshFilter>();
    return meshFilter;
}

// Setting the present kind again costs nothing, which suits reused chips. Id 0 gives a value of 0
// and has no mesh; for it, as for an id without a mesh, kind and value change but the previous
// mesh stays.
void Chip::SetKind(int32_t id)
{
    if (id == kind)
        return;
    kind = id;
    value = id == 0 ? 0 : RouletteTable::ChipValueOf(id);
    const sr::Ref<KolviEngine::Mesh> mesh = id == 0 ? nullptr : Pool()->MeshOf(id);
    const sr::Ref<KolviEngine::MeshFilter> filter = BodyMesh();
    if (!mesh || !filter)
    {
        GameCore::LogWithStack("[Chip] No mesh for chip id " + std::to_string(id) + ".");
        return;
    }
    filter->set_mesh(mesh.Get());
}

// Returns early when the flag already matches, so a scale changed elsewhere is not corrected by
// calling this with the same size.
void Chip::SetSmall(bool isSmall)
{
    if (isSmall == small)
        return;
    small = isSmall;
    FindLabel();
    // Asks whether the pool exists first and otherwise uses the constant, so a chip can be resized
    // without a pool.
    const float size = GamePlatform::BehaviourSingleton<ChipPool>::Exists() ? Pool()->labelSize : ChipPool::kLabelSize;
    const float scale = small ? kSmallScale : 1.0f;
    if (label)
        label->set_characterSize(size * scale);
    get_transform()->set_localScale({scale, scale, scale});
}

void Chip::HideBody(bool hide)
{
    bodyHidden = hide;
    if (const sr::Ref<KolviEngine::Renderer> body = BodyRenderer())
        body->set_enabled(!hide);
}

// Switches the whole object as well as the body. BetChipStack::RemoveChip reads the shown flag to
// decide which list holds the chip, so a stacked chip's flag must not change without moving it
// between lists.
void Chip::SetShown(bool show)
{
    if (show)
    {
        get_gameObject()->SetActive(true);
        HideBody(false);
    }
    else
    {
        HideBody(true);
        get_gameObject()->SetActive(false);
    }
    shown = show;
}

// A chip without a label renderer counts as hidden.
bool Chip::IsLabelHidden()
{
    FindLabel();
    return !labelRenderer || !labelRenderer->get_enabled();
}

void Chip::HideLabel(bool hide)
{
    FindLabel();
    // Enabled equal to hide means the present state is the opposite of the one wanted; only then
    // is the renderer touched.
    if (labelRenderer && labelRenderer->get_enabled() == hide)
        labelRenderer->set_enabled(!hide);
}

void Chip::SetLabelAmount(int64_t amount)
{
    FindLabel();
    if (label)
        label->set_text(sr::String::New(GamePlatform::PlatformUtil::FormatChipValue(amount, 100)).Get());
}

// Copies position and rotation in world space, so the two chips may have different parents. The
// size goes through SetSmall, which keeps the flag, the scale and the label size together.
void Chip::CopyPose(Chip* other)
{
    const sr::Ref<KolviEngine::Transform> from = other->get_transform();
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    own->set_position(from->get_position());
    own->set_eulerAngles(from->get_eulerAngles());
    SetSmall(other->small);
}

// Replaces the home position that Awake took from the object.
void Chip::SetHome(float x, float y, float z)
{
    home = KolviEngine::Vector3(x, y, z);
    get_transform()->set_position(home);
}

// Start and target must be set beforehand; the chip jumps to start at once and is tweened from
// there.
void Chip::MoveFromStart(float duration)
{
    get_transform()->set_position(start);
    Tweening::DOMove(get_transform().Get(), target, duration);
}

// The order matters: RemoveChip finds the side through the owner, so the owner is cleared only
// afterwards. A second call finds no stack link, and the IsSpawned test keeps a chip that is
// already back from being returned twice.
void Chip::Despawn()
{
    if (const sr::Ref<BetChipStack> on = stack)
        on->RemoveChip(this);
    owner = nullptr;
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    // Detached so that the chip no longer hangs under a stack's anchor. Without a pool host it
    // stays like this, detached and not returned.
    own->SetParent(nullptr);
    if (!GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Exists())
        return;
    const sr::Ref<GamePlatform::SpawnPool> pool =
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool();
    if (pool && pool->IsSpawned(own.Get()))
        pool->Despawn(own.Get());
}

void ChipPool::RegisterPrefabs()
{
    GameCore::ResourceLoader& loader = GameCore::ResourceLoader::get_Instance();
    sr::Map<int32_t, sr::Ref<KolviEngine::GameObject>> idPrefabs;
    for (const int32_t id : RouletteWheelOrder::ChipIds())
        idPrefabs[id] = loader.LoadPrefab(kIdPrefabPrefix + std::to_string(id), 0);
    Register(loader.LoadPrefab(kPrefabName, 0).Get(), idPrefabs);
}

// Replaces the earlier meshes altogether. Each id prefab must carry its mesh filter on its first
// child; an id without a mesh is logged and gets no entry, so MeshOf later returns null for it.
void ChipPool::Register(KolviEngine::GameObject* chipPrefab,
                        const sr::Map<int32_t, sr::Ref<KolviEngine::GameObject>>& idPrefabs)
{
    prefab = chipPrefab;
    meshes.clear();
    for (const auto& [id, idPrefab] : idPrefabs)
    {
        sr::Ref<KolviEngine::MeshFilter> filter;
        if (idPrefab && idPrefab->get_transform()->get_childCount() > 0)
            filter = idPrefab->get_transform()->GetChild(0)->GetComponent<KolviEngine::MeshFilter>();
        const sr::Ref<KolviEngine::Mesh> mesh = filter ? filter->get_sharedMesh() : nullptr;
        if (!mesh)
        {
            GameCore::Log("[ChipPool] No mesh for chip id " + std::to_string(id) + ".");
            continue;
        }
        meshes[id] = mesh;
    }
}

sr::Ref<KolviEngine::Mesh> ChipPool::MeshOf(int32_t id) const
{
    const auto found = meshes.find(id);
    return found == meshes.end() ? nullptr : found->second;
}

// Returns null without a prefab, a pool host or a copy from the pool, so callers have to check.
// The Chip component is added only when the copy has none, and a reused copy keeps the one it has.
sr::Ref<Chip> ChipPool::Spawn(int32_t id, bool isSmall)
{
    if (!prefab || !GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Exists())
    {
        GameCore::Log("[ChipPool] No chip prefab or pool to spawn from.");
        return nullptr;
    }
    const sr::Ref<KolviEngine::Transform> copy =
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool()->Spawn(
            prefab->get_transform().Get());
    if (!copy)
        return nullptr;
    GamePlatform::PlatformUtil::ResetLocalTransform(copy.Get());
    sr::Ref<Chip> chip = copy->GetComponent<Chip>();
    if (!chip)
        chip = copy->get_gameObject()->AddComponent<Chip>();
    chip->SetKind(id);
    // The copy's scale was just reset, so the size is applied whatever the chip was before.
    chip->small = !isSmall;
    chip->SetSmall(isSmall);
    chip->HideBody(false);
    // A reused chip may have been returned while hidden under a stack's top chip, so its object
    // and flag are switched on again.
    chip->SetShown(true);
    chip->FindLabel();
    if (chip->label)
        chip->label->set_characterSize(labelSize);
    return chip;
}

sr::Ref<ChipColumn> ChipPool::CreateColumn(KolviEngine::Transform* parent)
{
    return ChipColumn::Create(parent);
}

// The column is created without a parent, so the given coordinates are world coordinates.
sr::Ref<ChipColumn> ChipPool::CreateColumnAt(float x, float y, float z)
{
    sr::Ref<ChipColumn> column = ChipColumn::Create(nullptr);
    column->get_transform()->set_position(KolviEngine::Vector3(x, y, z));
    return column;
}

// Only the turn about z is random; the x angle is the same for every call.
KolviEngine::Vector3 ChipPool::RandomTilt()
{
    return KolviEngine::Vector3(-90.0f, 0.0f, float(KolviEngine::Random::Range(-90, 90)));
}
} // namespace Roulette
