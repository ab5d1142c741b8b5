/*
 * Packs several textures into one atlas and reports where each landed as fractions of the atlas.
 * PackAtlas limits the size and sorts out nulls and repeats, PackAtlasTextures finds a layout,
 * creates the atlas and fills it, and ApplyAtlas finishes it. A layout is sought by growing the
 * atlas to its maximum and then shrinking the inputs. Inputs that keep their size and are all DXT1
 * or DXT5 can be moved as compressed blocks by CopyBlocks; otherwise BlitTextures converts and
 * scales them into an uncompressed atlas.
 */
#include "Runtime/Textures/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/RectanglePackNode.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace {
// Inputs with a side below 5 are no longer shrunk, so a layout that still fails would be tried for
// ever without this limit.
constexpr int32_t kMaxShrinkSteps = 100;

enum CompressedMode
{
    kUncompressed = 0,
    kCompressedDXT1 = 1,
    kCompressedDXT5 = 2,
};

// Width and height are the size to pack at, which FitSide and the shrink steps may bring below the
// texture's own. The index remembers the caller's position, since the entries get sorted by area.
struct PackedTexture
{
    Texture2D* texture = nullptr;
    int32_t index = 0;
    int32_t width = 0;
    int32_t height = 0;
    RectanglePackNode* leaf = nullptr;
};

// Whole blocks one input wrote into one level of a block atlas.
struct WrittenBlocks
{
    // Position and extent are counted in blocks of 4 x 4 pixels, not in pixels.
    int32_t level = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t columns = 0;
    int32_t rows = 0;
};

// The pixel data's own format comes first, because the copying reads those bytes; the texture's
// format is used only when there is no data.
int32_t DataFormat(const Texture2D& texture)
{
    const SharedTextureData* data = texture.GetTextureData();
    return data ? data->GetFormat() : texture.GetTextureFormatOrDefault();
}

bool HasPixelData(const Texture2D& texture)
{
    const SharedTextureData* data = texture.GetTextureData();
    return data && !data->GetData().empty();
}

// 300 gives 512, 256 stays 256 and 0 gives 1. The doubling runs in 64 bits and the result is
// capped at 2^30, so it fits the return type.
int32_t CeilPowerOfTwo(int64_t value)
{
    int64_t power = 1;
    while (power < value)
        power *= 2;
    return int32_t(std::min<int64_t>(power, int64_t(1) << 30));
}

int32_t FloorPowerOfTwo(int32_t value)
{
    int32_t power = 1;
    // Comparing with half the value avoids doubling past the 32-bit range. 3000 gives 2048, and
    // anything below 1 gives 1.
    while (power <= value / 2)
        power *= 2;
    return power;
}

// Halves a side above the maximum; true when it did.
bool FitSide(int32_t& side, int32_t maximum)
{
    if (side <= maximum || side <= 4)
        return false;
    int32_t before = side;
    side /= 2;
    // Goes on halving until the side fits, so 5000 against a maximum of 1024 runs through 2500 and
    // 1250 to 625 instead of being cut to 1024.
    while (side > maximum && before > 9)
    {
        before = side;
        side /= 2;
    }
    return true;
}

