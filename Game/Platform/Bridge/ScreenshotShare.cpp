/*
 * Takes the screen's pixels, compresses them in memory with libjpeg, writes them to one fixed file
 * and passes that file's path to the share menu. Share runs these steps in order and stops with a
 * log line at the first that fails, so the menu opens only for a file that was written. The hooks
 * set through SetScreen are shared by all calls. Size and folder fall back to the engine when
 * their hook is empty, but the pixels have no fallback, so readPixels must be set before Share can
 * succeed.
 */
#include "Game/Platform/Bridge/ScreenshotShare.h"

#include <cstdio>
#include <jpeglib.h>

#include <memory>

#include "Game/Platform/Bridge/NativeBridge.h"
#include "Game/Platform/Images/FileUtil.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/InternalCalls.h"

namespace GamePlatform {
namespace {

ScreenshotShare::Screen& ShareScreen()
{
    // Built on first use, so SetScreen also works while other statics are still being initialised.
    static ScreenshotShare::Screen screen;
    return screen;
}

} // namespace

void ScreenshotShare::SetScreen(Screen screen)
{
    ShareScreen() = std::move(screen);
}

std::string ScreenshotShare::GetScreenshotPath()
{
    std::string folder;
    // A hook that is set has the last word: if it returns an empty string, the engine's folder is
    // not tried.
    if (ShareScreen().persistentDataPath)
        folder = ShareScreen().persistentDataPath();
    else if (const sr::Ref<sr::String> path = KolviEngine::Application::get_persistentDataPath())
        folder = path->ToUtf8();
    if (folder.empty())
        return {}; // no data folder: no file, rather than one at the file system's root
    return folder + "/" + kFileName;
}

std::optional<std::vector<uint8_t>> ScreenshotShare::EncodeJpeg(const Picture& picture, int quality)
{
    // Widening before the multiplication keeps large sizes from overflowing 32 bits. A 2 by 2
    // picture must bring exactly 12 bytes; the loop below relies on this to stay inside the
    // buffer.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3)
        return std::nullopt;
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates and grows the output itself, and the
    // caller has to free it.
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = JDIMENSION(picture.width);
    compressor.image_height = JDIMENSION(picture.height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // Defaults depend on in_color_space, so that is set first; they also install quantisation
    // tables, so the quality must come after them.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    const size_t stride = size_t(picture.width) * 3;
    while (compressor.next_scanline < compressor.image_height)
    {
        // Writing a row advances next_scanline. For a width of 64 the stride is 192, so row 2
        // starts at byte 384. The cast only satisfies the library's non-const row type.
        JSAMPROW row = const_cast<JSAMPROW>(picture.rgb.data() + compressor.next_scanline * stride);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    // Finishing flushes the last bytes and sets the final buffer and size, so the copy must come
    // after it.
    jpeg_finish_compress(&compressor);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&compressor);
    // Destroying the compressor does not release the memory destination's buffer.
    std::free(buffer);
    return bytes;
}

void ScreenshotShare::Share(const std::u16string& text, const std::u16string& address)
{
    WriteLog(LogLevel::Error, kTag, "sharing the screen with " + sr::Utf16ToUtf8(address));
    const std::string path = GetScreenshotPath();
    if (path.empty())
    {
        WriteLog(LogLevel::Error, kTag, "no data folder to keep the screenshot in");
        return;
    }
    std::pair<int32_t, int32_t> size;
    if (ShareScreen().size)
        size = ShareScreen().size();
    else
        size = {KolviEngine::InternalCalls::Screen_get_width(), KolviEngine::InternalCalls::Screen_get_height()};
    std::optional<Picture> picture;
    if (ShareScreen().readPixels)
        picture = ShareScreen().readPixels(0, 0, size.first, size.second);
    std::optional<std::vector<uint8_t>> jpeg = picture ? EncodeJpeg(*picture, kJpegQuality) : std::nullopt;
    if (!jpeg)
    {
        WriteLog(LogLevel::Error, kTag, "the screen could not be captured");
        return;
    }
    if (!FileUtil::WriteAllBytes(path, jpeg->data(), jpeg->size()))
    {
        WriteLog(LogLevel::Error, kTag, "the screenshot could not be written to " + path);
        return;
    }
    WriteLog(LogLevel::Info, kTag, "screenshot written to " + path);
    const std::vector<int32_t> platforms{3, 1, 2, 4};
    SocialShare::ShowShareMenu(&platforms, text, sr::Utf8ToUtf16(path), kShareTitle, address, &ScreenshotShare::OnShareResult);
}

void ScreenshotShare::OnShareResult(int32_t, int32_t code, const std::u16string& message)
{
    // 200 is the one code taken as success; any other is logged with the message that came with
    // it.
    if (code == 200)
        WriteLog(LogLevel::Trace, kTag, "shared");
    else
        WriteLog(LogLevel::Info, kTag, "sharing failed: " + sr::Utf16ToUtf8(message));
}

} // namespace GamePlatform
