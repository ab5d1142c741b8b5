#pragma once
// Text as UTF-16 code units for the text renderer. It either owns its units (allocated under
// label UTF16String) or borrows the characters of a script string.
#include <cstddef>
#include <cstdint>

class UTF16String
{
public:
    UTF16String() = default;
    // Converts NUL-terminated UTF-8; invalid input leaves an owned block with length 0.
    explicit UTF16String(const char* utf8);
    UTF16String(const char* utf8, size_t byteLength);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Releases owned storage and points at a script string's characters without owning them
    // (null and 0 for a null or empty script string).
    void BorrowScriptCharacters(const char16_t* characters, int32_t length);

    const char16_t* GetText() const { return m_Text; }
    int32_t GetLength() const { return m_Length; }
    bool OwnsStorage() const { return m_Owns; }

private:
    void InitFromUTF8(const char* utf8, size_t byteLength);
    void CopyFrom(const UTF16String& other);
    void Release();

    char16_t* m_Text = nullptr;
    int32_t m_Length = 0;
    bool m_Owns = false;
};