// Zeroes the atlas bytes no input wrote: a level's rows fall into bands between the written
// rectangles' top and bottom edges, and each band's rows share the spans left between them.
void ZeroUnwrittenBlocks(Texture2D& atlas, int32_t blockBytes, std::vector<WrittenBlocks>& written)
{
    // Sorting by level puts each level's rectangles in one run, and sorting by column lets the
    // sweep below go from left to right once per band.
    std::sort(written.begin(), written.end(), [](const WrittenBlocks& a, const WrittenBlocks& b) {
        return a.level != b.level ? a.level < b.level : a.column < b.column;
    });
    dynamic_array<uint8_t>& data = atlas.GetUnsharedTextureData()->GetData();
    size_t offset = 0;
    int32_t width = atlas.GetDataWidth(), height = atlas.GetDataHeight();
    auto levelBegin = written.begin();
    std::vector<int32_t> edges;
    std::vector<std::pair<size_t, size_t>> gaps; // offset and length in a row's bytes
    for (int32_t level = 0; level < atlas.CountDataMipmaps(); ++level)
    {
        const size_t levelBytes = CalculateImageSize(width, height, atlas.GetTextureFormat());
        if (data.size() - offset < levelBytes)
            break;
        const auto levelEnd = std::find_if(levelBegin, written.end(),
                                           [level](const WrittenBlocks& blocks) { return blocks.level != level; });
        const int32_t columns = BlocksAcross(width, 4);
        const int32_t rows = BlocksAcross(height, 4);
        const size_t rowBytes = size_t(columns) * size_t(blockBytes);
        // The level's own top and bottom are edges as well, so a level that no input reached forms
        // one band and is cleared completely.
        edges.assign({0, rows});
        for (auto blocks = levelBegin; blocks != levelEnd; ++blocks)
        {
            edges.push_back(std::clamp(blocks->row, 0, rows));
            edges.push_back(std::clamp(blocks->row + blocks->rows, 0, rows));
        }
        std::sort(edges.begin(), edges.end());
        // Shared edges would otherwise form bands without rows.
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        // No rectangle starts or ends inside a band, so the gaps found for it hold for each of its
        // rows. With 8 columns of 8-byte blocks and columns 0-1 and 4-5 written, the gaps are 16
        // bytes at offset 16 and 16 bytes at offset 48.
        for (size_t edge = 0; edge + 1 < edges.size(); ++edge)
        {
            const int32_t top = edges[edge], bottom = edges[edge + 1];
            gaps.clear();
            int32_t cursor = 0;
            auto addGap = [&](int32_t end) {
                if (end > cursor)
                    gaps.emplace_back(size_t(cursor) * size_t(blockBytes), size_t(end - cursor) * size_t(blockBytes));
            };
            for (auto blocks = levelBegin; blocks != levelEnd; ++blocks)
                if (blocks->row <= top && blocks->row + blocks->rows > top)
                {
                    // Clamping to the cursor means a rectangle that overlaps the previous one adds
                    // no gap and never moves the cursor back.
                    addGap(std::clamp(blocks->column, cursor, columns));
                    cursor = std::clamp(blocks->column + blocks->columns, cursor, columns);
                }
            addGap(columns);
            for (int32_t row = top; row < bottom; ++row)
                for (const auto& [gapOffset, gapBytes] : gaps)
                    std::memset(data.data() + offset + size_t(row) * rowBytes + gapOffset, 0, gapBytes);
        }
        offset += levelBytes;
        // The next level's run starts where this one ended, which relies on the sort above.
        levelBegin = levelEnd;
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    // The allocation's padding and any bytes past the described levels.
    std::memset(data.data() + offset, 0, data.size() - offset);
}

// Every atlas byte is written once: the inputs' blocks, then zero wherever none landed.
void CopyBlocks(Texture2D& atlas, const std::vector<PackedTexture>& packed)
{
    const int32_t atlasFormat = atlas.GetTextureFormat();
    // A DXT1 block takes 8 bytes and a DXT5 block 16.
    const int32_t blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    SharedTextureData& atlasData = *atlas.GetUnsharedTextureData();
    uint8_t* const atlasBegin = atlasData.GetData().data();
    uint8_t* const atlasEnd = atlasBegin + atlasData.GetData().size();
    std::vector<WrittenBlocks> written;
    written.reserve(packed.size());
    for (const PackedTexture& entry : packed)
    {
        Texture2D& texture = *entry.texture;
        if (!HasPixelData(texture))
        {
            KV_LOG_ERROR_OBJECT(FormatString("Could not read texture data for texture '%s'. Make sure that Read/Write "
                                             "access is enabled in the texture importer advanced settings\n",
                                             texture.GetName()),
                                texture.GetInstanceID());
            // No rectangle is recorded for this input, so the clearing at the end turns its area
            // to zero.
            continue;
        }
        const int32_t format = DataFormat(texture);
        // An input can have more or fewer levels than the atlas; only those both have are copied.
        const int32_t levels = std::min(texture.CountDataMipmaps(), atlas.CountDataMipmaps());
        const dynamic_array<uint8_t>& sourceData = texture.GetTextureData()->GetData();
        const uint8_t* source = sourceData.data();
        const uint8_t* const sourceEnd = source + sourceData.size();
        uint8_t* atlasLevel = atlasBegin;
        int32_t x = int32_t(entry.leaf->x), y = int32_t(entry.leaf->y);
        int32_t leafWidth = int32_t(entry.leaf->width), leafHeight = int32_t(entry.leaf->height);
        int32_t width = entry.width, height = entry.height;
        int32_t atlasWidth = atlas.GetDataWidth(), atlasHeight = atlas.GetDataHeight();
        for (int32_t copied = 0; copied < levels;)
        {
            const size_t sourceLevelBytes = CalculateImageSize(width, height, format);
            const size_t atlasLevelBytes = CalculateImageSize(atlasWidth, atlasHeight, atlasFormat);
            // Both buffers must still hold a whole level, otherwise this input's copying ends with
            // the levels done so far.
            if (size_t(sourceEnd - source) < sourceLevelBytes || size_t(atlasEnd - atlasLevel) < atlasLevelBytes)
                break;
            // A quarter of the atlas width is the number of blocks in a row. At x 64, y 32 in a
            // 256 wide DXT1 atlas that is 64 * 8 + 16 = 528 blocks, or 4224 bytes.
            const size_t offset = (size_t(atlasWidth) * size_t(y / 4) / 4 + size_t(x / 4)) * size_t(blockBytes);
            uint8_t* destination = atlasLevel + offset;
            // The formats differ in one case only, a DXT1 input in a DXT5 atlas, because the mode
            // turns to DXT5 only while the inputs are DXT1 or DXT5. Such blocks are expanded to
            // the larger size.
            if (format == atlasFormat)
                CopyBlockImage(format, source, sourceLevelBytes, width, height, destination,
                               atlasLevelBytes - std::min(offset, atlasLevelBytes), atlasWidth, atlasHeight, false);
            else
                ExpandDXT1Blocks(source, width, height, destination, atlasWidth);
            // Has to be recorded before the position and size are halved for the next level.
            written.push_back({copied, x / 4, y / 4, BlocksAcross(width, 4), BlocksAcross(height, 4)});
            source += sourceLevelBytes;
            atlasLevel += atlasLevelBytes;
            ++copied;
            // Smaller levels stay on block boundaries only while the position halves evenly.
            if (((x | y) & 6) != 0 || leafWidth < 8 || leafHeight < 8)
                break;
            // Reached only if the halved position is again on a block boundary: 16 goes on to 8,
            // while 12 has ended the loop, as 12 & 6 is 4 and 6 would lie inside a block.
            x /= 2;
            y /= 2;
            leafWidth /= 2;
            leafHeight /= 2;
            // One block is the smallest unit, so sides stop at 4 rather than 1.
            width = std::max(4, width / 2);
            height = std::max(4, height / 2);
            atlasWidth = std::max(4, atlasWidth / 2);
            atlasHeight = std::max(4, atlasHeight / 2);
        }
    }
    // Needs the rectangles of every input, so it can only run after the loop.
    ZeroUnwrittenBlocks(atlas, blockBytes, written);
}

// Expects the atlas to be zeroed already: it writes only the inputs' areas and leaves the padding
// and unreadable inputs as they are.
void BlitTextures(Texture2D& atlas, const std::vector<PackedTexture>& packed, int32_t padding)
{
    std::unique_ptr<PixelImage> extracted;
    for (const PackedTexture& entry : packed)
    {
        Texture2D& texture = *entry.texture;
        int32_t x = int32_t(entry.leaf->x), y = int32_t(entry.leaf->y);
        int32_t width = entry.width, height = entry.height;
        // The leaf's size includes the padding, so a leaf 66 wide with padding 2 gives 64 pixels
        // to copy, never more than the packed width and never less than 1.
        int32_t copyWidth = std::min(std::max(int32_t(entry.leaf->width) - padding, 1), width);
        int32_t copyHeight = std::min(std::max(int32_t(entry.leaf->height) - padding, 1), height);
        const int32_t levels = std::min(atlas.CountDataMipmaps(), texture.CountDataMipmaps());
        for (int32_t level = 0; level < levels; ++level)
        {
            ImageReference atlasLevel;
            if (!atlas.GetWriteImageReference(atlasLevel, 0, level))
                break;
            const ImageReference destination = ClipImage(atlasLevel, x, y, copyWidth, copyHeight);
            ImageReference source;
            if (texture.GetWriteImageReference(source, 0, level))
            {
                // The sizes differ once an input has been halved or shrunk to fit, and the blit
                // then gets mode 2 instead of 0.
                const bool sameSize = copyWidth == source.width && copyHeight == source.height;
                BlitImage(destination, source, false, sameSize ? 0 : 2);
            }
            else
            {
                // One image serves all inputs that cannot be referenced directly; it is made on
                // first need and reshaped afterwards.
                if (!extracted)
                    extracted = std::make_unique<PixelImage>(width, height, kTexFormatRGBA32);
                else
                    extracted->Reformat(width, height, kTexFormatRGBA32, false);
                // A texture that cannot be read keeps its area zero, not the previous one's pixels.
                if (!texture.ExtractImage(*extracted, 2, true, 0))
                    break;
                const bool sameSize = copyWidth == width && copyHeight == height;
                BlitImage(destination, *extracted, false, sameSize ? 0 : 2);
            }
            // The area moves with the level: what starts at x 64 in the top level starts at 32 in
            // the next.
            x /= 2;
            y /= 2;
            copyWidth /= 2;
            copyHeight /= 2;
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
        }
    }
}
} // namespace

