// Parse throughput of a large shader text: 64 sub-shaders of four passes, each pass with state
// commands, a stencil block, a texture stage and a vertex and a fragment program of four
// sub-programs with parameters and keywords.
#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace
{
// Builds the text from the inside out by repeating strings. The 64 sub-shaders of 4 passes make
// 256 passes; with 2 programs of 4 sub-programs in each, the parser meets 2048 sub-programs.
std::string MakeLargeShaderText()
{
    const std::string subProgram = "SubProgram { GpuProgramIndex 7 Keywords { \"SPOT\" \"SHADOWS_DEPTH\" }\n"
                                   "Vector 0 [_Color] Matrix 4 [_World] Float 8 [_Cutoff]\n"
                                   "SetTexture 0 [_MainTex] 2D 0 }\n";
    std::string program;
    for (int32_t i = 0; i < 4; ++i)
        program += subProgram;
    // Both comment styles are included so that skipping them is timed too. The newline after the
    // stencil comment ends it; without it the opening of the vertex program would be part of the
    // comment.
    std::string pass = "Pass { Name \"Forward\" Tags { \"LightMode\"=\"ForwardBase\" } ZWrite Off ZTest LEqual\n"
                       "Blend SrcAlpha OneMinusSrcAlpha Cull Back ColorMask RGB /* state */ Offset -1, -1\n"
                       "Stencil { Ref [_Ref] Comp Always Pass Replace } // stencil\n"
                       "Program \"vp\" {\n" + program + "}\nProgram \"fp\" {\n" + program + "}\n"
                       "SetTexture [_MainTex] { Combine texture * primary Double } }\n";
    std::string text = "Shader \"Bench/Large\" {\nProperties { _Color (\"Colour\", Color) = (1, 1, 1, 1)\n"
                       "_MainTex (\"Texture\", 2D) = \"white\" { }\n_Cutoff (\"Cutoff\", Range(0, 1)) = 0.5 }\n";
    for (int32_t s = 0; s < 64; ++s)
    {
        text += "SubShader { LOD 200 Tags { \"Queue\"=\"Transparent\" }\n";
        for (int32_t p = 0; p < 4; ++p)
            text += pass;
        text += "}\n";
    }
    return text + "Fallback \"Diffuse\" }\n";
}

// The text is built once before the loop, so only parsing and what belongs to each round is timed.
void BM_ParseLargeShaderText(benchmark::State& state)
{
    InitializeFastPropertyNames();
    ShaderLang::InitializeShaderLang();
    const std::string text = MakeLargeShaderText();
    for (auto _ : state)
    {
        // A fresh error list in each round, so the check below judges this parse alone.
        ShaderErrors errors;
        auto shader = ShaderLang::ParseShader(text.data(), text.size(), 11, errors);
        if (!shader || errors.HasErrors())
        {
            // SkipWithError does not leave the loop by itself, hence the break. The cleanup after
            // the loop still runs.
            state.SkipWithError("the benchmark text did not parse");
            break;
        }
        benchmark::DoNotOptimize(shader);
    }
    // Total bytes over all rounds, from which the library reports bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    ShaderLang::CleanupShaderLang();
    CleanupFastPropertyNames();
}
BENCHMARK(BM_ParseLargeShaderText)->Unit(benchmark::kMillisecond);
} // namespace
