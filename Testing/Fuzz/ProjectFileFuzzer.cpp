// The project-file reader: the input is UTF-8 text read into a property-list tree; what reads is
// written in both layouts, and each text must read again and write the same text: what the writer
// produces the reader takes back. Every read ends, in a tree or in a script exception; so does a
// write, which raises for a project whose object table is not one (its comments name objects).
#include <cstdlib>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Testing/Fuzz/FuzzEnvironment.h"
#include "Tools/ProjectFiles/PlistTextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureEngineInternalCalls(); // the reader's notices go through the script API's log call
    sr::PoolScope pool;
    using KolviProjectFiles::PlistTextCodec;
    const sr::Ref<sr::String> text = sr::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    sr::Ref<KolviProjectFiles::PlistDict> root;
    try
    {
        root = PlistTextCodec().Decode(text.Get());
    }
    catch (const sr::ManagedException&)
    {
        return 0;
    }
    if (!root)
        return 0;
    for (const bool readable : {true, false})
    {
        sr::Ref<sr::String> written;
        try
        {
            written = PlistTextCodec().Encode(root.Get(), readable);
        }
        catch (const sr::ManagedException&)
        {
            return 0;
        }
        if (!written)
            std::abort();
        const sr::Ref<KolviProjectFiles::PlistDict> again = PlistTextCodec().Decode(written.Get());
        if (!again || PlistTextCodec().Encode(again.Get(), readable)->View() != written->View())
            std::abort();
    }
    return 0;
}
