/*
 * Drives the photo entry points from opening a picker to the stored file and the script message,
 * with PhotoKit's double in place of the user. _openPhoto presents a picker or a sheet, Pick or
 * CancelPicker ends it, and the result is read back from the sandbox's Documents folder and from
 * DeliverFrame. The cropping and album saving are also called directly on
 * IOSAlbumCameraController. The double is shared, so the fixture resets it around each test.
 */
#include <filesystem>

#include "Game/Platform/Public/IOSAlbumCameraController.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeGlueTestSupport.h"
#include "Runtime/Files/ApplicationFolders.h"

using NativeGlue::IOSAlbumCameraController;
using services::photos::Image;
using services::photos::PhotoKit;
using services::photos::Source;

namespace {

// Four bytes a pixel, all set to 255 first, so green, blue and alpha stay full and only red tells
// images apart. The size_t cast keeps the product from overflowing in 32 bits.
Image Solid(uint32_t width, uint32_t height, uint8_t red)
{
    Image image{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 255)};
    for (size_t pixel = 0; pixel < size_t(width) * height; ++pixel)
        image.rgba[pixel * 4] = red;
    return image;
}

class PhotoPickerTest : public NativeGlueTest
{
protected:
    PhotoPickerTest()
    {
        // PhotoKit is not among the kits that the base class's ResetKits clears.
        PhotoKit::Shared().Reset();
    }
    ~PhotoPickerTest() override
    {
        PhotoKit::Shared().Reset();
    }
    std::string StoredPath() const { return m_Home + "/Documents/image.png"; }

    // Declared before m_Home, which is copied from it.
    ScopedSandboxHome m_Sandbox{"native_glue_home"};
    const std::string m_Home = m_Sandbox.Home();
};

TEST_F(PhotoPickerTest, WithoutEditingA3000By2000PhotoIsStoredAt900By600)
{
    // Source code 3 asks for the camera. Both sides shrink by the same factor, 0.3: 3000 to 900
    // and 2000 to 600.
    _openPhoto(3, false, 0, 0);
    ASSERT_EQ(PhotoKit::Shared().Pickers().size(), 1u);
    EXPECT_EQ(PhotoKit::Shared().Pickers()[0].source, Source::Camera);
    // The pair is the original and the edited image; without editing there is no second one.
    ASSERT_TRUE(PhotoKit::Shared().Pick({Solid(3000, 2000, 200), std::nullopt}));
    const std::optional<Image> stored = IOSAlbumCameraController::LoadImageFile(StoredPath());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->width, 900u);
    EXPECT_EQ(stored->height, 600u);
    EXPECT_EQ(stored->rgba[0], 200);
    EXPECT_TRUE(PhotoKit::Shared().Pickers()[0].dismissed);
    // The script gets the bare file name, not the full path.
    EXPECT_EQ(DeliverFrame(), (std::vector<std::string>{"OpenPhotoCallback(image.png)"}));
}

TEST_F(PhotoPickerTest, WithEditingTheCropIsStoredAt256SquareAndASecondPickReplacesTheFirst)
{
    _openPhoto(2, true, 0, 0);
    // The reds 10 and 90 tell the two picks apart in the single stored file.
    ASSERT_TRUE(PhotoKit::Shared().Pick({Solid(900, 900, 10), Solid(700, 640, 10)}));
    _openPhoto(2, true, 0, 0);
    ASSERT_TRUE(PhotoKit::Shared().Pick({Solid(900, 900, 90), Solid(300, 300, 90)}));
    const std::optional<Image> stored = IOSAlbumCameraController::LoadImageFile(StoredPath());
    ASSERT_TRUE(stored);
    // The 300 x 300 crop is what ends up at 256 x 256, and not the 900 x 900 original.
    EXPECT_EQ(stored->width, 256u);
    EXPECT_EQ(stored->height, 256u);
    EXPECT_EQ(stored->rgba[0], 90) << "only the second photo is kept";
    EXPECT_EQ(DeliverFrame(), (std::vector<std::string>{"OpenPhotoCallback(image.png)", "OpenPhotoCallback(image.png)"}));
}

TEST_F(PhotoPickerTest, MissingSourcesFallBackOrAnswerEmpty)
{
    PhotoKit& kit = PhotoKit::Shared();
    // With the saved photos album gone, source code 2 falls back to the photo library.
    kit.SetSourceAvailable(Source::SavedPhotosAlbum, false);
    _openPhoto(2, false, 0, 0);
    ASSERT_EQ(kit.Pickers().size(), 1u);
    EXPECT_EQ(kit.Pickers()[0].source, Source::PhotoLibrary);
    kit.SetSourceAvailable(Source::PhotoLibrary, false);
    kit.SetSourceAvailable(Source::Camera, false);
    _openPhoto(2, false, 0, 0);
    _openPhoto(3, false, 0, 0);
    _openPhoto(4, false, 0, 0);
    // Still the one picker from the fallback above: the three later calls open none, and two of
    // them answer with an empty name.
    EXPECT_EQ(kit.Pickers().size(), 1u);
    EXPECT_EQ(DeliverFrame(), (std::vector<std::string>{"OpenPhotoCallback()", "OpenPhotoCallback()"}));
}

