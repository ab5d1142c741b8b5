// Serialized files with every object read: the input is a serialized file; each object it lists
// is produced by its class and read from the file, with or without the file's type tree. A script
// behaviour is bound to the fuzz script class first, so its script fields are read too.
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Files/SerializedFile.h"
#include "Testing/Fuzz/FuzzEnvironment.h"
#include "Testing/Fuzz/ScriptFieldsFuzzScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptFieldsFuzz::EnsureScriptFieldsFuzzEnvironment();
    const std::string path = WriteFuzzInput("input.assets", data, size);
    SerializedFile file;
    if (file.InitializeRead(path.c_str(), {}, kSerializedFileBlockSize, 0) != SerializedFile::kInitializeRead)
        return 0;
    for (const ObjectInfo& info : file.GetObjects())
    {
        Object* object = ProduceObject(info.classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (!object)
            continue;
        if (auto* behaviour = dynamic_cast<UserBehaviour*>(object))
            behaviour->SetClass(&ScriptFieldsFuzz::FuzzScript::Class());
        bool readWithTypeTree = false;
        file.ReadObject(info.localIdentifier, kReadObjectForLoadingThread, true, nullptr, &readWithTypeTree, *object);
        Object::DestroySingle(object);
    }
    return 0;
}
