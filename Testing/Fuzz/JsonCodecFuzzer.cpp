// The game's JSON codec: the input is UTF-8 text, decoded into script values; what decodes is
// encoded again, and that text must decode again: what the codec writes it reads back. (Not to
// the same values: a "\u" escape is read as the six characters written, so text beyond ASCII
// grows by one escape each time around.)
#include <cstdlib>

#include "Game/Platform/Bridge/JsonCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sr::PoolScope pool;
    const sr::Ref<sr::String> text = sr::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const sr::Ref<sr::Object> value = GamePlatform::JsonCodec::Decode(text.Get());
    if (!value)
        return 0;
    const sr::Ref<sr::String> encoded = GamePlatform::JsonCodec::Encode(value.Get());
    if (!encoded)
        return 0;
    if (!GamePlatform::JsonCodec::Decode(encoded.Get()))
        std::abort();
    return 0;
}
