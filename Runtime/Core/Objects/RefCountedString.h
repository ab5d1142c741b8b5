#pragma once
// A shared, reference-counted text. Text equal to one of the common strings points into the
// common-strings block and is never counted or freed; any other text lives on the heap behind
// a 32-bit header (low 16 bits the reference count, high 16 bits the memory label it was
// allocated under), so the last release frees it under its own label whatever code releases it.
// Counts change atomically: copies of one text may be released on different threads. Assigning
// to one RefCountedString is not atomic.
#include <cstdint>
#include <string_view>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Objects/CommonStrings.h"

class RefCountedString
{
public:
    // One heap text holds at most this many references; sharing a text that has them all makes
    // a private copy instead.
    static constexpr uint32_t kMaxReferences = 0xFFFF;

    RefCountedString() : m_Text(GetCommonEmptyString()) {}
    RefCountedString(const RefCountedString& other) : m_Text(GetCommonEmptyString()) { AssignShared(other); }
    RefCountedString& operator=(const RefCountedString& other)
    {
        AssignShared(other);
        return *this;
    }
    ~RefCountedString() { Release(); }

    // A pointer into the common block is taken as it is; text equal to a common string points
    // at it; other text is copied into a new heap block under the label with one reference.
    void Assign(const char* text, MemoryLabel label);
    void Assign(std::string_view text, MemoryLabel label);
    // Shares the other's text (one more reference unless it is common).
    void AssignShared(const RefCountedString& other);
    // Back to the common empty string.
    void Clear();

    const char* c_str() const { return m_Text; }
    std::string_view view() const { return m_Text; }
    bool IsCommon() const { return IsCommonStringPointer(m_Text); }
    // 0 for common text.
    uint32_t GetReferenceCount() const;
    // The label of the heap block; kMemTempLabels for common text.
    MemoryLabel GetAllocationLabel() const;

private:
    void Release();
    static void ReleaseText(const char* text);
    void AssignHeapCopy(std::string_view text, MemoryLabel label);
    static uint32_t* HeaderOf(const char* text);

    const char* m_Text;
};
