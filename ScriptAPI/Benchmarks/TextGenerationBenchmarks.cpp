// A cached populate of the script text generator (the same text and settings as its last one)
// against the settings comparison it is made of: the cache must cost little more than the compare.
#include <benchmark/benchmark.h>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// Holds a generator that has already been populated with the text and settings it exposes, so a
// benchmark that passes them again unchanged repeats the last request.
class TextScene
{
public:
    TextScene()
    {
        RegisterAllInternalCalls();
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        // The font class is initialized before the grid font is made and its script twin is stored
        // in the settings.
        TextRenderingPrivate::Font::StaticInitialize();
        settings.font = sr::Ref<KolviEngine::Font>(
            static_cast<KolviEngine::Font*>(ToScriptObject(&texttest::MakeGridFont())));
        settings.color = KolviEngine::Color(1, 1, 1, 1);
        settings.scaleFactor = 1;
        settings.lineSpacing = 1;
        settings.generationExtents = KolviEngine::Vector2(400, 100);
        generator = sr::New<KolviEngine::TextGenerator>();
        text = sr::String::New(u"Jackpot round: 1250 coins");
        // Does the first, full generation during setup, so the timed loop starts with a filled
        // cache.
        generator->Populate(text.Get(), settings);
    }
    ~TextScene()
    {
        // The generator is disposed and the font reference dropped before the live objects, the
        // font among them, are destroyed; the bridges are removed after that.
        generator->Dispose();
        generator = nullptr;
        settings.font = nullptr;
        DestroyAllLiveObjects();
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
    }

    // These are declared ahead of the environment and the pool, so they are destroyed after both.
    // The destructor body therefore clears the generator and the font itself instead of leaving
    // them to member destruction.
    KolviEngine::TextGenerationSettings settings;
    sr::Ref<KolviEngine::TextGenerator> generator;
    sr::Ref<sr::String> text;

private:
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterTextureClasses(registry);
        RegisterTextRenderingClasses(registry);
    }
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    sr::PoolScope m_Pool;
};

void BM_TextGeneratorCachedPopulate(benchmark::State& state)
{
    TextScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.generator->Populate(scene.text.Get(), scene.settings));
}
BENCHMARK(BM_TextGeneratorCachedPopulate);

void BM_TextGenerationSettingsCompare(benchmark::State& state)
{
    TextScene scene;
    // A copy of the settings, so the comparison meets no differing field at which it could stop
    // early.
    const KolviEngine::TextGenerationSettings last = scene.settings;
    for (auto _ : state)
    {
        // Lets the address escape, so the compiler has to assume the settings may have changed and
        // cannot reuse the previous pass's answer.
        benchmark::DoNotOptimize(&scene.settings);
        benchmark::DoNotOptimize(scene.settings.Equals(last));
    }
}
BENCHMARK(BM_TextGenerationSettingsCompare);

} // namespace
