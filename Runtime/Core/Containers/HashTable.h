#pragma once
// Open-addressing hash table with reserved empty and deleted keys, Jenkins' integer hash and
// triangular probing (the i-th retry steps i buckets further, which visits every bucket of a
// power-of-two table). The bucket count is a power of two, never below 32.
//
// Grow: before an insert, when live + deleted + 1 would exceed half the buckets, the table is
// rehashed into the smallest power of two for which live + 1 stays below half, doubled once more
// when live + 1 would still fill more than 2/5 of it. That leaves a tenth of the buckets free for
// deleted entries before the next rehash: under churn (an erase for every insert) at a live
// count just below a power of two the table would otherwise rehash every few dozen inserts. The
// doubled table is still more than a fifth full, so the next erase does not shrink it back.
// Shrink: an erase that leaves the live entries below a fifth of the buckets marks the table;
// the next insert halves it while they stay below a fifth and it has more than 32.
//
// Erase: a bit a bucket records that an insert's probe went past it since the last rehash (a
// live key may sit further along that path). An erased bucket without the bit can hold no such
// path, so it becomes empty again instead of deleted: under churn most erases then leave no
// deleted entry behind, so lookups probe past fewer of them and the table reaches its grow
// threshold, and rehashes, several times less often.
//
// Layout: keys, values and the probed-past bits are three arrays of the bucket count. A probe
// reads only keys (sixteen 32-bit keys to a cache line, where it held four key and value pairs),
// so a table of a thousand live identifiers keeps its keys in the first-level cache. A
// lookup passes deleted buckets without noting them. An insert first looks the key up the same
// way, then walks the path again to the first deleted or empty bucket, setting the probed-past
// bits as it goes (in a window table, one window does both; see Probes).
//
// Probes: most paths end within their first four buckets (offsets 0, 1, 3 and 6 from home), so
// in tables of up to 65,536 buckets, where those fit in a window of eight keys before the end of
// the buckets, 32-bit keys are compared four at once and the first bucket that ends the walk is
// taken from a bit mask (a lookup matches the key alone first, then the empty buckets); the
// loop, whose exit after one, two or three buckets a processor mispredicts often, only goes on
// past the fourth. Buckets visited and their order are the same
// either way. Larger tables keep the loop: there a probe waits on memory, and the window's
// second cache line would cost more than the mispredictions.
// An insert's window answers both of its questions: an empty bucket among the four (and no key)
// means the key is absent, and then the first deleted or empty one of the four is where it goes
// and the path's buckets before it get their bits in one or. Only the rest (no empty bucket
// among the four, a table to rehash or shrink first) takes the lookup and the walk; the insert
// is inlined and the preparation is out of line.
//
// Counters: the grow and sparse thresholds are kept beside the bucket count, so an insert's
// and an erase's tests are one compare each; a rehash's work is out of line.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Memory/DynamicArray.h"

