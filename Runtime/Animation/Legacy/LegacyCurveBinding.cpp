/*
 * Turns legacy curve keys into places that can be written, and writes float values there.
 * InsertLegacyCurveKey numbers the distinct keys; BindLegacyCurves resolves each against a root
 * transform and fills the target with that number: an address, index or object plus a packed kind.
 * ApplyLegacyFloatValue later reads the kind to choose the write. Fields without a case of their
 * own are found through type trees, which LegacyTypeTreeCache keeps per class. Targets hold raw
 * pointers into live objects, so they must be bound again before use once those objects are gone.
 */
#include "Runtime/Animation/Legacy/LegacyCurveBinding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/Binding/AnimatableFieldTable.h"
#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Animation/Binding/ScriptFieldAccess.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace
{
// The set's two reserved keys own these hashes.
constexpr uint32_t kEmptyKeyHash = 0;
constexpr uint32_t kDeletedKeyHash = 1;
// Material property identifiers live in 24 bits of the kind.
constexpr int32_t kMaxMaterialPropertyID = (1 << 24) - 1;

// Null until CreateLegacyTypeTreeCache runs and again after DestroyLegacyTypeTreeCache.
LegacyTypeTreeCache* g_TypeTreeCache = nullptr;

// Shifts in four bits per character and keeps the result below 2^28. "ab" gives 0x61, then 0x610 +
// 0x62 = 0x672.
uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (; *text; ++text)
    {
        // The cast to signed char makes bytes above 127 hash alike on platforms where plain char
        // is unsigned.
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(*text)));
        // The top four bits are folded into bits 4 to 7 and then cleared, so the next shift pushes
        // nothing out of the word.
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

LegacyCurveKey ReservedKey(uint32_t hash)
{
    LegacyCurveKey key;
    key.hash = hash;
    return key;
}

// Picks the object a key's attribute belongs to, or null, which leaves the target unbound.
Object* FindKeyObject(const LegacyCurveKey& key, Transform& transform)
{
    Kolvi::GameObject& gameObject = transform.GetGameObject();
    switch (key.classID)
    {
        // Material curves resolve to the renderer, because ApplyLegacyFloatValue casts the target
        // object to Renderer and reaches the material through its slot.
        case kClassID_Material: return gameObject.QueryComponentDerivedFrom(kClassID_Renderer);
        case kClassID_GameObject: return &gameObject;
        case kClassID_UserBehaviour:
        {
            // A script key needs both the access object and a script identifier; without either
            // there is no behaviour to look for.
            IScriptFieldAccess* access = GetScriptFieldAccess();
            return access && key.script != 0 ? access->FindBehaviourWithScript(gameObject, PPtr<Object>(key.script))
                                             : nullptr;
        }
        default: return gameObject.QueryComponentDerivedFrom(key.classID);
    }
}

// m_LocalRotation and m_LocalEuler both end at the last return, as both write the rotation.
uint32_t TransformChannelMask(const char* attribute)
{
    if (std::strcmp(attribute, "m_LocalPosition") == 0)
        return kPositionChanged;
    if (std::strcmp(attribute, "m_LocalScale") == 0)
        return kScaleChanged;
    return kRotationChanged;
}

// Stops descending at the first marked transform, so marked descendants are left out: with A and
// A/B marked, only A is added. The marked list has to be sorted for the binary search.
void CollectTopmostMarked(Transform& transform, const std::vector<Transform*>& marked, std::vector<Transform*>& out)
{
    if (std::binary_search(marked.begin(), marked.end(), &transform))
    {
        out.push_back(&transform);
        return;
    }
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
        CollectTopmostMarked(transform.GetChild(i), marked, out);
}

