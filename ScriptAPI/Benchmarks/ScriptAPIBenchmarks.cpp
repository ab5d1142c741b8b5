// What the script API costs over what it stands for: vector arithmetic against the same
// arithmetic on a plain struct (the value types are plain C++, so the two should match), and the
// transform's position read and written from script against the engine-side calls, and a
// material value set by name against by identifier.
#include <benchmark/benchmark.h>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// The baseline type: three floats and free functions that take references and return by value,
// with no engine call or script type involved.
struct PlainVector3
{
    float x, y, z;
};
inline PlainVector3 Add(const PlainVector3& a, const PlainVector3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline PlainVector3 Subtract(const PlainVector3& a, const PlainVector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline PlainVector3 Scale(const PlainVector3& a, float d)
{
    return {a.x * d, a.y * d, a.z * d};
}
inline float Dot(const PlainVector3& a, const PlainVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The same chain on both: a + b * 0.5 - c, then its dot product with b, fed back into a.
void BM_Vector3Arithmetic(benchmark::State& state)
{
    // First pass: b * 0.5 is (0.25, -0.5, 1), adding a gives (1.25, 1.5, 4), taking c away gives
    // (1, 1.25, 3.75), and the dot product with b is 6.75, so a.x becomes 0.00675. The 1e-3 factor
    // keeps a.x small however many passes run; a.y and a.z stay 2 and 3.
    KolviEngine::Vector3 a(1, 2, 3), b(0.5f, -1, 2), c(0.25f, 0.25f, 0.25f);
    for (auto _ : state)
    {
        // Makes the compiler treat b as changed on each pass; otherwise b * 0.5 could be worked
        // out once and moved out of the loop.
        benchmark::DoNotOptimize(b);
        const KolviEngine::Vector3 r = a + b * 0.5f - c;
        a.x = KolviEngine::Vector3::Dot(r, b) * 1e-3f;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_Vector3Arithmetic);

void BM_PlainStructArithmetic(benchmark::State& state)
{
    // Start values and order of operations must stay the same as in BM_Vector3Arithmetic, or the
    // two timings no longer compare like with like.
    PlainVector3 a{1, 2, 3}, b{0.5f, -1, 2}, c{0.25f, 0.25f, 0.25f};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(b);
        const PlainVector3 r = Subtract(Add(a, Scale(b, 0.5f)), c);
        a.x = Dot(r, b) * 1e-3f;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_PlainStructArithmetic);

// One game object with its transform, made from script, in a started object model.
class TransformScene
{
public:
    TransformScene()
    {
        // The internal calls, both bridges, the classes and the assembly manager are set up first,
        // because creating the game object at the end is itself a script call that relies on them.
        RegisterAllInternalCalls();
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        m_GameObject = KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8("moved")));
        m_Transform = m_GameObject->get_transform();
    }
    ~TransformScene()
    {
        // The references are dropped before the live objects are destroyed, and the bridges come
        // out last, so they are still installed while the objects go away.
        m_Transform = nullptr;
        m_GameObject = nullptr;
        DestroyAllLiveObjects();
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
    }

    KolviEngine::Transform& ScriptTransform() { return *m_Transform; }
    ::Transform& EngineTransform()
    {
        // Goes from the script object to its engine object by instance ID. The result is used
        // unchecked, so this may only be called while the game object is alive.
        return *static_cast<Kolvi::GameObject*>(LookUpLiveObject(m_GameObject->m_InstanceID))->QueryTransform();
    }

private:
    // Members are built in this order before the constructor body runs, so the object model is
    // started and a pool is open when the body autoreleases its strings. Destruction runs the
    // other way: the references go first, the environment last.
    ObjectModelEnvironment m_Environment{&RegisterScriptingClasses};
    sr::PoolScope m_Pool;
    sr::Ref<KolviEngine::GameObject> m_GameObject;
    sr::Ref<KolviEngine::Transform> m_Transform;
};

void BM_TransformPositionFromScript(benchmark::State& state)
{
    TransformScene scene;
    // Fetched once outside the loop, so the timing covers the position calls and the addition, not
    // finding the transform. The reference is valid only as long as the scene.
    KolviEngine::Transform& transform = scene.ScriptTransform();
    const KolviEngine::Vector3 step(0.001f, 0, 0);
    // Each pass writes a position computed from the one just read, so a pass depends on the write
    // before it.
    for (auto _ : state)
        transform.set_position(transform.get_position() + step);
    benchmark::DoNotOptimize(transform.get_position());
}
BENCHMARK(BM_TransformPositionFromScript);

void BM_TransformPositionEngineSide(benchmark::State& state)
{
    // The same loop as the script version, with the engine's own transform and vector type; the
    // lookup by instance ID also stays outside the timing.
    TransformScene scene;
    ::Transform& transform = scene.EngineTransform();
    const Vector3f step(0.001f, 0, 0);
    for (auto _ : state)
        transform.SetPosition(transform.GetPosition() + step);
    benchmark::DoNotOptimize(transform.GetPosition());
}
BENCHMARK(BM_TransformPositionEngineSide);

// A material with a float property, its twin made by the engine.
class MaterialScene
{
public:
    MaterialScene()
    {
        RegisterAllInternalCalls();
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge(); // the engine's material gets its twin through it
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        // Property names and the shader language are initialized before the shader is created and
        // given its text.
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        ::Shader* shader = CreateObject<::Shader>(kMemShader);
        // The property name _Gloss is repeated in both material benchmarks below, so a rename has
        // to be made in all three places.
        shader->SetText("Shader \"Bench/Felt\" { Properties { _Gloss (\"G\", Float) = 0.5 } SubShader { Pass { "
                        "Program \"vp\" { SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } } } }");
        m_Material = static_cast<KolviEngine::Material*>(ToScriptObject(::Material::CreateMaterial(shader, 0)));
    }
    ~MaterialScene()
    {
        // The material and shader are destroyed while the shader language and property names still
        // exist; those two are then cleaned up in the reverse order of their setup.
        m_Material = nullptr;
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
    }

    KolviEngine::Material& ScriptMaterial() { return *m_Material; }

private:
    // Shader and material classes are registered on top of the scripting ones, since this scene
    // creates objects of both kinds.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterSerializeAssetClasses(registry);
        RegisterShaderClasses(registry);
    }
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    sr::PoolScope m_Pool;
    sr::Ref<KolviEngine::Material> m_Material;
};

// By name the identifier is looked up again on every call: two engine calls against one.
void BM_MaterialFloatByName(benchmark::State& state)
{
    MaterialScene scene;
    KolviEngine::Material& material = scene.ScriptMaterial();
    // Made once before the loop, so building the string is not part of the cost of setting by
    // name.
    sr::Ref<sr::String> name = sr::String::FromUtf8("_Gloss");
    float value = 0;
    for (auto _ : state)
    {
        // The value grows with each call (0, 0.001, 0.002 and so on), so the loop does not keep
        // storing one constant.
        material.SetFloat(name.Get(), value);
        value += 1e-3f;
    }
    benchmark::DoNotOptimize(material.GetFloat(name.Get()));
}
BENCHMARK(BM_MaterialFloatByName);

void BM_MaterialFloatById(benchmark::State& state)
{
    MaterialScene scene;
    KolviEngine::Material& material = scene.ScriptMaterial();
    // The name is resolved to its identifier here, once and untimed, which is the step the by-name
    // loop repeats.
    const int32_t id = KolviEngine::Shader::PropertyToID(sr::Autorelease(sr::String::FromUtf8("_Gloss")));
    float value = 0;
    for (auto _ : state)
    {
        material.SetFloat(id, value);
        value += 1e-3f;
    }
    benchmark::DoNotOptimize(material.GetFloat(id));
}
BENCHMARK(BM_MaterialFloatById);

} // namespace
