/*
 * Remembers where earlier reads of a class found their fields in a stored type tree, so later
 * reads can skip the search by name. A read acquires its class's plan under the mutex and then
 * uses the steps without a lock, because the in-use flag reserves the plan for that read until it
 * is released. Refusals only cost speed: a null plan makes the caller build its own, and a null
 * step or an address outside the known read-only ranges makes it compare strings.
 */
#include "Runtime/Serialize/Transfer/CheckedReadPlan.h"

#include <link.h>

#include "Runtime/Serialize/Transfer/TypeTree.h"

namespace checkedreadplan
{
struct ReadOnlyRanges
{
    static constexpr int kMaxRanges = 8;
    uintptr_t begin[kMaxRanges] = {};
    uintptr_t end[kMaxRanges] = {};
    int count = 0;
};

int CollectProgramRanges(dl_phdr_info* info, size_t, void* data)
{
    ReadOnlyRanges& ranges = *static_cast<ReadOnlyRanges*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum && ranges.count < ReadOnlyRanges::kMaxRanges; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0)
            continue;
        // With a load address of 0x10000, a segment at 0x2000 of 0x500 bytes covers 0x12000 up to,
        // but not including, 0x12500.
        ranges.begin[ranges.count] = uintptr_t(info->dlpi_addr + header.p_vaddr);
        ranges.end[ranges.count] = ranges.begin[ranges.count] + uintptr_t(header.p_memsz);
        ++ranges.count;
    }
    // The first object is the program itself; libraries may be unloaded and their pages reused.
    return 1;
}

const ReadOnlyRanges& GetProgramRanges()
{
    // Built once, on the first call. Initialisation of a local static is thread-safe and the
    // ranges are only read afterwards, so callers need no lock.
    static const ReadOnlyRanges ranges = [] {
        ReadOnlyRanges collected;
        dl_iterate_phdr(&CollectProgramRanges, &collected);
        return collected;
    }();
    return ranges;
}
} // namespace checkedreadplan

bool IsInProgramReadOnlyData(const void* address)
{
    const checkedreadplan::ReadOnlyRanges& ranges = checkedreadplan::GetProgramRanges();
    const uintptr_t value = uintptr_t(address);
    for (int i = 0; i < ranges.count; ++i)
        if (value >= ranges.begin[i] && value < ranges.end[i])
            return true;
    return false;
}

namespace checkedreadplan
{
// Differs from -1, which is a known answer: the node has no next sibling.
constexpr int32_t kSiblingUnknown = -2;
}

// The budget is shared by all nodes: a tree of 10 nodes allows 104 steps in total.
CheckedReadPlan::CheckedReadPlan(size_t nodeCount)
    : m_Nodes(nodeCount), m_NextSiblings(nodeCount, checkedreadplan::kSiblingUnknown), m_StepBudget(4 * nodeCount + 64)
{
}

int32_t CheckedReadPlan::NextSibling(const TypeTree* tree, int32_t index)
{
    if (index < 0 || size_t(index) >= m_NextSiblings.size())
        return -1;
    int32_t& next = m_NextSiblings[size_t(index)];
    if (next == checkedreadplan::kSiblingUnknown)
    {
        const TypeTreeCursor sibling = TypeTreeCursor(tree, index).NextSibling();
        next = sibling.IsNull() ? -1 : sibling.GetIndex();
    }
    return next;
}

CheckedReadStep* CheckedReadPlan::AppendStep(std::vector<CheckedReadStep>& steps)
{
    if (m_StepCount >= m_StepBudget)
        return nullptr;
    ++m_StepCount;
    // Growing the vector may move this node's earlier steps, so a step pointer must not be held
    // across the next GetStep.
    steps.emplace_back();
    return &steps.back();
}

CheckedReadPlan* CheckedReadPlans::Acquire(const void* classKey, size_t nodeCount)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (Slot& slot : m_Slots)
    {
        if (slot.classKey != classKey)
            continue;
        if (slot.inUse)
            return nullptr;
        slot.inUse = true;
        return slot.plan.get();
    }
    if (m_Slots.size() >= kMaxClasses)
        return nullptr;
    // The plan is a separate heap object, so the returned pointer stays valid when a later
    // push_back moves the slots.
    m_Slots.push_back({classKey, std::make_unique<CheckedReadPlan>(nodeCount), true});
    return m_Slots.back().plan.get();
}

void CheckedReadPlans::Release(CheckedReadPlan* plan)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (Slot& slot : m_Slots)
        if (slot.plan.get() == plan)
            slot.inUse = false;
}

size_t CheckedReadPlans::GetClassCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Slots.size();
}