// [N].NAME, NAME or NAME.suffix: slot, property and component into the kind.
bool BindMaterialAttribute(const char* attribute, uintptr_t& value, uint32_t& kind)
{
    // Reset first, so that each early return of false leaves an unbound kind behind.
    value = 0;
    kind = kLegacyUnbound;
    int32_t slot = 0;
    const char* name = attribute;
    if (*name == '[')
    {
        // "[2]._Color.g" gives slot 2 and leaves "_Color.g" as the name. Without a bracket the
        // slot stays 0.
        slot = int32_t(std::strtol(name + 1, nullptr, 10));
        const char* dot = std::strchr(name, '.');
        if (!dot)
            return false;
        name = dot + 1;
    }
    const char* dot = std::strchr(name, '.');
    std::string propertyName;
    uint32_t materialKind = kLegacyMaterialFloat;
    uint32_t component = 0;
    if (!dot)
        propertyName = name;
    else
    {
        propertyName.assign(name, size_t(dot - name));
        const char* suffix = dot + 1;
        const size_t textLength = std::strlen(attribute);
        // Scale and offset suffixes take their axis from the attribute's final character, so
        // "_MainTex.offset.y" becomes component 3: scale uses 0 and 1, offset 2 and 3.
        const char last = textLength ? attribute[textLength - 1] : '\0';
        materialKind = kLegacyMaterialColorComponent;
        switch (*suffix)
        {
            case 'r':
                if (suffix[1] != '\0')
                    return false;
                component = 0;
                break;
            case 'g': component = 1; break;
            case 'b': component = 2; break;
            case 'a': component = 3; break;
            case 'x': component = 0; break;
            case 'y': component = 1; break;
            case 'z': component = 2; break;
            case 'w': component = 3; break;
            case 's':
                materialKind = kLegacyMaterialScaleOffsetComponent;
                component = last == 'x' ? 0 : 1;
                break;
            case 'o':
                materialKind = kLegacyMaterialScaleOffsetComponent;
                component = last == 'x' ? 2 : 3;
                break;
            default: return false;
        }
    }
    // Built-in names carry their table in the identifier's top bits and do not fit the kind: such
    // a curve stays unbound rather than writing another property.
    const int32_t property = PropertyNameToId(propertyName.c_str());
    if (property < 0 || property > kMaxMaterialPropertyID)
        return false;
    // The kind sits in the low four bits, the property in bits 4 to 27 and the component above
    // them. Property 5 with component 2 adds 0x20000050 to the material kind;
    // ApplyLegacyFloatValue takes it apart again.
    kind = materialKind | (uint32_t(property) << 4) | (component << 28);
    // For material kinds the value is the slot number and not an address.
    value = uintptr_t(uint32_t(slot));
    return true;
}

// Finds a field by its path in the class's type tree and turns its byte offset into an address in
// this object. Float, bool, material and sprite reference fields bind; other types return false.
bool BindTypeTreeField(LegacyTypeTreeCache& cache, int32_t classID, Object& object, const char* attribute,
                       uintptr_t& value, uint32_t& kind)
{
    kind = kLegacyUnbound;
    value = 0;
    TypeTree scriptTree(kMemTypeTree);
    // Script behaviours share one class ID although their fields differ, so their tree is made for
    // this object alone and is never cached.
    const TypeTree* tree = classID == kClassID_UserBehaviour ? nullptr : cache.Find(classID);
    if (!tree)
    {
        if (classID == kClassID_UserBehaviour)
        {
            GenerateTypeTree(object, scriptTree, 0);
            tree = &scriptTree;
        }
        else
        {
            TypeTree* generated = KV_NEW(TypeTree, kMemTypeTree, kMemTypeTree);
            GenerateTypeTree(object, *generated, 0);
            // The cache takes ownership of the generated tree, and later curves of the class reuse
            // it.
            tree = &cache.Store(classID, generated);
        }
    }
    const TypeTreeCursor node = tree->Root().FindChildByPath(attribute);
    if (node.IsNull())
        return false;
    const int32_t offset = node.GetByteOffset();
    // Has to come before the top-bit test below, because -1 also has that bit set and would pass
    // for a script field.
    if (offset == -1)
        return false;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        kind = kLegacyFloatField;
    else if (std::strcmp(type, "bool") == 0 ||
             (std::strcmp(type, "UInt8") == 0 && (node.GetNode().m_MetaFlag & kByteAsBoolFieldFlag)))
        kind = kLegacyBoolField;
    else if (std::strcmp(type, "PPtr<Material>") == 0)
        kind = kLegacyMaterialField;
    else if (std::strcmp(type, "PPtr<Sprite>") == 0)
        kind = kLegacySpriteField;
    else
        return false;

    const uint32_t rawOffset = uint32_t(offset);
    // The top bit marks an offset counted from the script object and the other 31 bits are the
    // distance: 0x80000010 is 16 bytes past owner.object.
    if (rawOffset & 0x80000000u)
    {
        // A script object's field: from that object's start.
        IScriptFieldAccess* access = GetScriptFieldAccess();
        const ScriptFieldOwner owner =
            access ? access->GetScriptFieldOwner(static_cast<Kolvi::Component&>(object)) : ScriptFieldOwner();
        if (!owner.object)
        {
            // The kind was already set from the field's type, so it is taken back when there is no
            // script object to point into.
            kind = kLegacyUnbound;
            return false;
        }
        value = reinterpret_cast<uintptr_t>(owner.object) + (rawOffset & 0x7FFFFFFFu);
    }
    else
        value = reinterpret_cast<uintptr_t>(&object) + rawOffset;
    return true;
}
} // namespace

