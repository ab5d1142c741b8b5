// The application form's photo work: the hall's texture scaling of a 600 x 400 photo to 300 x 200
// against a plain C++ bilinear loop over the same pixels, and the Base64 of two 300 x 200 PNG
// photos as the submit sends them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"

namespace GameHall::UI
{
namespace
{
constexpr int32_t kWidth = 600, kHeight = 400, kScaledWidth = 300, kScaledHeight = 200;

class PhotoScene final : public HallUiTest
{
public:
    void TestBody() override {}
};

// Noise colours, which a photo resembles more than a flat picture does.
std::vector<KolviEngine::Color> Noise(int32_t width, int32_t height)
{
    std::vector<KolviEngine::Color> colors(size_t(width) * size_t(height));
    uint32_t state = 12345;
    for (KolviEngine::Color& color : colors)
    {
        state = state * 1664525u + 1013904223u;
        color = KolviEngine::Color(float(state >> 24) / 255, float((state >> 16) & 255) / 255, float((state >> 8) & 255) / 255, 1);
    }
    return colors;
}

sr::Ref<KolviEngine::Texture2D> Photo(const std::vector<KolviEngine::Color>& colors, int32_t width, int32_t height)
{
    const sr::Ref<KolviEngine::Texture2D> texture =
        sr::New<KolviEngine::Texture2D>(width, height, KolviEngine::TextureFormat::RGBA32, false);
    const sr::Ref<sr::Array<KolviEngine::Color>> pixels = sr::Array<KolviEngine::Color>::New(colors.size());
    std::copy(colors.begin(), colors.end(), pixels->begin());
    texture->SetPixels(pixels.Get());
    texture->Apply();
    return texture;
}

void BM_ScaleTexture(benchmark::State& state)
{
    PhotoScene scene;
    const sr::Ref<KolviEngine::Texture2D> photo = Photo(Noise(kWidth, kHeight), kWidth, kHeight);
    for (auto _ : state)
        benchmark::DoNotOptimize(UiUtil::ScaleTexture(photo.Get(), kScaledWidth, kScaledHeight));
    state.SetItemsProcessed(state.iterations() * kScaledWidth * kScaledHeight);
}
BENCHMARK(BM_ScaleTexture)->Unit(benchmark::kMillisecond);

// The same samples from the same pixels in plain C++: texel centres at half steps, edges clamped.
void BM_PlainBilinear(benchmark::State& state)
{
    const std::vector<KolviEngine::Color> source = Noise(kWidth, kHeight);
    std::vector<KolviEngine::Color> scaled(size_t(kScaledWidth) * kScaledHeight);
    const auto texel = [&](int32_t x, int32_t y) -> const KolviEngine::Color& {
        return source[size_t(std::clamp(y, 0, kHeight - 1)) * kWidth + size_t(std::clamp(x, 0, kWidth - 1))];
    };
    for (auto _ : state)
    {
        for (int32_t y = 0; y < kScaledHeight; ++y)
            for (int32_t x = 0; x < kScaledWidth; ++x)
            {
                const float u = float(x) / kScaledWidth * kWidth - 0.5f, v = float(y) / kScaledHeight * kHeight - 0.5f;
                const int32_t x0 = int32_t(std::floor(u)), y0 = int32_t(std::floor(v));
                const float fx = u - float(x0), fy = v - float(y0);
                const KolviEngine::Color &a = texel(x0, y0), &b = texel(x0 + 1, y0), &c = texel(x0, y0 + 1),
                                         &d = texel(x0 + 1, y0 + 1);
                const auto mix = [&](float KolviEngine::Color::*channel) {
                    const float top = a.*channel + (b.*channel - a.*channel) * fx;
                    const float bottom = c.*channel + (d.*channel - c.*channel) * fx;
                    return top + (bottom - top) * fy;
                };
                scaled[size_t(y) * kScaledWidth + size_t(x)] =
                    KolviEngine::Color(mix(&KolviEngine::Color::r), mix(&KolviEngine::Color::g), mix(&KolviEngine::Color::b),
                                       mix(&KolviEngine::Color::a));
            }
        benchmark::DoNotOptimize(scaled.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScaledWidth * kScaledHeight);
}
BENCHMARK(BM_PlainBilinear)->Unit(benchmark::kMillisecond);

void BM_Base64TwoPhotos(benchmark::State& state)
{
    PhotoScene scene;
    std::vector<uint8_t> photos[2];
    for (int i = 0; i < 2; ++i)
    {
        const sr::Ref<sr::Array<uint8_t>> png = Photo(Noise(kScaledWidth, kScaledHeight), kScaledWidth, kScaledHeight)->EncodeToPNG();
        photos[i].assign(png->begin(), png->end());
    }
    for (auto _ : state)
        for (const std::vector<uint8_t>& photo : photos)
            benchmark::DoNotOptimize(sr::Base64Encode(photo));
    state.SetBytesProcessed(state.iterations() * int64_t(photos[0].size() + photos[1].size()));
}
BENCHMARK(BM_Base64TwoPhotos)->Unit(benchmark::kMicrosecond);
} // namespace
} // namespace GameHall::UI
