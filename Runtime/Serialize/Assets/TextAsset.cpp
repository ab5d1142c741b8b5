#include "Runtime/Serialize/Assets/TextAsset.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Assets/TextAssetTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

KV_IMPLEMENT_OBJECT_TRANSFER(TextAsset)

bool TextAsset::SetScriptText(std::string_view text, bool)
{
    if (text.data() != m_Script.data() || text.size() != m_Script.size())
        m_Script.assign(text);
    return true;
}

const std::string& TextAsset::GetClassSpecificText() const
{
    static const std::string empty;
    return empty;
}

std::string_view TextAsset::GetText() const
{
    const std::string_view bytes(m_Script);
    return bytes.substr(0, bytes.find('\0'));
}

void RegisterSerializeAssetClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<TextAsset>(registry);
}
