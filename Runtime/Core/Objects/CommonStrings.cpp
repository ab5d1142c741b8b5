/*
 * Stores the block of common names and finds the name equal to a text, answering with a pointer
 * into the block. FindCommonString settles empty and in-block texts itself, then hashes the rest
 * and asks the process-wide table, whose constructor files each name under its hash modulo the
 * bucket count. That table is built once under a mutex, by the start-up callback or an earlier
 * lookup, and is then read without a lock.
 */
#include "Runtime/Core/Objects/CommonStringTable.h"

#include <atomic>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"

// The last literal's own terminator closes the last name.
const char kCommonStringsBlock[kCommonStringsBlockSize] =
    "AABB\0"
    "AnimationClip\0"
    "AnimationCurve\0"
    "AnimationState\0"
    "Array\0"
    "Base\0"
    "BitField\0"
    "bitset\0"
    "bool\0"
    "char\0"
    "ColorRGBA\0"
    "Component\0"
    "data\0"
    "deque\0"
    "double\0"
    "dynamic_array\0"
    "FastPropertyName\0"
    "first\0"
    "float\0"
    "Font\0"
    "GameObject\0"
    "Generic Type\0"
    "GradientNEW\0"
    "GUID\0"
    "GUIStyle\0"
    "int\0"
    "list\0"
    "long long\0"
    "map\0"
    "Matrix4x4f\0"
    "MdFour\0"
    "UserBehaviour\0"
    "UserScript\0"
    "m_ByteSize\0"
    "m_Curve\0"
    "m_EditorClassIdentifier\0"
    "m_EditorHideFlags\0"
    "m_Enabled\0"
    "m_ExtensionPtr\0"
    "m_GameObject\0"
    "m_Index\0"
    "m_IsArray\0"
    "m_IsStatic\0"
    "m_MetaFlag\0"
    "m_Name\0"
    "m_ObjectHideFlags\0"
    "m_PrefabInternal\0"
    "m_PrefabParentObject\0"
    "m_Script\0"
    "m_StaticEditorFlags\0"
    "m_Type\0"
    "m_Version\0"
    "Object\0"
    "pair\0"
    "PPtr<Component>\0"
    "PPtr<GameObject>\0"
    "PPtr<Material>\0"
    "PPtr<UserBehaviour>\0"
    "PPtr<UserScript>\0"
    "PPtr<Object>\0"
    "PPtr<Prefab>\0"
    "PPtr<Sprite>\0"
    "PPtr<TextAsset>\0"
    "PPtr<Texture>\0"
    "PPtr<Texture2D>\0"
    "PPtr<Transform>\0"
    "Prefab\0"
    "Quaternionf\0"
    "Rectf\0"
    "RectInt\0"
    "RectOffset\0"
    "second\0"
    "set\0"
    "short\0"
    "size\0"
    "SInt16\0"
    "SInt32\0"
    "SInt64\0"
    "SInt8\0"
    "staticvector\0"
    "string\0"
    "TextAsset\0"
    "TextMesh\0"
    "Texture\0"
    "Texture2D\0"
    "Transform\0"
    "TypelessData\0"
    "UInt16\0"
    "UInt32\0"
    "UInt64\0"
    "UInt8\0"
    "unsigned int\0"
    "unsigned long long\0"
    "unsigned short\0"
    "vector\0"
    "Vector2f\0"
    "Vector3f\0"
    "Vector4f\0"
    "m_ScriptingClassIdentifier";

namespace
{
// Moves the hash up four bits and adds the character, then clears the top four bits and folds them
// into bits 4 to 7. The result stays below 2^28, so the next shift loses nothing. The signed cast
// makes bytes above 127 negative whatever the platform's plain char is.
uint32_t HashStep(uint32_t hash, char c)
{
    const uint32_t x = (hash << 4) + uint32_t(int32_t(static_cast<signed char>(c)));
    return x ^ ((x >> 28) * 0x10000010u);
}
} // namespace

// For "int" the steps give 105, then 105 * 16 + 110 = 1790, then 1790 * 16 + 116 = 28756, which is
// bucket 9 modulo 19.
uint32_t HashCommonString(std::string_view text)
{
    uint32_t hash = 0;
    for (char c : text)
        hash = HashStep(hash, c);
    return hash;
}

