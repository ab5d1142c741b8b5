// The geometry of 20,000 particles: sorting by distance beside std::sort of the same keys and a
// copy of the particles into that order, and billboards for one and four cameras beside a plain
// loop writing the same 208 bytes a particle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/Rendering/ParticleQuads.h"
#include "Runtime/Particles/Rendering/ParticleSorting.h"

namespace
{
constexpr size_t kGeometryParticles = 20000;

// Particles spread over depth in a scrambled order.
void Fill(ParticleBuffer& buffer)
{
    buffer.Resize(0);
    AddParticles(buffer, int32_t(kGeometryParticles), kGeometryParticles);
    for (size_t i = 0; i < kGeometryParticles; ++i)
    {
        const float spread = float((i * 7919) % kGeometryParticles);
        buffer.position[i] = Vector3f(spread * 0.001f, float(i % 97) * 0.01f, -1.0f - spread * 0.01f);
        buffer.velocity[i] = Vector3f(0.0f, 1.0f, 0.0f);
        buffer.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        buffer.rotation[2][i] = 0.0f;
        buffer.size[i] = 0.5f;
        buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
        buffer.randomSeed[i] = uint32_t(i);
        buffer.agePercent[i] = 0.0f;
        buffer.invStartLifetime[i] = 0.2f;
    }
}

// A camera turned half a turn every other iteration, so every sort reverses the last one's order.
Matrix4x4f CameraOf(int64_t iteration)
{
    Matrix4x4f view = Matrix4x4f::identity;
    if (iteration % 2 == 1)
        view.SetScale(Vector3f(-1.0f, 1.0f, -1.0f));
    return view;
}

void BM_SortParticlesByDistance(benchmark::State& state)
{
    ParticleBuffer buffer;
    Fill(buffer);
    int64_t iteration = 0;
    for (auto _ : state)
    {
        SortParticles(buffer, 1, CameraOf(iteration++));
        benchmark::DoNotOptimize(buffer.position.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kGeometryParticles));
}
BENCHMARK(BM_SortParticlesByDistance);

// The peer: the same keys sorted by std::sort as (key, index) pairs, then every array of the
// particles gathered into a second buffer in that order.
void BM_StdSortKeysAndCopy(benchmark::State& state)
{
    ParticleBuffer buffers[2];
    Fill(buffers[0]);
    Fill(buffers[1]);
    std::vector<std::pair<float, uint32_t>> pairs(kGeometryParticles);
    int64_t iteration = 0;
    for (auto _ : state)
    {
        const Matrix4x4f view = CameraOf(iteration);
        const ParticleBuffer& from = buffers[iteration % 2];
        ParticleBuffer& to = buffers[(iteration + 1) % 2];
        ++iteration;
        const Vector3f forward(view[2], view[6], view[10]);
        for (size_t i = 0; i < kGeometryParticles; ++i)
            pairs[i] = {std::min(Dot(forward, from.position[i]), kParticleBehindCameraSortKey), uint32_t(i)};
        std::sort(pairs.begin(), pairs.end());
        for (size_t j = 0; j < kGeometryParticles; ++j)
        {
            const uint32_t i = pairs[j].second;
            to.position[j] = from.position[i];
            to.velocity[j] = from.velocity[i];
            to.animatedVelocity[j] = from.animatedVelocity[i];
            to.rotation[2][j] = from.rotation[2][i];
            to.size[j] = from.size[i];
            to.color[j] = from.color[i];
            to.randomSeed[j] = from.randomSeed[i];
            to.agePercent[j] = from.agePercent[i];
            to.invStartLifetime[j] = from.invStartLifetime[i];
        }
        benchmark::DoNotOptimize(to.position.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kGeometryParticles));
}
BENCHMARK(BM_StdSortKeysAndCopy);

void BM_WriteBillboards(benchmark::State& state)
{
    ParticleBuffer buffer;
    Fill(buffer);
    const int cameras = int(state.range(0));
    std::vector<ParticleVertex> vertices(4 * kGeometryParticles);
    ParticleRenderSettings settings;
    ParticleRenderData data;
    data.colors = buffer.color.data();
    data.sizes = buffer.size.data();
    for (auto _ : state)
    {
        for (int camera = 0; camera < cameras; ++camera)
        {
            ParticleGeometryParams params;
            params.worldToCamera.SetTranslate(Vector3f(float(camera), 0.0f, 0.0f));
            SetParticleSizeLimits(params, settings, false, 100.0f, 100.0f);
            CompleteGeometryParams(params, settings);
            WriteQuads(params, settings, buffer, data, vertices.data());
            benchmark::DoNotOptimize(vertices.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kGeometryParticles) * cameras);
}
BENCHMARK(BM_WriteBillboards)->Arg(1)->Arg(4);

// The peer: four corners a particle at a fixed offset, one normal, the colour and the corner's
// texture coordinate, the same 208 bytes.
void BM_PlainQuadLoop(benchmark::State& state)
{
    ParticleBuffer buffer;
    Fill(buffer);
    const int cameras = int(state.range(0));
    std::vector<ParticleVertex> vertices(4 * kGeometryParticles);
    const Vector3f offsets[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    const Vector2f uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (auto _ : state)
    {
        for (int camera = 0; camera < cameras; ++camera)
        {
            for (size_t i = 0; i < kGeometryParticles; ++i)
            {
                const float h = buffer.size[i] * 0.5f;
                for (int k = 0; k < 4; ++k)
                {
                    ParticleVertex& vertex = vertices[4 * i + size_t(k)];
                    vertex.position = buffer.position[i] + h * offsets[k];
                    vertex.normal = Vector3f(0.0f, 0.0f, 1.0f);
                    vertex.color = buffer.color[i];
                    vertex.uv = uvs[k];
                    vertex.tangent = Vector4f(uvs[k].x, uvs[k].y, 0.0f, 0.0f);
                }
            }
            benchmark::DoNotOptimize(vertices.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kGeometryParticles) * cameras);
}
BENCHMARK(BM_PlainQuadLoop)->Arg(1)->Arg(4);
} // namespace
