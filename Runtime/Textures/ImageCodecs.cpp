/*
 * Turns PNG and JPEG bytes into pixels and back by driving libpng and libjpeg through callbacks.
 * Init stores the source and runs the virtual ReadHeader, which builds the library's state and
 * leaves it paused behind the header; Decode picks that state up and writes the rows. Both steps
 * pull their input through ReadSource, so they share one read position and must run in that order.
 * Each step sets its own jump target, because a target dies with the function that set it, and a
 * jump ends in DestroyLibraryState and MarkFailed. The encoders do all their work in one call and
 * push the result through an ImageWriter piece by piece.
 */
#include "Runtime/Textures/ImageCodecs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/TextureFormat.h"

// libpng and libjpeg report errors by a long jump; every function that installs a jump buffer
// keeps only trivially destructible locals between the set and the jump.

void ImageDecoder::Init(const uint8_t* bytes, size_t length)
{
    // The pointer is only borrowed: Decode still reads from it, so the bytes must outlive that
    // call. A null pointer counts as length 0 whatever length was passed.
    m_Source = bytes;
    m_Remaining = bytes ? length : 0;
    if (m_Remaining == 0)
    {
        MarkFailed();
        return;
    }
    // Virtual, which is why this work sits in Init and not in the base constructor, where the
    // derived override could not be reached.
    ReadHeader();
}

size_t ImageDecoder::ReadSource(uint8_t* buffer, size_t count)
{
    // With 10 bytes left a request for 16 copies 10, and the next one copies 0. Each library
    // callback decides for itself what a short count means.
    const size_t copied = std::min(count, m_Remaining);
    std::memcpy(buffer, m_Source, copied);
    m_Source += copied;
    m_Remaining -= copied;
    return copied;
}

void ImageDecoder::MarkFailed()
{
    m_Failed = true;
    // A caller that sizes its buffer from a failed decoder gets 0 bytes, not the size of a picture
    // that never arrived.
    m_Width = 0;
    m_Height = 0;
}

// PNG

namespace {

// libpng expects exactly the bytes it asked for, so a short read is an error here and a cut PNG
// fails, unlike a cut JPEG. png_error does not return.
void ReadPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* decoder = static_cast<ImageDecoder*>(png_get_io_ptr(png));
    if (decoder->ReadSource(data, length) != length)
        png_error(png, "Read Error");
}

void WritePngBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The pair lives on the stack of EncodePNG, which destroys the write struct before it returns,
    // so the pointer holds for every call.
    auto* sink = static_cast<std::pair<void*, ImageWriter>*>(png_get_io_ptr(png));
    sink->second(sink->first, data, length);
}

void FlushNothing(png_structp) {}

// libpng's own handler prints warnings to the standard error stream; they go to the log, the
// first of a file only.
void LogFirstPngWarning(png_structp png, png_const_charp message)
{
    // The error pointer is the decoder's m_WarningLogged, so the limit counts per decoder and
    // starts again with each ReadHeader.
    bool* logged = static_cast<bool*>(png_get_error_ptr(png));
    if (*logged)
        return;
    *logged = true;
    KV_LOG_WARNING(FormatString("libpng warning: %s", message));
}

} // namespace

PngDecoder::~PngDecoder()
{
    DestroyLibraryState();
}

// Can be called repeatedly: the pointers are cleared at the end, so the destructor does nothing
// after a failure path has already released them. It also copes with a read struct that never got
// its info struct.
void PngDecoder::DestroyLibraryState()
{
    if (!m_Read)
        return;
    png_structp read = static_cast<png_structp>(m_Read);
    png_infop info = static_cast<png_infop>(m_Info);
    png_destroy_read_struct(&read, info ? &info : nullptr, nullptr);
    m_Read = nullptr;
    m_Info = nullptr;
}

