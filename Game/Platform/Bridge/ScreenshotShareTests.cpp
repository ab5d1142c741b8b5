/*
 * Runs the whole share against a fake screen and a recording double of the native glue, then
 * inspects the file on disk, the recorded menu call and the log. The fixture installs hooks that
 * produce a computed pixel pattern and point at a temporary folder. They read the fixture's fields
 * when called, so a test can change size or shade between two shares. Written files are checked
 * through libjpeg's header reader rather than by comparing pixels.
 */
#include "Game/Platform/Bridge/ScreenshotShare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GamePlatform {
namespace {

struct DecodedJpeg
{
    int width = 0, height = 0, components = 0, firstLuminanceStep = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
};

// Reads only as far as the start of the image data, which is enough for size, colour space and the
// quantisation tables stored before it. Nothing is decompressed. A missing first table gives a
// step of 0.
DecodedJpeg ReadJpegHeader(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_mem_src(&decompressor, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&decompressor, TRUE);
    DecodedJpeg decoded{int(decompressor.image_width), int(decompressor.image_height), decompressor.num_components,
                        decompressor.quant_tbl_ptrs[0] ? decompressor.quant_tbl_ptrs[0]->quantval[0] : 0,
                        decompressor.jpeg_color_space};
    jpeg_destroy_decompress(&decompressor);
    return decoded;
}

class ScreenshotShareTest : public ::testing::Test
{
protected:
    ScreenshotShareTest()
    {
        // The folder must exist before a share, because the file is written straight into it.
        std::filesystem::create_directories(m_Folder);
        NativeGlueDouble::Clear();
        ScreenshotShare::SetScreen(MakeScreen());
    }
    ScreenshotShare::Screen MakeScreen()
    {
        ScreenshotShare::Screen screen;
        // Captures the fixture rather than the values, so a later change of m_Width reaches the
        // next share.
        screen.size = [this] { return std::pair{m_Width, m_Height}; };
        screen.readPixels = [this](int32_t x, int32_t y, int32_t width, int32_t height) {
            EXPECT_EQ(x, 0);
            EXPECT_EQ(y, 0);
            ScreenshotShare::Picture picture{width, height, std::vector<uint8_t>(size_t(width * height * 3))};
            for (size_t i = 0; i < picture.rgb.size(); ++i)
                picture.rgb[i] = uint8_t(i * 13 + m_Shade);
            return std::optional(picture);
        };
        screen.persistentDataPath = [this] { return m_Folder.string(); };
        return screen;
    }
    ~ScreenshotShareTest() override
    {
        // The installed hooks point into this fixture and live in a static, so they must go before
        // the fixture does.
        ScreenshotShare::SetScreen({});
        std::filesystem::remove_all(m_Folder);
    }
    std::vector<uint8_t> FileBytes() const
    {
        std::ifstream file(m_Folder / "screenshot.jpg", std::ios::binary);
        // A file that can't be opened yields an empty vector, which the size check in the first
        // test then catches.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The process id keeps test processes that run at the same time out of each other's folder.
    std::filesystem::path m_Folder =
        std::filesystem::temp_directory_path() / ("kolvi-screenshot-" + std::to_string(::getpid()));
    int32_t m_Width = 64, m_Height = 48;
    uint8_t m_Shade = 0;
    LogRecorder m_Lines;
};

TEST_F(ScreenshotShareTest, TheScreenIsWrittenAsAnRgbJpegOfQuality75AndShared)
{
    ScreenshotShare::Share(u"come and play", u"http://127.0.0.1/invite");
    const std::vector<uint8_t> bytes = FileBytes();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    const DecodedJpeg decoded = ReadJpegHeader(bytes);
    EXPECT_EQ(decoded.width, 64);
    EXPECT_EQ(decoded.height, 48);
    EXPECT_EQ(decoded.components, 3);
    EXPECT_EQ(decoded.colorSpace, JCS_YCbCr) << "RGB pixels, stored as the baseline's colour space";
    // libjpeg scales its tables by 200 - 2 * 75 = 50 percent at this quality: (16 * 50 + 50) / 100
    // is 8 in whole numbers.
    EXPECT_EQ(decoded.firstLuminanceStep, 8) << "the standard table at quality 75 (16 scaled by a half)";

    const auto calls = NativeGlueDouble::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "_showShareMenu");
    // The leading 4 is the number of platforms; the platforms follow in the order they were
    // passed.
    EXPECT_EQ(calls[0].numbers, (std::vector<int64_t>{4, 3, 1, 2, 4}));
    EXPECT_EQ(calls[0].texts, (std::vector<std::string>{"come and play", (m_Folder / "screenshot.jpg").string(), "Kolvi",
                                                         "http://127.0.0.1/invite"}));
}

TEST_F(ScreenshotShareTest, SharingAgainReplacesTheFile)
{
    ScreenshotShare::Share(u"one", u"");
    // The second picture is smaller, so its size in the header shows that the new file took the
    // old one's place.
    m_Width = 32;
    m_Height = 16;
    m_Shade = 90;
    ScreenshotShare::Share(u"two", u"");
    const DecodedJpeg decoded = ReadJpegHeader(FileBytes());
    EXPECT_EQ(decoded.width, 32);
    EXPECT_EQ(decoded.height, 16);
    // One entry in the folder means the second share neither chose a new name nor left a temporary
    // file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(ScreenshotShareTest, WithoutADataFolderNothingIsWrittenOrShared)
{
    ScreenshotShare::Screen screen = MakeScreen();
    // The hook stays set but returns nothing, so the engine's own folder is not used instead.
    screen.persistentDataPath = [] { return std::string(); };
    ScreenshotShare::SetScreen(std::move(screen));
    EXPECT_EQ(ScreenshotShare::GetScreenshotPath(), "");
    ScreenshotShare::Share(u"none", u"");
    EXPECT_TRUE(NativeGlueDouble::Calls().empty());
    EXPECT_EQ(m_Lines.CountContaining("no data folder"), 1u);
}

TEST_F(ScreenshotShareTest, AFailedCaptureSharesNothing)
{
    // The fake screen then returns a 0 by 48 picture with 0 bytes. Its byte count agrees with its
    // size, so it is the check for positive sizes that turns it away.
    m_Width = 0;
    ScreenshotShare::Share(u"none", u"");
    EXPECT_TRUE(NativeGlueDouble::Calls().empty());
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "screenshot.jpg"));
    EXPECT_EQ(m_Lines.CountContaining("could not be captured"), 1u);
    // A 2 by 2 picture needs 12 bytes, so 5 are refused before libjpeg is involved.
    EXPECT_FALSE(ScreenshotShare::EncodeJpeg({2, 2, std::vector<uint8_t>(5)}, 75));
}

} // namespace
} // namespace GamePlatform