bool PackAtlas(Texture2D& atlas, int32_t maximumSize, int32_t count, Texture2D* const* textures, Rectf* outRects,
               int32_t padding, bool apply, bool makeNoLongerReadable)
{
    // The device's limit is applied before rounding down, so a request for 3000 becomes 2048 if
    // the device allows that much.
    maximumSize = std::min(maximumSize, GetGraphicsCaps().maxTextureSize);
    // The growth steps stop at the maximum only when it is a power of two.
    if (maximumSize > 0)
        maximumSize = FloorPowerOfTwo(maximumSize);

    std::vector<Texture2D*> distinct;
    // One entry per caller's slot; -1 stays for null textures, whose rectangle is set right here
    // in the loop.
    std::vector<int32_t> distinctIndex(size_t(std::max(count, 0)), -1);
    for (int32_t i = 0; i < count; ++i)
    {
        if (!textures[i])
        {
            outRects[i] = Rectf();
            continue;
        }
        const auto seen = std::find(distinct.begin(), distinct.end(), textures[i]);
        // Taken before the push_back, which may invalidate the iterator. For a new texture the
        // distance equals the old size, which is the index it is about to get, so A, B, A gives 0,
        // 1, 0.
        distinctIndex[size_t(i)] = int32_t(seen - distinct.begin());
        if (seen == distinct.end())
            distinct.push_back(textures[i]);
    }
    // With nothing but nulls the packing is skipped and the call still succeeds.
    if (!distinct.empty())
    {
        std::vector<Rectf> distinctRects(distinct.size());
        if (!PackAtlasTextures(atlas, maximumSize, int32_t(distinct.size()), distinct.data(), distinctRects.data(),
                               padding))
            return false;
        // Repeated textures receive the same rectangle, having been packed only once.
        for (int32_t i = 0; i < count; ++i)
            if (distinctIndex[size_t(i)] >= 0)
                outRects[i] = distinctRects[size_t(distinctIndex[size_t(i)])];
    }
    if (apply)
        ApplyAtlas(atlas, makeNoLongerReadable);
    return true;
}