CommonStringTable::CommonStringTable()
{
    for (dynamic_array<CommonStringEntry>& bucket : m_Buckets)
        bucket.set_memory_label(kMemString);
    // Counted first so that every bucket is allocated once, at its final size.
    uint32_t counts[kBucketCount] = {};
    // "AABB" starts at offset 0 and the next name at 5. The step after the last name lands one
    // past the block, beyond the empty string, so the test must be less-than, not not-equal. The
    // empty string gets no entry.
    for (const char* text = kCommonStringsBlock; text < GetCommonEmptyString(); text += std::strlen(text) + 1)
        ++counts[HashCommonString(text) % kBucketCount];
    for (uint32_t b = 0; b < kBucketCount; ++b)
        m_Buckets[b].reserve(counts[b]);
    for (const char* text = kCommonStringsBlock; text < GetCommonEmptyString(); text += std::strlen(text) + 1)
    {
        const uint32_t hash = HashCommonString(text);
        m_Buckets[hash % kBucketCount].push_back(CommonStringEntry{hash, text});
    }
}

const char* CommonStringTable::Find(std::string_view text) const
{
    return Find(HashCommonString(text), text);
}

const char* CommonStringTable::Find(uint32_t hash, std::string_view text) const
{
    // The view need not be NUL-terminated, so the comparison is bounded by its size; the
    // terminator test then rejects a longer name that merely begins with the text, as "Texture2D"
    // does with "Texture".
    for (const CommonStringEntry& entry : m_Buckets[hash % kBucketCount])
        if (entry.hash == hash && std::strncmp(entry.text, text.data(), text.size()) == 0 &&
            entry.text[text.size()] == '\0')
            return entry.text;
    return nullptr;
}

namespace
{
std::atomic<CommonStringTable*> g_CommonStringTable{nullptr};

Mutex& CommonStringTableMutex()
{
    // A function-local static, so it also exists for a lookup made from another file's static
    // initialiser.
    static Mutex mutex;
    return mutex;
}

void CreateCommonStringTable(void*)
{
    if (g_CommonStringTable.load(std::memory_order_acquire))
        return;
    MutexLock lock(CommonStringTableMutex());
    // Tested again under the lock, because another thread may have built the table since the first
    // test. The release store pairs with the acquire loads, so a reader that sees the pointer sees
    // filled buckets.
    if (!g_CommonStringTable.load(std::memory_order_relaxed))
        g_CommonStringTable.store(KV_NEW(CommonStringTable, kMemString), std::memory_order_release);
}

void DestroyCommonStringTable(void*)
{
    MutexLock lock(CommonStringTableMutex());
    KV_DELETE(g_CommonStringTable.exchange(nullptr, std::memory_order_acq_rel), kMemString);
}

[[maybe_unused]] const int g_CommonStringTableRegistration =
    RegisterInitCleanupCallbacksStatic(0, &CreateCommonStringTable, &DestroyCommonStringTable, 0, nullptr);
} // namespace

const CommonStringTable& GetCommonStringTable()
{
    CommonStringTable* table = g_CommonStringTable.load(std::memory_order_acquire);
    if (!table)
    {
        CreateCommonStringTable(nullptr);
        table = g_CommonStringTable.load(std::memory_order_acquire);
    }
    return *table;
}

const char* FindCommonString(std::string_view text)
{
    // Answered here because the table has no entry for the empty string.
    if (text.empty())
        return GetCommonEmptyString();
    // A text of the block itself is its own answer.
    if (IsCommonStringPointer(text.data()) && IsCommonStringPointer(text.data() + text.size()) &&
        text.data()[text.size()] == '\0')
        return text.data();
    return GetCommonStringTable().Find(text);
}

const char* FindCommonString(const char* text)
{
    if (!text)
        return nullptr;
    if (IsCommonStringPointer(text))
        return text;
    if (!*text)
        return GetCommonEmptyString();
    // Hashed as it is measured: one pass over the text.
    uint32_t hash = 0;
    // Must take the same steps from 0 as HashCommonString, since the table compares full hashes.
    const char* end = text;
    for (; *end; ++end)
        hash = HashStep(hash, *end);
    return GetCommonStringTable().Find(hash, std::string_view(text, size_t(end - text)));
}
