#pragma once
// A scripted double of the image picker and the photo album. A test says which picker sources
// the device has, sees the pickers presented (source, editing) and plays the player: a picked
// photo (its original and, with editing, its edited crop) or a cancel. Saving to the album is
// recorded and completed by the test, with or without an error. Images are RGBA pixels at
// scale 1 (a point is a pixel).
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services::photos
{

enum class Source : int32_t
{
    PhotoLibrary = 0,
    Camera = 1,
    SavedPhotosAlbum = 2,
};

struct Image
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, top row first
};

struct PickedMedia
{
    std::optional<Image> originalImage;
    std::optional<Image> editedImage;
};

class PickerDelegate
{
public:
    virtual ~PickerDelegate() = default;
    virtual void imagePickerDidFinishPicking(const PickedMedia& media) = 0;
    virtual void imagePickerDidCancel() = 0;
};

class PhotoKit
{
public:
    struct Picker
    {
        Source source = Source::PhotoLibrary;
        bool allowsEditing = false;
        PickerDelegate* delegate = nullptr;
        bool dismissed = false;
    };
    using SaveCompletion = std::function<void(bool failed)>;

    static PhotoKit& Shared();

    // The glue's side.
    bool IsSourceTypeAvailable(Source source);
    void PresentPicker(Source source, bool allowsEditing, PickerDelegate* delegate);
    void DismissPicker();
    void SaveImageToPhotosAlbum(const Image& image, SaveCompletion completion);

    // The test's side.
    void SetSourceAvailable(Source source, bool available);
    std::vector<Picker> Pickers();
    // The player picks in (or cancels) the latest picker; false without one.
    bool Pick(const PickedMedia& media);
    bool CancelPicker();
    std::vector<Image> SavedImages();
    // Completes the oldest pending album save; false when none is pending.
    bool FinishSave(bool failed);
    void Reset();

private:
    PhotoKit() = default;
    // Calls `answer` with the latest picker's delegate outside the lock; false without a picker.
    bool AnswerLatestPicker(const std::function<void(PickerDelegate&)>& answer);
    std::mutex m_Lock;
    bool m_Available[3] = {true, true, true};
    std::vector<Picker> m_Pickers;
    std::vector<Image> m_Saved;
    std::vector<SaveCompletion> m_PendingSaves;
};

} // namespace services::photos
