#pragma once
// The kit's sound type (soundkit::SoundType) of a URL by its extension (the lower-cased text after
// the last "." that no "/" follows): Ogg Vorbis, MPEG audio, WAV or one of the tracker modules (it,
// xm, s3m, mod); unknown (0) when not recognised. Any thread.
#include <cstdint>
#include <string>
#include <string_view>

// The lower-cased text after the URL's last "." that no "/" follows; empty for none.
std::string AudioURLExtension(std::string_view url);

int32_t AudioTypeFromExtension(std::string_view url);
// Known and not Ogg Vorbis, which this platform does not stream.
bool IsSupportedStreamingURL(std::string_view url);