// Combines path and attribute only; keys that differ just in class or script share a hash and are
// told apart by the equality. Results 0 and 1 become 2, since the set reserves them.
uint32_t LegacyCurveHash(const char* path, const char* attribute)
{
    const uint32_t hash = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    return hash == kEmptyKeyHash || hash == kDeletedKeyHash ? 2u : hash;
}

// Compares the integers first and the strings last, by text, so equal paths held by different
// clips match. The target index takes no part, which lets a duplicate find the first entry.
bool LegacyCurveKeyEqual::operator()(const LegacyCurveKey& a, const LegacyCurveKey& b) const
{
    return a.hash == b.hash && a.classID == b.classID && a.script == b.script && std::strcmp(a.path, b.path) == 0 &&
           std::strcmp(a.attribute, b.attribute) == 0;
}

// A dense hash set needs its empty key before the first insert and its deleted key before any
// erase. The early resize spares small sets from rehashing as they grow.
LegacyCurveKeySet::LegacyCurveKeySet()
{
    set_empty_key(ReservedKey(kEmptyKeyHash));
    set_deleted_key(ReservedKey(kDeletedKeyHash));
    resize(1024);
}

// Returns the key's number, new or existing. The third distinct key gets 2, and inserting it again
// returns 2 without growing the set. Without erases the numbers run from 0 to size - 1, which
// BindLegacyCurves needs to index its targets.
int32_t InsertLegacyCurveKey(LegacyCurveKeySet& keys, LegacyCurveKey key)
{
    key.targetIndex = int32_t(keys.size());
    return keys.insert(key).first->targetIndex;
}

// The cache owns its trees and frees them here.
LegacyTypeTreeCache::~LegacyTypeTreeCache()
{
    for (auto& entry : m_Trees)
        KV_DELETE(entry.second, kMemTypeTree);
}

const TypeTree* LegacyTypeTreeCache::Find(int32_t classID) const
{
    const auto found = m_Trees.find(classID);
    return found == m_Trees.end() ? nullptr : found->second;
}

// Takes ownership of the tree. Storing a second tree for a class deletes the first, so references
// to the earlier one end with this call.
const TypeTree& LegacyTypeTreeCache::Store(int32_t classID, TypeTree* tree)
{
    TypeTree*& slot = m_Trees[classID];
    if (slot)
        KV_DELETE(slot, kMemTypeTree);
    slot = tree;
    return *tree;
}

LegacyTypeTreeCache* GetLegacyTypeTreeCache()
{
    return g_TypeTreeCache;
}

// Calling it again keeps the existing cache and its trees.
void CreateLegacyTypeTreeCache()
{
    if (!g_TypeTreeCache)
        g_TypeTreeCache = KV_NEW(LegacyTypeTreeCache, kMemAnimation);
}

void DestroyLegacyTypeTreeCache()
{
    KV_DELETE(g_TypeTreeCache, kMemAnimation);
    // Clearing the pointer lets a later create call build a new cache.
    g_TypeTreeCache = nullptr;
}

