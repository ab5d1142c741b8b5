#pragma once
// What every kit call answers: 0 for success, else one of the kit's numbered errors. The numbers
// are fixed (callers test some of them by value); each has one text, and numbers past the table
// read "Unknown error.".
#include <cstdint>

namespace soundkit {

enum Result : int32_t
{
    kOk = 0,
    kErrChannelAlloc = 10,
    kErrFileBad = 19,
    kErrFileCouldNotSeek = 20,
    kErrFileEOF = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,
    kErrInvalidHandle = 33,
    // A NaN, infinite or denormal value.
    kErrInvalidFloat = 35,
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNotReady = 54,
    kErrOutputInit = 60,
    kErrUnsupported = 78,
};

inline constexpr int32_t kResultCount = 96;

// The kit's text for a result.
const char* ResultText(Result result);

} // namespace soundkit
