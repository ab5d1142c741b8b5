/*
 * Expands one list of classes twice, first into the ClassIDType enumerators and then into the
 * constexpr array kClassTable, so the two cannot drift apart. The lookups scan that array by
 * identifier or by exact name and give an index or an entry pointer. The checks at the end run on
 * the same array during compilation, so a bad row stops the build of whatever includes this
 * header. The enum has to come before the array, because rows name their base through its
 * enumerators, often ahead of the base's own row.
 */
#pragma once
// The one table of engine classes: identifier, name, base class and whether it is abstract.
// Identifiers are stored in every object and in serialized files, so they never change; the
// gaps (7, 10, 14, ...) belong to no class. The table is checked at compile time: identifiers
// below kClassIDCount and unique, names unique, every base listed and every base chain ending
// at Object. Classes enter the registry only when their code registers them; the table tells
// each class declaration its identifier and checks its base.
#include <cstdint>
#include <string_view>

// X(name, identifier, base name, abstract); Object, the root, comes first and is not listed.
#define KV_CLASS_TABLE(X) \
    X(GameObject, 1, EditorExtension, false) \
    X(Component, 2, EditorExtension, false) \
    X(LevelGameManager, 3, GameManager, true) \
    X(Transform, 4, Component, false) \
    X(TimeManager, 5, GlobalGameManager, false) \
    X(GlobalGameManager, 6, GameManager, true) \
    X(Behaviour, 8, Component, true) \
    X(GameManager, 9, Object, true) \
    X(AudioManager, 11, GlobalGameManager, false) \
    X(ParticleAnimator, 12, Component, false) \
    X(InputManager, 13, GlobalGameManager, false) \
    X(EllipsoidParticleEmitter, 15, ParticleEmitter, false) \
    X(EditorExtension, 18, Object, false) \
    X(Physics2DSettings, 19, GlobalGameManager, false) \
    X(Camera, 20, Behaviour, false) \
    X(Material, 21, NamedObject, false) \
    X(MeshRenderer, 23, Renderer, false) \
    X(Renderer, 25, Component, true) \
    X(ParticleRenderer, 26, Renderer, false) \
    X(Texture, 27, NamedObject, true) \
    X(Texture2D, 28, Texture, false) \
    X(SceneSettings, 29, LevelGameManager, false) \
    X(GraphicsSettings, 30, GlobalGameManager, false) \
    X(MeshFilter, 33, Component, false) \
    X(OcclusionPortal, 41, Component, false) \
    X(Mesh, 43, NamedObject, false) \
    X(Skybox, 45, Behaviour, false) \
    X(QualitySettings, 47, GlobalGameManager, false) \
    X(Shader, 48, TextAsset, false) \
    X(TextAsset, 49, NamedObject, false) \
    X(Rigidbody2D, 50, Component, false) \
    X(Collider2D, 53, Behaviour, true) \
    X(Rigidbody, 54, Component, false) \
    X(PhysicsManager, 55, GlobalGameManager, false) \
    X(Collider, 56, Component, true) \
    X(Joint, 57, Component, true) \
    X(CircleCollider2D, 58, Collider2D, false) \
    X(HingeJoint, 59, Joint, false) \
    X(PolygonCollider2D, 60, Collider2D, false) \
    X(BoxCollider2D, 61, Collider2D, false) \
    X(PhysicsMaterial2D, 62, NamedObject, false) \
    X(MeshCollider, 64, Collider, false) \
    X(BoxCollider, 65, Collider, false) \
    X(EdgeCollider2D, 68, Collider2D, false) \
    X(ComputeShader, 72, NamedObject, false) \
    X(AnimationClip, 74, Motion, false) \
    X(ConstantForce, 75, Behaviour, false) \
    X(WorldParticleCollider, 76, Component, false) \
    X(TagManager, 78, GlobalGameManager, false) \
    X(AudioListener, 81, AudioBehaviour, false) \
    X(AudioSource, 82, AudioBehaviour, false) \
    X(AudioClip, 83, SampleClip, false) \
    X(RenderTexture, 84, Texture, false) \
    X(MeshParticleEmitter, 87, ParticleEmitter, false) \
    X(ParticleEmitter, 88, Component, true) \
    X(Cubemap, 89, Texture2D, false) \
    X(Avatar, 90, NamedObject, false) \
    X(AnimatorController, 91, RuntimeAnimatorController, false) \
    X(GUILayer, 92, Behaviour, false) \
    X(RuntimeAnimatorController, 93, NamedObject, true) \
    X(ScriptMapper, 94, GlobalGameManager, false) \
    X(Animator, 95, DirectorPlayer, false) \
    X(TrailRenderer, 96, Renderer, false) \
    X(DelayedCallManager, 98, GlobalGameManager, false) \
    X(TextMesh, 102, Component, false) \
    X(RenderSettings, 104, LevelGameManager, false) \
    X(Light, 108, Behaviour, false) \
    X(CGProgram, 109, TextAsset, false) \
    X(Animation, 111, Behaviour, false) \
    X(UserBehaviour, 114, Behaviour, false) \
    X(UserScript, 115, TextAsset, false) \
    X(AssemblyManager, 116, GlobalGameManager, false) \
    X(Texture3D, 117, Texture, false) \
    X(Projector, 119, Behaviour, false) \
    X(LineRenderer, 120, Renderer, false) \
    X(Flare, 121, NamedObject, false) \
    X(Halo, 122, Behaviour, false) \
    X(LensFlare, 123, Behaviour, false) \
    X(FlareLayer, 124, Behaviour, false) \
    X(HaloLayer, 125, Behaviour, false) \
    X(NavMeshAreas, 126, GlobalGameManager, false) \
    X(Font, 128, NamedObject, false) \
    X(PlayerSettings, 129, GlobalGameManager, false) \
    X(NamedObject, 130, EditorExtension, true) \
    X(GUITexture, 131, GUIElement, false) \
    X(GUIText, 132, GUIElement, false) \
    X(GUIElement, 133, Behaviour, true) \
    X(PhysicMaterial, 134, NamedObject, false) \
    X(SphereCollider, 135, Collider, false) \
    X(CapsuleCollider, 136, Collider, false) \
    X(SkinnedMeshRenderer, 137, Renderer, false) \
    X(FixedJoint, 138, Joint, false) \
    X(BuildSettings, 141, GlobalGameManager, false) \
    X(AssetBundle, 142, NamedObject, false) \
    X(CharacterController, 143, Collider, false) \
    X(CharacterJoint, 144, Joint, false) \
    X(SpringJoint, 145, Joint, false) \
    X(WheelCollider, 146, Collider, false) \
    X(ResourceManager, 147, GlobalGameManager, false) \
    X(NetworkView, 148, Behaviour, false) \
    X(NetworkManager, 149, GlobalGameManager, false) \
    X(PreloadData, 150, NamedObject, false) \
    X(ConfigurableJoint, 153, Joint, false) \
    X(TerrainCollider, 154, Collider, false) \
    X(MasterServerInterface, 155, GlobalGameManager, false) \
    X(TerrainData, 156, NamedObject, false) \
    X(LightmapSettings, 157, LevelGameManager, false) \
    X(WebCamTexture, 158, Texture, false) \
    X(AudioReverbFilter, 164, AudioFilter, false) \
    X(AudioHighPassFilter, 165, AudioFilter, false) \
    X(AudioChorusFilter, 166, AudioFilter, false) \
    X(AudioReverbZone, 167, Behaviour, false) \
    X(AudioEchoFilter, 168, AudioFilter, false) \
    X(AudioLowPassFilter, 169, AudioFilter, false) \
    X(AudioDistortionFilter, 170, AudioFilter, false) \
    X(SparseTexture, 171, Texture, false) \
    X(AudioBehaviour, 180, Behaviour, true) \
    X(AudioFilter, 181, Behaviour, true) \
    X(WindZone, 182, Behaviour, false) \
    X(Cloth, 183, Behaviour, false) \
    X(ProceduralMaterialArchive, 184, NamedObject, false) \
    X(ProceduralMaterial, 185, Material, false) \
    X(ProceduralTexture, 186, Texture, false) \
    X(OffMeshLink, 191, Behaviour, false) \
    X(OcclusionArea, 192, Component, false) \
    X(Tree, 193, Component, false) \
    X(NavMeshAgent, 195, Behaviour, false) \
    X(NavMeshSettings, 196, LevelGameManager, false) \
    X(ParticleSystem, 198, Component, false) \
    X(ParticleSystemRenderer, 199, Renderer, false) \
    X(ShaderVariantCollection, 200, NamedObject, false) \
    X(LODGroup, 205, Component, false) \
    X(Motion, 207, NamedObject, true) \
    X(NavMeshObstacle, 208, Behaviour, false) \
    X(SpriteRenderer, 212, Renderer, false) \
    X(Sprite, 213, NamedObject, false) \
    X(ReflectionProbe, 215, Behaviour, false) \
    X(Terrain, 218, Behaviour, false) \
    X(LightProbeGroup, 220, Behaviour, false) \
    X(AnimatorOverrideController, 221, RuntimeAnimatorController, false) \
    X(CanvasRenderer, 222, Component, false) \
    X(Canvas, 223, Behaviour, false) \
    X(RectTransform, 224, Transform, false) \
    X(CanvasGroup, 225, Behaviour, false) \
    X(BillboardAsset, 226, NamedObject, false) \
    X(BillboardRenderer, 227, Renderer, false) \
    X(TreeWindAsset, 228, NamedObject, false) \
    X(AnchoredJoint2D, 229, Joint2D, true) \
    X(Joint2D, 230, Behaviour, true) \
    X(SpringJoint2D, 231, AnchoredJoint2D, false) \
    X(DistanceJoint2D, 232, AnchoredJoint2D, false) \
    X(HingeJoint2D, 233, AnchoredJoint2D, false) \
    X(SliderJoint2D, 234, AnchoredJoint2D, false) \
    X(WheelJoint2D, 235, AnchoredJoint2D, false) \
    X(BaseVideoTexture, 237, Texture, true) \
    X(NavMeshData, 238, NamedObject, false) \
    X(AudioMixer, 240, NamedObject, false) \
    X(PhysicsUpdateBehaviour2D, 246, Behaviour, true) \
    X(ConstantForce2D, 247, PhysicsUpdateBehaviour2D, false) \
    X(Effector2D, 248, Behaviour, true) \
    X(AreaEffector2D, 249, Effector2D, false) \
    X(PointEffector2D, 250, Effector2D, false) \
    X(PlatformEffector2D, 251, Effector2D, false) \
    X(SurfaceEffector2D, 252, Effector2D, false) \
    X(BuoyancyEffector2D, 253, Effector2D, false) \
    X(RelativeJoint2D, 254, Joint2D, false) \
    X(FixedJoint2D, 255, AnchoredJoint2D, false) \
    X(FrictionJoint2D, 256, AnchoredJoint2D, false) \
    X(TargetJoint2D, 257, Joint2D, false) \
    X(LightProbes, 258, NamedObject, false) \
    X(SampleClip, 271, NamedObject, false) \
    X(AudioMixerSnapshot, 272, NamedObject, false) \
    X(AudioMixerGroup, 273, NamedObject, false) \
    X(AssetBundleManifest, 290, NamedObject, false) \
    X(KolviAdsSettings, 292, GlobalGameManager, false) \
    X(RuntimeInitializeOnLoadManager, 300, GlobalGameManager, false) \
    X(CloudWebServicesManager, 301, GlobalGameManager, false) \
    X(KolviAnalyticsManager, 303, GlobalGameManager, false) \
    X(KolviConnectSettings, 310, GlobalGameManager, false) \
    X(DirectorPlayer, 320, Behaviour, true)

