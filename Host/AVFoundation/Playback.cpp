/*
 * Simulates playback and frame reading from movie descriptions. An asset copies its description
 * out of the catalogue when it is made, and items, players and readers work from that copy, so
 * later registrations do not reach it. An item becomes ready or failed in a block posted to the
 * main run loop, and has no valid duration before that. A reader takes outputs only before it
 * starts, and they yield frames only while it is reading.
 */
#include "Host/AVFoundation/Playback.h"

#include <map>
#include <mutex>
#include <thread>

#include "Host/UIKit/RunLoop.h"

namespace av
{
namespace
{
std::mutex g_CatalogueMutex;
std::map<std::string, MediaDescription>& Catalogue()
{
    // Never deleted, so it stays usable while other statics are being destroyed. Callers hold the
    // mutex for as long as they use the reference.
    static auto* catalogue = new std::map<std::string, MediaDescription>();
    return *catalogue;
}
} // namespace

void RegisterMediaForTests(const std::string& url, MediaDescription description)
{
    std::lock_guard<std::mutex> lock(g_CatalogueMutex);
    Catalogue()[url] = std::move(description);
}

void ClearMediaForTests()
{
    std::lock_guard<std::mutex> lock(g_CatalogueMutex);
    Catalogue().clear();
}

std::shared_ptr<Asset> Asset::FromURL(const std::string& url)
{
    if (url.empty())
        return nullptr;
    MediaDescription description;
    {
        std::lock_guard<std::mutex> lock(g_CatalogueMutex);
        const auto found = Catalogue().find(url);
        if (found != Catalogue().end())
            description = found->second;
        else
        {
            // What the platform reports for a movie it cannot open.
            description.playable = false;
            description.hasVideoTrack = false;
        }
    }
    return std::shared_ptr<Asset>(new Asset(url, std::move(description)));
}

bool Asset::IsFileURL() const
{
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return m_URL.rfind("file://", 0) == 0;
}

void Asset::LoadValuesAsynchronously(const std::vector<std::string>&, std::function<void()> completion)
{
    // Set before the thread starts, so a completion that asks for a key's status finds it loaded.
    // The key list is ignored: one call loads them all.
    m_Loaded = true;
    std::thread(std::move(completion)).detach();
}

KeyValueStatus Asset::StatusOfValue(const std::string& key, std::optional<MediaError>& error) const
{
    if (!m_Loaded)
        return KeyValueStatus::Unknown;
    // Every key but "tracks" reports the playable error. A success clears the caller's error,
    // while an asset not yet loaded leaves it untouched.
    const std::optional<MediaError>& failure =
        key == "tracks" ? m_Description.tracksLoadError : m_Description.playableLoadError;
    error = failure;
    return failure ? KeyValueStatus::Failed : KeyValueStatus::Loaded;
}

std::shared_ptr<PlayerItem> PlayerItem::Make(const std::shared_ptr<Asset>& asset)
{
    std::shared_ptr<PlayerItem> item(new PlayerItem(asset));
    // The posted block does not keep the item alive; if the item is dropped first, the block does
    // nothing.
    std::weak_ptr<PlayerItem> weak = item;
    uikit::RunLoop::Main().Post([weak] {
        if (const auto live = weak.lock())
            live->BecomeReady();
    });
    return item;
}

void PlayerItem::BecomeReady()
{
    // Error and status are both stored before the observer runs, so it can read either from the
    // item.
    m_Error = m_Asset->GetDescription().itemError;
    m_Status = m_Error ? PlayerItemStatus::Failed : PlayerItemStatus::ReadyToPlay;
    if (m_StatusObserver)
        m_StatusObserver(m_Status);
}

void PlayerItem::SetStatusObserver(std::function<void(PlayerItemStatus)> observer)
{
    m_StatusObserver = std::move(observer);
    if (m_StatusObserver)
        m_StatusObserver(m_Status);
}

void PlayerItem::SetAudioMixVolume(float volume, std::vector<int32_t> trackIDs)
{
    m_Volume = volume;
    m_MixTracks = std::move(trackIDs);
}

std::shared_ptr<Player> Player::Make(std::shared_ptr<PlayerItem> item)
{
    std::shared_ptr<Player> player(new Player());
    player->m_Item = std::move(item);
    return player;
}

void Player::ReplaceCurrentItem(std::shared_ptr<PlayerItem> item)
{
    m_Item = std::move(item);
    // Called even when the same item is set again. Time and rate carry over to the new item.
    if (m_CurrentItemObserver)
        m_CurrentItemObserver(m_Item);
}

void Player::SetCurrentItemObserver(std::function<void(const std::shared_ptr<PlayerItem>&)> observer)
{
    m_CurrentItemObserver = std::move(observer);
    if (m_CurrentItemObserver)
        m_CurrentItemObserver(m_Item);
}

void Player::AdvanceForTests(double seconds)
{
    if (m_Rate == 0.0f || !m_Item)
        return;
    // The rate scales the step: 1.5 s at rate 2 from zero gives 3 s, or 1800 at timescale 600.
    MediaTime next = MediaTime::FromSeconds(m_Time.Seconds() + seconds * m_Rate, m_Time.timescale);
    // Invalid until the item is ready, in which case time runs on with no end to reach.
    const MediaTime duration = m_Item->GetDuration();
    if (duration.IsValid() && Compare(next, duration) >= 0)
    {
        // Lands exactly on the end, 6000/600 for a 10 s movie, however far the step overshot. Time
        // and rate are settled before the handler runs, so a handler that seeks and plays again is
        // not overwritten.
        m_Time = MediaTime::FromSeconds(duration.Seconds(), m_Time.timescale);
        m_Rate = 0.0f;
        if (m_Item->m_DidPlayToEnd)
            m_Item->m_DidPlayToEnd();
        return;
    }
    m_Time = next;
}

std::shared_ptr<AssetReaderTrackOutput> AssetReaderTrackOutput::MakeForVideoTrack(const std::shared_ptr<Asset>& asset,
                                                                                  uint32_t pixelFormat)
{
    if (!asset || !asset->GetDescription().hasVideoTrack)
        return nullptr;
    return std::shared_ptr<AssetReaderTrackOutput>(new AssetReaderTrackOutput(asset, pixelFormat));
}

std::optional<SampleBuffer> AssetReaderTrackOutput::CopyNextSampleBuffer()
{
    if (m_Reader == nullptr || m_Reader->m_Status != AssetReaderStatus::Reading)
        return std::nullopt;
    const MediaDescription& description = m_Asset->GetDescription();
    while (m_NextFrame < description.frameTimes.size())
    {
        // The cursor moves before the range checks, so a skipped frame is not looked at again.
        const MediaTime time = description.frameTimes[m_NextFrame++];
        if (Compare(time, m_Reader->m_RangeStart) < 0)
            continue;
        // The range excludes its end: start 2 and duration 3 give frames from 2 s up to but not
        // including 5 s. An invalid duration means no upper limit. Stopping at the first frame
        // beyond relies on ascending frame times.
        if (m_Reader->m_RangeDuration.IsValid() &&
            time.Seconds() >= m_Reader->m_RangeStart.Seconds() + m_Reader->m_RangeDuration.Seconds())
            break;
        ++m_Copied;
        return SampleBuffer{PixelBuffer::Create(description.frameWidth, description.frameHeight, m_PixelFormat), time};
    }
    // Reached when the frames or the range run out; later calls then return at the status check.
    m_Reader->m_Status = AssetReaderStatus::Completed;
    return std::nullopt;
}

std::shared_ptr<AssetReader> AssetReader::Make(const std::shared_ptr<Asset>& asset, std::optional<MediaError>& error)
{
    error = asset->GetDescription().readerCreationError;
    return std::shared_ptr<AssetReader>(new AssetReader(asset));
}

AssetReader::~AssetReader()
{
    // Outputs hold a plain pointer back and may outlive the reader; once cleared, they return no
    // samples instead of following a dangling pointer.
    for (const auto& output : m_Outputs)
        output->m_Reader = nullptr;
}

void AssetReader::SetTimeRange(const MediaTime& start, const MediaTime& duration)
{
    m_RangeStart = start;
    m_RangeDuration = duration;
}

bool AssetReader::CanAddOutput(const std::shared_ptr<AssetReaderTrackOutput>& output) const
{
    // An output belongs to one reader at a time, and none can join once reading has started,
    // failed or been cancelled.
    return output && output->m_Reader == nullptr && m_Asset->GetDescription().readerCanAddOutput &&
           m_Status == AssetReaderStatus::Unknown;
}

void AssetReader::AddOutput(std::shared_ptr<AssetReaderTrackOutput> output)
{
    if (!CanAddOutput(output))
        return;
    output->m_Reader = this;
    m_Outputs.push_back(std::move(output));
}

bool AssetReader::StartReading()
{
    // A reader starts once; after completion, failure or cancellation a new one is needed.
    if (m_Status != AssetReaderStatus::Unknown)
        return false;
    m_Error = m_Asset->GetDescription().startReadingError;
    m_Status = m_Error ? AssetReaderStatus::Failed : AssetReaderStatus::Reading;
    return !m_Error;
}
} // namespace av
