// The hall's numbered picture load in the running engine, served by an in-process server of fixed
// answers: downloaded once and kept, then read from its file; a failed download gives null and
// keeps nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Game/Core/Bundles/Testing/BundleEngineTestFixture.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Images/ImageLoader.h"
#include "Game/Platform/TestSupport/PictureBytes.h"
#include "Game/Platform/TestSupport/ServedDownloads.h"
#include "Runtime/Core/Utilities/DocumentsFolderTestSupport.h"

namespace GameHall::UI
{
namespace
{
// The placeholder takes the two numbers and the extension, so Load(7, 2) asks for "7_2.png" under
// this address.
constexpr const char* kFormat = "http://pictures.test/p/{0}";

// Points the shared user list at the test address for the length of one test and puts the old
// format back afterwards, since the list outlives the fixture.
class LoadPictureTest : public GameCore::BundleEngineTest
{
protected:
    LoadPictureTest() : previousFormat(GameCore::UserList::get_Instance()->PortraitAddressFormat)
    {
        GameCore::UserList::get_Instance()->PortraitAddressFormat = kFormat;
    }
    ~LoadPictureTest() override
    {
        GameCore::UserList::get_Instance()->PortraitAddressFormat = previousFormat;
        // Drops the installed loader, so the next test does not inherit this one's.
        GamePlatform::BehaviourSingleton<GamePlatform::ImageLoader>::Install(nullptr);
    }
    // Loads and runs frames until the callback was called; the sprite given.
    sr::Ref<KolviEngine::Sprite> Load(int32_t first, int32_t second)
    {
        // A separate flag is needed because null is a valid answer: the sprite alone could not
        // tell a failed load from one still running. The callback writes to these locals by
        // reference, so the frames must run before this method returns.
        bool answered = false;
        sr::Ref<KolviEngine::Sprite> result;
        UiUtil::LoadPicture(first, second,
                            UiUtil::PictureCallback::FromLambda([&](sr::Ref<KolviEngine::Sprite> sprite) {
                                answered = true;
                                result = std::move(sprite);
                            }));
        EXPECT_TRUE(RunFramesUntil([&] { return answered; }));
        return result;
    }
    size_t Requests(const std::string& address)
    {
        const std::vector<std::string> requests = served.Requests();
        return size_t(std::count(requests.begin(), requests.end(), address));
    }
    // Only builds the path under the test's own documents folder; the file need not exist.
    std::filesystem::path File(const char* name) const { return m_Documents.Path() / "portraits" / name; }

    ScopedDocumentsFolder m_Documents{environment.Root() / "Documents"};
    std::string previousFormat;
    GamePlatform::ServedDownloads served;
};

TEST_F(LoadPictureTest, ASecondLoadReadsTheKeptFileAndAsksNobody)
{
    // Width and height differ, so the two size checks below cannot pass with the sides swapped.
    served.Serve("http://pictures.test/p/7_2.png", GamePlatform::EncodedPng(30, 20), "image/png");
    const sr::Ref<KolviEngine::Sprite> first = Load(7, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_rect().width, 30.0f);
    EXPECT_TRUE(std::filesystem::exists(File("7_2.png")));
    const sr::Ref<KolviEngine::Sprite> second = Load(7, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->get_rect().height, 20.0f);
    // Still one request after two loads, so the second sprite did not come from the server.
    EXPECT_EQ(Requests("http://pictures.test/p/7_2.png"), 1u);
}

TEST_F(LoadPictureTest, AFailedDownloadGivesNullAndKeepsNoFile)
{
    // Nothing is served for this address, so the download fails.
    EXPECT_FALSE(Load(8, 1));
    // The single request shows that the null came from a download that was tried, and that it was
    // not tried again.
    EXPECT_EQ(Requests("http://pictures.test/p/8_1.png"), 1u);
    EXPECT_FALSE(std::filesystem::exists(File("8_1.png")));
}
} // namespace
} // namespace GameHall::UI
