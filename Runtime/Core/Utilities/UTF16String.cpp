/*
 * Manages the storage behind a UTF-16 text that is either allocated here or borrowed. The
 * ownership flag decides whether Release frees the pointer, so each path that allocates sets it
 * and borrowing leaves it false. InitFromUTF8 and CopyFrom expect an empty object, which the
 * constructors provide and assignment gets by calling Release first.
 */
#include "Runtime/Core/Utilities/UTF16String.h"

#include <cstring>
#include <limits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/UnicodeConversion.h"

UTF16String::UTF16String(const char* utf8)
{
    if (utf8)
        InitFromUTF8(utf8, std::strlen(utf8));
}

UTF16String::UTF16String(const char* utf8, size_t byteLength)
{
    if (utf8)
        InitFromUTF8(utf8, byteLength);
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    // Without this test, self-assignment would free the units before copying them.
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::BorrowScriptCharacters(const char16_t* characters, int32_t length)
{
    Release();
    if (!characters || length <= 0)
        return;
    // The cast only lets one member serve both cases; units are written solely into newly
    // allocated blocks. Borrowed characters must outlive their use here.
    m_Text = const_cast<char16_t*>(characters);
    m_Length = length;
}

void UTF16String::InitFromUTF8(const char* utf8, size_t byteLength)
{
    // A text whose unit count could not be held in the 32-bit length is refused as invalid.
    if (byteLength == 0 || byteLength > size_t(std::numeric_limits<int32_t>::max()))
        return;
    // Two bytes per input byte: no UTF-8 sequence yields more units than it has bytes.
    m_Text = static_cast<char16_t*>(KV_MALLOC_ALIGNED(kMemUTF16String, byteLength * 2, kDefaultMemoryAlignment));
    if (!m_Text)
        return;
    // Set before the conversion, so the block is freed later even when the text proves invalid and
    // the length stays 0.
    m_Owns = true;
    size_t units = 0;
    ConvertUTF8toUTF16(utf8, byteLength, m_Text, units);
    m_Length = int32_t(units);
}

void UTF16String::CopyFrom(const UTF16String& other)
{
    if (other.m_Length <= 0)
        return;
    // Widened before doubling, because 32-bit arithmetic would overflow from 1073741824 units on.
    const uint64_t bytes = uint64_t(other.m_Length) * 2;
    m_Text = static_cast<char16_t*>(KV_MALLOC_ALIGNED(kMemUTF16String, bytes, kDefaultMemoryAlignment));
    if (!m_Text)
        return;
    std::memcpy(m_Text, other.m_Text, bytes);
    m_Length = other.m_Length;
    m_Owns = true;
}

void UTF16String::Release()
{
    if (m_Owns)
        KV_FREE(kMemUTF16String, m_Text);
    m_Text = nullptr;
    m_Length = 0;
    m_Owns = false;
}
