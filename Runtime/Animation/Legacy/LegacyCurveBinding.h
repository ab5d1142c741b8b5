#pragma once
// The legacy animation's curve binding: one key a distinct curve of all of a component's states
// (path, class, attribute, script), resolved by names into a target in the component's hierarchy
// (transform channels, the active flag, blend shape weights, material properties, type-tree
// fields, and lights through the property binding cache), and the write of one sampled float.
// Main thread only, no lock.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <sparsehash/dense_hash_set>

#include "Runtime/Animation/Binding/CurveTarget.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Object;
class Transform;
class TypeTree;

struct LegacyCurveKey
{
    const char* path = "";
    int32_t classID = -1;
    const char* attribute = "";
    // The script's instance identifier for script curves, else 0.
    int32_t script = 0;
    uint32_t hash = 0;
    int32_t targetIndex = 0;
};

// ELF hashes of both texts, combined with 4; never 0 or 1 (the set's empty and deleted keys).
uint32_t LegacyCurveHash(const char* path, const char* attribute);

struct LegacyCurveKeyHash
{
    size_t operator()(const LegacyCurveKey& key) const { return key.hash; }
};
struct LegacyCurveKeyEqual
{
    bool operator()(const LegacyCurveKey& a, const LegacyCurveKey& b) const;
};

class LegacyCurveKeySet : public google::dense_hash_set<LegacyCurveKey, LegacyCurveKeyHash, LegacyCurveKeyEqual>
{
public:
    // Empty, with room for 1024 keys.
    LegacyCurveKeySet();
};

// The key's target index: its own when an equal key is present, else the set's size before it
// went in.
int32_t InsertLegacyCurveKey(LegacyCurveKeySet& keys, LegacyCurveKey key);

enum LegacyCurveKind : uint32_t
{
    kLegacyUnbound = 0,
    kLegacyLocalPosition = 1,
    kLegacyLocalRotation = 2,
    kLegacyLocalScale = 3,
    kLegacyLocalEuler = 4,
    kLegacyFloatField = 5,
    kLegacyBoolField = 6,
    // Bits 4-31: the blend shape index.
    kLegacyBlendShape = 7,
    kLegacyActiveFlag = 8,
    kLegacyBindingCache = 9,
    kLegacyMaterialField = 10,
    kLegacySpriteField = 11,
    // Bits 4-27 the shader property identifier; 13 and 14 bits 28-31 the component.
    kLegacyMaterialFloat = 12,
    kLegacyMaterialColorComponent = 13,
    kLegacyMaterialScaleOffsetComponent = 14,
};

inline constexpr uint32_t LegacyKindOf(uint32_t kind)
{
    return kind & 0xF;
}

struct LegacyCurveTarget
{
    // 0 when unbound.
    int32_t targetInstance = 0;
    // The value's address, or the material slot number for the material kinds.
    uintptr_t value = 0;
    uint32_t kind = kLegacyUnbound;
    // The component's: which of its active states have a curve here.
    uint32_t activeStateMask = 0;
    Object* targetObject = nullptr;
    // Only for kind 9.
    CurveTarget cacheTarget;
};

// One generated type tree a class, made on first need and kept for the run; script behaviours'
// trees depend on their script and are never kept.
class LegacyTypeTreeCache
{
public:
    LegacyTypeTreeCache() = default;
    ~LegacyTypeTreeCache();
    LegacyTypeTreeCache(const LegacyTypeTreeCache&) = delete;
    LegacyTypeTreeCache& operator=(const LegacyTypeTreeCache&) = delete;

    const TypeTree* Find(int32_t classID) const;
    // Takes the tree.
    const TypeTree& Store(int32_t classID, TypeTree* tree);
    int32_t GetTreeCount() const { return int32_t(m_Trees.size()); }

private:
    std::unordered_map<int32_t, TypeTree*> m_Trees;
};

// The process-wide cache, made by the Animation class start and freed at its end.
LegacyTypeTreeCache* GetLegacyTypeTreeCache();
void CreateLegacyTypeTreeCache();
void DestroyLegacyTypeTreeCache();

// Sizes targets to the keys and fills them; refills the topmost animated transforms and the
// mask of transform channels (1 position, 2 rotation, 8 scale) the keys animate.
void BindLegacyCurves(LegacyTypeTreeCache& cache, const LegacyCurveKeySet& keys, Transform& root,
                      dynamic_array<LegacyCurveTarget>& targets, std::vector<Transform*>& animatedTransforms,
                      uint32_t& transformChangeMask);
// One property of one object; a kind already 9 (bound through the cache) stays.
bool BindLegacyProperty(LegacyTypeTreeCache& cache, int32_t classID, Object& object, const char* attribute,
                        uintptr_t& value, uint32_t& kind);
// Lights: through the property binding cache, on the transform the key's path found.
bool BindLegacyCurveThroughCache(const LegacyCurveKey& key, Transform& transform, CurveTarget& cacheTarget,
                                 Object*& targetObject, uint32_t& kind);
// Writes one sampled value into a target of kind 5 or more; true when it wrote. Transform kinds
// are the component's own to write; object-reference fields take no float.
bool ApplyLegacyFloatValue(LegacyCurveTarget& target, float value);
