// JSON reads: the input is JSON text, parsed into the JSON transfers' tree and read into a new
// object of every producible class, as the JSON reader of engine objects does. A script behaviour
// is bound to the fuzz script class first, so its script fields are read too.
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Json/JsonReadTransfer.h"
#include "Runtime/Serialize/Json/JsonValue.h"
#include "Testing/Fuzz/FuzzEnvironment.h"
#include "Testing/Fuzz/ScriptFieldsFuzzScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptFieldsFuzz::EnsureScriptFieldsFuzzEnvironment();
    static const std::vector<int32_t> classIDs = GetProducibleClassIDs();
    rapidjson::GenericDocument<rapidjson::UTF8<char>, JsonValueAllocator> document;
    document.Parse(reinterpret_cast<const char*>(data), size);
    if (document.HasParseError())
        return 0;
    for (int32_t classID : classIDs)
    {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (!object)
            continue;
        if (auto* behaviour = dynamic_cast<UserBehaviour*>(object))
            behaviour->SetClass(&ScriptFieldsFuzz::FuzzScript::Class());
        JsonReadTransfer reader(document, FindClassRecord(classID)->name);
        object->TransferJsonReadVirtual(reader);
        Object::DestroySingle(object);
    }
    return 0;
}
