// Each vertex transform kernel beside its scalar reference over 100,000 vertices (or matrices):
// "<kernel>/kernel" and "<kernel>/reference" run the same data into the same destination.
//   taskset -c 2 bin/kolvi_core_benchmarks --benchmark_filter='^VertexKernel'
//     --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Math/VertexTransformKernels.h"
#include "Runtime/Core/Math/VertexTransformReference.h"

namespace
{
constexpr int32_t kVertices = 100000;
// A vertex with room for every channel: position, normal, tangent, UV and colour.
constexpr int32_t kSourceStride = 56;
// Bone indices are taken modulo this number, which is also how many matrices the skinning palette
// gets.
constexpr uint32_t kBones = 32;

// Input and output buffers shared by the whole set of benchmarks. The inputs are filled once and
// then only read, while the one destination is overwritten by whichever benchmark runs.
struct VertexData
{
    std::vector<float> source, extra, tangents, sprites;
    std::vector<uint32_t> influences1;
    std::vector<BoneInfluence2> influences2;
    std::vector<BoneInfluence4> influences4;
    std::vector<Matrix4x4f> matrices, as, bs;
    std::vector<uint8_t> destination;
    Matrix4x4f matrix;

    VertexData()
    {
        uint32_t seed = 1;
        // A linear congruential generator with a fixed seed, so runs see the same data. Dropping
        // the low 8 bits leaves 24, which a float holds exactly; the result is mapped to [-1, 1).
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
        };
        auto fill = [&](std::vector<float>& values, size_t count) {
            values.resize(count);
            for (float& value : values)
                value = next();
        };
        // 100,000 vertices of 56 bytes make 1,400,000 floats.
        fill(source, size_t(kVertices) * kSourceStride / 4);
        fill(extra, source.size());
        fill(tangents, source.size());
        // Five floats per sprite vertex.
        fill(sprites, size_t(kVertices) * 5);
        for (int32_t i = 0; i < kVertices; ++i)
        {
            // Neighbouring vertices use different bones, and the modulo keeps the further indices
            // inside the palette: vertex 31 gets bone 31 and, as its second, bone 0. The weights
            // of each vertex sum to 1.
            const uint32_t bone = uint32_t(i) % kBones;
            influences1.push_back(bone);
            influences2.push_back({{0.75f, 0.25f}, {bone, (bone + 1) % kBones}});
            influences4.push_back({{0.4f, 0.3f, 0.2f, 0.1f}, {bone, (bone + 3) % kBones, (bone + 7) % kBones, (bone + 11) % kBones}});
        }
        // Fills the entries with arbitrary numbers, so these matrices are generally not affine.
        auto someMatrix = [&] {
            Matrix4x4f m;
            for (float& value : m.m_Data)
                value = next();
            return m;
        };
        for (uint32_t i = 0; i < kBones; ++i)
            matrices.push_back(someMatrix());
        // One pair of matrices per vertex, so the matrix kernels process as many items as the
        // vertex kernels and share the item count in Run.
        for (int32_t i = 0; i < kVertices; ++i)
        {
            as.push_back(someMatrix());
            bs.push_back(someMatrix());
        }
        matrix = someMatrix();
        // 80 bytes per item leave room for the largest output, a 4x4 float matrix of 64 bytes, as
        // well as for vertices written 56 bytes apart.
        destination.resize(size_t(kVertices) * 80);
    }
    // A byte pointer, because strides and vertex sizes are counted in bytes.
    const uint8_t* Start() const { return reinterpret_cast<const uint8_t*>(source.data()); }
};

// Built on first use, so registering the benchmarks, or filtering all of them out, does not pay
// for the data.
VertexData& Data()
{
    static VertexData data;
    return data;
}

