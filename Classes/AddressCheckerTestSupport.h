#pragma once
// Tests only: whether this build runs under the address checker, for the few player cases that
// skip there. gcc defines the macro; clang 14 names the checker only by a feature (its trees also
// define the macro, cmake/KolviModule.cmake), so both are asked.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressChecker = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressChecker = true;
#else
inline constexpr bool kUnderAddressChecker = false;
#endif
#else
inline constexpr bool kUnderAddressChecker = false;
#endif