void PngDecoder::ReadHeader()
{
    m_WarningLogged = false;
    // The library keeps the address of m_WarningLogged for as long as the read struct lives. The
    // null error function leaves libpng's own in place, which ends in the jump to png_jmpbuf.
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_WarningLogged, nullptr, &LogFirstPngWarning);
    png_infop info = read ? png_create_info_struct(read) : nullptr;
    // Stored before the jump target is set, so that DestroyLibraryState finds both pointers in the
    // fields and needs no local after a jump.
    m_Read = read;
    m_Info = info;
    // Covers both allocations, since info is also null when the read struct could not be made.
    if (!info)
    {
        DestroyLibraryState();
        MarkFailed();
        return;
    }
    if (setjmp(png_jmpbuf(read)))
    {
        DestroyLibraryState();
        MarkFailed();
        return;
    }
    // The cast to the base matters: the pointer travels as void* and ReadPngBytes casts it back to
    // ImageDecoder*, so it must be exactly that type when it goes in.
    png_set_read_fn(read, static_cast<ImageDecoder*>(this), &ReadPngBytes);
    // Downloaded files are untrusted: few ancillary chunks, none large.
    png_set_chunk_cache_max(read, 128);
    png_set_chunk_malloc_max(read, png_alloc_size_t(8) << 20);
    // Reads every chunk up to the image data, so the read function and the limits have to be set
    // before it.
    png_read_info(read, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(read, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // The sizes are kept as int32_t, and a larger value would turn negative in the casts below.
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        png_error(read, "Image too large");
    m_Width = int32_t(width);
    m_Height = int32_t(height);
}

void PngDecoder::Decode(uint8_t* pixels, int32_t rowBytes, bool flipVertically, int32_t format)
{
    if (m_Failed)
        return;
    // Each accepted format has four bytes a pixel; the transformations and the row size check
    // below rely on that.
    if (format != kTexFormatRGBA32 && format != kTexFormatARGB32 && format != kTexFormatBGRA32)
    {
        DestroyLibraryState();
        MarkFailed();
        return;
    }
    png_structp read = static_cast<png_structp>(m_Read);
    png_infop info = static_cast<png_infop>(m_Info);
    // Volatile: read after a long jump.
    png_bytep* volatile rows = nullptr;
    // Replaces the target set in ReadHeader, whose stack frame is gone by now. From here a library
    // error lands in this block, and rows is either null or a live allocation, so free is right in
    // both cases.
    if (setjmp(png_jmpbuf(read)))
    {
        std::free(rows);
        DestroyLibraryState();
        MarkFailed();
        return;
    }
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(read, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // A tRNS chunk counts as alpha, because png_set_expand below turns it into a real alpha
    // channel; adding a filler as well would give five channels.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(read, info, PNG_INFO_tRNS);
    if (format == kTexFormatBGRA32)
        png_set_bgr(read);
    // An opaque picture gets a fourth byte of 255, in front of the colour for ARGB32 and behind it
    // otherwise. A picture with alpha already has four channels, and only ARGB32 needs its alpha
    // moved to the front.
    if (!hasAlpha)
        png_set_filler(read, 0xFF, format == kTexFormatARGB32 ? PNG_FILLER_BEFORE : PNG_FILLER_AFTER);
    else if (format == kTexFormatARGB32)
        png_set_swap_alpha(read);
    // Bring every sample to one byte: 16-bit samples lose their low byte, and pixels of 1, 2 or 4
    // bits are spread to a byte each.
    png_set_strip_16(read);
    png_set_packing(read);
    if (!m_VerifyCRC)
        png_set_crc_action(read, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    // Palette indices become colours, and grey of fewer than 8 bits is scaled to the full range,
    // so that a 1-bit white is 255 and not 1.
    if (colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) ||
        png_get_valid(read, info, PNG_INFO_tRNS))
        png_set_expand(read);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(read);
    double fileGamma = 0.0;
    // The arguments are the screen's gamma and the file's. A file that says 0.45455 gets the
    // exponent 1 / (2.0 * 0.45455), about 1.1, which darkens its middle tones a little. Without a
    // known file gamma the samples stay as they are.
    if (png_get_gAMA(read, info, &fileGamma))
        png_set_gamma(read, 2.0, fileGamma);
    // 7 for an Adam7 picture, otherwise 1. It must be asked before png_read_update_info, which
    // fixes the transformations and the row size.
    const int passes = png_set_interlace_handling(read);
    png_read_update_info(read, info);
    // The rows are written where the caller sized four bytes a pixel; a transformation that
    // leaves another width must not write past them.
    if (png_get_rowbytes(read, info) != png_size_t(width) * 4)
        png_error(read, "Unexpected row size");
    // An interlaced picture visits all rows once per pass and adds pixels to what earlier passes
    // wrote, so the row pointers are kept in a table. With flip and height 3, row 0 of the file
    // goes to row 2 of the pixels.
    rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (!rows)
        png_error(read, "Out of memory");
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = pixels + size_t(rowBytes) * (flipVertically ? height - 1 - i : i);
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(read, rows, nullptr, height);
    std::free(rows);
    // Cleared because png_read_end can still jump, and the jump block would free the table a
    // second time. An error there fails the decoder although the pixels are already written.
    rows = nullptr;
    png_read_end(read, nullptr);
}

bool EncodePNG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* output,
               ImageWriter writer)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        // Accepts a null struct, so this covers a failure of either allocation.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::pair<void*, ImageWriter> sink(output, writer);
    if (setjmp(png_jmpbuf(png)))
    {
        // The writer may already have received the start of a file when false is returned; the
        // caller has to discard it.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, &WritePngBytes, &FlushNothing);
    png_set_compression_level(png, 1);
    // Zero or negative sizes end here: libpng rejects 0, and a negative number becomes a huge
    // unsigned one that it rejects too. Both come back as false.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 format == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t row = height - 1; row >= 0; --row)
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(row) * size_t(rowBytes)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// JPEG

namespace {

constexpr size_t kJpegBufferSize = 65536;

// The library's part must stay the first member, because the callbacks receive a pointer to it and
// cast that to the whole struct.
struct JpegErrorManager
{
    jpeg_error_mgr library;
    jmp_buf jump;
};

void JumpOnJpegError(j_common_ptr info)
{
    (*info->err->output_message)(info);
    // libjpeg requires that its error_exit never returns.
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// The library's messages go nowhere: a failed decode is its result.
void DiscardJpegMessage(j_common_ptr) {}

} // namespace

struct JpegDecoder::State
{
    jpeg_decompress_struct record;
    JpegErrorManager errors;
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;
    ImageDecoder* decoder;
    JOCTET* buffer;
};

namespace {

void InitJpegSource(j_decompress_ptr) {}
void TerminateJpegSource(j_decompress_ptr) {}

// libjpeg's source callbacks get only the record, so the State around it is found by stepping back
// over the member's offset.
JpegDecoder::State& StateOf(j_decompress_ptr info)
{
    return *reinterpret_cast<JpegDecoder::State*>(reinterpret_cast<uint8_t*>(info) -
                                                  offsetof(JpegDecoder::State, record));
}

// A progressive stream of thousands of tiny scans costs a full pass over the image each.
void LimitJpegScans(j_common_ptr info)
{
    // ReadHeader installs this and the library calls it while it works through the data. It jumps
    // to the same target as an error, so Decode handles both alike. Scan 1000 is still accepted,
    // scan 1001 is not.
    auto* record = reinterpret_cast<j_decompress_ptr>(info);
    if (record->input_scan_number > kMaxJpegScans)
        longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// A short read ends the stream with an end-of-image marker, so a cut stream still finishes.
boolean FillJpegBuffer(j_decompress_ptr info)
{
    JpegDecoder::State& state = StateOf(info);
    size_t count = state.decoder->ReadSource(state.buffer, kJpegBufferSize);
    // The marker needs two bytes, so it is added up to a count of 65534. A read of 65535 goes out
    // as it is, and the next call reads 0 bytes and delivers the marker alone. The library thus
    // always gets at least one byte and never has to suspend.
    if (count < kJpegBufferSize - 1)
    {
        state.buffer[count++] = 0xFF;
        state.buffer[count++] = JPEG_EOI;
    }
    state.source.next_input_byte = state.buffer;
    state.source.bytes_in_buffer = count;
    return TRUE;
}

void SkipJpegBytes(j_decompress_ptr info, long count)
{
    JpegDecoder::State& state = StateOf(info);
    if (count <= 0)
        return;
    // To skip 10 bytes with 4 left, the loop drops the 4, refills and then steps over 6. Past the
    // end of the source each refill still brings the two marker bytes, so the loop ends.
    while (size_t(count) > state.source.bytes_in_buffer)
    {
        count -= long(state.source.bytes_in_buffer);
        FillJpegBuffer(info);
    }
    state.source.next_input_byte += count;
    state.source.bytes_in_buffer -= size_t(count);
}

} // namespace

JpegDecoder::JpegDecoder() = default;

JpegDecoder::~JpegDecoder()
{
    DestroyLibraryState();
}

void JpegDecoder::DestroyLibraryState()
{
    if (!m_State)
        return;
    // Also frees the input buffer, which was allocated from the record's permanent pool.
    jpeg_destroy_decompress(&m_State->record);
    delete m_State;
    m_State = nullptr;
}

void JpegDecoder::ReadHeader()
{
    // The zeroed State matters: if creating the record fails, jpeg_destroy_decompress sees no
    // memory manager and has nothing to release.
    m_State = new State{};
    State& state = *m_State;
    state.record.err = jpeg_std_error(&state.errors.library);
    state.errors.library.error_exit = &JumpOnJpegError;
    state.errors.library.output_message = &DiscardJpegMessage;
    state.decoder = this;
    if (setjmp(state.errors.jump))
    {
        DestroyLibraryState();
        MarkFailed();
        return;
    }
    // Clears the record except for its error manager, so err is set before this call and src and
    // progress after it.
    jpeg_create_decompress(&state.record);
    j_common_ptr common = reinterpret_cast<j_common_ptr>(&state.record);
    state.buffer = static_cast<JOCTET*>((*state.record.mem->alloc_small)(common, JPOOL_PERMANENT, kJpegBufferSize));
    state.source.init_source = &InitJpegSource;
    state.source.fill_input_buffer = &FillJpegBuffer;
    state.source.skip_input_data = &SkipJpegBytes;
    state.source.resync_to_restart = &jpeg_resync_to_restart;
    state.source.term_source = &TerminateJpegSource;
    state.record.src = &state.source;
    state.progress.progress_monitor = &LimitJpegScans;
    state.record.progress = &state.progress;
    // Loads the first block up front, which leaves InitJpegSource nothing to do.
    FillJpegBuffer(&state.record);
    if (jpeg_read_header(&state.record, TRUE) != JPEG_HEADER_OK || state.record.image_height == 0 ||
        state.record.image_width > 0x7FFFFFFFu || state.record.image_height > 0x7FFFFFFFu)
    {
        DestroyLibraryState();
        MarkFailed();
        return;
    }
    m_Width = int32_t(state.record.image_width);
    m_Height = int32_t(state.record.image_height);
}

void JpegDecoder::Decode(uint8_t* pixels, int32_t rowBytes, bool flipVertically, int32_t format)
{
    if (m_Failed)
        return;
    J_COLOR_SPACE colorSpace;
    // Settled before the library runs, so an unsupported format fails without touching the pixels.
    // The JCS_EXT orders with alpha are filled with 255 there.
    switch (format)
    {
    case kTexFormatRGB24:
        colorSpace = JCS_RGB;
        break;
    case kTexFormatRGBA32:
        colorSpace = JCS_EXT_RGBA;
        break;
    case kTexFormatARGB32:
        colorSpace = JCS_EXT_ARGB;
        break;
    case kTexFormatBGR24:
        colorSpace = JCS_EXT_BGR;
        break;
    case kTexFormatBGRA32:
        colorSpace = JCS_EXT_BGRA;
        break;
    default:
        DestroyLibraryState();
        MarkFailed();
        return;
    }
    State& state = *m_State;
    if (setjmp(state.errors.jump))
    {
        DestroyLibraryState();
        MarkFailed();
        return;
    }
    state.record.out_color_space = colorSpace;
    // Reads the whole file first when it has several scans, so this is where the scan limit
    // strikes.
    jpeg_start_decompress(&state.record);
    // The caller sized the pixels from the header in the format's bytes.
    if (state.record.output_width != state.record.image_width ||
        state.record.output_height != state.record.image_height ||
        state.record.output_components != GetBytesFromTextureFormat(format))
        longjmp(state.errors.jump, 1);
    while (state.record.output_scanline < state.record.output_height)
    {
        const JDIMENSION line = state.record.output_scanline;
        // The row pointer goes straight into the caller's buffer. jpeg_read_scanlines advances
        // output_scanline, which drives the loop.
        JSAMPROW row = pixels + size_t(rowBytes) * (flipVertically ? state.record.output_height - 1 - line : line);
        jpeg_read_scanlines(&state.record, &row, 1);
    }
    jpeg_finish_decompress(&state.record);
    // Frees the library's memory at once; width and height stay readable, but a source is decoded
    // only once.
    DestroyLibraryState();
}

namespace {

// As with the error manager, library must come first for the casts from info->dest.
struct JpegDestination
{
    jpeg_destination_mgr library;
    JOCTET buffer[kJpegBufferSize - 1];
    void* output;
    ImageWriter writer;
};

void InitJpegDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->library.next_output_byte = destination->buffer;
    destination->library.free_in_buffer = sizeof(destination->buffer);
}

boolean EmptyJpegBuffer(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    // Writes the whole buffer: by libjpeg's contract the free count is not meaningful when this is
    // called. The buffer is then reset for the next piece.
    destination->writer(destination->output, destination->buffer, sizeof(destination->buffer));
    InitJpegDestination(info);
    return TRUE;
}

// Runs from jpeg_finish_compress and writes the filled rest. With 65000 of the 65535 bytes still
// free, 535 go out.
void TerminateJpegDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->writer(destination->output, destination->buffer,
                        sizeof(destination->buffer) - destination->library.free_in_buffer);
}

} // namespace

bool EncodeJPG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t quality, void* output,
               ImageWriter writer)
{
    // On the heap, since its 64 KiB buffer would weigh on the stack; both ways out delete it.
    auto* destination = new JpegDestination{};
    destination->library.init_destination = &InitJpegDestination;
    destination->library.empty_output_buffer = &EmptyJpegBuffer;
    destination->library.term_destination = &TerminateJpegDestination;
    destination->output = output;
    destination->writer = writer;

    jpeg_compress_struct record{};
    JpegErrorManager errors{};
    record.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = &JumpOnJpegError;
    errors.library.output_message = &DiscardJpegMessage;
    if (setjmp(errors.jump))
    {
        jpeg_destroy_compress(&record);
        delete destination;
        return false;
    }
    jpeg_create_compress(&record);
    record.dest = &destination->library;
    record.image_width = JDIMENSION(width);
    record.image_height = JDIMENSION(height);
    record.input_components = 3;
    record.in_color_space = JCS_RGB;
    // Derives its settings from the input colour space, so that is set before, and it resets the
    // quality, so the caller's value is applied after. The library clamps quality to 1-100, which
    // makes 0 the same as 1.
    jpeg_set_defaults(&record);
    jpeg_set_quality(&record, quality, FALSE);
    jpeg_start_compress(&record, TRUE);
    for (int32_t row = height - 1; row >= 0; --row)
    {
        JSAMPROW line = const_cast<JSAMPROW>(pixels + size_t(row) * size_t(rowBytes));
        jpeg_write_scanlines(&record, &line, 1);
    }
    jpeg_finish_compress(&record);
    jpeg_destroy_compress(&record);
    delete destination;
    return true;
}

void AppendToByteVector(void* output, const uint8_t* bytes, size_t count)
{
    auto* buffer = static_cast<std::vector<uint8_t>*>(output);
    // The bytes must not lie inside the vector itself, as the insert may move its storage.
    buffer->insert(buffer->end(), bytes, bytes + count);
}
