#pragma once
// What checked reads of one class found in one stored tree, kept with the tree: for each stored
// node, the fields its body asked for in the order asked, the child each was found at and the
// bytes from the search's start to it. A later read answers an ask that matches its step without
// a search by name, and searches (rewriting the step) when the body asks otherwise. Every answer
// is the one the search would give: a name is known by its address only when it lies in the
// program's read-only data (a literal cannot change or be freed), any other name is compared with
// the found child's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TypeTree;

struct CheckedReadStep
{
    const char* name = nullptr;
    // The found child's name, in the tree's buffer or the common strings.
    const char* storedName = nullptr;
    // The type last compared with the child's type, kept only when in the program's data.
    const char* typeName = nullptr;
    // From the search's position to the child's, when every node between takes fixed bytes.
    uint64_t skipBytes = 0;
    int32_t from = -1;
    // -1 when the search did not find the name (the next ask searches again).
    int32_t child = -1;
    // Whether the child has the stored layout of the value type keyed by layoutOf.
    const void* layoutOf = nullptr;
    bool layoutMatches = false;
    bool nameInProgramData = false;
    bool fixedSkip = false;
    bool typeEqual = false;
};

// Whether the bytes at address belong to the main program's read-only segments.
bool IsInProgramReadOnlyData(const void* address);

class CheckedReadPlan
{
public:
    // Steps are bounded by the tree's size, so a damaged tree cannot grow a plan without end.
    explicit CheckedReadPlan(size_t nodeCount);

    // The step of the ordinal-th ask under node: the kept one, a new empty one when ordinal is
    // the next, nullptr past the bounds.
    CheckedReadStep* GetStep(int32_t node, uint32_t ordinal)
    {
        if (node < 0 || size_t(node) >= m_Nodes.size())
            return nullptr;
        std::vector<CheckedReadStep>& steps = m_Nodes[size_t(node)];
        if (ordinal < steps.size())
            return &steps[ordinal];
        return ordinal == steps.size() ? AppendStep(steps) : nullptr;
    }
    size_t GetStepCount() const { return m_StepCount; }
    // TypeTreeCursor::NextSibling's index (-1 for none), found once a node: a node's next
    // sibling lies past all of its descendants.
    int32_t NextSibling(const TypeTree* tree, int32_t index);

private:
    CheckedReadStep* AppendStep(std::vector<CheckedReadStep>& steps);

    std::vector<std::vector<CheckedReadStep>> m_Nodes;
    std::vector<int32_t> m_NextSiblings;
    size_t m_StepCount = 0;
    size_t m_StepBudget = 0;
};

// The plans of one tree, one a class. A plan serves one read at a time: a read that finds its
// class's plan in use, or no room for another class, gets none and keeps a plan of its own.
class CheckedReadPlans
{
public:
    static constexpr size_t kMaxClasses = 4;

    CheckedReadPlan* Acquire(const void* classKey, size_t nodeCount);
    void Release(CheckedReadPlan* plan);
    size_t GetClassCount();

private:
    struct Slot
    {
        const void* classKey;
        std::unique_ptr<CheckedReadPlan> plan;
        bool inUse;
    };
    std::mutex m_Mutex;
    std::vector<Slot> m_Slots;
};
