#pragma once
// The transfer of script objects' fields. One walk of a script class decides which fields
// serialize and builds a command list per transfer kind: the binary write (key 3) and read (key
// 1), the byte-swapped read (key 2, built on every call), the checked read through a stored type
// tree (key 5), the type tree (key 6), the remap of references (key 263: references only) and
// the JSON writer (key 8) and reader (key 9). A list is a flat run of FieldCommands, one per transferable field in the order of the
// class's fields (base class first); the commands of a nested object or of the elements of an
// array of nested objects follow the command of the field that holds them and are counted in
// its child count. Running a list reads or writes one instance's fields through the transfer.
#include <cstdint>
#include <memory>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class CheckedReadTransfer;
class JsonReadTransfer;
class LocalIdentifierMapper;
class TypeTree;
class JsonWriteTransfer;
class ReadTransfer;
class RemapTransfer;
class SwappedReadTransfer;
class TypeTreeTransfer;
class WriteTransfer;
struct UserScriptCache;

// What a command range fills: a script object (its fields counted from the 16-byte header) or
// the raw bytes of a structure (offsets 16 less).
struct NestedTarget
{
    bool isObject = false;
    uint8_t* data = nullptr;
    const sr::ClassInfo* cls = nullptr;

    uint8_t* FieldAddress(int32_t offset) const { return data + offset - (isObject ? 0 : 16); }
};

// The array an array field holds and its length (for a list, its item array and its count);
// length -1 when the field holds none.
struct ScriptArraySlot
{
    sr::Ref<sr::ArrayBase> array;
    int32_t length = -1;
};

struct FieldCommand;
struct CommandCursor
{
    const FieldCommand* next = nullptr;
    const FieldCommand* end = nullptr;
};
// What a command runs on besides its own record. transfer is the list's transfer kind.
struct InstanceView
{
    NestedTarget target;
    CommandCursor cursor;
    void* transfer = nullptr;
    ScriptArraySlot* slot = nullptr;
};
using FieldCommandFunction = void (*)(const FieldCommand& command, InstanceView& view);

struct FieldCommand
{
    FieldCommandFunction function = nullptr;
    const sr::FieldInfo* field = nullptr;
    const char* fieldName = "";
    const sr::ClassInfo* cls = nullptr; // the field's type
    sr::TypeKind kind = sr::TypeKind::Void;
    int32_t offset = 0;
    uint32_t metaFlags = 0;
    const sr::ClassInfo* elementClass = nullptr; // arrays and lists
    FieldCommandFunction elementCommand = nullptr;
    bool isList = false;
    uint32_t childCount = 0;
    const sr::MethodInfo* callback = nullptr;
    // A hook that belongs after the fields were read (a remap runs it only when it writes back).
    bool runsAfterReading = false;
};
using FieldCommandList = dynamic_array<FieldCommand>;

enum ScriptCommandListKey : uint16_t
{
    kReadCommandsKey = 1,
    kSwappedReadCommandsKey = 2,
    kWriteCommandsKey = 3,
    kCheckedReadCommandsKey = 5,
    kTypeTreeCommandsKey = 6,
    kJsonWriteCommandsKey = 8,
    kJsonReadCommandsKey = 9,
    kRemapCommandsKey = 263,
};

// Append the class's list; depthReported is the class's "depth limit already logged" flag.
void BuildJsonReadCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported);
void BuildJsonWriteCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported);
void BuildReadCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported);
void BuildSwappedReadCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported);
void BuildWriteCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported);
void BuildTypeTreeCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported);
void BuildCheckedReadCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported);
void BuildRemapCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported);

// One class's lists of every kind but the byte-swapped read.
struct ScriptCommandLists
{
    FieldCommandList read{kMemDynamicArray};
    FieldCommandList write{kMemDynamicArray};
    FieldCommandList jsonRead{kMemDynamicArray};
    FieldCommandList jsonWrite{kMemDynamicArray};
    FieldCommandList typeTree{kMemDynamicArray};
    FieldCommandList checkedRead{kMemDynamicArray};
    FieldCommandList remap{kMemDynamicArray};
    // The depth limit is logged once for all of them.
    bool depthReported = false;
};
// The lists of the cache's class, built on the first request and held by the cache; concurrent
// first requests race and the first installed lists win.
const ScriptCommandLists& GetScriptCommandLists(UserScriptCache& cache);

