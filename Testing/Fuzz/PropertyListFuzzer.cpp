// Property lists: the input is the text of an "Info.plist"; a list that parses is asked for
// every key it holds in each typed form.
#include "Host/UIKit/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const std::optional<uikit::PropertyList> list =
        uikit::PropertyList::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "Info.plist", error);
    if (!list)
        return 0;
    for (const std::string& key : list->GetKeys())
    {
        (void)list->GetString(key);
        (void)list->GetBool(key);
        (void)list->GetInteger(key);
        (void)list->GetArray(key);
    }
    return 0;
}