// Robert Jenkins' 32-bit integer hash.
constexpr uint32_t JenkinsHash32(uint32_t a)
{
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// Keys of the table: two values no entry may use, and the hash.
template <class Key>
struct HashTableIntegerKeys
{
    static constexpr Key kEmptyKey = Key(-1);
    static constexpr Key kDeletedKey = Key(-2);
    static uint32_t Hash(Key key) { return JenkinsHash32(uint32_t(key)); }
};

template <class Key, class Value, class Keys = HashTableIntegerKeys<Key>>
class HashTable
{
public:
    static constexpr uint32_t kMinimumBucketCount = 32;

    // The bucket count is raised to a power of two of at least 32.
    explicit HashTable(MemoryLabel label, uint32_t bucketCount = kMinimumBucketCount)
        : m_Keys(label), m_Values(label), m_ProbedPast(label)
    {
        uint32_t count = kMinimumBucketCount;
        while (count < bucketCount)
            count *= 2;
        AllocateBuckets(m_Keys, m_Values, m_ProbedPast, count);
        SetThresholds();
    }

    // A live entry as iteration shows it: its key and its value where the table keeps it.
    template <class ValueType>
    struct Entry
    {
        const Key& key;
        ValueType& value;
    };

    template <class ValueType>
    class Iterator
    {
    public:
        Iterator(const Key* key, const Key* end, ValueType* value) : m_Key(key), m_End(end), m_Value(value) { SkipFree(); }
        Entry<ValueType> operator*() const { return {*m_Key, *m_Value}; }
        Iterator& operator++()
        {
            ++m_Key;
            ++m_Value;
            SkipFree();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_Key == other.m_Key; }

    private:
        void SkipFree()
        {
            while (m_Key != m_End && !IsLive(*m_Key))
            {
                ++m_Key;
                ++m_Value;
            }
        }
        const Key* m_Key;
        const Key* m_End;
        ValueType* m_Value;
    };
    using iterator = Iterator<Value>;
    using const_iterator = Iterator<const Value>;

    iterator begin() { return iterator(m_Keys.begin(), m_Keys.end(), m_Values.begin()); }
    iterator end() { return iterator(m_Keys.end(), m_Keys.end(), m_Values.end()); }
    const_iterator begin() const { return const_iterator(m_Keys.begin(), m_Keys.end(), m_Values.begin()); }
    const_iterator end() const { return const_iterator(m_Keys.end(), m_Keys.end(), m_Values.end()); }

    // Null when the key is absent (the empty and deleted keys are never present).
    Value* Find(Key key)
    {
        const uint32_t position = FindPosition(key);
        return position != kAbsent ? &m_Values[position] : nullptr;
    }
    const Value* Find(Key key) const { return const_cast<HashTable*>(this)->Find(key); }

    // Adds key -> value unless the key is present; answers the stored value and whether it
    // was added. A reserved key, or a table that cannot grow when it must, adds nothing
    // (null, false).
    [[gnu::always_inline]] std::pair<Value*, bool> Insert(Key key, const Value& value)
    {
        if (!IsLive(key))
            return {nullptr, false};
        const uint32_t hash = Keys::Hash(key);
        if constexpr (kComparesFourAtOnce)
        {
            const uint32_t home = hash & BucketMask();
            if (UsesPrefixWindow(home))
            {
                // One window answers the presence test and, when one of the four buckets is empty
                // (then the key is absent), where the key goes: the first free bucket of the four.
                const PrefixWindow window(m_Keys.data() + home);
                const uint32_t found = window.Matching(key, key) & kPrefixPathPairs;
                if (found != 0)
                    return {&m_Values[home + uint32_t(__builtin_ctz(found)) / 2], false};
                const uint32_t empty = window.Matching(Keys::kEmptyKey, Keys::kEmptyKey) & kPrefixPathPairs;
                // A table to prepare first (about once in thousands of inserts under churn) takes
                // the walk below.
                if (empty != 0 && !NeedsPreparation())
                {
                    const uint32_t deleted = window.Matching(Keys::kDeletedKey, Keys::kDeletedKey) & kPrefixPathPairs;
                    const uint32_t offset = uint32_t(__builtin_ctz(empty | deleted)) / 2;
                    MarkProbedPastBefore(home, offset);
                    return {Place(home + offset, key, value), true};
                }
            }
        }
        const uint32_t present = FindPositionOfHash(key, hash);
        if (present != kAbsent)
            return {&m_Values[present], false};
        if (NeedsPreparation() && !PrepareForInsert())
            return {nullptr, false};
        const uint32_t mask = BucketMask();
        return {Place(ClaimFreeBucket(m_Keys, m_ProbedPast, hash & mask, mask), key, value), true};
    }

    bool Erase(Key key)
    {
        const uint32_t position = FindPosition(key);
        if (position == kAbsent)
            return false;
        const bool probedPast = (m_ProbedPast[position / 32] >> (position % 32)) & 1;
        m_Keys[position] = probedPast ? Keys::kDeletedKey : Keys::kEmptyKey;
        // A value that owns nothing is left as it is: only live buckets' values are ever read.
        if constexpr (!std::is_trivially_destructible_v<Value>)
            m_Values[position] = Value();
        --m_LiveCount;
        m_DeletedCount += probedPast;
        // Only an erase can make the table sparse, and later erases only make it sparser, so the
        // next insert has a shrink to look at only when this is so.
        m_ShrinkPending |= m_LiveCount < m_SparseBelow;
        return true;
    }

    uint32_t Size() const { return m_LiveCount; }
    bool Empty() const { return m_LiveCount == 0; }
    uint32_t BucketCount() const { return uint32_t(m_Keys.size()); }

private:
    static constexpr uint32_t kAbsent = ~0u;

    static bool IsLive(Key key) { return key != Keys::kEmptyKey && key != Keys::kDeletedKey; }
    // A position is below the bucket count, never kAbsent; saying so spares the callers' test of
    // a found position.
    static uint32_t Found(uint32_t position)
    {
        if (position == kAbsent)
            __builtin_unreachable();
        return position;
    }
    uint32_t BucketMask() const { return BucketCount() - 1; }

    // Empty buckets, none probed past.
    static bool AllocateBuckets(dynamic_array<Key>& keys, dynamic_array<Value>& values, dynamic_array<uint32_t>& probedPast,
                                uint32_t count)
    {
        return keys.resize(count, Keys::kEmptyKey) && values.resize(count, Value()) && probedPast.resize(count / 32 + 1, 0u);
    }

#if defined(__SSE2__)
    static constexpr bool kComparesFourAtOnce = sizeof(Key) == 4 && std::is_integral_v<Key>;
#else
    static constexpr bool kComparesFourAtOnce = false;
#endif
    // A probe path's first four buckets (see Probes above): offsets from home, the window of
    // keys that holds them, and their offsets as a bit mask.
    static constexpr uint32_t kPrefixLength = 4;
    static constexpr uint32_t kPrefixLastOffset = 6;
    static constexpr uint32_t kPrefixWindow = 8;
    static constexpr uint32_t kPrefixPath = 1u << 0 | 1u << 1 | 1u << 3 | 1u << 6;

    // Up to 65,536 buckets (256 KiB of 32-bit keys, what a second-level cache holds). In larger
    // tables a probe waits on memory, and a window that runs into the next cache line (in
    // about a third of the probes) fetches a line the loop would mostly not have needed: at
    // 10^5 and 10^6 live entries that cost more than the mispredictions it saves.
    static constexpr uint32_t kPrefixWindowMaxBuckets = 65536;
    bool UsesPrefixWindow(uint32_t home) const { return home < m_PrefixWindowHomesEnd; }

    // The path's four buckets as bits of PrefixWindow::Matching, two a key.
    static constexpr uint32_t kPrefixPathPairs = 3u << 0 | 3u << 2 | 3u << 6 | 3u << 12;

#if defined(__SSE2__)
    struct PrefixWindow
    {
        explicit PrefixWindow(const Key* keys)
            : low(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys))),
              high(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys) + 1))
        {
        }
        // Bits 2i and 2i + 1: the window's i-th key equals either value.
        uint32_t Matching(Key first, Key second) const
        {
            const __m128i a = _mm_set1_epi32(int32_t(first));
            const __m128i b = _mm_set1_epi32(int32_t(second));
            const __m128i lowMatches = _mm_or_si128(_mm_cmpeq_epi32(low, a), _mm_cmpeq_epi32(low, b));
            const __m128i highMatches = _mm_or_si128(_mm_cmpeq_epi32(high, a), _mm_cmpeq_epi32(high, b));
            return uint32_t(_mm_movemask_epi8(_mm_packs_epi32(lowMatches, highMatches)));
        }
        __m128i low;
        __m128i high;
    };
