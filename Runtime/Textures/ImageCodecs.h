#pragma once
// PNG and JPEG through libpng and libjpeg. A decoder reads the header first, so the caller can
// size the destination, then decodes straight into its pixels in the format it chose. The
// encoders take rows of pixels (written from the last row in memory to the first) and hand the
// encoded bytes to a writer.
//
// PngDecoder (RGBA32, ARGB32, BGRA32; chunk CRCs checked only with SetVerifyCRC), JpegDecoder
// (RGB24, RGBA32, ARGB32, BGR24, BGRA32; header first, then straight into the pixels; a cut stream
// ends at an appended end-of-image marker), EncodePNG (level 1), EncodeJPG (rows from the last in
// memory to the first). Downloaded bytes are untrusted: at most 128 ancillary chunks of at most 8
// MiB each, a PNG whose transformed rows are not four bytes a pixel fails, a JPEG whose output
// differs from its header's size or the format's bytes fails, and one past kMaxJpegScans (1000)
// scans fails through a progress monitor. Library errors come back by a long jump as a failed
// decoder or a false result.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

class ImageDecoder
{
public:
    ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;
    virtual ~ImageDecoder() = default;

    // Reads from the bytes (kept borrowed until the decoder ends) and then the header. No bytes
    // mark the decoder failed.
    void Init(const uint8_t* bytes, size_t length);
    // With flip the first decoded row goes to the last row of `pixels`. Does nothing once failed.
    virtual void Decode(uint8_t* pixels, int32_t rowBytes, bool flipVertically, int32_t format) = 0;

    bool HasFailed() const { return m_Failed; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

    // Copies up to `count` bytes of what is left of the source; the number copied.
    size_t ReadSource(uint8_t* buffer, size_t count);

protected:
    virtual void ReadHeader() = 0;
    // Failed, with size 0 x 0.
    void MarkFailed();

    bool m_Failed = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;

private:
    const uint8_t* m_Source = nullptr;
    size_t m_Remaining = 0;
};

// Formats 4 (RGBA32), 5 (ARGB32) and 14 (BGRA32); opaque images get alpha 255. Chunk CRCs are
// not checked unless asked: a broken CRC still decodes.
class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void Decode(uint8_t* pixels, int32_t rowBytes, bool flipVertically, int32_t format) override;
    // Before Decode: a chunk with a broken CRC then fails the decode.
    void SetVerifyCRC(bool verify) { m_VerifyCRC = verify; }

protected:
    void ReadHeader() override;

private:
    void DestroyLibraryState();

    void* m_Read = nullptr;
    void* m_Info = nullptr;
    bool m_VerifyCRC = false;
    // Whether this file's first libpng warning went to the log.
    bool m_WarningLogged = false;
};

// Formats 3 (RGB24), 4, 5, 8 (BGR24) and 14. A stream cut short ends at an appended end-of-image
// marker; a stream of more than kMaxJpegScans scans fails.
class JpegDecoder : public ImageDecoder
{
public:
    JpegDecoder();
    ~JpegDecoder() override;
    void Decode(uint8_t* pixels, int32_t rowBytes, bool flipVertically, int32_t format) override;

    struct State;

protected:
    void ReadHeader() override;

private:
    void DestroyLibraryState();

    State* m_State = nullptr;
};

inline constexpr int kMaxJpegScans = 1000;

using ImageWriter = void (*)(void* output, const uint8_t* bytes, size_t count);

// Appends to a std::vector<uint8_t>.
void AppendToByteVector(void* output, const uint8_t* bytes, size_t count);

// Format 3 (RGB24) is written as RGB, every other as RGBA (four bytes a pixel).
bool EncodePNG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* output,
               ImageWriter writer);
// Three bytes a pixel, RGB; quality 0-100.
bool EncodeJPG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t quality, void* output,
               ImageWriter writer);
