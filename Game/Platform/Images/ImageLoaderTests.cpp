// The image loader in the running engine over an in-process server of fixed answers under the
// engine's downloads: a picture from its local file, else downloaded and kept as PNG; replies and
// files that hold no picture give no sprite and are never written; the callback comes once. The
// file utility's host runs the same load.
#include "Game/Platform/Images/ImageLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "Game/Platform/Images/FileUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PictureBytes.h"
#include "Game/Platform/TestSupport/PlatformEngineTest.h"
#include "Game/Platform/TestSupport/ServedDownloads.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/FrameDriver.h"
#include "Testing/PollUntil.h"

namespace GamePlatform
{
namespace
{
// Compared whole through the defaulted equality, which also lets two optionals of it be compared
// in one expectation.
struct Size
{
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Size&) const = default;
};

// An absent or unreadable file gives an empty string, the same as an empty file, so a check that a
// file is absent has to ask the file system.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The size a file decodes to; none when it is absent or holds no picture.
std::optional<Size> DecodedSize(const std::filesystem::path& path)
{
    const std::string bytes = ReadFile(path);
    // The signature is asked for first, because the engine also reports success for bytes it
    // cannot decode. Without this, a junk file would come back as an 8 x 8 picture instead of
    // none.
    if (!ImageLoader::IsPictureFile(bytes))
        return std::nullopt;
    const sr::Ref<sr::Array<uint8_t>> array = sr::Array<uint8_t>::New(bytes.size());
    std::copy(bytes.begin(), bytes.end(), array->begin());
    // The 2 x 2 size is only a start: a successful LoadImage gives the texture the size of the
    // decoded picture, which is what is returned.
    const sr::Ref<KolviEngine::Texture2D> texture = sr::New<KolviEngine::Texture2D>(2, 2);
    if (!texture->LoadImage(array.Get()))
        return std::nullopt;
    return Size{texture->get_width(), texture->get_height()};
}

// Each test gets its own empty folder and goes through LoadAndWait, which drives the frames the
// coroutine needs. The folder's name holds the process id, so test processes running at once do
// not touch each other's files.
class ImageLoaderTest : public PlatformEngineTest
{
protected:
    ImageLoaderTest()
        : PlatformEngineTest(&RegisterWithPictures),
          m_Folder(std::filesystem::temp_directory_path() / ("kolvi-images-" + std::to_string(::getpid())))
    {
        // A process that died earlier may have had the same id and left its files; a leftover
        // picture would be taken as a local file and no request would be made.
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
    }
    ~ImageLoaderTest() override
    {
        // The loader is kept beyond a single test unless it is taken out here. The next test would
        // then find it already made, and the check that none exists before the first use would
        // fail.
        BehaviourSingleton<ImageLoader>::Install(nullptr);
        GetDelayedCallManager().ClearQueue();
        std::filesystem::remove_all(m_Folder);
    }
    // Textures made by the engine (a download's) get their script twins; sprites make meshes.
    static void RegisterWithPictures(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
    }

    // Loads the address into the local path and runs frames until the callback came, and a few
    // more so that a second call would show. The sprite's size, none when it had none.
    // Through the loader's own behaviour, or through the file utility's host.
    std::optional<Size> LoadAndWait(const std::filesystem::path& localPath, const std::string& address,
                                    bool onFileUtilHost = false)
    {
        // Starts at zero for each load, so a test that loads twice still sees one call per load.
        calls = 0;
        // The callback writes to this local by reference, so it has to come while this function is
        // still running; the polling below waits for it.
        std::optional<Size> answered;
        // Boxed so that it has an identity: the callback compares the reference it is given, and
        // another box that also holds 7 would not pass.
        const sr::Ref<sr::Object> state = sr::BoxValue(int32_t(7));
        const auto start = [onFileUtilHost](const std::string& path, const std::string& url,
                                            sr::Ref<ImageLoader::LoadedCallback> callback, sr::Ref<sr::Object> given) {
            if (onFileUtilHost)
                FileUtil::GetHost()->LoadSprite(path, url, std::move(callback), std::move(given));
            else
                ImageLoader::get_Instance()->LoadImage(path, url, std::move(callback), std::move(given));
        };
        start(
            localPath.string(), address,
            ImageLoader::LoadedCallback::FromLambda(
                [this, state, &answered](sr::Ref<KolviEngine::Sprite> sprite, sr::Ref<sr::Object> given) {
                    // Counted before the null check, so a load that ends without a sprite counts
                    // as a call too.
                    ++calls;
                    EXPECT_EQ(given.Get(), state.Get()) << "the caller's state comes back";
                    if (!sprite)
                        return;
                    // A rectangle that starts at 0, 0 and has the picture's size shows that the
                    // sprite covers the whole texture and not a part of it.
                    const KolviEngine::Rect rect = sprite->get_rect();
                    EXPECT_EQ(rect.x, 0.0f);
                    EXPECT_EQ(rect.y, 0.0f);
                    answered = Size{int32_t(rect.width), int32_t(rect.height)};
                }),
            state);
        // The load moves on only as frames run, so each poll runs one of 0.02 seconds. The 20
        // seconds are the limit of the wait; a load that ends sooner stops it at once.
        EXPECT_TRUE(PollUntil([this] { return calls > 0; }, [this] { m_Frames.RunFrame(0.02); },
                              std::chrono::seconds(20)));
        for (int frame = 0; frame < 3; ++frame)
            m_Frames.RunFrame(0.02);
        return answered;
    }
    // Counts repeated requests of one address, so 0 proves the local file was used and 2 proves
    // nothing was kept between two loads.
    size_t RequestsOf(const std::string& address)
    {
        const std::vector<std::string> requests = served.Requests();
        return size_t(std::count(requests.begin(), requests.end(), address));
    }

