/*
 * Keeps each text either as a pointer into the common block or as a counted heap block whose
 * 32-bit header sits just before the characters. Copies share a block by raising its count, and
 * the release that brings the count to zero frees it.
 */
#include "Runtime/Core/Objects/RefCountedString.h"

#include <atomic>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr uint32_t kCountMask = 0xFFFF;
constexpr uint32_t kLabelShift = 16;
} // namespace

// Valid for heap text only, since common text has no header in front of it.
uint32_t* RefCountedString::HeaderOf(const char* text)
{
    return reinterpret_cast<uint32_t*>(const_cast<char*>(text)) - 1;
}

void RefCountedString::Assign(const char* text, MemoryLabel label)
{
    if (IsCommonStringPointer(text))
    {
        Release();
        m_Text = text;
        return;
    }
    Assign(std::string_view(text ? text : ""), label);
}

void RefCountedString::Assign(std::string_view text, MemoryLabel label)
{
    if (const char* common = FindCommonString(text))
    {
        Release();
        m_Text = common;
        return;
    }
    // The text may be our own: copy it before letting the old value go.
    const char* previous = m_Text;
    AssignHeapCopy(text, label);
    ReleaseText(previous);
}

void RefCountedString::AssignHeapCopy(std::string_view text, MemoryLabel label)
{
    auto* header = static_cast<uint32_t*>(KV_MALLOC(label, sizeof(uint32_t) + text.size() + 1));
    if (!header)
    {
        // A failed allocation leaves the common empty text, so c_str() still points at readable
        // text.
        m_Text = GetCommonEmptyString();
        return;
    }
    *header = (uint32_t(label) << kLabelShift) | 1;
    char* copy = reinterpret_cast<char*>(header + 1);
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    m_Text = copy;
}

void RefCountedString::AssignShared(const RefCountedString& other)
{
    if (this == &other || m_Text == other.m_Text)
        return;
    if (other.IsCommon())
    {
        Release();
        m_Text = other.m_Text;
        return;
    }
    // A failed exchange reloads the value, so the limit is checked again before each try. Sharing
    // a block with label 3 and count 2 turns 0x00030002 into 0x00030003.
    std::atomic_ref<uint32_t> header(*HeaderOf(other.m_Text));
    uint32_t value = header.load(std::memory_order_relaxed);
    do
    {
        if ((value & kCountMask) == kMaxReferences)
        {
            // A further reference would carry into the label bits.
            Release();
            // The other string still holds its own reference, so its text stays readable after our
            // release.
            AssignHeapCopy(other.view(), MemoryLabel(value >> kLabelShift));
            return;
        }
    } while (!header.compare_exchange_weak(value, value + 1, std::memory_order_relaxed));
    Release();
    m_Text = other.m_Text;
}

void RefCountedString::Clear()
{
    Release();
    m_Text = GetCommonEmptyString();
}

// Leaves the pointer null; callers other than the destructor must set it again at once.
void RefCountedString::Release()
{
    ReleaseText(m_Text);
    m_Text = nullptr;
}

void RefCountedString::ReleaseText(const char* text)
{
    if (!text || IsCommonStringPointer(text))
        return;
    uint32_t* header = HeaderOf(text);
    // fetch_sub gives the value before the decrement, hence the extra 1. From 0x00030001 the
    // result is 0x00030000: no references left, with label 3 still there for the free.
    const uint32_t after = std::atomic_ref<uint32_t>(*header).fetch_sub(1, std::memory_order_acq_rel) - 1;
    if ((after & kCountMask) == 0)
        KV_FREE(MemoryLabel(after >> kLabelShift), header);
}

uint32_t RefCountedString::GetReferenceCount() const
{
    return IsCommon() ? 0 : std::atomic_ref<uint32_t>(*HeaderOf(m_Text)).load(std::memory_order_relaxed) & kCountMask;
}

MemoryLabel RefCountedString::GetAllocationLabel() const
{
    return IsCommon() ? kMemTempLabels
                      : MemoryLabel(std::atomic_ref<uint32_t>(*HeaderOf(m_Text)).load(std::memory_order_relaxed) >> kLabelShift);
}
