#pragma once
// Media assets, player items, players and asset readers: a double over a catalogue of movies
// the tests describe (no codec here). Loading completes on a thread of its own, item status
// changes arrive on the main run loop, and the player's clock moves only when a test advances
// it, so playback is deterministic.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Host/AVFoundation/MediaBuffers.h"

namespace av
{
struct MediaError
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

// What the catalogue knows of one movie.
struct MediaDescription
{
    bool playable = true;
    std::optional<MediaError> tracksLoadError;
    std::optional<MediaError> playableLoadError;
    std::optional<MediaError> itemError;
    MediaTime duration = MediaTime::Make(10, 1);
    bool hasVideoTrack = true;
    double naturalWidth = 0;
    double naturalHeight = 0;
    std::vector<int32_t> audioTrackIDs;
    // Presentation times of the video track's frames, and the decoded frames' size.
    std::vector<MediaTime> frameTimes;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    std::optional<MediaError> readerCreationError;
    bool readerCanAddOutput = true;
    std::optional<MediaError> startReadingError;
};
void RegisterMediaForTests(const std::string& url, MediaDescription description);
void ClearMediaForTests();

enum class KeyValueStatus
{
    Unknown,
    Loaded,
    Failed,
};

class Asset
{
public:
    // Null for an empty address.
    static std::shared_ptr<Asset> FromURL(const std::string& url);

    const std::string& GetURL() const { return m_URL; }
    bool IsFileURL() const;
    // The completion runs on a thread of its own once the keys are loaded.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    KeyValueStatus StatusOfValue(const std::string& key, std::optional<MediaError>& error) const;
    bool IsPlayable() const { return m_Description.playable; }
    const MediaDescription& GetDescription() const { return m_Description; }

private:
    Asset(std::string url, MediaDescription description) : m_URL(std::move(url)), m_Description(std::move(description)) {}

    std::string m_URL;
    MediaDescription m_Description;
    bool m_Loaded = false;
};

enum class PlayerItemStatus
{
    Unknown,
    ReadyToPlay,
    Failed,
};

class PlayerItem
{
public:
    // Its status turns ready (or failed) on the main run loop's next pass.
    static std::shared_ptr<PlayerItem> Make(const std::shared_ptr<Asset>& asset);

    const std::shared_ptr<Asset>& GetAsset() const { return m_Asset; }
    PlayerItemStatus GetStatus() const { return m_Status; }
    const std::optional<MediaError>& GetError() const { return m_Error; }
    MediaTime GetDuration() const { return m_Status == PlayerItemStatus::ReadyToPlay ? m_Asset->GetDescription().duration : MediaTime{}; }
    // Observers get the initial status at once and every change after.
    void SetStatusObserver(std::function<void(PlayerItemStatus)> observer);
    void SetDidPlayToEndHandler(std::function<void()> handler) { m_DidPlayToEnd = std::move(handler); }
    // One volume for every audio track (the audio mix's input parameters).
    void SetAudioMixVolume(float volume, std::vector<int32_t> trackIDs);
    std::optional<float> GetAudioMixVolume() const { return m_Volume; }
    const std::vector<int32_t>& GetAudioMixTrackIDs() const { return m_MixTracks; }

private:
    friend class Player;
    explicit PlayerItem(std::shared_ptr<Asset> asset) : m_Asset(std::move(asset)) {}
    void BecomeReady();

    std::shared_ptr<Asset> m_Asset;
    PlayerItemStatus m_Status = PlayerItemStatus::Unknown;
    std::optional<MediaError> m_Error;
    std::function<void(PlayerItemStatus)> m_StatusObserver;
    std::function<void()> m_DidPlayToEnd;
    std::optional<float> m_Volume;
    std::vector<int32_t> m_MixTracks;
};

class Player
{
public:
    static std::shared_ptr<Player> Make(std::shared_ptr<PlayerItem> item);

    const std::shared_ptr<PlayerItem>& GetCurrentItem() const { return m_Item; }
    void ReplaceCurrentItem(std::shared_ptr<PlayerItem> item);
    // Gets the current item at once and every change after.
    void SetCurrentItemObserver(std::function<void(const std::shared_ptr<PlayerItem>&)> observer);
    void Play() { m_Rate = 1.0f; }
    void Pause() { m_Rate = 0.0f; }
    float GetRate() const { return m_Rate; }
    void SetRate(float rate) { m_Rate = rate; }
    MediaTime GetCurrentTime() const { return m_Time; }
    void SeekToTime(const MediaTime& time) { m_Time = time; }
    bool allowsExternalPlayback = true;

    // The double's clock: moves the time on while playing; reaching the item's duration stops
    // the player there and calls the item's end handler.
    void AdvanceForTests(double seconds);

private:
    Player() = default;

    std::shared_ptr<PlayerItem> m_Item;
    std::function<void(const std::shared_ptr<PlayerItem>&)> m_CurrentItemObserver;
    float m_Rate = 0.0f;
    MediaTime m_Time = MediaTime::Make(0, 600);
};

enum class AssetReaderStatus
{
    Unknown,
    Reading,
    Completed,
    Failed,
    Cancelled,
};

class AssetReaderTrackOutput
{
public:
    // Over the asset's video track; null when it has none.
    static std::shared_ptr<AssetReaderTrackOutput> MakeForVideoTrack(const std::shared_ptr<Asset>& asset,
                                                                     uint32_t pixelFormat);
    // The next frame in the reader's time range, or nothing at the end (the reader completes).
    std::optional<SampleBuffer> CopyNextSampleBuffer();
    uint32_t GetPixelFormat() const { return m_PixelFormat; }
    // For tests: samples handed out so far.
    size_t GetCopiedSampleCount() const { return m_Copied; }

    bool alwaysCopiesSampleData = true;

private:
    friend class AssetReader;
    AssetReaderTrackOutput(std::shared_ptr<Asset> asset, uint32_t pixelFormat)
        : m_Asset(std::move(asset)), m_PixelFormat(pixelFormat)
    {
    }

    std::shared_ptr<Asset> m_Asset;
    uint32_t m_PixelFormat;
    size_t m_NextFrame = 0;
    size_t m_Copied = 0;
    class AssetReader* m_Reader = nullptr;
};

class AssetReader
{
public:
    // Error out (the reader is still made, as the platform does).
    static std::shared_ptr<AssetReader> Make(const std::shared_ptr<Asset>& asset, std::optional<MediaError>& error);
    ~AssetReader();

    void SetTimeRange(const MediaTime& start, const MediaTime& duration);
    bool CanAddOutput(const std::shared_ptr<AssetReaderTrackOutput>& output) const;
    void AddOutput(std::shared_ptr<AssetReaderTrackOutput> output);
    bool StartReading();
    void CancelReading() { m_Status = AssetReaderStatus::Cancelled; }
    AssetReaderStatus GetStatus() const { return m_Status; }
    const std::optional<MediaError>& GetError() const { return m_Error; }

private:
    friend class AssetReaderTrackOutput;
    explicit AssetReader(std::shared_ptr<Asset> asset) : m_Asset(std::move(asset)) {}

    std::shared_ptr<Asset> m_Asset;
    std::vector<std::shared_ptr<AssetReaderTrackOutput>> m_Outputs;
    AssetReaderStatus m_Status = AssetReaderStatus::Unknown;
    std::optional<MediaError> m_Error;
    MediaTime m_RangeStart = MediaTime::Zero();
    MediaTime m_RangeDuration;
};
} // namespace av
