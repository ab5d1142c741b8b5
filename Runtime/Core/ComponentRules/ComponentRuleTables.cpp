#include "Runtime/Core/ComponentRules/ComponentRuleTables.h"

#include <initializer_list>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"

namespace
{
struct ClassRule
{
    std::initializer_list<int32_t> classes;
    std::initializer_list<int32_t> others;
};

const ClassRule kRequired[] = {
    {{kClassID_Renderer, kClassID_MeshFilter, kClassID_ParticleAnimator, kClassID_EllipsoidParticleEmitter,
      kClassID_WorldParticleCollider, kClassID_ParticleSystem, kClassID_ParticleSystemRenderer, kClassID_Camera,
      kClassID_Light, kClassID_SpriteRenderer, kClassID_Rigidbody, kClassID_Rigidbody2D, kClassID_Collider2D,
      kClassID_Joint2D, kClassID_GUIElement, kClassID_AudioSource, kClassID_AudioListener, kClassID_AudioReverbZone,
      kClassID_TextMesh, kClassID_Collider, kClassID_Halo, kClassID_Cloth},
     {kClassID_Transform}},
    {{kClassID_Joint2D, kClassID_ConstantForce2D}, {kClassID_Rigidbody2D}},
    {{kClassID_AudioLowPassFilter, kClassID_AudioEchoFilter, kClassID_AudioDistortionFilter,
      kClassID_AudioReverbFilter, kClassID_AudioHighPassFilter, kClassID_AudioChorusFilter},
     {kClassID_AudioBehaviour}},
    {{kClassID_TextMesh}, {kClassID_MeshRenderer}},
    {{kClassID_Joint, kClassID_ConstantForce}, {kClassID_Rigidbody}},
    {{kClassID_FlareLayer, kClassID_GUILayer}, {kClassID_Camera}},
    {{kClassID_Canvas}, {kClassID_RectTransform}},
    {{kClassID_Cloth}, {kClassID_SkinnedMeshRenderer}},
};

const ClassRule kConflicts[] = {
    {{kClassID_MeshFilter}, {kClassID_TextMesh, kClassID_SpriteRenderer}},
    {{kClassID_TextMesh}, {kClassID_MeshFilter}},
    {{kClassID_MeshRenderer}, {kClassID_SpriteRenderer}},
    {{kClassID_SpriteRenderer}, {kClassID_MeshFilter, kClassID_MeshRenderer}},
    {{kClassID_Rigidbody, kClassID_Collider, kClassID_Joint, kClassID_ConstantForce},
     {kClassID_Rigidbody2D, kClassID_Collider2D, kClassID_Joint2D}},
    {{kClassID_Rigidbody2D, kClassID_Collider2D, kClassID_Joint2D},
     {kClassID_Rigidbody, kClassID_Collider, kClassID_Joint, kClassID_ConstantForce}},
    {{kClassID_PhysicsUpdateBehaviour2D}, {kClassID_Rigidbody, kClassID_Collider, kClassID_Joint}},
    {{kClassID_Effector2D}, {kClassID_Rigidbody, kClassID_Collider, kClassID_Effector2D}},
};

constexpr int32_t kAllowMultiple[] = {
    kClassID_SpringJoint2D, kClassID_DistanceJoint2D, kClassID_FixedJoint2D,     kClassID_FrictionJoint2D,
    kClassID_HingeJoint2D,  kClassID_RelativeJoint2D, kClassID_TargetJoint2D,    kClassID_SliderJoint2D,
    kClassID_WheelJoint2D,  kClassID_ConstantForce2D, kClassID_HingeJoint,       kClassID_FixedJoint,
    kClassID_CharacterJoint, kClassID_ConfigurableJoint, kClassID_SpringJoint,   kClassID_AudioSource,
    kClassID_OffMeshLink,   kClassID_Skybox,          kClassID_UserBehaviour,    kClassID_NetworkView,
    kClassID_BoxCollider,   kClassID_SphereCollider,  kClassID_CapsuleCollider,  kClassID_MeshCollider,
    kClassID_CircleCollider2D, kClassID_BoxCollider2D, kClassID_EdgeCollider2D,  kClassID_PolygonCollider2D,
};

const ComponentRuleTables::ClassSet kNoClasses;

ComponentRuleTables* g_RuleTables = nullptr;

void CreateRuleTables(void*)
{
    if (!g_RuleTables)
        g_RuleTables = KV_NEW(ComponentRuleTables, kMemBaseObject);
}

void FreeRuleTables(void*)
{
    KV_DELETE(g_RuleTables, kMemBaseObject);
    g_RuleTables = nullptr;
}

[[maybe_unused]] const bool g_RuleTablesListed =
    (RegisterInitCleanupCallbacks(&CreateRuleTables, &FreeRuleTables, 1, nullptr), true);
} // namespace

void ComponentRuleTables::Enter(const ClassRegistry& registry, std::map<int32_t, ClassSet>& table, int32_t classID,
                                int32_t other)
{
    dynamic_array<int32_t> derived(kMemTempAlloc);
    registry.FindDerivedClasses(classID, derived, false);
    for (int32_t derivedClassID : derived)
        table[derivedClassID].insert(other);
}

void ComponentRuleTables::Build(const ClassRegistry& registry)
{
    for (const ClassRule& rule : kRequired)
        for (int32_t classID : rule.classes)
            for (int32_t other : rule.others)
                Enter(registry, m_Required, classID, other);
    for (const ClassRule& rule : kConflicts)
        for (int32_t classID : rule.classes)
            for (int32_t other : rule.others)
                Enter(registry, m_Conflicts, classID, other);
    m_AllowMultiple.insert(std::begin(kAllowMultiple), std::end(kAllowMultiple));
    m_Built = true;
}

const ComponentRuleTables::ClassSet& ComponentRuleTables::GetRequired(int32_t classID) const
{
    auto found = m_Required.find(classID);
    return found != m_Required.end() ? found->second : kNoClasses;
}

const ComponentRuleTables::ClassSet& ComponentRuleTables::GetConflicts(int32_t classID) const
{
    auto found = m_Conflicts.find(classID);
    return found != m_Conflicts.end() ? found->second : kNoClasses;
}

const ComponentRuleTables& GetComponentRuleTables()
{
    CreateRuleTables(nullptr);
    if (!g_RuleTables->IsBuilt() && GetClassRegistry())
        g_RuleTables->Build(*GetClassRegistry());
    return *g_RuleTables;
}

void ResetComponentRuleTables()
{
    FreeRuleTables(nullptr);
}