// Resolves a key through the shared property binding cache. On success the kind is
// kLegacyBindingCache and later writes go through cacheTarget, not through an address.
bool BindLegacyCurveThroughCache(const LegacyCurveKey& key, Transform& transform, CurveTarget& cacheTarget,
                                 Object*& targetObject, uint32_t& kind)
{
    PropertyBindingCache* cache = GetPropertyBindingCache();
    if (!cache)
        return false;
    GenericBinding binding;
    cache->CreateGenericBinding(key.path, key.classID, key.script, key.attribute, false, binding);
    if (cache->BindFloatCurve(binding, transform, cacheTarget) == kUnboundValueClass)
        return false;
    targetObject = cacheTarget.bound.targetObject;
    kind = kLegacyBindingCache;
    return targetObject != nullptr;
}

// Handles the attributes that need their own kind of write and leaves the rest to the type tree.
// The kind is read before it is written, so the caller has to initialize it.
bool BindLegacyProperty(LegacyTypeTreeCache& cache, int32_t classID, Object& object, const char* attribute,
                        uintptr_t& value, uint32_t& kind)
{
    // BindLegacyCurveThroughCache has already done the binding, so there is no address to look up.
    if (LegacyKindOf(kind) == kLegacyBindingCache)
        return true;
    switch (classID)
    {
        case kClassID_GameObject:
            if (std::strcmp(attribute, "m_IsActive") == 0)
            {
                kind = kLegacyActiveFlag;
                value = reinterpret_cast<uintptr_t>(&object);
                return true;
            }
            break;
        case kClassID_Transform:
        {
            Transform& transform = static_cast<Transform&>(object);
            if (std::strcmp(attribute, "m_LocalPosition") == 0)
            {
                kind = kLegacyLocalPosition;
                // This is the address of the transform's own vector. A write through it bypasses
                // the setters, so the change mask and the topmost transforms from BindLegacyCurves
                // are what tell which transforms to update.
                value = reinterpret_cast<uintptr_t>(&transform.GetLocalPosition());
                return true;
            }
            if (std::strcmp(attribute, "m_LocalScale") == 0)
            {
                kind = kLegacyLocalScale;
                value = reinterpret_cast<uintptr_t>(&transform.GetLocalScale());
                return true;
            }
            if (std::strcmp(attribute, "m_LocalRotation") == 0 || std::strcmp(attribute, "m_LocalEuler") == 0)
            {
                // "m_Local" is seven characters long, so index 7 holds the R or the E. Both kinds
                // point at the same stored quaternion.
                kind = attribute[7] == 'R' ? kLegacyLocalRotation : kLegacyLocalEuler;
                value = reinterpret_cast<uintptr_t>(&transform.GetLocalRotation());
                return true;
            }
            break;
        }
        case kClassID_Material: return BindMaterialAttribute(attribute, value, kind);
        case kClassID_SkinnedMeshRenderer:
        {
            // The - 1 drops the terminator, which leaves the prefix's 11 characters.
            constexpr size_t kPrefixLength = sizeof("blendShape.") - 1;
            if (std::strncmp(attribute, "blendShape.", kPrefixLength) != 0)
                break;
            SkinnedMeshRenderer& renderer = static_cast<SkinnedMeshRenderer&>(object);
            const Mesh* mesh = renderer.GetMesh();
            // A missing mesh or an unknown shape both give -1, and the attribute then falls
            // through to the type tree.
            const int32_t shape = mesh ? mesh->GetBlendShapeData().GetChannelIndex(attribute + kPrefixLength) : -1;
            if (shape < 0)
                break;
            // The shape's index is kept above the four kind bits: shape 3 adds 0x30, and the write
            // shifts it back down.
            kind = kLegacyBlendShape | (uint32_t(shape) << 4);
            value = reinterpret_cast<uintptr_t>(&renderer);
            return true;
        }
        default: break;
    }
    return BindTypeTreeField(cache, classID, object, attribute, value, kind);
}

