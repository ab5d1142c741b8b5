#pragma once
// Shares a picture of the whole screen: the frame's pixels are written as an RGB JPEG of quality
// 75 to "screenshot.jpg" in the persistent data folder (replacing the last one), then the share
// menu opens with platforms 3, 1, 2 and 4 and that file as its image.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace GamePlatform {

class ScreenshotShare
{
public:
    static constexpr const char* kFileName = "screenshot.jpg";
    static constexpr int kJpegQuality = 75;
    static constexpr const char16_t* kShareTitle = u"Kolvi";
    static constexpr const char* kTag = "ScreenshotShare";

    // Rows of RGB24 pixels, top row first.
    struct Picture
    {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> rgb;
    };
    // What the share needs of the engine: the screen's size, its pixels once the frame is
    // rendered, and the persistent data folder.
    struct Screen
    {
        std::function<std::pair<int32_t, int32_t>()> size;
        std::function<std::optional<Picture>(int32_t x, int32_t y, int32_t width, int32_t height)> readPixels;
        std::function<std::string()> persistentDataPath;
    };
    static void SetScreen(Screen screen);

    // "" without a data folder.
    static std::string GetScreenshotPath();
    // Captures the screen, writes the file and opens the share menu; a capture that fails is
    // logged and shares nothing.
    static void Share(const std::u16string& text, const std::u16string& address);
    static void OnShareResult(int32_t platform, int32_t code, const std::u16string& message);

    // The JPEG bytes of the picture, or none for a picture whose size and bytes disagree.
    static std::optional<std::vector<uint8_t>> EncodeJpeg(const Picture& picture, int quality);
};

} // namespace GamePlatform
