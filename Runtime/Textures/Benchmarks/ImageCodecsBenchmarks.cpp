// Loading a 2048 x 2048 PNG and JPEG into a texture of that size beside raw libpng and libjpeg
// decodes with the same transformations into a buffer of the same size, and encoding the texture
// beside the raw encoders with the same settings (goals: loading within 1.05 times, encoding
// within 1.1 times of the raw call).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageCodecs.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kCodecSide = 2048;

// A picture with gradients and some detail, so neither codec meets a trivial image.
std::vector<uint8_t> MakeRGBPicture()
{
    std::vector<uint8_t> pixels(size_t(kCodecSide) * kCodecSide * 3);
    for (int32_t y = 0; y < kCodecSide; ++y)
        for (int32_t x = 0; x < kCodecSide; ++x)
        {
            uint8_t* pixel = &pixels[(size_t(y) * kCodecSide + size_t(x)) * 3];
            // Dividing by 8 spreads 0 to 2047 over the byte range 0 to 255, red along the row and
            // green from row to row.
            pixel[0] = uint8_t(x / 8);
            pixel[1] = uint8_t(y / 8);
            // Blue keeps the low eight bits and so wraps many times: at x = y = 2047 the product
            // is 4190209, shifted it is 8184, and the byte stored is 248.
            pixel[2] = uint8_t((x * y) >> 9);
        }
    return pixels;
}

// The engine's own encoders make the input, and the raw decoders below read the same bytes as the
// engine's loader, so both sides decode equal work.
std::vector<uint8_t> EncodeCodecFixture(bool jpeg)
{
    const std::vector<uint8_t> pixels = MakeRGBPicture();
    std::vector<uint8_t> bytes;
    if (jpeg)
        EncodeJPG(pixels.data(), kCodecSide, kCodecSide, kCodecSide * 3, 75, &bytes, &AppendToByteVector);
    else
        EncodePNG(pixels.data(), kCodecSide, kCodecSide, kCodecSide * 3, kTexFormatRGB24, &bytes, &AppendToByteVector);
    return bytes;
}

// The caller owns the texture and ends it with DestroySingle. Both callers set up an
// ObjectModelEnvironment with the texture classes first.
Texture2D* MakeCodecTexture(int32_t format)
{
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    texture->Reset();
    texture->InitTexture(kCodecSide, kCodecSide, format, 0);
    return texture;
}

void LoadIntoTexture(benchmark::State& state, bool jpeg)
{
    ObjectModelEnvironment environment(&RegisterTextureClasses);
    const std::vector<uint8_t> bytes = EncodeCodecFixture(jpeg);
    // The formats match the raw decoders' buffers: three bytes per pixel for JPEG, four for PNG.
    // One texture serves all iterations, so its creation is not timed.
    Texture2D* texture = MakeCodecTexture(jpeg ? kTexFormatRGB24 : kTexFormatARGB32);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), false, false));
        benchmark::ClobberMemory();
    }
    Object::DestroySingle(texture);
}

void BM_LoadImageIntoTexturePNG(benchmark::State& state)
{
    LoadIntoTexture(state, false);
}
BENCHMARK(BM_LoadImageIntoTexturePNG)->Unit(benchmark::kMillisecond);

void BM_LoadImageIntoTextureJPEG(benchmark::State& state)
{
    LoadIntoTexture(state, true);
}
BENCHMARK(BM_LoadImageIntoTextureJPEG)->Unit(benchmark::kMillisecond);

// The read position in a PNG held in memory; the two fields move together, so data plus remaining
// stays at the end of the bytes.
struct PngMemoryReader
{
    const uint8_t* data;
    size_t remaining;
};

void ReadPngFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    // libpng expects the full length or an error. png_error does not return, so the copy below
    // runs only when enough bytes remain.
    if (length > reader->remaining)
        png_error(png, "Read Error");
    std::memcpy(out, reader->data, length);
    reader->data += length;
    reader->remaining -= length;
}

