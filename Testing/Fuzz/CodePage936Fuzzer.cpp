// Code page 936 text (names and texts in the servers' records): the input decoded whole, then
// in two pieces through one decoder (a lead byte at a piece's end waits for its trail byte), and
// the decoded text encoded again. Both decodings must agree and stay within the counts the
// encoding announces.
#include <cstdlib>

#include "Game/Platform/Text/Gbk936Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const GamePlatform::Gbk936Encoding encoding;
    if (size == 0)
        return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const int count = int(bytes.size());
    const std::u16string whole = encoding.GetString(bytes);
    if (int(whole.size()) != encoding.GetCharCount(bytes, 0, count) || int(whole.size()) > encoding.GetMaxCharCount(count))
        std::abort();
    // The split point comes from the first byte.
    const int split = count == 0 ? 0 : data[0] % (count + 1);
    GamePlatform::Gbk936Decoder decoder = encoding.GetDecoder();
    std::u16string pieces(size_t(encoding.GetMaxCharCount(count)) + 2, u'\0');
    int written = decoder.GetChars(bytes, 0, split, pieces, 0);
    written += decoder.GetChars(bytes, split, count - split, pieces, written);
    pieces.resize(size_t(written));
    if (pieces != whole.substr(0, pieces.size()))
        std::abort();
    const std::vector<uint8_t> encoded = encoding.GetBytes(whole);
    if (int(encoded.size()) > encoding.GetMaxByteCount(int(whole.size())))
        std::abort();
    return 0;
}
