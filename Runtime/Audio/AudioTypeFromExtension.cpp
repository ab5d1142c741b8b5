/*
 * Maps a URL's ending to a kit sound type through one constant table; the streaming check builds
 * on that lookup, and the URL is only read as text, never opened.
 */
#include "Runtime/Audio/AudioTypeFromExtension.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "Host/SoundKit/SoundDecoder.h"

namespace
{
using namespace soundkit;

struct ExtensionType
{
    std::string_view extension;
    SoundType type;
};
// Keys stay lower case and without the dot, because they are compared whole with the lowered
// extension.
constexpr ExtensionType kExtensionTypes[] = {
    {"ogg", kSoundTypeOggVorbis},     {"mp2", kSoundTypeMPEG},         {"mp3", kSoundTypeMPEG},
    {"wav", kSoundTypeWAV},           {"it", kSoundTypeImpulseTracker}, {"xm", kSoundTypeFastTracker},
    {"s3m", kSoundTypeScreamTracker}, {"mod", kSoundTypeProTracker},
};
} // namespace

std::string AudioURLExtension(std::string_view url)
{
    const size_t dot = url.rfind('.');
    if (dot == std::string_view::npos || url.find('/', dot) != std::string_view::npos)
        return {};
    std::string extension(url.substr(dot + 1));
    // Taking unsigned char matters: tolower is undefined for negative values other than EOF, which
    // a non-ASCII char can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

int32_t AudioTypeFromExtension(std::string_view url)
{
    const std::string extension = AudioURLExtension(url);
    // A URL ending in "." also lands here.
    if (extension.empty())
        return kSoundTypeUnknown;
    for (const ExtensionType& row : kExtensionTypes)
        if (row.extension == extension)
            return row.type;
    return kSoundTypeUnknown;
}

bool IsSupportedStreamingURL(std::string_view url)
{
    const int32_t type = AudioTypeFromExtension(url);
    return type != soundkit::kSoundTypeUnknown && type != soundkit::kSoundTypeOggVorbis;
}
