#pragma once
// A 3D chip of the roulette table and the pool that hands chips out. Every chip, wherever it
// sits or flies, is a pooled copy of one prefab: a body child with the chip id's mesh and a
// label child with a text mesh. A reused chip is set up again by `ChipPool::Spawn`. Main thread.
#include <cstdint>
#include "Host/ScriptRuntime/Core/RefContainers.h"

#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class BetChipStack;
class TableSeat;

class Chip final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Chip, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kBodyName = "Body";
    static constexpr const char* kLabelName = "Label";
    static constexpr float kSmallScale = 0.75f;

    // Records home and finds the label.
    void Awake();

    // A new id takes its value and the pool's mesh of that id; an id without a mesh logs.
    void SetKind(int32_t id);
    // The label's size follows the pool's label size.
    void SetSmall(bool isSmall);
    void HideBody(bool hide);
    void SetShown(bool show);
    bool IsLabelHidden();
    void HideLabel(bool hide);
    void SetLabelAmount(int64_t amount);
    void CopyPose(Chip* other);
    void SetHome(float x, float y, float z);
    void MoveFromStart(float duration);
    // Off its bet-area stack and un-parented; the pool takes it back only when it reports the
    // chip as spawned.
    void Despawn();

    sr::Ref<KolviEngine::Renderer> BodyRenderer();
    sr::Ref<KolviEngine::MeshFilter> BodyMesh();

    int32_t kind = 0;
    int64_t value = 0;
    KolviEngine::Vector3 home;
    bool shown = true;
    bool bodyHidden = false;
    bool small = false;
    KolviEngine::Vector3 start;
    KolviEngine::Vector3 target;
    sr::Ref<KolviEngine::TextMesh> label;
    sr::Ref<KolviEngine::Renderer> labelRenderer;
    // The seat the chip belongs to and the bet-area stack it lies on, when it does.
    sr::Ref<TableSeat> owner;
    sr::Ref<BetChipStack> stack;

    // The label child's text mesh and renderer, once.
    void FindLabel();

private:
    friend class sr::ClassBuilder<Chip>;
    sr::Ref<KolviEngine::Renderer> bodyRenderer;
    sr::Ref<KolviEngine::MeshFilter> meshFilter;
};

class ChipPool final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ChipPool, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabName = "RouletteChip";
    // Followed by the chip id.
    static constexpr const char* kIdPrefabPrefix = "RouletteChip";
    static constexpr float kLabelSize = 0.04f;

    // Loads the chip prefab and the five id prefabs from the game's bundle.
    void RegisterPrefabs();
    // The chip prefab and, per chip id, a prefab whose first child's filter holds the id's mesh;
    // an id prefab without that mesh is one line.
    void Register(KolviEngine::GameObject* chipPrefab, const sr::Map<int32_t, sr::Ref<KolviEngine::GameObject>>& idPrefabs);
    // Null and a line without a prefab or a pool.
    sr::Ref<Chip> Spawn(int32_t id, bool isSmall);

    static sr::Ref<class ChipColumn> CreateColumn(KolviEngine::Transform* parent);
    static sr::Ref<class ChipColumn> CreateColumnAt(float x, float y, float z);
    // (-90, 0, r), r a whole number in [-90, 89].
    static KolviEngine::Vector3 RandomTilt();

    sr::Ref<KolviEngine::Mesh> MeshOf(int32_t id) const;

    sr::Ref<KolviEngine::GameObject> prefab;
    float labelSize = kLabelSize;

private:
    friend class sr::ClassBuilder<ChipPool>;
    sr::Map<int32_t, sr::Ref<KolviEngine::Mesh>> meshes;
};
} // namespace Roulette
