// The platform's lenient JSON reader: the input is UTF-8 text, read into plain values as a native
// reply or a web answer is. A bad escape raises the script runtime's format exception, which the
// reader's callers catch.
#include "Game/Platform/Runtime/JsonReader.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const sr::Ref<sr::String> text = sr::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    try
    {
        (void)GamePlatform::JsonReader::Parse(text->View());
    }
    catch (const sr::ManagedException&)
    {
    }
    return 0;
}
