#pragma once
// The serialized reference to a byte range of a file that is read on demand through the
// asynchronous read service (audio clips keep their sample data this way): the file's path,
// the range's offset and size.
#include <cstdint>
#include <string>

struct StreamedResource
{
    std::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    static const char* GetTypeString() { return "StreamedResource"; }
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
    friend bool operator==(const StreamedResource&, const StreamedResource&) = default;
};
