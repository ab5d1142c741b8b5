/*
 * Finds the fields a class body asks for in the stored type tree, computes their stream positions
 * and reports whether each is absent, of the same type or in need of conversion. BeginTransfer
 * looks a name up through FindChild, which tries the plan's step first and otherwise searches,
 * measuring skipped siblings with StoredSize. It then pushes a field entry that EndTransfer pops,
 * so the pairs must nest; an absent field pushes nothing and gets no end. SetStoredType must come
 * before the root's begin, which also acquires the plan. A second stack tracks the next element of
 * each open array.
 */
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"

#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// Greater than any element index that is reached, so the first variable-size element is measured
// from the array's start.
constexpr int32_t kNoCachedElement = 0x7FFFFFFF;

// Alignment makes even a node of known size variable, since its padding depends on where it
// starts: 6 bytes aligned afterwards take 8 from position 0 but 6 from position 2.
bool IsVariableSize(const TypeTreeNode& node)
{
    return node.m_ByteSize == -1 || (node.m_MetaFlag & (kMetaAlignAfter | kMetaChildAligns)) != 0;
}
} // namespace

CheckedReadTransfer::CheckedReadTransfer(uint32_t flags, MemoryLabel label, const TypeConverterRegistry& converters,
                                         const RenameRegistry& renames)
    : ReadingTransferBase(flags, label), m_Converters(converters), m_Renames(renames)
{
    // Nesting deeper than this reallocates, so a reference to an entry must not be kept across a
    // BeginTransfer.
    m_Fields.reserve(64);
    m_Arrays.reserve(64);
}

void CheckedReadTransfer::SetStoredType(const TypeTreeCursor& root, uint64_t basePosition)
{
    m_OldBaseType = root;
    m_BasePosition = basePosition;
}

uint64_t CheckedReadTransfer::BytesLeft(uint64_t position) const
{
    const uint64_t end = m_Reader.GetMaximumPosition();
    // The test keeps the unsigned subtraction from wrapping: position 104 with an end of 100 gives
    // 0, not a huge count.
    return position < end ? end - position : 0;
}

int32_t CheckedReadTransfer::ReadStoredCount(uint64_t position)
{
    int32_t count = 0;
    m_Reader.ReadAt(&count, sizeof(count), position);
    // Must precede the range check: a count of 3 in the other byte order reads as 50331648 and
    // would be rejected.
    if (HasFlag(kTransferSwapEndian))
        SwapEndianBytes(count);
    // Every stored element takes at least one byte or one step: a count beyond the bytes left is
    // corruption, and stepping over it must not run for billions of iterations.
    if (count < 0 || uint64_t(count) > BytesLeft(position))
    {
        m_Reader.ReportCorruption();
        return 0;
    }
    return count;
}

// Takes the absolute position because alignment and nested counts depend on it. The result
// includes trailing padding: a 1-byte node aligned afterwards, at position 5, ends at 6, is
// rounded up to 8 and so takes 3 bytes.
uint64_t CheckedReadTransfer::StoredSize(const TypeTreeCursor& node, uint64_t position)
{
    const TypeTreeNode& stored = node.GetNode();
    const uint64_t start = position;
    if (stored.m_ByteSize != -1 && (stored.m_MetaFlag & kMetaChildAligns) == 0)
    {
        position += uint64_t(uint32_t(stored.m_ByteSize));
    }
    else if (stored.m_IsArray)
    {
        const int32_t count = ReadStoredCount(position);
        position += 4;
        const TypeTreeCursor size = node.FirstChild();
        const TypeTreeCursor element = size.IsNull() ? size : size.NextSibling();
        if (!element.IsNull())
        {
            // Variable elements are measured one by one, as each may hold counts of its own. Fixed
            // ones are multiplied in 64 bits, where a 31-bit count times a 32-bit size cannot
            // overflow.
            if (IsVariableSize(element.GetNode()))
                for (int32_t index = 0; index < count && !m_Reader.IsOutOfBounds(); ++index)
                    position += StoredSize(element, position);
            else
                position += uint64_t(count) * uint64_t(uint32_t(element.GetNode().m_ByteSize));
        }
    }
    else
    {
        for (TypeTreeCursor child = node.FirstChild(); !child.IsNull() && !m_Reader.IsOutOfBounds();
             child = child.NextSibling())
            position += StoredSize(child, position);
    }
    if (stored.m_MetaFlag & kMetaAlignAfter)
        position = (position + 3) & ~uint64_t(3);
    return position - start;
}

