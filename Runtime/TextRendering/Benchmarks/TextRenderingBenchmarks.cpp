// The UI layout of texts whose glyphs are cached, at three lengths (the cost a glyph must stay the
// same), the same of 1,000 and 10,000 mixed hanzi and Latin beside a plain loop over FreeType's cached
// metrics writing the same quads (the peer), the cold packing of 3500 GB2312 hanzi at size 24
// beside FreeType's own load and render of the same characters (the peer), and one line of mixed
// hanzi and Latin laid out and rasterised by a font opened from its data, and by one already
// open, beside FreeType opening the same data and rendering the same glyphs (the peers).
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/iOS/SystemFonts.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextLayout.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using TextRenderingPrivate::Font;
using TextRenderingPrivate::UICharInfo;
using TextRenderingPrivate::UILineInfo;

constexpr int32_t kHanziCount = 3500;
constexpr int32_t kHanziSize = 24;

void RegisterBenchmarkClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterTextRenderingClasses(registry);
}

// The first hanzi of GB2312 (rows 16 on, the level-one characters), decoded by the C library.
std::u16string GB2312Hanzi(int32_t count)
{
    std::u16string text;
    iconv_t decoder = iconv_open("UTF-16LE", "GB2312");
    if (decoder == iconv_t(-1))
        return text;
    for (int lead = 0xB0; lead <= 0xF7 && int32_t(text.size()) < count; ++lead)
    {
        for (int trail = 0xA1; trail <= 0xFE && int32_t(text.size()) < count; ++trail)
        {
            char in[2] = {char(lead), char(trail)};
            char16_t out[2] = {};
            char* inPointer = in;
            char* outPointer = reinterpret_cast<char*>(out);
            size_t inLeft = 2, outLeft = sizeof(out);
            if (iconv(decoder, &inPointer, &inLeft, &outPointer, &outLeft) != size_t(-1) && outLeft == 2)
                text.push_back(out[0]);
        }
    }
    iconv_close(decoder);
    return text;
}

void BM_PopulateCachedText(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterBenchmarkClasses);
    Font::StaticInitialize();
    Font* font = &texttest::MakeDynamicFont("DejaVu Sans", 16);
    std::u16string text;
    const std::u16string words = u"the quick brown fox jumps over the lazy dog ";
    while (int64_t(text.size()) < state.range(0))
        text += words;
    text.resize(size_t(state.range(0)));
    TextRenderingPrivate::TextGenerationRequest request;
    request.extents = Vector2f{400, 1.0e6f};
    TextRenderingPrivate::NativeTextGenerator record;
    TextRenderingPrivate::PopulateTextGenerator(record, text, font, request);
    for (auto _ : state)
    {
        TextRenderingPrivate::PopulateTextGenerator(record, text, font, request);
        benchmark::DoNotOptimize(record.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DestroyAllLiveObjects();
    Font::StaticCleanup();
}
BENCHMARK(BM_PopulateCachedText)->Arg(100)->Arg(1000)->Arg(10000);

void BM_PackHanziCold(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterBenchmarkClasses);
    Font::StaticInitialize();
    const int32_t savedLimit = GetGraphicsCaps().maxTextureSize;
    GetGraphicsCaps().maxTextureSize = 4096;
    const std::u16string hanzi = GB2312Hanzi(kHanziCount);
    for (auto _ : state)
    {
        state.PauseTiming();
        Font* font = &texttest::MakeDynamicFont("WenQuanYi Micro Hei", kHanziSize);
        // The font's faces open before the clock runs, as the peer's do.
        const char16_t first = hanzi.front();
        font->RequestCharacters(&first, 1, 0, 0, {}, 1.0f);
        font->ResetCachedTexture();
        state.ResumeTiming();
        benchmark::DoNotOptimize(font->RequestCharacters(hanzi.data(), int32_t(hanzi.size()), 0, 0, {}, 1.0f));
        state.PauseTiming();
        DestroyAllLiveObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(hanzi.size()));
    GetGraphicsCaps().maxTextureSize = savedLimit;
    Font::StaticCleanup();
}
BENCHMARK(BM_PackHanziCold)->Unit(benchmark::kMillisecond);

