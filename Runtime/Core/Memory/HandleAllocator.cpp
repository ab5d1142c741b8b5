#include "Runtime/Core/Memory/HandleAllocator.h"

namespace
{
constexpr uint32_t kReservedSlot = HandleAllocator::kIndexMask;
}

HandleAllocator::HandleAllocator(MemoryLabel label) : m_Slots(label)
{
    m_Slots.push_back(kReservedSlot);
}

uint32_t HandleAllocator::Allocate()
{
    const uint32_t index = m_FreeHead;
    if (index == m_Slots.size())
    {
        if (index > kIndexMask - 1 || !m_Slots.push_back(index + 1))
            return 0;
    }
    const uint32_t slot = m_Slots[index];
    m_FreeHead = slot & kIndexMask;
    const uint32_t version = ((slot >> kVersionShift) + 1) & 0xFF;
    m_Slots[index] = index | version << kVersionShift;
    return m_Slots[index];
}

void HandleAllocator::Free(uint32_t indexOrHandle)
{
    const uint32_t index = indexOrHandle & kIndexMask;
    if (index == 0 || index >= m_Slots.size())
        return;
    FreeIndex(index);
}

void HandleAllocator::FreeIndex(uint32_t index)
{
    m_Slots[index] = (m_FreeHead & kIndexMask) | (m_Slots[index] & ~kIndexMask);
    m_FreeHead = index;
}

bool HandleAllocator::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index < m_Slots.size() && m_Slots[index] == handle;
}

void HandleAllocator::FreeAll()
{
    for (uint32_t index = 1; index < m_Slots.size(); ++index)
        if ((m_Slots[index] & kIndexMask) == index)
            FreeIndex(index);
}