CheckedReadTransfer::~CheckedReadTransfer()
{
    // Only a plan borrowed from the tree is handed back; m_PlanOwner is null when the read uses
    // its own. The tree must therefore outlive this object.
    if (m_PlanOwner && m_Plan)
        m_PlanOwner->Release(m_Plan);
}

void CheckedReadTransfer::AcquirePlan(const char* classKey)
{
    const TypeTree* tree = m_OldBaseType.GetTree();
    // Without a tree m_Plan stays null, and FindChild searches by name for every ask.
    if (m_Plan || !tree)
        return;
    m_PlanOwner = &tree->GetReadPlans();
    m_Plan = m_PlanOwner->Acquire(classKey, tree->GetNodes().size());
    if (!m_Plan)
    {
        m_OwnPlan = std::make_unique<CheckedReadPlan>(tree->GetNodes().size());
        m_Plan = m_OwnPlan.get();
        m_PlanOwner = nullptr;
    }
}

bool CheckedReadTransfer::FindChild(FieldEntry& entry, const char* name, TypeTreeCursor& match, uint64_t& position,
                                    CheckedReadStep*& step)
{
    ++m_ChildLookups;
    const int32_t from = entry.search.IsNull() ? -1 : entry.search.GetIndex();
    step = m_Plan ? m_Plan->GetStep(entry.node.GetIndex(), entry.asked) : nullptr;
    // An array's body asks for its size, its first element, then every next element alike.
    if (entry.asked < 2 || !entry.node.GetNode().m_IsArray)
        ++entry.asked;
    position = entry.searchPosition;
    // The step holds only for a search from the same start, since skipBytes and the walk below are
    // measured from there.
    if (step && step->child >= 0 && step->from == from &&
        ((step->name == name && step->nameInProgramData) || SerializeStringsEqual(step->storedName, name)))
    {
        ++m_PlannedLookups;
        match = TypeTreeCursor(entry.node.GetTree(), step->child);
        if (step->fixedSkip)
            position += step->skipBytes;
        else
            for (int32_t index = from; index >= 0 && index != step->child;
                 index = m_Plan->NextSibling(match.GetTree(), index))
                position += StoredSize(TypeTreeCursor(match.GetTree(), index), position);
        return true;
    }
    bool fixedSkip = true;
    for (TypeTreeCursor child = entry.search; !child.IsNull(); child = child.NextSibling())
    {
        if (SerializeStringsEqual(child.Name(), name))
        {
            match = child;
            // The whole step is reset first, because its remembered type and layout results belong
            // to the child it named before.
            if (step)
            {
                *step = CheckedReadStep();
                step->name = name;
                step->storedName = child.Name();
                step->skipBytes = position - entry.searchPosition;
                step->from = from;
                step->child = child.GetIndex();
                step->nameInProgramData = IsInProgramReadOnlyData(name);
                step->fixedSkip = fixedSkip;
            }
            return true;
        }
        fixedSkip = fixedSkip && !IsVariableSize(child.GetNode());
        position += StoredSize(child, position);
    }
    // Found under an old name or before the search's start: the rename registry may grow, so
    // these are searched every time.
    if (step)
        step->child = -1;
    // The second search starts over at the node's first child, so position restarts at the node's
    // own start. It serves bodies that ask for fields in another order than they were stored.
    const std::set<std::string>* oldNames = m_Renames.FindOldNames(entry.requestedType, name);
    position = entry.position;
    for (TypeTreeCursor child = entry.node.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        if (SerializeStringsEqual(child.Name(), name) || (oldNames && oldNames->count(child.Name()) != 0))
        {
            match = child;
            // The caller must not record type or layout results for this match in a step that does
            // not describe it.
            step = nullptr;
            return true;
        }
        position += StoredSize(child, position);
    }
    step = nullptr;
    return false;
}

