#include "Game/Platform/Public/IOSAlbumCameraController.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Game/Platform/Bridge/NativeGlue.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeText.h"
#include "Game/Platform/Public/SharedInstance.h"
#include "Host/Services/SystemKit.h"
#include "Runtime/Files/ApplicationFolders.h"

namespace NativeGlue {
namespace {

using services::photos::Image;
using services::photos::PhotoKit;
using services::photos::Source;

// Draws `image` into the rectangle (x, y, width x height) of `target`: the nearest source pixel at
// each target pixel's centre; what falls outside the target is cut.
void DrawInRect(const Image& image, double offsetX, double offsetY, double width, double height, Image& target)
{
    const double factorX = width / image.width;
    const double factorY = height / image.height;
    for (uint32_t y = 0; y < target.height; ++y)
    {
        const double sourceY = (y + 0.5 - offsetY) / factorY;
        if (sourceY < 0 || sourceY >= image.height)
            continue;
        for (uint32_t x = 0; x < target.width; ++x)
        {
            const double sourceX = (x + 0.5 - offsetX) / factorX;
            if (sourceX < 0 || sourceX >= image.width)
                continue;
            const size_t from = (size_t(sourceY) * image.width + size_t(sourceX)) * 4;
            std::copy_n(image.rgba.begin() + std::ptrdiff_t(from), 4,
                        target.rgba.begin() + std::ptrdiff_t((size_t(y) * target.width + x) * 4));
        }
    }
}

Image BlankImage(uint32_t width, uint32_t height)
{
    return {width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0)};
}

bool IsWhole(const Image& image)
{
    return image.width > 0 && image.height > 0 && image.rgba.size() == size_t(image.width) * image.height * 4;
}

} // namespace

std::optional<Image> IOSAlbumCameraController::LoadImageFile(const std::string& path)
{
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str()))
        return std::nullopt;
    reader.format = PNG_FORMAT_RGBA;
    Image image = BlankImage(reader.width, reader.height);
    if (!png_image_finish_read(&reader, nullptr, image.rgba.data(), 0, nullptr))
    {
        png_image_free(&reader);
        return std::nullopt;
    }
    return image;
}

IOSAlbumCameraController& IOSAlbumCameraController::sharedInstance()
{
    return SharedInstance<IOSAlbumCameraController>::Get();
}

void IOSAlbumCameraController::showActionSheet(int32_t allowsEditing)
{
    uikit::SystemLog(" --- showActionSheet !!%d", allowsEditing);
    m_AllowsEditing = allowsEditing;
    services::system::Alert sheet{"选择照片来源", std::nullopt, true, {}};
    sheet.actions.push_back({"相册", [this, allowsEditing] {
                                 uikit::SystemLog("click album action!");
                                 showPicker(Source::PhotoLibrary, allowsEditing);
                             }});
    sheet.actions.push_back({"相机", [this, allowsEditing] {
                                 uikit::SystemLog("click camera action!");
                                 OpenSourceOrAnswerEmpty(Source::Camera, allowsEditing);
                             }});
    sheet.actions.push_back({"取消", [] { uikit::SystemLog("click cancel action!"); }});
    services::system::SystemKit::Shared().PresentAlert(std::move(sheet));
    uikit::SystemLog("showActionSheet -- completion");
}

void IOSAlbumCameraController::showPicker(Source source, int32_t allowsEditing)
{
    uikit::SystemLog(" --- showPicker!!%d", allowsEditing);
    m_AllowsEditing = allowsEditing;
    PhotoKit::Shared().PresentPicker(source, allowsEditing != 0, this);
}

void IOSAlbumCameraController::OpenSourceOrAnswerEmpty(Source source, int32_t allowsEditing)
{
    if (PhotoKit::Shared().IsSourceTypeAvailable(source))
        showPicker(source, allowsEditing);
    else
        sendMessage("OpenPhotoCallback", kScriptObjectName, "");
}

Image IOSAlbumCameraController::imageCompressForSize(const Image& image, uint32_t width, uint32_t height)
{
    Image target = BlankImage(width, height);
    if (!IsWhole(image) || width == 0 || height == 0)
    {
        uikit::SystemLog("scale image fail");
        return target;
    }
    if (image.width == width && image.height == height)
        return image;
    const double scaleX = double(width) / image.width;
    const double scaleY = double(height) / image.height;
    const double factor = std::max(scaleX, scaleY);
    const double offsetX = scaleX < scaleY ? (width - image.width * factor) / 2 : 0.0;
    const double offsetY = scaleX > scaleY ? (height - image.height * factor) / 2 : 0.0;
    DrawInRect(image, offsetX, offsetY, image.width * factor, image.height * factor, target);
    return target;
}

