#pragma once
// Code page 936 (ASCII and the GB2312 double bytes). Unmappable characters and invalid bytes
// become '?' in both directions; argument errors raise the runtime's argument exceptions.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Game/Platform/Text/GbkTables.h"

namespace GamePlatform {

class Gbk936Decoder;

class Gbk936Encoding
{
public:
    static constexpr int kCodePage = 936;

    // Uses the process-wide tables (loading them on first use).
    Gbk936Encoding();
    explicit Gbk936Encoding(std::shared_ptr<const GbkTables> tables);

    int CodePage() const { return kCodePage; }

    int GetBytes(std::span<const char16_t> chars, int charIndex, int charCount, std::span<uint8_t> bytes,
                 int byteIndex) const;
    int GetByteCount(std::span<const char16_t> chars, int index, int count) const;
    int GetChars(std::span<const uint8_t> bytes, int byteIndex, int byteCount, std::span<char16_t> chars,
                 int charIndex) const;
    int GetCharCount(std::span<const uint8_t> bytes, int index, int count) const;
    int GetMaxByteCount(int charCount) const;
    int GetMaxCharCount(int byteCount) const;
    Gbk936Decoder GetDecoder() const;

    // Whole-text conveniences over the calls above.
    std::vector<uint8_t> GetBytes(std::u16string_view text) const;
    std::u16string GetString(std::span<const uint8_t> bytes) const;

private:
    std::shared_ptr<const GbkTables> m_Tables;
};

// Decodes bytes that arrive in pieces: a lead byte at the end of one piece waits for its trail
// byte in the next. One decoder belongs to one reader.
class Gbk936Decoder
{
public:
    explicit Gbk936Decoder(std::shared_ptr<const GbkTables> tables) : m_Tables(std::move(tables)) {}

    int GetChars(std::span<const uint8_t> bytes, int byteIndex, int byteCount, std::span<char16_t> chars,
                 int charIndex);

private:
    std::shared_ptr<const GbkTables> m_Tables;
    uint8_t m_PendingLead = 0;
};

} // namespace GamePlatform