// Fetches the data before the timed loop, so a first-time construction is not measured. The call
// through std::function happens once per 100,000 items and hardly weighs on the result.
void Run(benchmark::State& state, const std::function<void(VertexData&)>& body)
{
    VertexData& data = Data();
    for (auto _ : state)
    {
        body(data);
        // Exposes the buffer's address to the compiler; together with the clobber after it, the
        // kernel's writes count as observed and cannot be dropped.
        benchmark::DoNotOptimize(data.destination.data());
        benchmark::ClobberMemory();
    }
    // The reported rate is therefore vertices, or matrices, per second rather than passes per
    // second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}

// Both functions are captured by value, since the benchmarks run long after this call has
// returned.
void RegisterPair(const std::string& name, std::function<void(VertexData&)> kernel, std::function<void(VertexData&)> reference)
{
    benchmark::RegisterBenchmark(("VertexKernel" + name + "/kernel").c_str(),
                                 [kernel](benchmark::State& state) { Run(state, kernel); });
    benchmark::RegisterBenchmark(("VertexKernel" + name + "/reference").c_str(),
                                 [reference](benchmark::State& state) { Run(state, reference); });
}

// Only registers closures; no vertex is touched here. Kernel and reference must get the same
// inputs, sizes and destination in each pair, or their timings stop being comparable.
bool RegisterVertexKernelBenchmarks()
{
    RegisterPair(
        "MatrixMultiplyChain4",
        [](VertexData& d) {
            MatrixMultiplyChain4(&d.matrix, d.as.data(), d.bs.data(), reinterpret_cast<Matrix4x4f*>(d.destination.data()), kVertices);
        },
        [](VertexData& d) {
            reference::MatrixMultiplyChain4(&d.matrix, d.as.data(), d.bs.data(), reinterpret_cast<Matrix4x4f*>(d.destination.data()),
                                            kVertices);
        });
    RegisterPair(
        "MatrixMultiplyPairs4",
        [](VertexData& d) {
            MatrixMultiplyPairs4(d.as.data(), d.bs.data(), reinterpret_cast<Matrix4x4f*>(d.destination.data()), kVertices);
        },
        [](VertexData& d) {
            reference::MatrixMultiplyPairs4(d.as.data(), d.bs.data(), reinterpret_cast<Matrix4x4f*>(d.destination.data()), kVertices);
        });

    const char* groups[] = {"P", "PN", "PNT"};
    for (int group = 0; group < 3; ++group)
    {
        // The name ends in variant * 4, the same number the reference receives: variant 2 of group
        // PN is registered as TransformVertexStreamPN8.
        for (int variant = 0; variant < kTransformVertexStreamVariants; ++variant)
        {
            const bool normal = group > 0;
            const bool tangent = group == 2;
            // The closures copy normal, tangent and variant, which no longer exist when the
            // benchmark runs.
            RegisterPair(
                std::string("TransformVertexStream") + groups[group] + std::to_string(variant * 4),
                [=](VertexData& d) {
                    const uint8_t* end = d.Start() + kVertices * kSourceStride;
                    // The PNT functions take one more argument, the tangents, so they cannot share
                    // the call that picks between the P and PN tables.
                    if (tangent)
                        kTransformVertexStreamPNT[variant](d.Start(), end, d.extra.data(), &d.matrix, d.destination.data(),
                                                           kSourceStride, d.tangents.data());
                    else
                        (normal ? kTransformVertexStreamPN : kTransformVertexStreamP)[variant](
                            d.Start(), end, d.extra.data(), &d.matrix, d.destination.data(), kSourceStride);
                },
                [=](VertexData& d) {
                    reference::TransformVertexStream(normal, tangent, variant * 4, d.Start(), d.Start() + kVertices * kSourceStride,
                                                     d.extra.data(), d.matrix, d.destination.data(), kSourceStride,
                                                     d.tangents.data());
                });
        }
    }

    using SpriteFunction = void (*)(const void*, const void*, const Matrix4x4f*, void*, uint32_t);
    // Pairs each kernel with the flags that make the general reference do the same work; a wrong
    // flag would compare different workloads.
    const struct
    {
        const char* name;
        SpriteFunction kernel;
        bool normal, tangent;
    } sprites[] = {{"TransformSpriteVertices", &TransformSpriteVertices, false, false},
                   {"TransformSpriteVerticesN", &TransformSpriteVerticesN, true, false},
                   {"TransformSpriteVerticesNT", &TransformSpriteVerticesNT, true, true}};
    for (const auto& sprite : sprites)
    {
        // The table is local to this function, so the closures copy the pointer and flags out of
        // it instead of referring to the row.
        RegisterPair(
            sprite.name,
            [kernel = sprite.kernel](VertexData& d) {
                kernel(d.sprites.data(), d.sprites.data() + d.sprites.size(), &d.matrix, d.destination.data(), 0xFFFFFFFFu);
            },
            [normal = sprite.normal, tangent = sprite.tangent](VertexData& d) {
                reference::TransformSprites(normal, tangent, d.sprites.data(), d.sprites.data() + d.sprites.size(), d.matrix,
                                            d.destination.data(), 0xFFFFFFFFu);
            });
    }

    const struct
    {
        const char* name;
        SkinFunction kernel;
        int bones;
        bool normal, tangent;
    } skins[] = {{"Skin1BoneP", &Skin1BoneP, 1, false, false},     {"Skin1BonePN", &Skin1BonePN, 1, true, false},
                 {"Skin1BonePNT", &Skin1BonePNT, 1, true, true},    {"Skin2BonesP", &Skin2BonesP, 2, false, false},
                 {"Skin2BonesPN", &Skin2BonesPN, 2, true, false},   {"Skin2BonesPNT", &Skin2BonesPNT, 2, true, true},
                 {"Skin4BonesP", &Skin4BonesP, 4, false, false},    {"Skin4BonesPN", &Skin4BonesPN, 4, true, false},
                 {"Skin4BonesPNT", &Skin4BonesPNT, 4, true, true}};
    for (const auto& skin : skins)
    {
        const int bones = skin.bones;
        // Skinned vertices are tightly packed: 12 bytes with a position, 24 with a normal and 40
        // with a tangent as well. Even 40 bytes stay below the 56 per vertex that the source
        // holds.
        const int vertexBytes = 12 + (skin.normal ? 12 : 0) + (skin.tangent ? 16 : 0);
        // The element layout depends on the bone count, so the array must match the kernel: plain
        // indices for one bone, weights with indices for two or four. The choice is made when the
        // benchmark runs, from the data passed in.
        auto influences = [bones](VertexData& d) -> const void* {
            return bones == 1 ? static_cast<const void*>(d.influences1.data())
                              : bones == 2 ? static_cast<const void*>(d.influences2.data()) : d.influences4.data();
        };
        RegisterPair(
            skin.name,
            [=, kernel = skin.kernel](VertexData& d) {
                kernel(d.matrices.data(), d.Start(), d.Start() + kVertices * vertexBytes, influences(d), d.destination.data());
            },
            [=, normal = skin.normal, tangent = skin.tangent](VertexData& d) {
                reference::Skin(bones, normal, tangent, d.matrices.data(), d.Start(), d.Start() + kVertices * vertexBytes,
                                influences(d), d.destination.data());
            });
    }
    return true;
}

// Initialising this constant runs the registration during static initialisation, so the shared
// main needs no call into this file.
const bool g_VertexKernelBenchmarksRegistered = RegisterVertexKernelBenchmarks();
} // namespace