// The peer: FreeType alone loads and renders each character at the same size.
void BM_FreeTypeRenderHanzi(benchmark::State& state)
{
    const std::u16string hanzi = GB2312Hanzi(kHanziCount);
    const SystemFontRecord record = LookupSystemFont("WenQuanYi Micro Hei", false, false);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, record.filePath.c_str(), 0, &face) != 0)
    {
        state.SkipWithError("no face");
        return;
    }
    FT_Set_Char_Size(face, 0, kHanziSize * 64, 72, 72);
    for (auto _ : state)
    {
        for (char16_t character : hanzi)
        {
            FT_Load_Char(face, character, FT_LOAD_NO_HINTING);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(hanzi.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRenderHanzi)->Unit(benchmark::kMillisecond);

constexpr int32_t kMixedSize = 16;

// Latin words between runs of four hanzi (up to 2,000 distinct ones), the length given.
std::u16string MixedText(int32_t length)
{
    const std::u16string hanzi = GB2312Hanzi(2000);
    std::u16string text;
    for (size_t run = 0; int32_t(text.size()) < length && !hanzi.empty(); ++run)
    {
        text += u"kolvi ";
        for (size_t i = 0; i < 4; ++i)
            text.push_back(hanzi[(run * 4 + i) % hanzi.size()]);
        text.push_back(u' ');
    }
    text.resize(std::min(text.size(), size_t(length)));
    return text;
}

// The UI layout of mixed hanzi and Latin whose glyphs are all cached.
void BM_PopulateCachedMixedText(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterBenchmarkClasses);
    Font::StaticInitialize();
    const int32_t savedLimit = GetGraphicsCaps().maxTextureSize;
    GetGraphicsCaps().maxTextureSize = 4096;
    Font* font = &texttest::MakeDynamicFont("WenQuanYi Micro Hei", kMixedSize);
    const std::u16string text = MixedText(int32_t(state.range(0)));
    TextRenderingPrivate::TextGenerationRequest request;
    request.extents = Vector2f{400, 1.0e6f};
    TextRenderingPrivate::NativeTextGenerator record;
    TextRenderingPrivate::PopulateTextGenerator(record, text, font, request);
    for (auto _ : state)
    {
        TextRenderingPrivate::PopulateTextGenerator(record, text, font, request);
        benchmark::DoNotOptimize(record.vertices.data());
    }
    // The lines and quads the peer must match.
    state.counters["lines"] = double(record.lines.size());
    state.counters["vertices"] = double(record.vertices.size());
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
    DestroyAllLiveObjects();
    GetGraphicsCaps().maxTextureSize = savedLimit;
    Font::StaticCleanup();
}
BENCHMARK(BM_PopulateCachedMixedText)->Arg(1000)->Arg(10000);

// The peer: FreeType's metrics of every character cached once in a hash table with an atlas
// rectangle of its own, then per character one lookup that writes what the layout writes: a quad
// of four whole vertices at the pen with its atlas UVs and colour (a space's white, without UVs),
// the character's record (cursor and advance) and, at the width, a line break before the word that
// overflows (the word's quads and records moved down), as the layout wraps. No index lists: the
// UI's record builds none.
void BM_FreeTypeCachedGlyphLoop(benchmark::State& state)
{
    struct CachedGlyph
    {
        float left, top, right, bottom, advance;
        float u0, v0, u1, v1;
    };
    const std::u16string text = MixedText(int32_t(state.range(0)));
    const SystemFontRecord record = LookupSystemFont("WenQuanYi Micro Hei", false, false);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, record.filePath.c_str(), 0, &face) != 0)
    {
        state.SkipWithError("no face");
        return;
    }
    FT_Set_Char_Size(face, 0, kMixedSize * 64, 72, 72);
    constexpr float kAtlas = 4096.0f;
    std::unordered_map<char16_t, CachedGlyph> glyphs;
    float shelfX = 0, shelfY = 0, shelfHeight = 0;
    for (const char16_t character : text)
    {
        if (glyphs.count(character) || FT_Load_Char(face, character, FT_LOAD_NO_HINTING) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const float width = float(slot->metrics.width) / 64.0f, height = float(slot->metrics.height) / 64.0f;
        const float left = std::floor(float(slot->metrics.horiBearingX) / 64.0f + 0.5f);
        const float top = std::floor(float(slot->metrics.horiBearingY) / 64.0f + 0.5f);
        if (shelfX + width + 1 > kAtlas)
        {
            shelfX = 0;
            shelfY += shelfHeight + 1;
            shelfHeight = 0;
        }
        glyphs[character] = {left, top, std::floor(left + width + 0.5f), std::floor(top - height + 0.5f),
                             std::floor(float(slot->advance.x) / 64.0f + 0.5f), shelfX / kAtlas,
                             (shelfY + height) / kAtlas, (shelfX + width) / kAtlas, shelfY / kAtlas};
        shelfX += width + 1;
        shelfHeight = std::max(shelfHeight, height);
    }
    const auto space = glyphs.find(u' ');
    const float spaceAdvance = space != glyphs.end() ? space->second.advance : 4.0f;
    const float lineHeight = float(kMixedSize);
    std::vector<UIVertex> vertices(text.size() * 4);
    std::vector<UICharInfo> characters(text.size() + 1);
    std::vector<UILineInfo> lines;
    lines.reserve(text.size() + 1);
    const ColorRGBA32 white(255, 255, 255, 255);
    for (auto _ : state)
    {
        float x = 0, y = 0;
        size_t wordStart = 0;
        float wordStartX = 0;
        bool afterSpace = true;
        lines.clear();
        lines.push_back(UILineInfo{0, int32_t(lineHeight), 0});
        UIVertex* out = vertices.data();
        for (size_t i = 0; i < text.size() && i < 16383; ++i)
        {
            const char16_t character = text[i];
            characters[i] = UICharInfo{Vector2f{x, y}, 0};
            UIVertex* quad = out + i * 4;
            if (character == u' ')
            {
                quad[0] = quad[3] = UIVertex{Vector3f(x, y, 0)};
                quad[1] = quad[2] = UIVertex{Vector3f(x + spaceAdvance, y, 0)};
                characters[i].charWidth = spaceAdvance;
                x += spaceAdvance;
                afterSpace = true;
                continue;
            }
            const auto found = glyphs.find(character);
            if (found == glyphs.end())
                continue;
            const CachedGlyph& glyph = found->second;
            if (afterSpace)
            {
                wordStart = i;
                wordStartX = x;
                afterSpace = false;
            }
            if (x + glyph.advance > 400.0f)
            {
                // The word moves to a line of its own; a word wider than the line breaks here.
                const size_t from = wordStartX > 0 ? wordStart : i;
                const float dx = wordStartX > 0 ? wordStartX : x;
                for (size_t moved = from; moved < i; ++moved)
                {
                    for (int32_t corner = 0; corner < 4; ++corner)
                    {
                        out[moved * 4 + size_t(corner)].position.x -= dx;
                        out[moved * 4 + size_t(corner)].position.y -= lineHeight;
                    }
                    characters[moved].cursorPos.x -= dx;
                    characters[moved].cursorPos.y -= lineHeight;
                }
                x -= dx;
                y -= lineHeight;
                wordStart = from;
                wordStartX = 0;
                characters[i].cursorPos = Vector2f{x, y};
                lines.push_back(UILineInfo{int32_t(from), int32_t(lineHeight), y});
            }
            // Whole vertices, as the layout writes them: its buffer is not cleared between layouts.
            const Vector3f corners[4] = {Vector3f(x + glyph.left, y + glyph.top, 0), Vector3f(x + glyph.right, y + glyph.top, 0),
                                         Vector3f(x + glyph.right, y + glyph.bottom, 0),
                                         Vector3f(x + glyph.left, y + glyph.bottom, 0)};
            const Vector2f uvs[4] = {Vector2f(glyph.u0, glyph.v0), Vector2f(glyph.u1, glyph.v0),
                                     Vector2f(glyph.u1, glyph.v1), Vector2f(glyph.u0, glyph.v1)};
            for (int32_t corner = 0; corner < 4; ++corner)
            {
                UIVertex vertex;
                vertex.position = corners[corner];
                SetUIVertexColor(vertex, white);
                vertex.uv0 = uvs[corner];
                quad[corner] = vertex;
            }
            characters[i].charWidth = glyph.advance;
            x += glyph.advance;
        }
        characters[text.size()] = UICharInfo{Vector2f{x, y}, 0};
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(characters.data());
        benchmark::DoNotOptimize(lines.data());
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = double(lines.size());
    state.counters["vertices"] = double(text.size() * 4);
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeCachedGlyphLoop)->Arg(1000)->Arg(10000);

// One line of a chat or a name plate: Latin words and hanzi, 32 characters, 24 of them distinct
// hanzi and letters.
const std::u16string& MixedLine()
{
    static const std::u16string line = [] {
        const std::u16string hanzi = GB2312Hanzi(400);
        std::u16string text = u"Kolvi ";
        for (size_t i = 0; i < 12 && i * 30 < hanzi.size(); ++i)
            text.push_back(hanzi[i * 30]);
        text += u" hall 88 ";
        for (size_t i = 12; i < 17 && i * 30 < hanzi.size(); ++i)
            text.push_back(hanzi[i * 30]);
        return text;
    }();
    return line;
}

// The bytes of the face file the dynamic benchmarks use.
std::vector<uint8_t> FaceFileBytes()
{
    const SystemFontRecord record = LookupSystemFont("WenQuanYi Micro Hei", false, false);
    std::ifstream in(record.filePath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A dynamic font holding the data, as a stored font with embedded data is once read, not yet
// awake (AwakeFromLoad opens its faces).
Font& MakeFontWithData(const std::vector<uint8_t>& bytes)
{
    auto* font = CreateObject<Font>(kMemFont);
    font->Reset();
    font->m_ConvertCase = TextRenderingPrivate::kDynamicFontConvertCase;
    font->m_FontSize = kMixedSize;
    font->m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
    Texture2D* texture = CreateObject<Texture2D>(kMemFont);
    texture->Reset();
    font->m_Texture = PPtr<Texture>(texture);
    return *font;
}

struct LineFixture
{
    ObjectModelEnvironment environment{&RegisterBenchmarkClasses};
    std::vector<uint8_t> bytes = FaceFileBytes();
    TextRenderingPrivate::TextGenerationRequest request;
    TextRenderingPrivate::NativeTextGenerator record;

    LineFixture()
    {
        Font::StaticInitialize();
        request.extents = Vector2f{1000, 100};
    }
    ~LineFixture()
    {
        DestroyAllLiveObjects();
        Font::StaticCleanup();
    }
    // Lays the line out; the glyphs it lacks are rasterised into the font's texture first.
    bool LayOut(Font& font)
    {
        TextRenderingPrivate::PopulateTextGenerator(record, MixedLine(), &font, request);
        benchmark::DoNotOptimize(record.vertices.data());
        return !record.vertices.empty();
    }
};

void BM_FontOpenedFromDataLaysOutAndRastersOneLine(benchmark::State& state)
{
    LineFixture fixture;
    if (fixture.bytes.empty())
    {
        state.SkipWithError("no face file");
        return;
    }
    for (auto _ : state)
    {
        // The data is in the font before the clock runs, as the peer's is in memory.
        state.PauseTiming();
        Font& font = MakeFontWithData(fixture.bytes);
        state.ResumeTiming();
        font.AwakeFromLoad(kDefaultAwakeFromLoad);
        const bool laidOut = fixture.LayOut(font);
        state.PauseTiming();
        DestroyAllLiveObjects();
        state.ResumeTiming();
        if (!laidOut)
        {
            state.SkipWithError("the line laid out no glyph");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(MixedLine().size()));
}
BENCHMARK(BM_FontOpenedFromDataLaysOutAndRastersOneLine)->Unit(benchmark::kMicrosecond);

// The same font already open: each iteration empties its glyph texture, so the line's glyphs
// are rasterised again.
void BM_OpenFontLaysOutAndRastersOneLine(benchmark::State& state)
{
    LineFixture fixture;
    if (fixture.bytes.empty())
    {
        state.SkipWithError("no face file");
        return;
    }
    Font& font = MakeFontWithData(fixture.bytes);
    font.AwakeFromLoad(kDefaultAwakeFromLoad);
    for (auto _ : state)
    {
        font.ResetCachedTexture();
        if (!fixture.LayOut(font))
        {
            state.SkipWithError("the line laid out no glyph");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(MixedLine().size()));
}
BENCHMARK(BM_OpenFontLaysOutAndRastersOneLine)->Unit(benchmark::kMicrosecond);

// The peers: FreeType renders each character of the line at the same size, from a face it
// opens over the same data each iteration, and from one face kept open.
void RenderLineWithFreeType(FT_Face face)
{
    FT_Set_Char_Size(face, 0, kMixedSize * 64, 72, 72);
    for (const char16_t character : MixedLine())
    {
        FT_Load_Char(face, character, FT_LOAD_NO_HINTING);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
}

void BM_FreeTypeOpensDataAndRendersOneLine(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = FaceFileBytes();
    FT_Library library = nullptr;
    if (bytes.empty() || FT_Init_FreeType(&library) != 0)
    {
        state.SkipWithError("no face file");
        return;
    }
    for (auto _ : state)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0)
        {
            state.SkipWithError("no face");
            break;
        }
        RenderLineWithFreeType(face);
        FT_Done_Face(face);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(MixedLine().size()));
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeOpensDataAndRendersOneLine)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeOpenFaceRendersOneLine(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = FaceFileBytes();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (bytes.empty() || FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0)
    {
        state.SkipWithError("no face");
        return;
    }
    for (auto _ : state)
        RenderLineWithFreeType(face);
    state.SetItemsProcessed(state.iterations() * int64_t(MixedLine().size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeOpenFaceRendersOneLine)->Unit(benchmark::kMicrosecond);
} // namespace