// Runs the commands from view.cursor.next to view.cursor.end over view.target.
void RunCommandRange(InstanceView& view);

// The entry points run the list of the object's class held by its script cache; without a
// cache of that class (null), a list built for the call.
// The JSON ones: the object's fields into the transfer's current node, or from it.
void WriteScriptObjectToJson(sr::Object& object, JsonWriteTransfer& transfer, UserScriptCache* cache);
void ReadScriptObjectFromJson(sr::Object& object, JsonReadTransfer& transfer, UserScriptCache* cache);
// The binary entry points: the object's fields appended to the stream, or read from it. The
// swapped read builds its list for the call.
void TransferScriptFields(WriteTransfer& transfer, sr::Object& object, UserScriptCache* cache);
void TransferScriptFields(ReadTransfer& transfer, sr::Object& object, UserScriptCache* cache);
void TransferScriptFields(SwappedReadTransfer& transfer, sr::Object& object, UserScriptCache* cache);
// The nodes of the object's fields under the transfer's open node; those held in the object
// itself get their offsets in it, with bit 31 set.
void TransferScriptFields(TypeTreeTransfer& transfer, sr::Object& object, UserScriptCache* cache);
// Fields found by name in the stored tree; the others keep their values.
void TransferScriptFields(CheckedReadTransfer& transfer, sr::Object& object, UserScriptCache* cache);
// Every reference through the transfer's functor; a reference whose object is gone reads as null.
void TransferScriptFields(RemapTransfer& transfer, sr::Object& object, UserScriptCache* cache);
void TransferScriptFields(JsonWriteTransfer& transfer, sr::Object& object, UserScriptCache* cache);
void TransferScriptFields(JsonReadTransfer& transfer, sr::Object& object, UserScriptCache* cache);

// The stored fields of a script object whose class is not bound yet. A behaviour read from a
// file keeps them until it wakes on the main thread, where its script's class is resolved and
// its script object made; they are read into that object with the transfer kind they came from.
class StoredScriptFields
{
public:
    // The rest of the object's bytes from the transfer's position (which then stands at the
    // object's end), or null when nothing is left.
    static std::unique_ptr<StoredScriptFields> Keep(ReadTransfer& transfer);
    static std::unique_ptr<StoredScriptFields> Keep(SwappedReadTransfer& transfer);
    // The object's bytes and its stored tree: the fields are found by name when they are read.
    static std::unique_ptr<StoredScriptFields> Keep(CheckedReadTransfer& transfer);
    ~StoredScriptFields();

    void ReadInto(sr::Object& object, UserScriptCache* cache) const;

private:
    enum class Kind
    {
        kPlain,
        kSwapped,
        kChecked,
    };
    StoredScriptFields(Kind kind, uint32_t flags, MemoryLabel label);
    template <class TransferT>
    static std::unique_ptr<StoredScriptFields> KeepRest(TransferT& transfer, Kind kind);
    template <class TransferT>
    void ReadWith(TransferT& transfer, sr::Object& object, UserScriptCache* cache) const;

    Kind m_Kind;
    uint32_t m_Flags;
    MemoryLabel m_Label;
    dynamic_array<uint8_t> m_Bytes = dynamic_array<uint8_t>(kMemSerialization);
    std::unique_ptr<TypeTree> m_Tree;
    // File references resolve as in the file the bytes came from; none without a file.
    std::unique_ptr<LocalIdentifierMapper> m_Mapper;
};

// The script twin of the engine object of that identifier when it is of the expected class (or
// derives from it); null otherwise.
sr::Object* InstanceIDToScriptingObject(int32_t instanceID, const sr::ClassInfo* expected);
