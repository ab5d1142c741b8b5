#pragma once
// The processor-specific atomics of the lock-free containers: the compare-and-swap of a
// 16-byte {pointer, tag} word and the spin-wait hint. Where the compiler has a native 16-byte
// swap (x86-64 built with -mcx16: an inline lock cmpxchg16b; ARM64: the runtime helper that
// picks casp or an exclusive pair) it is used directly; elsewhere the swap goes through the
// compiler's generic 16-byte atomics, which need libatomic.
#include <bit>
#include <cstdint>

#if defined(__x86_64__) && !defined(__GCC_HAVE_SYNC_COMPARE_AND_SWAP_16)
#error "x86-64 builds need -mcx16 for the 16-byte compare-and-swap"
#endif

struct alignas(16) AtomicWord128
{
    void* pointer;
    uint64_t tag;
};
static_assert(sizeof(AtomicWord128) == 16);

namespace AtomicWord128Detail
{
typedef unsigned __int128 Bits __attribute__((may_alias));

inline Bits* AsBits(AtomicWord128* word)
{
    return reinterpret_cast<Bits*>(word);
}
} // namespace AtomicWord128Detail

// Reads the tag, then the pointer. The pair may be torn, which is harmless for words whose
// every change raises the tag: a compare-and-swap expecting the pair succeeds only when the
// word has not changed since its tag was read, and then the pointer read after it is the
// word's own. A failed swap hands back a true snapshot for the retry.
inline AtomicWord128 AtomicLoadAcquire128(const AtomicWord128* word)
{
    AtomicWord128 value;
    value.tag = __atomic_load_n(&word->tag, __ATOMIC_ACQUIRE);
    value.pointer = __atomic_load_n(&word->pointer, __ATOMIC_ACQUIRE);
    return value;
}

// Swaps in desired when the word equals expected (acquire and release ordering); otherwise
// stores the word's current value into expected and answers false.
inline bool AtomicCompareExchange128(AtomicWord128* word, AtomicWord128& expected, AtomicWord128 desired)
{
    using AtomicWord128Detail::Bits;
    Bits old = std::bit_cast<Bits>(expected);
#if defined(__GCC_HAVE_SYNC_COMPARE_AND_SWAP_16)
    const Bits seen = __sync_val_compare_and_swap(AtomicWord128Detail::AsBits(word), old, std::bit_cast<Bits>(desired));
    if (seen == old)
        return true;
    expected = std::bit_cast<AtomicWord128>(seen);
    return false;
#else
    const bool swapped = __atomic_compare_exchange_n(AtomicWord128Detail::AsBits(word), &old, std::bit_cast<Bits>(desired),
                                                     false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
    if (!swapped)
        expected = std::bit_cast<AtomicWord128>(old);
    return swapped;
#endif
}

// The processor's hint that the caller is spinning on a value another core will change.
inline void SpinPause()
{
#if defined(__x86_64__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}