int32_t CheckedReadTransfer::BeginTransfer(const char* name, const char* typeName, TypeConverter* converter,
                                           bool matchAnyType)
{
    *converter = nullptr;
    m_DidReadLastField = false;
    m_LastStep = nullptr;
    TypeTreeCursor match;
    uint64_t position = 0;
    CheckedReadStep* step = nullptr;
    if (m_Fields.empty())
    {
        if (!SerializeStringsEqual(name, m_OldBaseType.Name()))
            KV_LOG_ERROR("name != m_OldBaseType.Name ()");
        match = m_OldBaseType;
        position = m_BasePosition;
        AcquirePlan(typeName);
    }
    else
    {
        FieldEntry& entry = m_Fields.back();
        if (!FindChild(entry, name, match, position, step))
            return kFieldAbsent;
        m_LastStep = step;
        // The search resumes at the match, not after it, so repeated asks for "data" in an array
        // find the same element node. searchPosition stays at element 0; the element's offset is
        // added only to the local position.
        entry.search = match;
        entry.searchPosition = position;
        // The first child is the array's size. It is asked for before the array's own entry is
        // pushed, when m_Arrays.back() may still belong to an enclosing array whose element count
        // must not advance.
        if (entry.node.GetNode().m_IsArray && !m_Arrays.empty() && !(match == entry.node.FirstChild()))
        {
            ArrayEntry& array = m_Arrays.back();
            const int32_t element = array.nextElement++;
            if (IsVariableSize(match.GetNode()))
            {
                int32_t index = 0;
                // Reading in order measures one element at a time: for element 5 the walk resumes
                // at the cached start of element 4. A lower index than the cached one starts again
                // from element 0.
                if (array.cachedElement <= element)
                {
                    index = array.cachedElement;
                    position = array.cachedPosition;
                }
                for (; index < element && !m_Reader.IsOutOfBounds(); ++index)
                    position += StoredSize(match, position);
                array.cachedElement = element;
                array.cachedPosition = position;
            }
            else
            {
                position += uint64_t(element) * uint64_t(uint32_t(match.GetNode().m_ByteSize));
            }
        }
    }
    // Filled in place: a record built aside and copied in stalls on its narrow stores.
    FieldEntry& pushed = m_Fields.emplace_back();
    pushed.node = match;
    pushed.requestedType = typeName;
    pushed.position = position;
    pushed.expectedVersion = 1;
    pushed.search = match.FirstChild();
    pushed.searchPosition = position;
    pushed.asked = 0;

    const TypeTreeNode& stored = match.GetNode();
    bool sameType = matchAnyType;
    // Equal addresses suffice here because typeName is stored in a step only when it lies in the
    // program's read-only data.
    if (!sameType && step && typeName && step->typeName == typeName)
        sameType = step->typeEqual;
    else if (!sameType)
    {
        sameType = SerializeStringsEqual(match.Type(), typeName);
        if (step && IsInProgramReadOnlyData(typeName))
        {
            step->typeName = typeName;
            step->typeEqual = sameType;
        }
    }
    if (sameType)
        return IsVariableSize(stored) ? kFieldSameType : kFieldSameTypeFixedSize;
    *converter = m_Converters.FindTypeConverter(match.Type(), typeName);
    return kFieldConverted;
}

void CheckedReadTransfer::EndTransfer()
{
    m_Fields.pop_back();
    m_DidReadLastField = true;
}

bool CheckedReadTransfer::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size)
{
    TypeConverter converter = nullptr;
    if (BeginTransfer(name, typeName, &converter, false) == kFieldAbsent)
        return false;
    TypeConverter sizeConverter = nullptr;
    const int32_t sizeMatch = BeginTransfer("size", CommonString::int_, &sizeConverter, false);
    if (sizeMatch != kFieldAbsent)
    {
        if (sizeMatch != kFieldConverted)
            size = ReadStoredCount(GetCurrentPosition());
        else if (sizeConverter)
            sizeConverter(&size, *this);
        EndTransfer();
    }
    // A stored type whose elements take no bytes lets nested arrays claim the same bytes again at
    // every level; past a budget of field lookups for the stream's size no array gets elements.
    const uint64_t lookupBudget = 64 * m_Reader.GetMaximumPosition() + (uint64_t(1) << 16);
    // Repeats the range check because size may also come from a converter, or be the caller's own
    // value when no "size" is stored. For a 1000-byte stream the lookup budget is 64000 + 65536 =
    // 129536.
    if (size < 0 || uint64_t(size) > BytesLeft(GetCurrentPosition()) || (size > 0 && m_ChildLookups > lookupBudget))
    {
        m_Reader.ReportCorruption();
        size = 0;
    }
    // Pushed only after "size" has been read, so element counting starts at 0 with the first
    // "data".
    m_Arrays.push_back({0, kNoCachedElement, 0});
    return true;
}

void CheckedReadTransfer::TransferTypelessHeader(int32_t& size, const char* name, uint32_t)
{
    size = 0;
    if (!BeginArrayTransfer(name, "TypelessData", size))
        return;
    EndArrayTransfer();
}

void CheckedReadTransfer::EndArrayTransfer()
{
    // Both stacks shrink together, which makes the enclosing array's entry current again for its
    // next element.
    m_Arrays.pop_back();
    EndTransfer();
}