    ServedDownloads served;
    std::filesystem::path m_Folder;
    int calls = 0;

private:
    FrameDriver m_Frames;
};

TEST_F(ImageLoaderTest, TheFirstUseMakesOneLoaderOnANewObjectAndLaterUsesKeepIt)
{
    // Holds only if nothing before this line has asked for the loader, since asking is what makes
    // it.
    EXPECT_EQ(LoadedCount<ImageLoader>(), 0u);
    const sr::Ref<ImageLoader> made = ImageLoader::get_Instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(ImageLoader::get_Instance().Get(), made.Get());
    EXPECT_EQ(LoadedCount<ImageLoader>(), 1u);
}

// What lies at the local path before the load starts.
enum class LocalFile
{
    None,
    Picture,
    NoPicture,
};
// What the server answers. The bytes and the content type vary separately, so each of the two
// checks is seen to refuse a reply by itself.
enum class Reply
{
    NotFound,
    Picture,
    PictureTypeWithParameters,
    PictureOfAnotherType,
    NoPicture,
};

TEST_F(ImageLoaderTest, ThePictureComesFromTheFileOrAGoodReplyAndOnlyAPictureIsWritten)
{
    // One row is one load: the state before it, and the sprite, file and number of requests
    // expected after it.
    struct Case
    {
        const char* what;
        LocalFile local;
        Reply reply;
        std::optional<Size> sprite;
        // What the local file decodes to afterwards; none: it is absent or holds no picture.
        std::optional<Size> fileAfter;
        size_t requests;
    };
    // The two sizes differ so that the sprite's size tells its source: 30 x 20 came from the file,
    // 40 x 24 from the server. Neither is 8 x 8, which the loader would refuse as the engine's
    // marker.
    constexpr Size kLocal{30, 20};
    constexpr Size kServed{40, 24};
    const Case cases[] = {
        {"a local picture needs no download", LocalFile::Picture, Reply::Picture, kLocal, kLocal, 0},
        {"downloaded into a new folder and kept", LocalFile::None, Reply::Picture, kServed, kServed, 1},
        {"the type in capitals with parameters", LocalFile::None, Reply::PictureTypeWithParameters, kServed, kServed,
         1},
        {"a 404", LocalFile::None, Reply::NotFound, std::nullopt, std::nullopt, 1},
        {"a reply that is no picture", LocalFile::None, Reply::NoPicture, std::nullopt, std::nullopt, 1},
        {"picture bytes served as another type", LocalFile::None, Reply::PictureOfAnotherType, std::nullopt,
         std::nullopt, 1},
        {"a local file that is no picture is replaced", LocalFile::NoPicture, Reply::Picture, kServed, kServed, 1},
        {"a local file that is no picture, then a 404", LocalFile::NoPicture, Reply::NotFound, std::nullopt,
         std::nullopt, 1},
    };
    // Carries neither signature, so as a local file it is passed over and as a reply it must not
    // become a sprite.
    const std::string junk = "<html>gone</html>";
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++index;
        // The index gives each case its own folder and address; otherwise a picture kept by one
        // case would answer the next, and the request counts would add up.
        const std::filesystem::path path = m_Folder / std::to_string(index) / "portraits" / "7_3.png";
        const std::string address = "http://faces.test/" + std::to_string(index) + "/7_3.png";
        if (c.local != LocalFile::None)
        {
            // The folder is made only for cases that begin with a file. In the others the load has
            // to make both missing levels itself before it can keep the picture.
            std::filesystem::create_directories(path.parent_path());
            const std::string bytes = c.local == LocalFile::Picture ? EncodedPng(kLocal.width, kLocal.height) : junk;
            // The temporary stream is closed at the end of this statement, so the bytes are in the
            // file before the load reads it.
            std::ofstream(path, std::ios::binary) << bytes;
        }
        switch (c.reply)
        {
        // Nothing is served at the address, and the server answers that with a 404.
        case Reply::NotFound: break;
        case Reply::Picture: served.Serve(address, EncodedPng(kServed.width, kServed.height), "image/png"); break;
        // Passes only if the type is compared without regard to case and without what follows the
        // semicolon.
        case Reply::PictureTypeWithParameters:
            served.Serve(address, EncodedPng(kServed.width, kServed.height), "IMAGE/PNG; charset=binary");
            break;
        // The bytes are a real PNG, so nothing but the content type can be the reason for the
        // refusal.
        case Reply::PictureOfAnotherType:
            served.Serve(address, EncodedPng(kServed.width, kServed.height), "text/html");
            break;
        // The type claims a picture, so the reply's header passes and the refusal has to come from
        // what the bytes decode to.
        case Reply::NoPicture: served.Serve(address, junk, "image/png"); break;
        }

        EXPECT_EQ(LoadAndWait(path, address), c.sprite);
        EXPECT_EQ(calls, 1) << "the callback comes exactly once";
        EXPECT_EQ(RequestsOf(address), c.requests);
        EXPECT_EQ(DecodedSize(path), c.fileAfter);
        // DecodedSize gives none both for an absent file and for junk; this check and the next
        // tell the two apart.
        if (c.local == LocalFile::NoPicture && !c.fileAfter)
        {
            EXPECT_EQ(ReadFile(path), junk) << "a failed download leaves the file as it was";
        }
        if (c.local == LocalFile::None && !c.fileAfter)
        {
            EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written without a picture";
        }
    }
}

