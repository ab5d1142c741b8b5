#include "Host/Services/PhotoKit.h"

namespace services::photos
{

PhotoKit& PhotoKit::Shared()
{
    static PhotoKit* const kit = new PhotoKit;
    return *kit;
}

bool PhotoKit::IsSourceTypeAvailable(Source source)
{
    std::lock_guard lock(m_Lock);
    const auto index = size_t(source);
    return index < 3 && m_Available[index];
}

void PhotoKit::PresentPicker(Source source, bool allowsEditing, PickerDelegate* delegate)
{
    std::lock_guard lock(m_Lock);
    m_Pickers.push_back({source, allowsEditing, delegate, false});
}

void PhotoKit::DismissPicker()
{
    std::lock_guard lock(m_Lock);
    if (!m_Pickers.empty())
        m_Pickers.back().dismissed = true;
}

void PhotoKit::SaveImageToPhotosAlbum(const Image& image, SaveCompletion completion)
{
    std::lock_guard lock(m_Lock);
    m_Saved.push_back(image);
    m_PendingSaves.push_back(std::move(completion));
}

void PhotoKit::SetSourceAvailable(Source source, bool available)
{
    std::lock_guard lock(m_Lock);
    if (size_t(source) < 3)
        m_Available[size_t(source)] = available;
}

std::vector<PhotoKit::Picker> PhotoKit::Pickers()
{
    std::lock_guard lock(m_Lock);
    return m_Pickers;
}

bool PhotoKit::AnswerLatestPicker(const std::function<void(PickerDelegate&)>& answer)
{
    PickerDelegate* delegate = nullptr;
    {
        std::lock_guard lock(m_Lock);
        if (m_Pickers.empty())
            return false;
        delegate = m_Pickers.back().delegate;
    }
    if (delegate)
        answer(*delegate);
    return true;
}

bool PhotoKit::Pick(const PickedMedia& media)
{
    return AnswerLatestPicker([&](PickerDelegate& delegate) { delegate.imagePickerDidFinishPicking(media); });
}

bool PhotoKit::CancelPicker()
{
    return AnswerLatestPicker([](PickerDelegate& delegate) { delegate.imagePickerDidCancel(); });
}

std::vector<Image> PhotoKit::SavedImages()
{
    std::lock_guard lock(m_Lock);
    return m_Saved;
}

bool PhotoKit::FinishSave(bool failed)
{
    SaveCompletion completion;
    {
        std::lock_guard lock(m_Lock);
        if (m_PendingSaves.empty())
            return false;
        completion = std::move(m_PendingSaves.front());
        m_PendingSaves.erase(m_PendingSaves.begin());
    }
    if (completion)
        completion(failed);
    return true;
}

void PhotoKit::Reset()
{
    std::lock_guard lock(m_Lock);
    for (bool& available : m_Available)
        available = true;
    m_Pickers.clear();
    m_Saved.clear();
    m_PendingSaves.clear();
}

} // namespace services::photos