TEST_F(PhotoPickerTest, TheSourceSheetOffersAlbumCameraAndCancel)
{
    _openPhoto(1, true, 0, 0);
    auto& system = services::system::SystemKit::Shared();
    const auto sheets = system.PresentedAlerts();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_TRUE(sheets[0].actionSheet);
    EXPECT_EQ(sheets[0].title, "选择照片来源");
    EXPECT_FALSE(sheets[0].message);
    ASSERT_EQ(sheets[0].actions.size(), 3u);
    EXPECT_EQ(sheets[0].actions[0].title, "相册");
    EXPECT_EQ(sheets[0].actions[1].title, "相机");
    EXPECT_EQ(sheets[0].actions[2].title, "取消");
    // The double lets the one sheet be tapped repeatedly, so its three buttons are tried in turn
    // without opening it again.
    EXPECT_TRUE(system.TapAlertButton("取消"));
    EXPECT_TRUE(PhotoKit::Shared().Pickers().empty());
    EXPECT_TRUE(system.TapAlertButton("相册"));
    ASSERT_EQ(PhotoKit::Shared().Pickers().size(), 1u);
    EXPECT_EQ(PhotoKit::Shared().Pickers()[0].source, Source::PhotoLibrary);
    // The editing flag given to _openPhoto is carried through the sheet to the picker.
    EXPECT_TRUE(PhotoKit::Shared().Pickers()[0].allowsEditing);
    EXPECT_TRUE(PhotoKit::Shared().CancelPicker());
    EXPECT_TRUE(PhotoKit::Shared().Pickers()[0].dismissed);
    PhotoKit::Shared().SetSourceAvailable(Source::Camera, false);
    EXPECT_TRUE(system.TapAlertButton("相机"));
    // The single empty answer comes from the camera button, whose source was just made
    // unavailable; neither the sheet's cancel nor the picker's adds one.
    EXPECT_EQ(DeliverFrame(), (std::vector<std::string>{"OpenPhotoCallback()"})) << "cancels answer nothing";
}

TEST_F(PhotoPickerTest, AspectFillCutsTheExcessEquallyOnBothSides)
{
    // A 4 x 2 image, left half red 10, right half red 20, into 2 x 2: the middle two columns stay.
    Image wide = Solid(4, 2, 10);
    // Rows are 4 pixels wide with 4 bytes a pixel, so this sets the red byte of columns 2 and 3.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 2; x < 4; ++x)
            wide.rgba[(y * 4 + x) * 4] = 20;
    // The height already fits, so nothing is scaled and one column goes from each side. Columns 1
    // and 2 remain, with reds 10 and 20; rgba[4] is the second pixel's red.
    const Image square = IOSAlbumCameraController::imageCompressForSize(wide, 2, 2);
    ASSERT_EQ(square.width, 2u);
    EXPECT_EQ(square.rgba[0], 10);
    EXPECT_EQ(square.rgba[4], 20);
    // A target of the image's own size must leave the pixels unchanged.
    const Image same = IOSAlbumCameraController::imageCompressForSize(wide, 4, 2);
    EXPECT_EQ(same.rgba, wide.rgba);
}

TEST_F(PhotoPickerTest, TheAlbumSaveAnswersOneForSavedAndZeroForFailed)
{
    IOSAlbumCameraController::SaveImage(Solid(8, 4, 1), "shot.png");
    const std::string path = m_Home + "/Documents/shot.png";
    // Two saves are left pending, to be finished one by one with different outcomes.
    IOSAlbumCameraController::saveImageToPhotosAlbum(path);
    IOSAlbumCameraController::saveImageToPhotosAlbum(path);
    ASSERT_EQ(PhotoKit::Shared().SavedImages().size(), 2u);
    EXPECT_EQ(PhotoKit::Shared().SavedImages()[0].width, 8u);
    // The argument tells whether the save failed: false answers "1", true answers "0".
    EXPECT_TRUE(PhotoKit::Shared().FinishSave(false));
    EXPECT_TRUE(PhotoKit::Shared().FinishSave(true));
    // A missing file answers "0" by itself, with no FinishSave needed.
    IOSAlbumCameraController::saveImageToPhotosAlbum(m_Home + "/Documents/none.png");
    EXPECT_EQ(DeliverFrame(),
              (std::vector<std::string>{"SavePhotoCallback(1)", "SavePhotoCallback(0)", "SavePhotoCallback(0)"}));
}

} // namespace