#else
    struct PrefixWindow
    {
        explicit PrefixWindow(const Key*) {}
        uint32_t Matching(Key, Key) const { return 0; }
    };
#endif

    // Path offsets below each offset up to the last of the four, as bits (offset i is bit i).
    static constexpr std::array<uint8_t, kPrefixLastOffset + 1> kPrefixPathBefore = [] {
        std::array<uint8_t, kPrefixLastOffset + 1> before{};
        for (uint32_t offset = 0; offset < before.size(); ++offset)
            before[offset] = uint8_t(kPrefixPath & ((1u << offset) - 1));
        return before;
    }();

    // Sets the probed-past bits of the path's buckets before home + offset (one of the four's
    // offsets; home is a window home, so they are inside the table). They lie within 4 bits of
    // home, so one 32-bit or at home's byte sets them (on x86, where the window is used, byte
    // b holds bits 8b to 8b + 7; the bits' array has a word to spare for the last homes).
    void MarkProbedPastBefore(uint32_t home, uint32_t offset)
    {
        static_assert(std::endian::native == std::endian::little);
        unsigned char* const bytes = reinterpret_cast<unsigned char*>(m_ProbedPast.data()) + home / 8;
        uint32_t bits;
        std::memcpy(&bits, bytes, sizeof bits);
        bits |= uint32_t(kPrefixPathBefore[offset]) << (home % 8);
        std::memcpy(bytes, &bits, sizeof bits);
    }

    // The key's bucket, else kAbsent. A lookup only needs to know where the key is, so it passes
    // deleted buckets without noting them, one test a bucket on the common path.
    uint32_t FindPosition(Key key) const
    {
        if (!IsLive(key))
            return kAbsent;
        return FindPositionOfHash(key, Keys::Hash(key));
    }
    uint32_t FindPositionOfHash(Key key, uint32_t hash) const
    {
        const uint32_t mask = BucketMask();
        uint32_t position = hash & mask;
        uint32_t step = 1;
        if constexpr (kComparesFourAtOnce)
        {
            if (UsesPrefixWindow(position))
            {
                // A key is in one bucket at most, and no empty bucket lies before it on its path,
                // so a match is the answer; only without one do empty buckets need a look.
                const PrefixWindow window(m_Keys.data() + position);
                const uint32_t found = window.Matching(key, key) & kPrefixPathPairs;
                if (found != 0)
                    return Found(position + uint32_t(__builtin_ctz(found)) / 2);
                if ((window.Matching(Keys::kEmptyKey, Keys::kEmptyKey) & kPrefixPathPairs) != 0)
                    return kAbsent;
                position += kPrefixLastOffset;
                step = kPrefixLength;
            }
        }
        for (;; ++step)
        {
            const Key stored = m_Keys[position];
            if (stored == key)
                return Found(position);
            if (stored == Keys::kEmptyKey)
                return kAbsent;
            position = (position + step) & mask;
        }
    }

    // The first deleted or empty bucket on the path from home. Every bucket the path passes on
    // the way gets its probed-past bit, in the same walk.
    static uint32_t ClaimFreeBucket(const dynamic_array<Key>& keys, dynamic_array<uint32_t>& probedPast, uint32_t home, uint32_t mask)
    {
        uint32_t position = home;
        for (uint32_t step = 1; IsLive(keys[position]); position = (position + step++) & mask)
            probedPast[position / 32] |= 1u << (position % 32);
        return position;
    }

    // Stores key -> value in a free bucket.
    Value* Place(uint32_t position, Key key, const Value& value)
    {
        m_DeletedCount -= m_Keys[position] == Keys::kDeletedKey;
        m_Keys[position] = key;
        m_Values[position] = value;
        ++m_LiveCount;
        return &m_Values[position];
    }

    // Bit i: the i-th of the kScanGroup keys from keys is live (a cache line of 32-bit keys at
    // once; the bucket count, a power of two of at least 32, is a multiple of it).
    static constexpr uint32_t kScanGroup = kComparesFourAtOnce ? 16 : 1;
    static uint32_t LiveInGroup(const Key* keys)
    {
#if defined(__SSE2__)
        if constexpr (kComparesFourAtOnce)
        {
            const __m128i empty = _mm_set1_epi32(int32_t(Keys::kEmptyKey));
            const __m128i deleted = _mm_set1_epi32(int32_t(Keys::kDeletedKey));
            __m128i free[4];
            for (int quarter = 0; quarter < 4; ++quarter)
            {
                const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys) + quarter);
                free[quarter] = _mm_or_si128(_mm_cmpeq_epi32(four, empty), _mm_cmpeq_epi32(four, deleted));
            }
            const __m128i packed = _mm_packs_epi16(_mm_packs_epi32(free[0], free[1]), _mm_packs_epi32(free[2], free[3]));
            return ~uint32_t(_mm_movemask_epi8(packed)) & 0xffffu;
        }