std::string IOSAlbumCameraController::DocumentsFolder()
{
    // Without a Library folder there is no sandbox: answer no folder rather than one at the root.
    const std::string library = GetLibraryFolderPath();
    const size_t slash = library.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : library.substr(0, slash) + "/Documents";
}

void IOSAlbumCameraController::SaveImage(const Image& image, const std::string& fileName)
{
    if (!IsWhole(image))
        return; // an image without pixels gives no PNG (nor JPEG) data
    png_image writer{};
    writer.version = PNG_IMAGE_VERSION;
    writer.width = image.width;
    writer.height = image.height;
    writer.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&writer, nullptr, &size, 0, image.rgba.data(), 0, nullptr))
        return;
    std::vector<uint8_t> png(size);
    if (!png_image_write_to_memory(&writer, png.data(), &size, 0, image.rgba.data(), 0, nullptr))
        return;
    const std::string folder = DocumentsFolder();
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder + "/" + fileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(size));
}

void IOSAlbumCameraController::saveImageToPhotosAlbum(const std::string& path)
{
    uikit::SystemLog("readAdr: %s", path.c_str());
    const std::optional<Image> image = LoadImageFile(path);
    if (!image)
    {
        // A file that gives no image cannot be saved: the scripts hear so at once.
        sharedInstance().sendMessage("SavePhotoCallback", kScriptObjectName, "0");
        return;
    }
    PhotoKit::Shared().SaveImageToPhotosAlbum(*image, [](bool failed) {
        sharedInstance().sendMessage("SavePhotoCallback", kScriptObjectName, failed ? "0" : "1");
    });
}

void IOSAlbumCameraController::imagePickerDidFinishPicking(const services::photos::PickedMedia& media)
{
    uikit::SystemLog(" --- imagePickerController didFinishPickingMediaWithInfo!!");
    Image stored;
    if (m_AllowsEditing)
    {
        // The edited crop fills the whole 256 x 256 image.
        stored = BlankImage(kEditedSide, kEditedSide);
        if (media.editedImage && IsWhole(*media.editedImage))
            DrawInRect(*media.editedImage, 0, 0, kEditedSide, kEditedSide, stored);
    }
    else if (media.originalImage)
    {
        const Image& original = *media.originalImage;
        stored = imageCompressForSize(original, uint32_t(std::lround(original.width * 0.3)),
                                      uint32_t(std::lround(original.height * 0.3)));
    }
    SaveImage(stored, kPhotoFileName);
    sendMessage("OpenPhotoCallback", kScriptObjectName, kPhotoFileName);
    PhotoKit::Shared().DismissPicker();
}

void IOSAlbumCameraController::imagePickerDidCancel()
{
    uikit::SystemLog(" --- imagePickerControllerDidCancel !!");
    PhotoKit::Shared().DismissPicker();
}

} // namespace NativeGlue

extern "C" {

void _showActionSheet(int32_t allowsEditing)
{
    NativeGlue::IOSAlbumCameraController::sharedInstance().showActionSheet(allowsEditing);
}

void _openPhotoLibrary(int32_t allowsEditing)
{
    NativeGlue::IOSAlbumCameraController::sharedInstance().OpenSourceOrAnswerEmpty(
        services::photos::Source::PhotoLibrary, allowsEditing);
}

void _openSavedPhotos(int32_t allowsEditing)
{
    if (services::photos::PhotoKit::Shared().IsSourceTypeAvailable(services::photos::Source::SavedPhotosAlbum))
        NativeGlue::IOSAlbumCameraController::sharedInstance().showPicker(services::photos::Source::SavedPhotosAlbum,
                                                                          allowsEditing);
    else
        _openPhotoLibrary(allowsEditing);
}

void _openCamera(int32_t allowsEditing)
{
    NativeGlue::IOSAlbumCameraController::sharedInstance().OpenSourceOrAnswerEmpty(services::photos::Source::Camera,
                                                                                   allowsEditing);
}

void _openPhoto(int32_t kind, bool allowEditing, int32_t, int32_t)
{
    switch (kind)
    {
        case 1:
            _showActionSheet(allowEditing);
            break;
        case 2:
            _openSavedPhotos(allowEditing);
            break;
        case 3:
            _openCamera(allowEditing);
            break;
        default:
            break;
    }
}
}
