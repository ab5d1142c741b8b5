#pragma once
// One movie from an address, played with the platform's player into a view, into a full-screen
// player, or into a GPU texture: the video track is decoded a second time by an asset reader and
// each due frame becomes a texture through the video texture cache. Readiness, the end and
// errors go to the delegate. Main thread only; the asset's background loading moves its
// completion to the main run loop before anything is touched.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kolvi/CVTextureCache.h"
#include "Host/AVFoundation/Playback.h"
#include "Host/UIKit/Geometry.h"
#include "Host/UIKit/View.h"

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // The error, or null when there is none to give.
    virtual void onPlayerError(const av::MediaError* error) = 0;
};

// A view whose layer shows a player.
class VideoPlayerView : public uikit::View
{
public:
    using uikit::View::View;
    ~VideoPlayerView() override { m_Player.reset(); }
    const std::shared_ptr<av::Player>& player() const { return m_Player; }
    void setPlayer(std::shared_ptr<av::Player> player) { m_Player = std::move(player); }

private:
    std::shared_ptr<av::Player> m_Player;
};

class VideoPlayer : public std::enable_shared_from_this<VideoPlayer>
{
public:
    static std::shared_ptr<VideoPlayer> Create() { return std::shared_ptr<VideoPlayer>(new VideoPlayer()); }
    ~VideoPlayer();

    std::shared_ptr<VideoPlayerDelegate> delegate;

    bool loadVideo(const std::string& url);
    bool readyToPlay() const { return _playerReady; }
    uikit::Size videoSize() const { return _videoSize; }
    av::MediaTime duration() const { return _duration; }
    const std::shared_ptr<av::Player>& player() const { return _player; }
    float durationSeconds() const;

    bool playToView(VideoPlayerView& view);
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    // Whole seconds: 2.4 seeks to 2, 2.6 to 3.
    void seekTo(float seconds);
    void seekToTimestamp(const av::MediaTime& time);
    // The texture of the frame due now, or 0; at most one new texture a call.
    uintptr_t curFrameTexture();
    bool setAudioVolume(float volume);

    void unloadPlayer();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();

    // Print "[<category>]Error: <text>\n" and tell the delegate.
    void reportError(const av::MediaError& error, const char* category);
    void reportErrorWithString(const char* error, const char* category);

    // The platform's audio route changed (headphones unplugged): playback to a texture goes on.
    static void audioRouteChanged();

    static bool CanPlayToTexture(const std::string& url);
    // Whether a video of this size fills a screen of that size without a visible border.
    static bool CheckScalingModeAspectFill(uikit::Size videoSize, uikit::Size screenSize);

private:
    VideoPlayer() = default;
    void prepareAsset(const std::shared_ptr<av::Asset>& asset);
    void itemStatusChanged(av::PlayerItemStatus status);
    void currentItemChanged(const std::shared_ptr<av::PlayerItem>& item);
    void becomeReady();
    bool prepareReader();
    template <class Preparation>
    bool play(Preparation prepare);

    std::shared_ptr<av::Asset> _asset;
    std::shared_ptr<av::PlayerItem> _playerItem;
    std::shared_ptr<av::Player> _player;
    std::shared_ptr<av::AssetReader> _reader;
    std::shared_ptr<av::AssetReaderTrackOutput> _videoOut;
    std::optional<av::SampleBuffer> _cmSampleBuffer;
    CMVideoSampling _videoSampling;
    av::MediaTime _duration, _curTime, _curFrameTimestamp, _lastFrameTimestamp;
    uikit::Size _videoSize;
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;
};