// The peer: libpng alone, RGB with the filler before the colour as ARGB32 takes it, rows flipped.
void BM_RawLibpngDecode(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = EncodeCodecFixture(false);
    std::vector<uint8_t> pixels(size_t(kCodecSide) * kCodecSide * 4);
    std::vector<png_bytep> rows(kCodecSide);
    // Row pointers do the flip without a second pass: the picture's row 0 is decoded into buffer
    // row 2047, and row 2047 into row 0.
    for (int32_t y = 0; y < kCodecSide; ++y)
        rows[size_t(y)] = pixels.data() + size_t(kCodecSide - 1 - y) * kCodecSide * 4;
    for (auto _ : state)
    {
        // A read struct serves one image, so it is made and destroyed inside the timed loop.
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        PngMemoryReader reader{bytes.data(), bytes.size()};
        png_set_read_fn(png, &reader, &ReadPngFromMemory);
        png_read_info(png, info);
        // The transformations must come after png_read_info and before png_read_update_info, which
        // settles the row layout from them. The filler turns each RGB pixel into FF R G B, the
        // four bytes the buffer allows for.
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_strip_16(png);
        png_set_packing(png);
        // Chunks with a wrong checksum are used without a warning.
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        // Gives 1 for a plain image and 7 for an interlaced one; each pass goes over all the rows
        // again.
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        for (int pass = 0; pass < passes; ++pass)
            png_read_rows(png, rows.data(), nullptr, kCodecSide);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RawLibpngDecode)->Unit(benchmark::kMillisecond);

// The peer: libjpeg alone into RGB, rows flipped.
void BM_RawLibjpegDecode(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = EncodeCodecFixture(true);
    std::vector<uint8_t> pixels(size_t(kCodecSide) * kCodecSide * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct record{};
        jpeg_error_mgr errors{};
        // The error manager must be in place before the decompressor is created, since creation
        // can already report errors. It has to live as long as the record that points to it.
        record.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&record);
        jpeg_mem_src(&record, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&record, TRUE);
        // Set after the header is read, because jpeg_read_header fills in a default, and before
        // decompression starts, when the choice takes effect.
        record.out_color_space = JCS_RGB;
        jpeg_start_decompress(&record);
        while (record.output_scanline < record.output_height)
        {
            // jpeg_read_scanlines advances output_scanline, so the target row moves up by one each
            // time: scanline 0 goes to buffer row 2047.
            JSAMPROW row = pixels.data() + size_t(kCodecSide - 1 - int32_t(record.output_scanline)) * kCodecSide * 3;
            jpeg_read_scanlines(&record, &row, 1);
        }
        jpeg_finish_decompress(&record);
        jpeg_destroy_decompress(&record);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RawLibjpegDecode)->Unit(benchmark::kMillisecond);

void EncodeTexture(benchmark::State& state, bool jpeg)
{
    ObjectModelEnvironment environment(&RegisterTextureClasses);
    Texture2D* texture = MakeCodecTexture(kTexFormatRGB24);
    const std::vector<uint8_t> pixels = MakeRGBPicture();
    ImageReference image;
    texture->GetWriteImageReference(image, 0, 0);
    // A single copy relies on the texture's rows lying 2048 * 3 = 6144 bytes apart with no gap, as
    // the picture's do.
    std::memcpy(image.data, pixels.data(), pixels.size());
    for (auto _ : state)
    {
        // A new array each time, so its growth is timed here as it is in the raw PNG encoder.
        std::vector<uint8_t> bytes;
        benchmark::DoNotOptimize(jpeg ? texture->EncodeToJPG(bytes, 75) : texture->EncodeToPNG(bytes));
        benchmark::DoNotOptimize(bytes.data());
    }
    Object::DestroySingle(texture);
}

void BM_EncodeToPNG(benchmark::State& state)
{
    EncodeTexture(state, false);
}
BENCHMARK(BM_EncodeToPNG)->Unit(benchmark::kMillisecond);

void BM_EncodeToJPG(benchmark::State& state)
{
    EncodeTexture(state, true);
}
BENCHMARK(BM_EncodeToJPG)->Unit(benchmark::kMillisecond);

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// libpng needs a flush function here: given null it would use its own, which treats the I/O
// pointer as a FILE, while here it is a vector.
void FlushNoPngBytes(png_structp) {}

// The peer: libpng alone writing RGB at level 1 from the last row up, into a growing array.
void BM_RawLibpngEncode(benchmark::State& state)
{
    const std::vector<uint8_t> pixels = MakeRGBPicture();
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(4096);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &bytes, &AppendPng, &FlushNoPngBytes);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, kCodecSide, kCodecSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The index is signed so that the loop can end by passing below 0.
        for (int32_t row = kCodecSide - 1; row >= 0; --row)
            png_write_row(png, pixels.data() + size_t(row) * kCodecSide * 3);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_RawLibpngEncode)->Unit(benchmark::kMillisecond);

// The peer: libjpeg alone at quality 75 into its memory destination.
void BM_RawLibjpegEncode(benchmark::State& state)
{
    const std::vector<uint8_t> pixels = MakeRGBPicture();
    for (auto _ : state)
    {
        jpeg_compress_struct record{};
        jpeg_error_mgr errors{};
        record.err = jpeg_std_error(&errors);
        jpeg_create_compress(&record);
        // With a null pointer and size 0, libjpeg allocates the output itself and replaces it as
        // it grows; both variables hold their final values after jpeg_finish_compress.
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&record, &out, &size);
        record.image_width = kCodecSide;
        record.image_height = kCodecSide;
        record.input_components = 3;
        record.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set first. They also reset the
        // quantization tables, so the quality must follow.
        jpeg_set_defaults(&record);
        // FALSE permits table entries above 255, but quality 75 scales the standard tables by 200
        // - 2 * 75 = 50 percent, so none gets that large.
        jpeg_set_quality(&record, 75, FALSE);
        jpeg_start_compress(&record, TRUE);
        for (int32_t row = kCodecSide - 1; row >= 0; --row)
        {
            // libjpeg's row type is not const, though the compressor just reads the row.
            JSAMPROW line = const_cast<JSAMPROW>(pixels.data() + size_t(row) * kCodecSide * 3);
            jpeg_write_scanlines(&record, &line, 1);
        }
        jpeg_finish_compress(&record);
        jpeg_destroy_compress(&record);
        benchmark::DoNotOptimize(out);
        // jpeg_destroy_compress does not release the memory destination's buffer, so without this
        // each iteration would leak one encoded image.
        std::free(out);
    }
}
BENCHMARK(BM_RawLibjpegEncode)->Unit(benchmark::kMillisecond);

} // namespace
