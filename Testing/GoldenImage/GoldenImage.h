#pragma once
// Rendering tests compare a read-back frame with a golden PNG under Testing/Golden: a channel may
// differ by 2/255, and at most 0.5 % of the pixels may differ by more. On a mismatch the actual
// image and a difference image (the absolute channel differences, alpha opaque) are written
// beside the build's other test output and named in the failure. With the environment variable
// KOLVI_UPDATE_GOLDEN_IMAGES set to 1 the frame is written as the new golden instead
// (scripts/update-golden-images.sh does this for every golden).
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kGoldenChannelTolerance = 2;
// Parts per thousand of the pixels that may differ by more than the tolerance.
constexpr int32_t kGoldenPixelsOverPerThousand = 5;

struct GoldenImage
{
    int32_t width = 0;
    int32_t height = 0;
    // RGBA, rows top first.
    std::vector<uint8_t> rgba;
};

// Whether this run writes its frames as the new goldens (KOLVI_UPDATE_GOLDEN_IMAGES=1); the
// checked-in round recordings, whose checks are drawn frames' CRCs, are recorded again then too.
bool UpdatingGoldens();

// "" on success, else why the file could not be read or written.
std::string ReadPNG(const std::string& path, GoldenImage& image);
std::string WritePNG(const std::string& path, const GoldenImage& image);

// The number of pixels of two images of one size whose channels differ by more than the
// tolerance, and the difference image.
int64_t CountPixelsOverTolerance(const GoldenImage& actual, const GoldenImage& golden, GoldenImage& difference);

// The GoogleTest check of rgba (width x height, rows top first) against Testing/Golden/<name>.png.
void ExpectMatchesGolden(const std::string& name, const uint8_t* rgba, int32_t width, int32_t height);
// The same check of an image a test's child process wrote as a PNG file; a file that does not read
// fails the test with the reason.
void ExpectPNGMatchesGolden(const std::string& name, const std::string& path);
// Rows bottom first, as the devices read them back, turned over first.
std::vector<uint8_t> FlipRows(const uint8_t* rgba, int32_t width, int32_t height);
