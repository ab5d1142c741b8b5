#pragma once
// Where a large payload lies in a resource file beside a serialized file: offset and size in
// that file and its name (the string aligns after itself).
#include <cstdint>
#include <string>

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;

    static const char* GetTypeString() { return "StreamingInfo"; }
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
    friend bool operator==(const StreamingInfo&, const StreamingInfo&) = default;
};