// One past the largest identifier allowed, not the number of classes: the table has 181 entries
// and its highest identifier is 320. A class numbered 327 or above needs this raised first.
constexpr int32_t kClassIDCount = 327;
// Stands for having no base. Being negative, it can never equal a listed identifier, and looking
// it up gives -1 like any other unlisted value.
constexpr int32_t kNoClassID = -1;

// Plain int32_t underneath, so enumerators convert implicitly to the integer identifiers used by
// the table and the lookups.
enum ClassIDType : int32_t
{
    kClassID_Object = 0,
// The Camera row becomes kClassID_Camera = 20; base and abstract are ignored here. A repeated name
// fails to compile at this point, but two enumerators may legally share a number, which is why
// uniqueness of identifiers is asserted separately below.
#define KV_CLASS_ENUMERATOR(name, identifier, base, abstract) kClassID_##name = identifier,
    KV_CLASS_TABLE(KV_CLASS_ENUMERATOR)
#undef KV_CLASS_ENUMERATOR
};

// An aggregate of constants, so the whole table can be built at compile time. The name points to a
// string literal and needs no freeing.
struct ClassTableEntry
{
    int32_t classID;
    const char* name;
    // Holds the base's identifier, not its index in the table. The two differ because of the gaps:
    // Behaviour has identifier 8 but sits at index 7. Only Object holds kNoClassID.
    int32_t baseClassID;
    // The checks below do not look at this flag, so a wrong value in a row compiles without
    // complaint.
    bool isAbstract;
};