#endif
        return IsLive(keys[0]);
    }

    void SetThresholds()
    {
        m_GrowAt = BucketCount() / 2;
        m_SparseBelow = BucketCount() > kMinimumBucketCount ? (BucketCount() + 4) / 5 : 0;
        m_PrefixWindowHomesEnd = kComparesFourAtOnce && BucketCount() >= kPrefixWindow && BucketCount() <= kPrefixWindowMaxBuckets
                                     ? BucketCount() - kPrefixWindow + 1
                                     : 0;
    }

    // Live entries below a fifth of the bucket count.
    bool IsSparse(uint32_t bucketCount) const { return uint64_t(m_LiveCount) * 5 < bucketCount; }

    // A pending shrink, or an insert that would take live + deleted past half the buckets.
    bool NeedsPreparation() const { return m_ShrinkPending || m_LiveCount + m_DeletedCount >= m_GrowAt; }

    // Applies a pending shrink, then grows when needed; false when the table is left without
    // room for one more entry (only a grow that could not allocate leaves it so).
    [[gnu::noinline]] bool PrepareForInsert()
    {
        if (m_ShrinkPending)
        {
            m_ShrinkPending = false;
            if (IsSparse(BucketCount()) && BucketCount() > kMinimumBucketCount)
            {
                uint32_t count = BucketCount() / 2;
                while (count > kMinimumBucketCount && IsSparse(count))
                    count /= 2;
                Rehash(count);
            }
        }
        if (m_LiveCount + m_DeletedCount + 1 > BucketCount() / 2)
        {
            uint32_t count = kMinimumBucketCount;
            while (m_LiveCount + 1 >= count / 2)
                count *= 2;
            if (uint64_t(m_LiveCount + 1) * 5 > uint64_t(count) * 2)
                count *= 2;
            Rehash(count);
        }
        return m_LiveCount + m_DeletedCount + 1 < BucketCount();
    }

    // On allocation failure the table stays as it was.
    void Rehash(uint32_t count)
    {
        const MemoryLabel label = m_Keys.get_memory_label();
        dynamic_array<Key> keys(label);
        dynamic_array<Value> values(label);
        dynamic_array<uint32_t> probedPast(label);
        if (!AllocateBuckets(keys, values, probedPast, count))
            return;
        // The old buckets are read a group at a time: most are free, and a test a bucket would
        // be mispredicted often. Keys still go in bucket order, each to the first empty bucket
        // of its path.
        const uint32_t mask = count - 1;
        for (uint32_t group = 0; group < BucketCount(); group += kScanGroup)
        {
            for (uint32_t live = LiveInGroup(m_Keys.data() + group); live != 0; live &= live - 1)
            {
                const uint32_t from = group + uint32_t(__builtin_ctz(live));
                const Key key = m_Keys[from];
                const uint32_t position = ClaimFreeBucket(keys, probedPast, Keys::Hash(key) & mask, mask);
                keys[position] = key;
                values[position] = m_Values[from];
            }
        }
        m_Keys.swap(keys);
        m_Values.swap(values);
        m_ProbedPast.swap(probedPast);
        m_DeletedCount = 0;
        SetThresholds();
    }

    // Keys and values in two arrays of the bucket count: a probe reads only keys, so more of
    // the buckets it visits share a cache line.
    dynamic_array<Key> m_Keys;
    dynamic_array<Value> m_Values;
    // One bit a bucket (32 a word): an insert's probe went past it since the last rehash.
    dynamic_array<uint32_t> m_ProbedPast;
    uint32_t m_LiveCount = 0;
    uint32_t m_DeletedCount = 0;
    // Derived from the bucket count at each rehash, so the per-operation tests are one compare:
    // an insert grows once live + deleted reaches half the buckets; an erase that leaves fewer
    // live entries than a fifth of the buckets (rounded up; 0 at the minimum count, which never
    // shrinks) makes the next insert look at a shrink.
    uint32_t m_GrowAt = 0;
    uint32_t m_SparseBelow = 0;
    // Homes below this have their first four buckets compared from a window (0: none do).
    uint32_t m_PrefixWindowHomesEnd = 0;
    bool m_ShrinkPending = false;
};
