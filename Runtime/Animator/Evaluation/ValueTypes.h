#pragma once
// The runtime's two math value types: float4 (vectors with w 0, quaternions x, y, z with w real,
// sign vectors, per-axis limits) and xform (translation, rotation, scale).
#include <cstddef>
#include <cstdint>

namespace pelvaro::math
{
struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;

    static const char* GetTypeString() { return "float4"; }
    // The blob image places it on 16 bytes.
    static constexpr size_t kBlobAlignment = 16;
    static constexpr uint64_t kStoredSize = 16;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
    friend bool operator==(const float4&, const float4&) = default;
};

constexpr float4 kIdentityQuaternion{0, 0, 0, 1};
constexpr float4 kUnitScale{1, 1, 1, 1};

struct alignas(16) xform
{
    float4 t{0, 0, 0, 0};
    float4 q = kIdentityQuaternion;
    float4 s = kUnitScale;

    static const char* GetTypeString() { return "xform"; }
    static constexpr size_t kBlobAlignment = 16;
    static constexpr uint64_t kStoredSize = 48;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
    friend bool operator==(const xform&, const xform&) = default;
};
} // namespace pelvaro::math
