#include "Tools/ProjectFiles/PlistArray.h"

#include <string>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Tools/ProjectFiles/PlistTexts.h"

namespace KolviProjectFiles {

sr::Ref<sr::Object> PlistArray::Get(int32_t index)
{
    if (index < 0 || index >= Count())
        sr::Throw<sr::ArgumentOutOfRangeException>("Index was out of range.");
    return m_Items[size_t(index)];
}

void PlistArray::RemoveAt(int32_t index)
{
    if (index < 0 || index >= Count())
        sr::Throw<sr::ArgumentOutOfRangeException>("Index was out of range.");
    m_Items.erase(m_Items.begin() + index);
}

bool PlistArray::ContainsText(std::u16string_view text) const
{
    for (const sr::Ref<sr::Object>& item : m_Items)
        if (const sr::String* value = sr::As<sr::String>(item.Get()); value && value->View() == text)
            return true;
    return false;
}

sr::Ref<sr::String> PlistArray::DescribeItems()
{
    std::string text;
    for (const sr::Ref<sr::Object>& item : m_Items)
    {
        text += kItemPrefix;
        text += sr::Cast<sr::String>(item) ? sr::Cast<sr::String>(item)->ToUtf8() : std::string("null");
        text += kItemSuffix;
    }
    return sr::String::FromUtf8(text);
}

sr::Ref<sr::String> PlistArray::Describe()
{
    return sr::String::FromUtf8(std::string(kDescribeOpening) + DescribeItems()->ToUtf8() +
                                std::string(kArrayDescribeClosing));
}

KV_REFLECT(PlistArray, kProjectFilesNamespace, "PlistArray", kProjectFilesAssembly)
{
    b.Trace(&PlistArray::m_Items);
    KV_M(Count);
}

} // namespace KolviProjectFiles