TEST_F(ImageLoaderTest, TheFileUtilityHostLoadsCachesAndRefusesAReplyWithoutAContentType)
{
    const sr::Ref<FileUtil> host = FileUtil::GetHost();
    ASSERT_TRUE(host);
    EXPECT_EQ(FileUtil::GetHost().Get(), host.Get()) << "one host while it lives";
    EXPECT_EQ(host->get_gameObject()->get_name()->ToUtf8(), FileUtil::kHostName);

    const std::filesystem::path path = m_Folder / "hosted" / "avatars" / "9.png";
    const std::string address = "http://faces.test/hosted/9.png";
    served.Serve(address, EncodedPng(16, 12), "image/png");
    // The last argument sends the load through the file utility's host instead of the loader's own
    // behaviour; the results must be the same.
    EXPECT_EQ(LoadAndWait(path, address, true), (Size{16, 12}));
    EXPECT_EQ(RequestsOf(address), 1u);
    EXPECT_EQ(DecodedSize(path), (Size{16, 12})) << "kept as PNG in a new folder";
    // The address is still served, so the size alone would not show where the picture came from;
    // the unchanged count of one request does.
    EXPECT_EQ(LoadAndWait(path, address, true), (Size{16, 12}));
    EXPECT_EQ(RequestsOf(address), 1u) << "the second load reads the kept file";

    const std::filesystem::path untyped = m_Folder / "hosted" / "10.png";
    const std::string untypedAddress = "http://faces.test/hosted/10.png";
    // Served without a content type. The bytes are a good PNG, so the missing type is the sole
    // ground for refusing them.
    served.Serve(untypedAddress, EncodedPng(16, 12));
    // Made just before the load, so the count of errors below covers this load and not the two
    // earlier ones.
    LogRecorder lines;
    EXPECT_EQ(LoadAndWait(untyped, untypedAddress, true), std::nullopt);
    EXPECT_EQ(calls, 1) << "the callback still comes, with no sprite";
    EXPECT_EQ(lines.CountAt(LogLevel::Error), 1u);
    EXPECT_FALSE(std::filesystem::exists(untyped));
}