// Rebuilds all targets from the key set. A key that finds no transform, object or property keeps
// its default target, so numbering and count don't depend on what could be bound.
void BindLegacyCurves(LegacyTypeTreeCache& cache, const LegacyCurveKeySet& keys, Transform& root,
                      dynamic_array<LegacyCurveTarget>& targets, std::vector<Transform*>& animatedTransforms,
                      uint32_t& transformChangeMask)
{
    targets.clear();
    targets.resize(keys.size(), LegacyCurveTarget());
    animatedTransforms.clear();
    transformChangeMask = 0;
    // The animated transforms of this pass, sorted, so that the walk below finds the topmost.
    std::vector<Transform*> marked;

    for (const LegacyCurveKey& key : keys)
    {
        // The set iterates in no useful order, so the place comes from the key's own number.
        LegacyCurveTarget& target = targets[size_t(key.targetIndex)];
        Transform* transform = *key.path == '\0' ? &root : root.Find(key.path, false);
        if (!transform)
            continue;
        uintptr_t value = 0;
        uint32_t kind = kLegacyUnbound;
        Object* object = nullptr;
        CurveTarget cacheTarget;
        // Lights bind through the shared cache; the kind set there makes BindLegacyProperty return
        // at once.
        if (key.classID == kClassID_Light)
        {
            if (!BindLegacyCurveThroughCache(key, *transform, cacheTarget, object, kind))
                continue;
        }
        else if (key.classID == kClassID_Transform)
            object = transform;
        else
            object = FindKeyObject(key, *transform);
        if (!object || !BindLegacyProperty(cache, key.classID, *object, key.attribute, value, kind))
            continue;
        // Reached only after a successful bind, so failed transform curves neither mark a
        // transform nor widen the mask.
        if (key.classID == kClassID_Transform)
        {
            marked.push_back(transform);
            transformChangeMask |= TransformChannelMask(key.attribute);
        }
        target.targetInstance = object->GetInstanceID();
        target.value = value;
        target.kind = kind;
        target.targetObject = object;
        target.cacheTarget = cacheTarget;
    }
    // Position and rotation curves on one transform mark it twice. Sorting brings the copies
    // together for unique and also serves the binary search in the walk.
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    if (!marked.empty())
        CollectTopmostMarked(root, marked, animatedTransforms);
}

// Writes one value and returns whether it was written. Vector, rotation and object reference kinds
// are not floats and reach the default, as do unbound targets.
bool ApplyLegacyFloatValue(LegacyCurveTarget& target, float value)
{
    // Values from -0.001 to 0.001 count as off and anything beyond as on, so -1 switches a flag on
    // just as 1 does.
    const auto threshold = [](float v) { return v > 0.001f || v < -0.001f; };
    const uint32_t kind = LegacyKindOf(target.kind);
    switch (kind)
    {
        case kLegacyFloatField: *reinterpret_cast<float*>(target.value) = value; return true;
        case kLegacyBoolField: *reinterpret_cast<uint8_t*>(target.value) = threshold(value) ? 1 : 0; return true;
        case kLegacyBlendShape:
            static_cast<SkinnedMeshRenderer*>(target.targetObject)->WriteBlendShapeWeight(target.kind >> 4, value);
            return true;
        case kLegacyActiveFlag: static_cast<Kolvi::GameObject*>(target.targetObject)->SetActive(threshold(value)); return true;
        case kLegacyBindingCache: WriteFloatValue(target.cacheTarget, value); return true;
        case kLegacyMaterialFloat:
        case kLegacyMaterialColorComponent:
        case kLegacyMaterialScaleOffsetComponent:
        {
            Renderer& renderer = *static_cast<Renderer*>(target.targetObject);
            const int32_t slot = int32_t(uint32_t(target.value));
            // The slot is checked at each write because the renderer's materials can change after
            // binding; an empty slot has ID 0.
            if (slot < 0 || slot >= renderer.GetMaterialCount() || renderer.GetMaterialID(slot) == 0)
                return false;
            Material* material = renderer.GetInstantiatedMaterial(slot);
            if (!material)
                return false;
            // Undoes the packing of BindMaterialAttribute: 24 bits of property above the kind,
            // then four bits of component.
            const int32_t property = int32_t((target.kind >> 4) & 0xFFFFFF);
            const int32_t component = int32_t(target.kind >> 28);
            if (kind == kLegacyMaterialScaleOffsetComponent)
                material->SetTextureScaleAndOffsetIndexed(property, component, value);
            else if (kind == kLegacyMaterialColorComponent)
                material->SetColorIndexed(property, component, value);
            else
                material->SetFloat(property, value);
            return true;
        }
        default: return false;
    }
}
