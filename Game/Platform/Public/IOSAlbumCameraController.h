#pragma once
// The photo picker: the photo-source sheet, the image picker on the photo library, the saved
// photos album or the camera, the picked photo scaled (a 256 x 256 square with editing, 0.3 of its
// size without) and stored as "image.png" in the Documents folder, and the album save. Answers
// "OpenPhotoCallback" and "SavePhotoCallback" to the scripts. One request at a time (the editing
// flag and the file name are shared). Main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "Game/Platform/Public/IosPlatformUtil.h"
#include "Host/Services/PhotoKit.h"

namespace NativeGlue {

class IOSAlbumCameraController : public ScriptMessageSender, public services::photos::PickerDelegate
{
public:
    static constexpr const char* kPhotoFileName = "image.png";
    static constexpr uint32_t kEditedSide = 256;

    static IOSAlbumCameraController& sharedInstance();

    void showActionSheet(int32_t allowsEditing);
    void showPicker(services::photos::Source source, int32_t allowsEditing);
    // A picker on the source when the device has it, else `OpenPhotoCallback` with the empty text.
    void OpenSourceOrAnswerEmpty(services::photos::Source source, int32_t allowsEditing);

    // Aspect fill, centred, into a new image of the target size.
    static services::photos::Image imageCompressForSize(const services::photos::Image& image, uint32_t width,
                                                        uint32_t height);
    // Writes the image's PNG into the Documents folder (made with its parents) under the name,
    // replacing a file of that name.
    static void SaveImage(const services::photos::Image& image, const std::string& fileName);
    // The home folder's "Documents" (the home folder holds the application's Library); "" without a
    // Library folder, and then `SaveImage` keeps nothing.
    static std::string DocumentsFolder();
    static void saveImageToPhotosAlbum(const std::string& path);
    // The RGBA pixels of a PNG file, or none.
    static std::optional<services::photos::Image> LoadImageFile(const std::string& path);

    void imagePickerDidFinishPicking(const services::photos::PickedMedia& media) override;
    void imagePickerDidCancel() override;

private:
    int32_t m_AllowsEditing = 0;
};

} // namespace NativeGlue