TEST_F(ImageLoaderTest, AFileThatCannotBeWrittenStillGivesTheSpriteAndALogLine)
{
    // The cache folder's place is taken by a plain file.
    const std::filesystem::path blocker = m_Folder / "portraits";
    // A plain file where the folder should be makes creating the folder fail for any user, while a
    // folder without write permission would not stop a test run as root.
    std::ofstream(blocker) << "not a folder";
    const std::string address = "http://faces.test/blocked/7_3.png";
    served.Serve(address, EncodedPng(12, 9), "image/png");
    LogRecorder lines;
    // The sprite is made from the downloaded texture and not from the kept file, so a failed write
    // costs the cache and not the picture.
    EXPECT_EQ(LoadAndWait(blocker / "7_3.png", address), (Size{12, 9}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lines.CountAt(LogLevel::Error), 1u);
    EXPECT_EQ(ReadFile(blocker), "not a folder");
}

// Without a data folder the caller hands an empty path: each load downloads, nothing is kept
// (a relative or root path would write outside the application's folder).
TEST_F(ImageLoaderTest, AnEmptyLocalPathDownloadsEachTimeAndKeepsNothing)
{
    const std::string address = "http://faces.test/nowhere/7_3.png";
    served.Serve(address, EncodedPng(12, 9), "image/png");
    EXPECT_EQ(LoadAndWait("", address), (Size{12, 9}));
    EXPECT_EQ(LoadAndWait("", address), (Size{12, 9}));
    EXPECT_EQ(RequestsOf(address), 2u);
    // A relative name, so this looks in the working directory, where a path built without a data
    // folder could end up.
    EXPECT_FALSE(std::filesystem::exists("portraits"));
}

// A downloaded picture's header sizes the texture it would decode into, so one above the side
// limit (a setting) gives no sprite and is not kept; the caller shows its default picture.
TEST_F(ImageLoaderTest, DownloadedPicturesAboveTheSideLimitGiveNoSprite)
{
    // Each row sets its own limit, so the same picture can be tried under two of them.
    struct Case
    {
        const char* what;
        Size picture;
        int32_t limit;
        std::optional<Size> sprite;
    };
    const int32_t limit = kDefaultDownloadedPictureSideLimit;
    // The pictures are 3 pixels on their short side, which keeps them small in memory while the
    // long side crosses the limit. With a limit of L, a width of L + 1 is refused and L is taken;
    // under 2 * L the width L + 1 passes, which shows that the setting is read and not the
    // default.
    const Case cases[] = {
        {"one pixel too wide", {limit + 1, 3}, limit, std::nullopt},
        {"one pixel too tall", {3, limit + 1}, limit, std::nullopt},
        {"at the limit", {limit, 3}, limit, Size{limit, 3}},
        {"within a raised limit", {limit + 1, 3}, 2 * limit, Size{limit + 1, 3}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++index;
        // Set before the load starts, as the limit is applied when the download is decoded.
        SetDownloadedPictureSideLimit(c.limit);
        const std::filesystem::path path = m_Folder / ("large" + std::to_string(index)) / "7_3.png";
        const std::string address = "http://faces.test/large/" + std::to_string(index) + ".png";
        served.Serve(address, EncodedPng(c.picture.width, c.picture.height), "image/png");
        EXPECT_EQ(LoadAndWait(path, address), c.sprite);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(std::filesystem::exists(path), c.sprite.has_value()) << "only a picture within the limit is kept";
    }
    // The limit is shared by the whole process, so the raised value of the last case would
    // otherwise stay for later tests.
    SetDownloadedPictureSideLimit(kDefaultDownloadedPictureSideLimit);
}

TEST_F(ImageLoaderTest, TheFileCheckTakesOnlyPngAndJpegSignatures)
{
    struct Bytes
    {
        std::string bytes;
        bool picture;
    };
    // The JPEG row has four bytes and still passes: the start is compared and nothing is decoded.
    // The PNG row holds six bytes of a signature that is eight long, so a cut signature must be
    // refused without reading past the end, and so must an empty string.
    const Bytes files[] = {
        {EncodedPng(3, 2), true},
        {std::string("\xff\xd8\xff\xe0", 4), true},
        {std::string("\x89PNG\r\n", 6), false},
        {"GIF89a", false},
        {"", false},
    };
    for (const Bytes& file : files)
        EXPECT_EQ(ImageLoader::IsPictureFile(file.bytes), file.picture) << file.bytes.size() << " bytes";
}
} // namespace
} // namespace GamePlatform
