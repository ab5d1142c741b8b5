#pragma once
// Social login and sharing over the share kit of Host/Services. The scripts name platforms by a
// small index (SharePlatformTable) and get their results through the C callbacks they pass with
// each call, always on the main thread: a completion the kit delivers on another thread is
// posted to the main run loop first.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Host/Services/ShareKit.h"

namespace NativeGlue {

// The scripts' platform index -> the share kit's platform number: Sina Weibo, WeChat chat,
// WeChat moments, QQ, Qzone, Renren, Facebook, Twitter.
inline constexpr std::array<int32_t, 8> SharePlatformTable{0, 1, 2, 4, 5, 15, 16, 17};

// The position of a kit platform number in the table, or -1.
int32_t SharePlatformIndex(int32_t platformNumber);
// The kit's number of an index; -1 for an index outside the table.
int32_t SharePlatformNumber(int32_t index);

// The message of the share entry points: a web page when the address is not empty, else the
// image alone when there is one, else the text. A null image is none; an image text beginning
// with "http" is an address; any other is a bundle image (none when the bundle has no such image).
services::share::ShareMessage MakeShareMessage(const char* text, const char* image, const char* title,
                                               const char* address);

} // namespace NativeGlue
