// The script asset's stored form (version 4). Its data follows the named-object part directly:
// the text asset's text and path are not stored for a script. Version 1 and older stored
// "m_AssemblyIdentifier" instead of the assembly and namespace names.
#include <string>
#include <type_traits>

#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Serialize/Managers/StoredField.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace {

constexpr int32_t kUserScriptVersion = 4;
constexpr int32_t kAssemblyIdentifierVersion = 1;
constexpr uint32_t kScriptFieldMetaFlags = 0x10;
constexpr uint32_t kEditorFlagMetaFlags = 0x1;

// A Hash128 as its sixteen bytes, "bytes[0]" to "bytes[15]" of type "UInt8".
struct StoredHash128
{
    Hash128& hash;

    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        uint8_t* bytes = reinterpret_cast<uint8_t*>(hash.u64);
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

// The assembly and namespace names of an old assembly identifier.
void ConvertAssemblyIdentifier(const std::string& identifier, std::string& assemblyName, std::string& ns)
{
    if (identifier == "Kolvi Engine Special")
    {
        assemblyName = "KolviEngine.dll";
        ns = "KolviEngine";
    }
    else if (identifier == "Kolvi Editor Special")
    {
        assemblyName = "KolviEditor.dll";
        ns = "KolviEditor";
    }
    else
        assemblyName = "Assembly - " + identifier + ".dll";
}

} // namespace

template <class TransferFunction>
void UserScript::Transfer(TransferFunction& transfer)
{
    // The text asset's fields are not part of a script's data.
    TextAsset::Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else
    {
        transfer.SetVersion(kUserScriptVersion);
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kScriptFieldMetaFlags);
        StoredHash128 propertiesHash{m_PropertiesHash};
        transfer.Transfer(propertiesHash, "m_PropertiesHash", kScriptFieldMetaFlags);
        transfer.Transfer(m_ClassName, "m_ClassName", kScriptFieldMetaFlags);
        transfer.Transfer(m_Namespace, "m_Namespace", kScriptFieldMetaFlags);
        bool legacyIdentifier = false;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            legacyIdentifier = transfer.IsVersionAtMost(kAssemblyIdentifierVersion);
        if (legacyIdentifier)
        {
            StoredField<std::string> identifier;
            transfer.Transfer(identifier, "m_AssemblyIdentifier");
            if (identifier.present)
                ConvertAssemblyIdentifier(identifier.value, m_AssemblyName, m_Namespace);
        }
        else
            transfer.Transfer(m_AssemblyName, "m_AssemblyName", kScriptFieldMetaFlags);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kEditorFlagMetaFlags);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(UserScript)
