/*
 * Loads an asset in the background, then builds an item and a player for it on the main run loop
 * and reports readiness to the delegate. The play methods refuse to start before that. For
 * textures, an asset reader decodes the same file beside the player, and curFrameTexture uses the
 * player's clock to decide how far to read. Callbacks hold weak pointers to the object, so it has
 * to be owned by a shared pointer, and unloading returns it to the state before a load.
 */
#include "Classes/Kolvi/VideoPlayer.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "Host/UIKit/RunLoop.h"

namespace
{
// Set by any player when the audio route changes, never cleared.
std::atomic<bool> g_AudioRouteChanged{false};
} // namespace

VideoPlayer::~VideoPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
}

bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<av::Asset> asset = av::Asset::FromURL(url);
    if (!asset)
        return false;
    // If the last owner lets go while the asset is loading, the lock fails and the completion does
    // nothing. The asset is captured by value to stay alive until then.
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    asset->LoadValuesAsynchronously({"tracks", "playable"}, [weak, asset] {
        uikit::RunLoop::Main().Post([weak, asset] {
            if (const auto self = weak.lock())
                self->prepareAsset(asset);
        });
    });
    // True says only that the address gave an asset; later failures arrive through the delegate.
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<av::Asset>& asset)
{
    for (const char* key : {"tracks", "playable"})
    {
        std::optional<av::MediaError> error;
        if (asset->StatusOfValue(key, error) == av::KeyValueStatus::Failed)
        {
            reportError(*error, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    // The previous item loses its callbacks before it is dropped, so a late event from it cannot
    // be taken for one of the new item.
    if (_playerItem)
    {
        _playerItem->SetStatusObserver(nullptr);
        _playerItem->SetDidPlayToEndHandler(nullptr);
        _playerItem.reset();
    }
    _asset = asset;
    _playerItem = av::PlayerItem::Make(asset);
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    // This object owns the item and the item keeps the handler, so capturing a strong pointer
    // would form a cycle that never frees either.
    _playerItem->SetStatusObserver([weak](av::PlayerItemStatus status) {
        if (const auto self = weak.lock())
            self->itemStatusChanged(status);
    });
    _playerItem->SetDidPlayToEndHandler([weak] {
        if (const auto self = weak.lock())
            if (self->delegate)
                self->delegate->onPlayerDidFinishPlayingVideo();
    });
    if (!_player)
    {
        _player = av::Player::Make(_playerItem);
        _player->SetCurrentItemObserver([weak](const std::shared_ptr<av::PlayerItem>& item) {
            if (const auto self = weak.lock())
                self->currentItemChanged(item);
        });
        _player->allowsExternalPlayback = false;
    }
}

void VideoPlayer::currentItemChanged(const std::shared_ptr<av::PlayerItem>& item)
{
    if (!item)
        return;
    // Readiness needs this event and the item's ready status, in either order. If this one comes
    // first, _assetReady is still false and nothing happens; itemStatusChanged then finds
    // _itemReady set and makes the call.
    _itemReady = true;
    if (_assetReady)
        becomeReady();
}

void VideoPlayer::itemStatusChanged(av::PlayerItemStatus status)
{
    if (status == av::PlayerItemStatus::ReadyToPlay)
    {
        const av::MediaDescription& description = _asset->GetDescription();
        // The track's natural size holds until the first texture is made, when the decoded frame's
        // size replaces it. Without a video track the size is left alone.
        if (description.hasVideoTrack)
            _videoSize = {description.naturalWidth, description.naturalHeight};
        _duration = _playerItem->GetDuration();
        _assetReady = true;
        if (_itemReady)
            becomeReady();
    }
    else if (status == av::PlayerItemStatus::Failed)
    {
        reportError(_playerItem->GetError().value_or(av::MediaError{}), "prepareAsset");
    }
}

void VideoPlayer::becomeReady()
{
    _playerReady = true;
    if (delegate)
        delegate->onPlayerReady();
}

float VideoPlayer::durationSeconds() const
{
    return _duration.IsValid() ? float(_duration.Seconds()) : 0.0f;
}

// The shared start of all three play methods. The preparation runs only once the player is ready
// and before it starts, so a failed one leaves both the clock and the frame timestamps untouched.
template <class Preparation>
bool VideoPlayer::play(Preparation prepare)
{
    if (!_playerReady || !prepare())
        return false;
    _lastFrameTimestamp = _curFrameTimestamp = av::MediaTime::Zero();
    _player->Play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView& view)
{
    return play([&] {
        view.setPlayer(_player);
        return true;
    });
}

bool VideoPlayer::playToTexture()
{
    return play([this] { return prepareReader(); });
}

bool VideoPlayer::playVideoPlayer()
{
    return play([] { return true; });
}

bool VideoPlayer::isPlaying() const
{
    return _playerReady && _player->GetRate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (isPlaying())
        _player->Pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && !isPlaying())
        _player->Play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(av::MediaTime::Zero());
}

void VideoPlayer::seekTo(float seconds)
{
    // A timescale of 1 can express whole seconds only, which is what rounds the position.
    seekToTimestamp(av::MediaTime::FromSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(const av::MediaTime& time)
{
    if (_player)
        _player->SeekToTime(time);
    _curFrameTimestamp = _lastFrameTimestamp = time;
}

bool VideoPlayer::prepareReader()
{
    if (!_playerReady)
        return false;
    // An asset reader cannot be restarted once it has read, so each playback to a texture gets a
    // new one.
    cleanupAssetReader();
    if (!_asset->IsFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    std::optional<av::MediaError> error;
    _reader = av::AssetReader::Make(_asset, error);
    if (error)
        reportError(*error, "prepareReader");
    _reader->SetTimeRange(av::MediaTime::Zero(), _duration);
    _videoOut = av::AssetReaderTrackOutput::MakeForVideoTrack(_asset, av::kPixelFormat32BGRA);
    // Samples may then share memory with the decoder instead of being copied, so they must be
    // treated as read-only.
    if (_videoOut)
        _videoOut->alwaysCopiesSampleData = false;
    if (!_reader->CanAddOutput(_videoOut))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    _reader->AddOutput(_videoOut);
    if (!_reader->StartReading())
    {
        reportError(_reader->GetError().value_or(av::MediaError{}), "prepareReader");
        return false;
    }
    // Drops the last sample and textures of an earlier playback before sampling is opened again.
    cleanupCVTextureCache();
    VideoSamplingOpen(_videoSampling);
    return true;
}

uintptr_t VideoPlayer::curFrameTexture()
{
    if (!_reader)
        return 0;
    const uintptr_t current = VideoSamplingCurrentTexture(_videoSampling);
    const av::MediaTime now = _player ? _player->GetCurrentTime() : av::MediaTime::Zero();
    // The platform pauses a player when its headphones are unplugged; a rate of zero after a route
    // change is taken for that pause.
    if (g_AudioRouteChanged.load() && _player && _player->GetRate() == 0.0f)
        _player->SetRate(1.0f);
    // An unchanged clock means the same frame is due, so several calls at one player time decode
    // nothing.
    if (av::Compare(now, _curTime) == 0 || _reader->GetStatus() != av::AssetReaderStatus::Reading)
        return current;
    _curTime = now;
    // Reads until a frame lies later than the player's time, skipping those already past. With
    // frames at 0, 0.5 and 1 s and the clock at 0, it reads 0, which is not later, then 0.5, and
    // stops there.
    while (_reader->GetStatus() == av::AssetReaderStatus::Reading && av::Compare(_curFrameTimestamp, _curTime) <= 0)
    {
        _cmSampleBuffer = _videoOut->CopyNextSampleBuffer();
        // No further sample: the cache is closed, and 0 tells the caller to stop using the old
        // texture.
        if (!_cmSampleBuffer)
        {
            cleanupCVTextureCache();
            return 0;
        }
        _curFrameTimestamp = _cmSampleBuffer->presentationTime;
    }
    // Starting and seeking leave both timestamps equal, so a later one comes from a sample read in
    // the loop above.
    if (av::Compare(_lastFrameTimestamp, _curFrameTimestamp) >= 0)
        return current;
    _lastFrameTimestamp = _curFrameTimestamp;
    size_t width = 0, height = 0;
    const uintptr_t texture = VideoSamplingTakeSample(_videoSampling, *_cmSampleBuffer, width, height);
    _videoSize = {double(width), double(height)};
    return texture;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    _playerItem->SetAudioMixVolume(volume, _asset->GetDescription().audioTrackIDs);
    return true;
}

void VideoPlayer::unloadPlayer()
{
    // Textures and the sample go before the reader that produced them, and the player last, as in
    // the destructor.
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    _videoSize = {};
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = av::MediaTime{};
    _playerReady = _assetReady = _itemReady = false;
}

void VideoPlayer::cleanupCVTextureCache()
{
    _cmSampleBuffer.reset();
    VideoSamplingClose(_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (_reader)
        _reader->CancelReading();
    _reader.reset();
    _videoOut.reset();
}

void VideoPlayer::cleanupPlayer()
{
    if (_player)
    {
        if (_playerItem)
            _playerItem->SetStatusObserver(nullptr);
        // Observers are removed before pausing and releasing, so the teardown itself is not
        // reported back to this object.
        _player->SetCurrentItemObserver(nullptr);
        _player->Pause();
        _player.reset();
    }
    if (_playerItem)
    {
        _playerItem->SetDidPlayToEndHandler(nullptr);
        _playerItem.reset();
    }
}

void VideoPlayer::reportError(const av::MediaError& error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        std::printf("%s\n", error.localizedFailureReason.c_str());
    // The pointer is good only during the call, since callers also pass temporaries; a delegate
    // that needs the error later has to copy it.
    if (delegate)
        delegate->onPlayerError(&error);
}

void VideoPlayer::reportErrorWithString(const char* error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error);
    if (delegate)
        delegate->onPlayerError(nullptr);
}

void VideoPlayer::audioRouteChanged()
{
    // One atomic flag serves all players, so the notification may arrive on any thread.
    g_AudioRouteChanged.store(true);
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    // Searching backwards from position 0 can match only at the very start, so this is a
    // case-sensitive prefix test.
    return url.rfind("file://", 0) == 0;
}

bool VideoPlayer::CheckScalingModeAspectFill(uikit::Size videoSize, uikit::Size screenSize)
{
    // Scales the video by the quotient of the two shapes and rounds up, which absorbs a small
    // mismatch. 1280x720 on 667x375 gives about 0.9995, so 1279.36 and 719.64 round back to 1280
    // and 720: true. 960x720 on 1280x720 gives 0.75, so 960 becomes 720: false.
    const double ratio = (videoSize.width / videoSize.height) / (screenSize.width / screenSize.height);
    const float width = std::ceil(float(videoSize.width * ratio));
    const float height = std::ceil(float(videoSize.height * ratio));
    return double(width) == videoSize.width && double(height) == videoSize.height;
}