// Each texture pointer is used without a null test, so callers must filter nulls first, as
// PackAtlas does. The rectangles are written in the caller's order.
bool PackAtlasTextures(Texture2D& atlas, int32_t maximumSize, int32_t count, Texture2D* const* textures,
                       Rectf* outRects, int32_t padding)
{
    const int32_t maximum = std::max(maximumSize, 8);
    std::vector<PackedTexture> packed(size_t(std::max(count, 0)));
    // Starts at the smallest format and can only move away from it: a DXT5 input raises DXT1 to
    // DXT5, any other format drops to uncompressed, and nothing leads back from there.
    int32_t compressedMode = kCompressedDXT1;
    bool sixteenBit = true;
    bool anyMipmaps = false;
    bool anyWithoutMipmaps = false;
    for (int32_t i = 0; i < count; ++i)
    {
        PackedTexture& entry = packed[size_t(i)];
        entry.texture = textures[i];
        entry.index = i;
        entry.width = textures[i]->GetDataWidth();
        entry.height = textures[i]->GetDataHeight();
        // Evaluated on its own line so that both sides are fitted; joined in one || expression, a
        // halved first side would skip the second. A resized input no longer matches its stored
        // blocks, hence the uncompressed mode.
        const bool halvedWidth = FitSide(entry.width, maximum);
        if (FitSide(entry.height, maximum) || halvedWidth)
            compressedMode = kUncompressed;
        const int32_t format = DataFormat(*textures[i]);
        if (format == kTexFormatDXT5)
            compressedMode = compressedMode == kCompressedDXT1 ? kCompressedDXT5 : compressedMode;
        else if (format != kTexFormatDXT1)
            compressedMode = kUncompressed;
        // Stays true only while every input has one of the two 16-bit formats.
        sixteenBit = sixteenBit && (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444);
        if (textures[i]->HasMipMap())
            anyMipmaps = true;
        else
            anyWithoutMipmaps = true;
    }
    if (anyMipmaps && anyWithoutMipmaps)
        compressedMode = kUncompressed;

    // Largest first: the big ones decide the layout, the small ones fill the gaps.
    std::stable_sort(packed.begin(), packed.end(), [](const PackedTexture& a, const PackedTexture& b) {
        // The product is taken in 64 bits. Inputs of equal area keep the caller's order, since the
        // sort is stable.
        return int64_t(a.width) * a.height > int64_t(b.width) * b.height;
    });
    int64_t area = 0;
    for (const PackedTexture& entry : packed)
        area += int64_t(entry.width) * entry.height;
    // The first guess is a near-square just big enough by area. Four inputs of 100 x 100 cover
    // 40000 pixels with a root of 200, so the width becomes 256; 40000 / 256 is 156, so the height
    // becomes 256 too.
    int32_t atlasWidth = std::min(maximum, CeilPowerOfTwo(int64_t(std::floor(std::sqrt(double(area))))));
    int32_t atlasHeight = std::min(maximum, CeilPowerOfTwo(area / atlasWidth));

    RectanglePackNode root;
    for (int32_t shrinks = 0;;)
    {
        // Every attempt starts from an empty tree, and all leaves are fetched again, since the
        // atlas or the inputs have changed size.
        root.Clear();
        root.x = 0;
        root.y = 0;
        root.width = float(atlasWidth);
        root.height = float(atlasHeight);
        bool allPlaced = true;
        for (PackedTexture& entry : packed)
        {
            entry.leaf = root.Insert(compressedMode != kUncompressed, float(entry.width), float(entry.height),
                                     float(padding));
            if (!entry.leaf)
            {
                allPlaced = false;
                break;
            }
        }
        if (allPlaced)
            break;
        // Below the maximum the atlas grows one side at a time, height first: 256 x 256, 256 x
        // 512, 512 x 512. Only at full size do the inputs shrink.
        if (atlasWidth == maximum && atlasHeight == maximum)
        {
            for (PackedTexture& entry : packed)
                if (entry.width >= 5 && entry.height >= 5)
                {
                    // Each step keeps three quarters of both sides, so 1024 goes to 768 and then
                    // 576, roughly keeping the proportions.
                    entry.width = entry.width * 3 / 4;
                    entry.height = entry.height * 3 / 4;
                }
            // Shrunken inputs have to be scaled, which a block copy cannot do.
            compressedMode = kUncompressed;
            if (++shrinks == kMaxShrinkSteps)
                return false;
        }
        // Growth stops at the maximum, so a maximum that is not a power of two cannot be passed.
        else if (atlasWidth == maximum)
            atlasHeight = std::min(maximum, atlasHeight * 2);
        else if (atlasHeight == maximum || atlasWidth < atlasHeight)
            atlasWidth = std::min(maximum, atlasWidth * 2);
        else
            atlasHeight = std::min(maximum, atlasHeight * 2);
    }

    for (const PackedTexture& entry : packed)
    {
        const float x = entry.leaf->x, y = entry.leaf->y;
        const float w = float(atlasWidth), h = float(atlasHeight);
        const float left = x / w, top = y / h;
        // Uses the packed size without the padding. A 64 wide input at x 64 in a 256 wide atlas
        // gets left 0.25 and width 0.25. The stored index undoes the sort by area.
        outRects[entry.index] =
            Rectf(left, top, (x + float(entry.width)) / w - left, (y + float(entry.height)) / h - top);
    }

    int32_t atlasFormat = kTexFormatARGB32;
    if (compressedMode == kCompressedDXT1)
        atlasFormat = kTexFormatDXT1;
    else if (compressedMode == kCompressedDXT5)
        atlasFormat = kTexFormatDXT5;
    else if (sixteenBit)
    {
        // A 16-bit atlas is made only if the device supports one of the two formats; otherwise the
        // 32-bit format set above stays.
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (caps.textureFormatSupported[kTexFormatARGB4444])
            atlasFormat = kTexFormatARGB4444;
        else if (caps.textureFormatSupported[kTexFormatRGBA4444])
            atlasFormat = kTexFormatRGBA4444;
    }
    // The pixels are zeroed here (the blocks only where no input lands), so the allocation's fill
    // would be written twice.
    const uint32_t creationFlags = (anyMipmaps ? uint32_t(Texture2D::kMipmapMask) : 0u) | Texture2D::kNoInitializeData;
    if (!atlas.InitTexture(atlasWidth, atlasHeight, atlasFormat, creationFlags, 1, -1, nullptr))
    {
        KV_LOG_ERROR_OBJECT("Unable to init atlas texture", atlas.GetInstanceID());
        return false;
    }
    if (compressedMode != kUncompressed)
        CopyBlocks(atlas, packed);
    else
    {
        // The atlas was created without initialised data, so everything the blits leave out, such
        // as padding, gaps and unreadable inputs, gets its zeros here.
        dynamic_array<uint8_t>& atlasBytes = atlas.GetUnsharedTextureData()->GetData();
        std::memset(atlasBytes.data(), 0, atlasBytes.size());
        BlitTextures(atlas, packed, padding);
    }
    return true;
}

void ApplyAtlas(Texture2D& atlas, bool makeNoLongerReadable)
{
    atlas.Apply(true, makeNoLongerReadable);
}