// Being inline, this is one array for the whole program, so entry pointers from different source
// files can be compared. Object takes index 0 and the rows follow in list order. A row whose base
// is misspelt or unlisted does not compile, since kClassID_ with that name does not exist.
inline constexpr ClassTableEntry kClassTable[] = {
    {kClassID_Object, "Object", kNoClassID, true},
#define KV_CLASS_ENTRY(name, identifier, base, abstract) {identifier, #name, kClassID_##base, abstract},
    KV_CLASS_TABLE(KV_CLASS_ENTRY)
#undef KV_CLASS_ENTRY
};

// Object plus the 180 rows of the list. Kept signed to match the loop counters and the -1 result
// of the lookups.
constexpr int32_t kClassTableSize = int32_t(sizeof(kClassTable) / sizeof(kClassTable[0]));

// Index into kClassTable, -1 when not listed. Compile-time checks use indices: comparing
// pointers into the table with null is not a constant expression in instrumented builds.
constexpr int32_t FindClassTableIndex(int32_t classID)
{
    // A linear scan that does not rely on the rows being sorted. Since identifiers are unique, the
    // first match is the only one.
    for (int32_t i = 0; i < kClassTableSize; ++i)
        if (kClassTable[i].classID == classID)
            return i;
    // Reached for gaps such as 7, for negative values and for numbers beyond the table alike; no
    // range check is needed beforehand.
    return -1;
}

// Compares the full text and its case: Camera gives index 15, whose identifier is 20, while camera
// gives -1. The argument need not be zero-terminated.
constexpr int32_t FindClassTableIndex(std::string_view name)
{
    for (int32_t i = 0; i < kClassTableSize; ++i)
        if (name == kClassTable[i].name)
            return i;
    return -1;
}

// Run-time form of the index lookup. The pointer stays valid for the whole program, and callers
// must handle null for an identifier that is not listed.
inline const ClassTableEntry* FindClassTableEntry(int32_t classID)
{
    const int32_t index = FindClassTableIndex(classID);
    // Index 0 is a valid result, namely Object, so only a negative index means not found.
    return index < 0 ? nullptr : &kClassTable[index];
}

// Same contract as the lookup by identifier: null for a name that is not in the table.
inline const ClassTableEntry* FindClassTableEntry(std::string_view name)
{
    const int32_t index = FindClassTableIndex(name);
    return index < 0 ? nullptr : &kClassTable[index];
}

namespace ClassTableChecks
{
constexpr bool IdentifiersAreInRangeAndUnique()
{
    // One slot for each possible identifier, not for each row, all starting out false.
    bool seen[kClassIDCount] = {};
    for (const ClassTableEntry& entry : kClassTable)
    {
        // The range tests must come before seen is indexed. An identifier of 327 or -1 then makes
        // the check return false, and the assertion below prints its message, where an
        // out-of-bounds read would end the evaluation with a less direct error.
        if (entry.classID < 0 || entry.classID >= kClassIDCount || seen[entry.classID])
            return false;
        seen[entry.classID] = true;
    }
    return true;
}

constexpr bool NamesAreUnique()
{
    // Compares each unordered pair once, 181 * 180 / 2 = 16290 comparisons. One side is made a
    // string_view so that the characters are compared; two bare pointers would be compared by
    // address.
    for (int32_t i = 0; i < kClassTableSize; ++i)
        for (int32_t j = i + 1; j < kClassTableSize; ++j)
            if (std::string_view(kClassTable[i].name) == kClassTable[j].name)
                return false;
    return true;
}

// Follows the base links of each entry in turn. Camera goes 20, 8, 2, 18, 0: Behaviour, Component,
// EditorExtension, Object.
constexpr bool EveryBaseChainEndsAtObject()
{
    for (int32_t i = 0; i < kClassTableSize; ++i)
    {
        int32_t current = i;
        // A chain without repeats cannot be longer than the table, so taking more steps than there
        // are entries proves a cycle. Without the step limit a cycle would keep the evaluation
        // running until the compiler gives up.
        for (int32_t steps = 0; kClassTable[current].classID != kClassID_Object; ++steps)
        {
            current = FindClassTableIndex(kClassTable[current].baseClassID);
            // A negative index has to be caught here, before the loop condition uses it to read
            // the table again.
            if (current < 0 || steps > kClassTableSize)
                return false;
        }
    }
    // The loop stops as soon as it meets Object and never looks at Object's own base, so that is
    // checked separately.
    return kClassTable[FindClassTableIndex(kClassID_Object)].baseClassID == kNoClassID;
}
} // namespace ClassTableChecks

// Adding or removing a row means changing this number too, which guards against a row being lost
// or slipped in by accident.
static_assert(kClassTableSize == 181, "the engine has 181 classes");
// The bound tested is kClassIDCount; the 327 in the message is plain text and has to be changed
// along with it.
static_assert(ClassTableChecks::IdentifiersAreInRangeAndUnique(), "class identifiers must be unique and below 327");
static_assert(ClassTableChecks::NamesAreUnique(), "class names must be unique");
// Relies on unique identifiers, since each base is looked up by identifier and the first match is
// taken.
static_assert(ClassTableChecks::EveryBaseChainEndsAtObject(), "every base must be listed and lead to Object");
