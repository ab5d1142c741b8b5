/*
 * Moves the serialized fields of a script object through the engine's transfers: binary reads and
 * writes, byte-swapped and checked reads, JSON, type trees and reference remaps. CommandWalker
 * goes through a script class for one transfer type and appends FieldCommands to a flat list,
 * where the commands of a nested object follow its own and are counted by childCount.
 * RunCommandRange then plays such a list against an InstanceView, which carries the target memory,
 * the cursor and the untyped transfer. GetScriptCommandLists shares the built lists through the
 * script's cache, while StoredScriptFields keeps raw bytes so the same lists can read them later.
 */
#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/IMGUI/GUIStyleTransfer.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Scripting/UserScriptCache.h"
#include "Runtime/Serialize/Json/JsonReadTransfer.h"
#include "Runtime/Serialize/Json/JsonValue.h"
#include "Runtime/Serialize/Json/JsonWriteTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace
{
// The root class is walked at depth 0 and each nested class one deeper; class, array and list
// fields are dropped once the depth is above 7. For two classes that hold each other, like ChainA
// and ChainB, the field is accepted at depths 0 to 7, so the list describes the root and eight
// nested objects, and the eighth has no next.
constexpr int kMaxSerializationDepth = 7;
// Every script field's node carries kScriptFieldMetaFlag; booleans and characters add theirs.
constexpr uint32_t kScriptFieldMetaFlag = 0x800;
// Added to the field flag for single values and for arrays alike, so a boolean field carries 0x900
// and a character field 0x2000800.
constexpr uint32_t kBooleanMetaFlag = 0x100;
constexpr uint32_t kCharMetaFlag = 0x2000000;
// The fields of a list: its item array, then its count.
constexpr size_t kListItemsOffset = 16;
// ReadSlot and StoreSlot reach into the list object by these raw offsets, so both must follow the
// layout of the runtime's list class. The array pointer fills bytes 16 to 23 and the count starts
// right behind it.
constexpr size_t kListSizeOffset = 24;

// The classes of the engine script API the walk compares with, those of the callback registry
// when a list is built (none of them is required: a missing one simply never matches).
struct ScriptClasses
{
    const sr::ClassInfo* vector2;
    const sr::ClassInfo* vector3;
    const sr::ClassInfo* vector4;
    const sr::ClassInfo* rect;
    const sr::ClassInfo* quaternion;
    const sr::ClassInfo* matrix4x4;
    const sr::ClassInfo* bounds;
    const sr::ClassInfo* color;
    const sr::ClassInfo* color32;
    const sr::ClassInfo* layerMask;
    const sr::ClassInfo* animationCurve;
    const sr::ClassInfo* gradient;
    const sr::ClassInfo* rectOffset;
    const sr::ClassInfo* guiStyle;
    const sr::ClassInfo* engineObject;
    const sr::ClassInfo* userBehaviour;
    const sr::ClassInfo* scriptableObject;
    const sr::ClassInfo* serializeField;
    const sr::ClassInfo* serializePrivateVariables;
    const sr::ClassInfo* callbackReceiver;
    const sr::MethodInfo* onBeforeSerialize;
    const sr::MethodInfo* onAfterDeserialize;

    static ScriptClasses Find()
    {
        const ManagedCallbackRegistry& registry = GetManagedCallbackRegistry();
        // The values are matched to the members by position alone. Nearly all of them have the
        // same pointer type, so a member added or moved in only one of the two places would still
        // compile and make the walk compare with the wrong class.
        return ScriptClasses{registry.vector2, registry.vector3, registry.vector4, registry.rect, registry.quaternion,
                             registry.matrix4x4, registry.bounds, registry.color, registry.color32, registry.layerMask,
                             registry.animationCurve, registry.gradient, registry.rectOffset, registry.guiStyle, registry.object,
                             registry.userBehaviour, registry.scriptableObject, registry.serializeField,
                             registry.serializePrivateVariables, registry.iSerializationCallbackReceiver,
                             registry.onBeforeSerialize, registry.onAfterDeserialize};
    }
};

// The type name a nested object is read under: its class's name, "Generic Type" when the class
// has none.
const char* NestedTypeName(const sr::ClassInfo& cls)
{
    return *cls.name ? cls.name : "Generic Type";
}

// A null on either side gives false. That is how a missing API class matches nothing, and why
// InstanceIDToScriptingObject returns null when no expected class is given.
bool Derives(const sr::ClassInfo* cls, const sr::ClassInfo* base)
{
    return cls && base && sr::IsSubclassOf(cls, base);
}

// Stand-ins for the two script kinds whose JSON values are engine values of another form.
struct ScriptStringField
{
};
struct ScriptReference
{
    // Zero stands for no object: InstanceIDToScriptingObject turns it into null.
    int32_t instanceID = 0;
    // One static string cannot name the referenced class. DescribeValue puts that name between the
    // brackets when it describes a field.
    static const char* GetTypeString() { return "PPtr<$>"; }
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
};

// A script object that owns an engine value through the pointer in its first field.
template <class T>
struct ScriptWrapper
{
};

// Maps the kind a command is made for to the type that travels through the transfer. Numbers,
// engine values and ScriptReference stand for themselves, a script string becomes a std::string,
// and a wrapper becomes the engine value it owns.
template <class T>
struct NativeElement
{
    using Type = T;
};
template <>
struct NativeElement<ScriptStringField>
{
    using Type = std::string;
};
template <class T>
struct NativeElement<ScriptWrapper<T>>
{
    using Type = T;
};
template <class T>
constexpr bool kIsScriptWrapper = false;
template <class T>
constexpr bool kIsScriptWrapper<ScriptWrapper<T>> = true;

// The view holds the transfer as an untyped pointer, so this cast is right only when the list was
// built for the same TransferT that it is run with. RunKind and the TransferScriptFields overloads
// keep the two paired.
template <class TransferT>
TransferT& TransferOf(InstanceView& view)
{
    return *static_cast<TransferT*>(view.transfer);
}

template <class TransferT>
constexpr bool kIsJsonTransfer =
    std::is_same_v<TransferT, JsonReadTransfer> || std::is_same_v<TransferT, JsonWriteTransfer>;

// A JSON reader may find no member for a field, which then keeps its value; a binary read
// always yields one.
template <class TransferT>
bool DidRead(TransferT& transfer)
{
    // A checked read looks fields up by name in the stored type, so it can miss one just as JSON
    // can. The answer is about the field transferred last, so callers ask before they transfer
    // another.
    if constexpr (kIsJsonTransfer<TransferT> || std::is_same_v<TransferT, CheckedReadTransfer>)
        return transfer.DidReadLastField();
    else
        return true;
}

template <class TransferT>
constexpr bool kIsTypeTree = std::is_same_v<TransferT, TypeTreeTransfer>;
template <class TransferT>
constexpr bool kIsRemap = std::is_same_v<TransferT, RemapTransfer>;
// The kinds that look nodes up by name and type name: booleans travel there as "UInt8".
template <class TransferT>
constexpr bool kNamesBooleansAsBytes = kIsTypeTree<TransferT> || std::is_same_v<TransferT, CheckedReadTransfer>;
// The kinds that store a reference back into its field: the reads, and a remap (also when it
// only visits, so a reference to a destroyed object becomes null).
template <class TransferT>
constexpr bool kStoresReferences = TransferT::kIsReading || kIsRemap<TransferT>;

// Values of one and two bytes, single or as a block of array elements, are followed by
// alignment to 4 bytes in the binary stream (booleans travel as bytes).
template <class T>
constexpr bool kAlignsAfter = std::is_arithmetic_v<T> && sizeof(T) < 4;

// A stored string ends at its first zero, in both directions: a script string holding U+0000
// is stored up to it, and stored bytes after a zero never reach the script.
std::string StoredText(const sr::Object* string)
{
    // A null string is stored like an empty one, so the data does not tell the two apart.
    if (!string)
        return {};
    std::string text = static_cast<const sr::String*>(string)->ToUtf8();
    // c_str() ends in a zero, so the measured length is at most the current size and this only
    // shortens. A text of the five characters "ab", zero, "cd" measures 2 and is stored as "ab".
    text.resize(std::strlen(text.c_str()));
    return text;
}

sr::Ref<sr::String> ScriptStringOfStored(const std::string& text)
{
    // Building the view from c_str() stops it at the first zero; the std::string itself would
    // bring the bytes behind that zero along.
    return sr::String::FromUtf8(std::string_view(text.c_str()));
}

sr::Object* LoadObject(const uint8_t* slot)
{
    // The slot is a plain byte address inside a script object or array, so the pointer is copied
    // out bytewise instead of being read through a cast.
    sr::Object* object;
    std::memcpy(&object, slot, sizeof(object));
    return object;
}

// The object a class-typed slot refers to, made with its parameterless constructor and stored
// when the slot is null (null when the class cannot be made).
sr::Object* GetOrCreateObject(uint8_t* slot, const sr::ClassInfo& cls)
{
    if (sr::Object* object = LoadObject(slot))
        return object;
    sr::Ref<sr::Object> made = sr::NewObject(cls);
    // The store comes before the local Ref goes out of scope, so from here on the slot is what
    // holds the object whose raw pointer is returned.
    sr::StoreRef(slot, made.Get());
    return made.Get();
}

// A style read into its record gets its script-side font and state views refreshed.
void StyleReadDone(sr::Object& style)
{
    const sr::MethodInfo* method = GetManagedCallbackRegistry().guiStyleAfterDeserialize;
    if (!method || !method->invoke)
        return;
    // An exception thrown by the script method comes back through this variable. It is logged and
    // dropped, so the read goes on with the next field and the style keeps the values it has just
    // received.
    sr::Object* exception = nullptr;
    method->invoke(method, &style, nullptr, &exception);
    if (exception)
        LogMessage(FormatString("%s in %s", sr::GetFullName(*exception->GetClass()).c_str(),
                                sr::DescribeMethod(*method).c_str()),
                   0, "", 0, kLogModeScriptException);
}

// The engine value a wrapper object owns; null for a null wrapper or one without its value.
template <class T>
T* WrappedValue(sr::Object* wrapper)
{
    if (!wrapper)
        return nullptr;
    // The owned pointer lies directly behind the object header. Nothing here checks that T fits
    // the wrapper's class: that rests on KindOf pairing each wrapper class with its engine type.
    // The wrapper keeps ownership of the value.
    T* value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(wrapper) + sizeof(sr::Object), sizeof(value));
    return value;
}

// The wrapper's value, or the value of a new wrapper when there is none.
template <class T>
T CopyWrapperToNative(sr::Object* wrapper)
{
    const T* value = WrappedValue<T>(wrapper);
    return value ? *value : T();
}

// Copies the value into the wrapper in the slot, making the wrapper first when the slot is null.
template <class T>
void CopyNativeToWrapper(const T& value, uint8_t* slot, const sr::ClassInfo& wrapperClass)
{
    // An existing wrapper is assigned through its pointer, so the script object and the engine
    // value both stay the same ones and other references to them see the new contents. If the
    // wrapper cannot be made or owns no value, the data is dropped.
    sr::Object* wrapper = GetOrCreateObject(slot, wrapperClass);
    if (T* wrapped = WrappedValue<T>(wrapper))
    {
        *wrapped = value;
        if constexpr (std::is_same_v<T, ::GUIStyle>)
            StyleReadDone(*wrapper);
    }
}

NestedTarget TargetOfSlot(uint8_t* slot, const sr::ClassInfo& cls)
{
    // A value type lies inside its owner, so the slot itself is the target; a class field holds a
    // pointer, so the target is the object behind it. The first member also tells CallbackCommand
    // whether there is an object to call a method on.
    if (cls.isValueType)
        return NestedTarget{false, slot, &cls};
    return NestedTarget{true, reinterpret_cast<uint8_t*>(GetOrCreateObject(slot, cls)), &cls};
}

// Runs the childCount commands from first against the target with a cursor of their own. The
// caller's cursor is not touched, so the caller has to step over these commands itself, also when
// the target is null and nothing runs here. The transfer is shared, so the children go on in the
// node the caller has opened.
void RunChildren(const FieldCommand& command, InstanceView& view, const NestedTarget& target, const FieldCommand* first)
{
    if (!target.data)
        return;
    InstanceView child{target, CommandCursor{first, first + command.childCount}, view.transfer, nullptr};
    RunCommandRange(child);
}

// --- Single fields --------------------------------------------------------------------------

// The kinds of value a script object holds in place, as the engine lays them out.
template <class T>
constexpr bool kIsInPlaceValue =
    !std::is_same_v<T, ScriptStringField> && !std::is_same_v<T, ScriptReference> && !kIsScriptWrapper<T>;
// The kinds of value that go straight through the transfer into the field.
template <class T, class TransferT>
constexpr bool kIsPlainFieldValue =
    !kIsTypeTree<TransferT> && !(std::is_same_v<T, bool> && kNamesBooleansAsBytes<TransferT>) && kIsInPlaceValue<T>;

// The nodes of one value of kind T; the shape never depends on the data, so none is looked at.
// A value held in place is described at its address (null for an array element), so the tree
// gives its byte offset in the script object.
template <class T>
void DescribeValue(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags, const sr::ClassInfo* cls,
                   uint8_t* address)
{
    if constexpr (std::is_same_v<T, ScriptStringField>)
    {
        transfer.BeginTransfer(name, CommonString::string, nullptr, metaFlags);
        int32_t size = 0;
        // A string is described as an array of characters. The single "data" node below stands for
        // every character, and the size node before it for their count.
        transfer.BeginArrayTransfer(CommonString::Array, CommonString::Array, size, 1);
        char character = 0;
        transfer.Transfer(character, "data");
        transfer.EndArrayTransfer();
        transfer.Align();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<T, ScriptReference>)
    {
        // Typed after the referenced class, so a reader can tell what the field held.
        const std::string typeName = std::string("PPtr<$") + (cls ? cls->name : "") + ">";
        // A field of class Texture is described as PPtr<$Texture>. Without a class the name comes
        // out as PPtr<$>, the same as GetTypeString returns.
        transfer.BeginTransfer(name, typeName.c_str(), nullptr, metaFlags);
        ScriptReference reference;
        reference.Transfer(transfer);
        transfer.EndTransfer();
    }
    else
    {
        using Stored = std::conditional_t<std::is_same_v<T, bool>, uint8_t, typename NativeElement<T>::Type>;
        Stored value{};
        Stored* described = &value;
        // Only a value that lies in the script object has an address worth describing. For a
        // wrapper the field holds a pointer, so a default engine value is described in its place.
        if constexpr (kIsInPlaceValue<T>)
            if (address)
                described = reinterpret_cast<Stored*>(address);
        transfer.Transfer(*described, name, metaFlags);
    }
}

template <class T, class TransferT>
void SingleFieldCommand(const FieldCommand& command, InstanceView& view)
{
    TransferT& transfer = TransferOf<TransferT>(view);
    uint8_t* address = view.target.FieldAddress(command.offset);
    if constexpr (kIsTypeTree<TransferT>)
    {
        DescribeValue<T>(transfer, command.fieldName, command.metaFlags, command.cls, address);
        if constexpr (kAlignsAfter<T>)
            transfer.Align();
    }
    else if constexpr (std::is_same_v<T, bool> && kNamesBooleansAsBytes<TransferT>)
    {
        // Starts out as the current value, so a field the stored data lacks is written back as it
        // was. The result is brought down to 0 or 1: a stored 5 becomes 1.
        uint8_t byte = *address;
        transfer.Transfer(byte, command.fieldName, command.metaFlags);
        *address = uint8_t(byte != 0);
        transfer.Align();
    }
    else if constexpr (std::is_same_v<T, ScriptStringField>)
    {
        if constexpr (TransferT::kIsReading)
        {
            std::string text;
            // The text goes through a local string, and the field is replaced only if the transfer
            // found it. Otherwise the script keeps the very string object it had.
            transfer.Transfer(text, command.fieldName, command.metaFlags);
            if (DidRead(transfer))
                sr::StoreRef(address, ScriptStringOfStored(text).Get());
        }
        else
        {
            std::string text = StoredText(LoadObject(address));
            transfer.Transfer(text, command.fieldName, command.metaFlags);
        }
    }
    else if constexpr (std::is_same_v<T, ScriptReference>)
    {
        ScriptReference reference;
        // A remap is not a read, so it starts from the identifier of the object now in the field,
        // lets the transfer change it, and looks the new one up below. Reads leave the identifier
        // at 0 until the transfer fills it.
        if constexpr (!TransferT::kIsReading)
            reference.instanceID = scripting::ScriptingObjectToInstanceID(LoadObject(address));
        transfer.Transfer(reference, command.fieldName, command.metaFlags);
        if constexpr (kStoresReferences<TransferT>)
            if (DidRead(transfer))
                sr::StoreRef(address, InstanceIDToScriptingObject(reference.instanceID, command.cls));
    }
    else if constexpr (kIsScriptWrapper<T>)
    {
        // Read into a fresh value, so members the JSON lacks get their start values.
        using Native = typename NativeElement<T>::Type;
        // A null wrapper is written as a default engine value. A read that finds the field then
        // makes a wrapper for it, so a null curve does not come back as null.
        Native value = TransferT::kIsReading ? Native() : CopyWrapperToNative<Native>(LoadObject(address));
        transfer.Transfer(value, command.fieldName, command.metaFlags);
        if constexpr (TransferT::kIsReading)
            if (DidRead(transfer))
                CopyNativeToWrapper(value, address, *command.cls);
    }
    else
    {
        // Fires when SingleChooser sends a plain value here. Its choice and the branches of this
        // function both rest on kIsPlainFieldValue and have to change together.
        static_assert(!kIsPlainFieldValue<T, TransferT>, "plain values have a command of their own");
    }
}

// Numbers and engine value types, straight through the transfer into the field. The whole
// transfer is inlined here, as it is into an engine class's body: this is most of what
// reading script objects costs.
template <class T, class TransferT>
[[gnu::flatten]] void PlainValueCommand(const FieldCommand& command, InstanceView& view)
{
    TransferT& transfer = TransferOf<TransferT>(view);
    transfer.Transfer(*reinterpret_cast<T*>(view.target.FieldAddress(command.offset)), command.fieldName,
                      command.metaFlags);
    // With a bool at offset 0 followed by an int32_t, the bool takes byte 0, the alignment skips
    // bytes 1 to 3, and the number starts at offset 4. Writer and readers must align after the
    // same kinds, or everything behind the value is read from the wrong place.
    if constexpr (kAlignsAfter<T>)
        transfer.Align();
}

// The target is fetched for writes and layout descriptions too, so a null class field is filled in
// the script object even then. A null Leaf is therefore stored as a Leaf with its default fields,
// and the object holds that Leaf afterwards.
template <class TransferT>
void NestedObjectCommand(const FieldCommand& command, InstanceView& view)
{
    // The target exists (a null class field gets a new object) before the member is looked at.
    const NestedTarget target = TargetOfSlot(view.target.FieldAddress(command.offset), *command.cls);
    const FieldCommand* first = view.cursor.next;
    // Steps over the children before any early return. If the cursor stayed, the loop in
    // RunCommandRange would go on with the children's commands and apply their offsets to the
    // outer object.
    view.cursor.next += command.childCount;
    TransferT& transfer = TransferOf<TransferT>(view);
    if constexpr (kIsTypeTree<TransferT>)
    {
        transfer.BeginTransfer(command.fieldName, command.cls->name, nullptr, command.metaFlags);
        RunChildren(command, view, target, first);
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferT, CheckedReadTransfer>)
    {
        // Matched by name alone; a class not stored keeps its fields.
        TypeConverter converter = nullptr;
        if (transfer.BeginTransfer(command.fieldName, command.cls->name, &converter, true) ==
            CheckedReadTransfer::kFieldAbsent)
            return;
        RunChildren(command, view, target, first);
        transfer.EndTransfer();
    }
    else if constexpr (!kIsJsonTransfer<TransferT>)
        RunChildren(command, view, target, first);
    else if constexpr (TransferT::kIsReading)
    {
        if (!transfer.BeginField(command.fieldName, command.metaFlags, NestedTypeName(*command.cls)))
            return;
        RunChildren(command, view, target, first);
        transfer.EndField();
    }
    else
    {
        if (!transfer.BeginField(command.metaFlags))
            return;
        RunChildren(command, view, target, first);
        // The writer names the member when it closes it, while a reader needs the name on opening,
        // to find the member at all.
        transfer.EndField(command.fieldName);
    }
}

template <class TransferT>
void CallbackCommand(const FieldCommand& command, InstanceView& view)
{
    // A value type has no object to call the method on, and a class field whose object could not
    // be made has a null target. Both are passed over silently.
    if (!view.target.isObject || !view.target.data)
        return;
    // A remap that only visits changes nothing, so nothing was deserialized.
    if constexpr (kIsRemap<TransferT>)
        if (command.runsAfterReading && !TransferOf<TransferT>(view).IsWriteBack())
            return;
    sr::Object* self = reinterpret_cast<sr::Object*>(view.target.data);
    // The method is looked up on the object's own class, which may derive from the class the list
    // was built for, so an override in the derived class is the one that runs.
    const sr::MethodInfo* method = sr::GetVirtualMethod(self->GetClass(), command.callback);
    if (!method || !method->invoke)
        return;
    sr::Object* exception = nullptr;
    method->invoke(method, self, nullptr, &exception);
    // An exception in a callback is logged and does not end the transfer. The commands behind this
    // one still run, so the position in the stream stays right for the fields that follow.
    if (exception)
        LogMessage(FormatString("%s in %s", sr::GetFullName(*exception->GetClass()).c_str(),
                                sr::DescribeMethod(*method).c_str()),
                   0, "", 0, kLogModeScriptException);
}

// --- Arrays ---------------------------------------------------------------------------------

uint8_t* FieldSlot(const FieldCommand& command, InstanceView& view)
{
    return view.target.FieldAddress(command.offset);
}

// Gives single arrays and lists one form: the item array and the number of elements in use. A
// length of -1 means there is no array, which ArrayWrapperCommand tells apart from an empty one
// with length 0.
ScriptArraySlot ReadSlot(const FieldCommand& command, InstanceView& view)
{
    const uint8_t* field = FieldSlot(command, view);
    ScriptArraySlot slot;
    if (command.isList)
    {
        const uint8_t* list = reinterpret_cast<const uint8_t*>(LoadObject(field));
        if (!list)
            return slot;
        // The length is taken from the list's own count and not from the array, because a list's
        // item array may have spare room behind the elements in use.
        slot.array = static_cast<sr::ArrayBase*>(LoadObject(list + kListItemsOffset));
        std::memcpy(&slot.length, list + kListSizeOffset, sizeof(slot.length));
    }
    else
    {
        slot.array = static_cast<sr::ArrayBase*>(LoadObject(field));
        if (slot.array.Get())
            slot.length = slot.array->Count();
    }
    // A list that exists but has no item array counts as null too, whatever its count says.
    if (!slot.array.Get())
        slot.length = -1;
    return slot;
}

void StoreSlot(const FieldCommand& command, InstanceView& view, const ScriptArraySlot& slot)
{
    uint8_t* field = FieldSlot(command, view);
    if (!command.isList)
    {
        sr::StoreRef(field, slot.array.Get());
        return;
    }
    // An existing list object is kept and only its contents are replaced, so other references to
    // the list see the new elements; a null list is made first.
    uint8_t* list = reinterpret_cast<uint8_t*>(GetOrCreateObject(field, *command.cls));
    if (!list)
        return;
    sr::StoreRef(list + kListItemsOffset, slot.array.Get());
    // Array and count are written together, because the count must not exceed the array it belongs
    // to.
    std::memcpy(list + kListSizeOffset, &slot.length, sizeof(slot.length));
}

template <class TransferT>
void ArrayWrapperCommand(const FieldCommand& command, InstanceView& view)
{
    ScriptArraySlot slot = ReadSlot(command, view);
    // Writers store a null array as an empty one. A reader gives a null list a new empty one
    // whether or not the data holds the field; a null plain array stays null when it does not.
    const bool emptyForNull = !TransferT::kIsReading || command.isList;
    // Besides setting what is stored for null, this gives the writing element commands a length of
    // 0 or more. They use it as a vector size and as a loop bound, where -1 would not do.
    if (emptyForNull && slot.length == -1)
        slot = ScriptArraySlot{sr::NewArray(*command.elementClass, 0), 0};
    InstanceView elements = view;
    elements.slot = &slot;
    command.elementCommand(command, elements);
    // NestedArrayCommand moves the cursor of the copied view past the element's commands. Without
    // copying it back, the caller would run those commands once more, against the object that
    // holds the array.
    view.cursor = elements.cursor;
    if constexpr (TransferT::kIsReading)
    {
        // The length is still -1 only for a plain array that was null and found no data. The field
        // then stays as it is.
        if (slot.length != -1)
            StoreSlot(command, view, slot);
    }
    else if constexpr (kIsRemap<TransferT>)
    {
        // When the remap writes back, a null array or list in the object becomes an empty one,
        // because the slot was filled above. A remap that only visits leaves the field null.
        if (TransferOf<TransferT>(view).IsWriteBack())
            StoreSlot(command, view, slot);
    }
}

// Distance between two elements: value types lie in the array with their full size, class elements
// as a pointer each.
size_t ElementSize(const sr::ClassInfo& elementClass)
{
    return elementClass.isValueType ? size_t(elementClass.elementSize) : sizeof(sr::Object*);
}

void ResizeSlot(ScriptArraySlot& slot, const sr::ClassInfo& elementClass, int32_t length)
{
    // With an equal length the array is kept along with its elements. Reading three elements into
    // an array of three goes into the objects already there, and fields the data lacks keep their
    // values. Any other length starts with a new array, and nothing is copied over. A null slot
    // has length -1, so a length of 0 still makes an array for it.
    if (slot.length == length)
        return;
    slot.array = sr::NewArray(elementClass, uintptr_t(length));
    slot.length = length;
}

template <class T>
void ScriptArrayToVector(std::vector<typename NativeElement<T>::Type>& values, ScriptArraySlot& slot,
                         const sr::ClassInfo& elementClass)
{
    // The length must not be -1, which would turn into a huge size here. ArrayWrapperCommand has
    // replaced a null array by an empty one for every transfer that gets here.
    values.resize(size_t(slot.length));
    const size_t elementSize = ElementSize(elementClass);
    for (size_t i = 0; i < values.size(); ++i)
    {
        uint8_t* element = static_cast<uint8_t*>(slot.array->ElementAddress(i, elementSize));
        if constexpr (std::is_same_v<T, ScriptStringField>)
        {
            values[i] = StoredText(LoadObject(element));
        }
        else if constexpr (std::is_same_v<T, ScriptReference>)
            values[i].instanceID = scripting::ScriptingObjectToInstanceID(LoadObject(element));
        else if constexpr (kIsScriptWrapper<T>)
        {
            // A null wrapper leaves the default value that resize put there, so it is stored like
            // a new one.
            if (sr::Object* wrapper = LoadObject(element))
                values[i] = CopyWrapperToNative<typename NativeElement<T>::Type>(wrapper);
        }
        else
            std::memcpy(&values[i], element, sizeof(T));
    }
}

template <class T>
void VectorToScriptArray(const std::vector<typename NativeElement<T>::Type>& values, ScriptArraySlot& slot,
                         const FieldCommand& command)
{
    // A remap returns as many values as it was given, so its array is kept and filled in place. A
    // read with another count gets a new array, whose null wrapper elements CopyNativeToWrapper
    // fills one by one.
    ResizeSlot(slot, *command.elementClass, int32_t(values.size()));
    const size_t elementSize = ElementSize(*command.elementClass);
    for (size_t i = 0; i < values.size(); ++i)
    {
        uint8_t* element = static_cast<uint8_t*>(slot.array->ElementAddress(i, elementSize));
        if constexpr (std::is_same_v<T, ScriptStringField>)
            sr::StoreRef(element, ScriptStringOfStored(values[i]).Get());
        else if constexpr (std::is_same_v<T, ScriptReference>)
            sr::StoreRef(element, InstanceIDToScriptingObject(values[i].instanceID, command.elementClass));
        else if constexpr (kIsScriptWrapper<T>)
            CopyNativeToWrapper(values[i], element, *command.elementClass);
        else if constexpr (std::is_same_v<T, uint8_t>)
        {
            // A script bool holds 0 or 1; any other byte would be an invalid value for its readers.
            const bool isBoolean = command.elementClass->kind == sr::TypeKind::Boolean;
            *element = isBoolean ? uint8_t(values[i] != 0) : values[i];
        }
        else
            std::memcpy(element, &values[i], sizeof(T));
    }
}

template <class T, class TransferT>
void ArrayElementsCommand(const FieldCommand& command, InstanceView& view)
{
    TransferT& transfer = TransferOf<TransferT>(view);
    // The elements pass through the transfer as an engine vector, so a script array is stored just
    // as a vector of the same element type would be. Script strings, references and wrappers are
    // converted on the way in and out.
    std::vector<typename NativeElement<T>::Type> values;
    if constexpr (kIsTypeTree<TransferT>)
    {
        transfer.BeginTransfer(command.fieldName, CommonString::vector, nullptr, command.metaFlags);
        int32_t size = 0;
        transfer.BeginArrayTransfer(CommonString::Array, CommonString::Array, size, 0);
        // One element describes them all. It gets no address, since the elements lie in an array
        // of their own and not at an offset in the script object.
        DescribeValue<T>(transfer, "data", 0, command.elementClass, nullptr);
        transfer.EndArrayTransfer();
        // Byte and boolean arrays mark their array node as well.
        if constexpr (std::is_same_v<T, uint8_t>)
            transfer.Align();
        transfer.EndTransfer();
        if constexpr (kAlignsAfter<T>)
            transfer.Align();
    }
    else if constexpr (TransferT::kIsReading)
    {
        transfer.Transfer(values, command.fieldName, command.metaFlags);
        // Aligns after the whole block and not after each element. Five bytes behind a four-byte
        // count end at offset 9, and the next field starts at 12.
        if constexpr (kAlignsAfter<T>)
            transfer.Align();
        // When the field was not found, the slot is left alone: an existing array keeps its
        // elements, and a null one stays null.
        if (DidRead(transfer))
            VectorToScriptArray<T>(values, *view.slot, command);
    }
    else
    {
        // The slot is only read for a plain write. For a remap the values go out, get their new
        // identifiers, and are stored over the old references further down.
        ScriptArrayToVector<T>(values, *view.slot, *command.elementClass);
        transfer.Transfer(values, command.fieldName, command.metaFlags);
        if constexpr (kAlignsAfter<T>)
            transfer.Align();
        // The remapped identifiers go back into the same array.
        if constexpr (kIsRemap<TransferT>)
            VectorToScriptArray<T>(values, *view.slot, command);
    }
}

NestedTarget ElementTarget(ScriptArraySlot& slot, const sr::ClassInfo& elementClass, int32_t index)
{
    // TargetOfSlot makes an object for a null class element and stores it in the array. This
    // happens when writing as well, so null elements are stored as objects with default fields.
    uint8_t* element = static_cast<uint8_t*>(slot.array->ElementAddress(uintptr_t(index), ElementSize(elementClass)));
    return TargetOfSlot(element, elementClass);
}

template <class TransferT>
void NestedArrayCommand(const FieldCommand& command, InstanceView& view)
{
    const FieldCommand* first = view.cursor.next;
    // Steps over the element's commands before the early returns below; ArrayWrapperCommand then
    // takes this position over. The commands from first are run again for each element.
    view.cursor.next += command.childCount;
    TransferT& transfer = TransferOf<TransferT>(view);
    ScriptArraySlot& slot = *view.slot;
    const sr::ClassInfo& elementClass = *command.elementClass;
    if constexpr (kIsTypeTree<TransferT>)
    {
        transfer.BeginTransfer(command.fieldName, elementClass.name, nullptr, command.metaFlags);
        int32_t size = 0;
        transfer.BeginArrayTransfer(CommonString::Array, CommonString::Array, size, 0);
        transfer.BeginTransfer("data", "Generic Type", nullptr, 0);
        // The element's shape does not depend on the data: it is described on a new element.
        ScriptArraySlot sample{sr::NewArray(elementClass, 1), 1};
        // The description uses an array of its own with one element, because the object's array
        // may be empty and offer nothing to describe.
        RunChildren(command, view, ElementTarget(sample, elementClass, 0), first);
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferT, CheckedReadTransfer>)
    {
        TypeConverter converter = nullptr;
        if (transfer.BeginTransfer(command.fieldName, elementClass.name, &converter, true) ==
            CheckedReadTransfer::kFieldAbsent)
            return;
        int32_t count = 0;
        // If the stored field cannot be opened as an array, the branch below leaves an empty array
        // instead of the elements the object had before.
        if (transfer.BeginArrayTransfer(CommonString::Array, CommonString::Array, count))
        {
            ResizeSlot(slot, elementClass, count);
            for (int32_t i = 0; i < count; ++i)
            {
                // The element is fetched before its data is looked at, so a class element whose
                // data is absent still holds an object and not null.
                const NestedTarget target = ElementTarget(slot, elementClass, i);
                if (transfer.BeginTransfer("data", elementClass.name, &converter, true) ==
                    CheckedReadTransfer::kFieldAbsent)
                    continue;
                RunChildren(command, view, target, first);
                transfer.EndTransfer();
            }
            transfer.EndArrayTransfer();
        }
        else
            ResizeSlot(slot, elementClass, 0);
        transfer.EndTransfer();
    }
    else if constexpr (!kIsJsonTransfer<TransferT>)
    {
        // The count, then each element's fields.
        int32_t count = slot.length;
        if constexpr (TransferT::kIsReading)
        {
            // When the transfer turns the count down, the command ends with the slot as it was, so
            // no array of that length is made.
            if (!transfer.TransferArrayCount(count))
                return;
            ResizeSlot(slot, elementClass, count);
        }
        else
            transfer.Transfer(count, "size");
        // The elements follow the count without any node of their own. Two elements of an int32_t
        // and a float each take 4 + 2 * 8 = 20 bytes.
        for (int32_t i = 0; i < count; ++i)
            RunChildren(command, view, ElementTarget(slot, elementClass, i), first);
    }
    else if constexpr (TransferT::kIsReading)
    {
        if (!transfer.BeginField(command.fieldName, command.metaFlags, "Array"))
            return;
        const int64_t count = transfer.GetArrayNodeSize();
        // A negative size leaves the array as it was, while a size of 0 replaces it with an empty
        // one.
        if (count >= 0)
        {
            ResizeSlot(slot, elementClass, int32_t(count));
            const JsonValue* arrayNode = transfer.GetCurrentNode();
            for (int32_t i = 0; i < int32_t(count); ++i)
            {
                const NestedTarget target = ElementTarget(slot, elementClass, i);
                // Makes the i-th element the current node, so the children look up their members
                // inside it. The array's own node is remembered above, because every selection
                // starts from it.
                transfer.SelectArrayElement(arrayNode, uint32_t(i), NestedTypeName(elementClass));
                RunChildren(command, view, target, first);
            }
            // Goes back from the last element to the array's node, so that EndField closes the
            // field that BeginField opened.
            transfer.SetCurrentNode(arrayNode);
        }
        transfer.EndField();
    }
    else
    {
        if (!transfer.BeginField(command.metaFlags))
            return;
        // Done before the elements, so that an array without any is still written as an array.
        transfer.GetCurrentNode().SetArray();
        for (int32_t i = 0; i < slot.length; ++i)
        {
            const NestedTarget target = ElementTarget(slot, elementClass, i);
            if (!transfer.BeginField(0))
                continue;
            RunChildren(command, view, target, first);
            transfer.EndField("data");
        }
        transfer.EndField(command.fieldName);
    }
}

// --- Choosing commands ----------------------------------------------------------------------

// The value kinds that have commands of their own, single or as array elements.
enum class ValueKind
{
    // Means that the type has no command of its own. AddField and AddArray then try it as a nested
    // class.
    None,
    Bool,
    Char,
    SInt8,
    UInt8,
    SInt16,
    UInt16,
    SInt32,
    UInt32,
    SInt64,
    UInt64,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Rect,
    Quaternion,
    Matrix4x4,
    Bounds,
    Color,
    Color32,
    LayerMask,
    AnimationCurve,
    Gradient,
    RectOffset,
    GUIStyle,
    Reference,
};

// Turns a kind known only while the list is built into the function compiled for that type, so
// running a command needs no further switch. The result is null when the transfer has no form for
// the kind, and the field is then left out.
template <class Chooser>
FieldCommandFunction ForValueKind(ValueKind kind)
{
    switch (kind)
    {
    case ValueKind::None: return nullptr;
    case ValueKind::Bool: return Chooser::template Get<bool>();
    // A character travels as its 16-bit code unit, just like a UInt16. It is a kind of its own
    // only because its field also carries kCharMetaFlag.
    case ValueKind::Char: return Chooser::template Get<uint16_t>();
    case ValueKind::SInt8: return Chooser::template Get<int8_t>();
    case ValueKind::UInt8: return Chooser::template Get<uint8_t>();
    case ValueKind::SInt16: return Chooser::template Get<int16_t>();
    case ValueKind::UInt16: return Chooser::template Get<uint16_t>();
    case ValueKind::SInt32: return Chooser::template Get<int32_t>();
    case ValueKind::UInt32: return Chooser::template Get<uint32_t>();
    case ValueKind::SInt64: return Chooser::template Get<int64_t>();
    case ValueKind::UInt64: return Chooser::template Get<uint64_t>();
    case ValueKind::Float: return Chooser::template Get<float>();
    case ValueKind::Double: return Chooser::template Get<double>();
    case ValueKind::String: return Chooser::template Get<ScriptStringField>();
    case ValueKind::Vector2: return Chooser::template Get<Vector2f>();
    case ValueKind::Vector3: return Chooser::template Get<Vector3f>();
    case ValueKind::Vector4: return Chooser::template Get<Vector4f>();
    case ValueKind::Rect: return Chooser::template Get<Rectf>();
    case ValueKind::Quaternion: return Chooser::template Get<Quaternionf>();
    case ValueKind::Matrix4x4: return Chooser::template Get<Matrix4x4f>();
    case ValueKind::Bounds: return Chooser::template Get<AABB>();
    case ValueKind::Color: return Chooser::template Get<ColorRGBAf>();
    case ValueKind::Color32: return Chooser::template Get<ColorRGBA32>();
    case ValueKind::LayerMask: return Chooser::template Get<BitField>();
    case ValueKind::AnimationCurve: return Chooser::template Get<ScriptWrapper<::AnimationCurve>>();
    case ValueKind::Gradient: return Chooser::template Get<ScriptWrapper<::Gradient>>();
    case ValueKind::RectOffset: return Chooser::template Get<ScriptWrapper<::RectOffset>>();
    case ValueKind::GUIStyle: return Chooser::template Get<ScriptWrapper<::GUIStyle>>();
    case ValueKind::Reference: return Chooser::template Get<ScriptReference>();
    }
    return nullptr;
}

// Rect offsets have a JSON shape only so far, and styles only the binary and type-tree forms; the
// other kinds leave such fields out, the writer and the readers alike. A remap visits references
// only.
template <class T>
constexpr bool kHasBinaryForm = !std::is_same_v<typename NativeElement<T>::Type, ::RectOffset>;
template <class T>
constexpr bool kHasJsonForm = !std::is_same_v<typename NativeElement<T>::Type, ::GUIStyle>;
// Plain binary data carries no field names, so its writer and readers have to leave out the same
// fields. If one of them skipped a field the other kept, all later fields would be read from the
// wrong position.
template <class T, class TransferT>
constexpr bool kHasCommand = kIsRemap<TransferT>         ? std::is_same_v<T, ScriptReference>
                             : kIsJsonTransfer<TransferT> ? kHasJsonForm<T>
                                                          : kHasBinaryForm<T>;

template <class TransferT>
struct SingleChooser
{
    template <class T>
    static FieldCommandFunction Get()
    {
        // Tested first, so that no command is compiled for a type the transfer has no form for.
        if constexpr (!kHasCommand<T, TransferT>)
            return nullptr;
        else if constexpr (kIsPlainFieldValue<T, TransferT>)
            return &PlainValueCommand<T, TransferT>;
        else
            return &SingleFieldCommand<T, TransferT>;
    }
};
template <class TransferT>
struct ArrayChooser
{
    template <class T>
    static FieldCommandFunction Get()
    {
        // Booleans travel as bytes in arrays.
        if constexpr (!kHasCommand<T, TransferT>)
            return nullptr;
        else if constexpr (std::is_same_v<T, bool>)
            return &ArrayElementsCommand<uint8_t, TransferT>;
        else
            return &ArrayElementsCommand<T, TransferT>;
    }
};

// For a class Item in the namespace Game this gives "Game::Item", and just "Item" when the
// namespace is null or empty.
std::string QualifiedName(const sr::ClassInfo& cls)
{
    return cls.ns && *cls.ns ? std::string(cls.ns) + "::" + cls.name : std::string(cls.name);
}

// The constructor does the whole walk, so the Build functions need no more than a temporary. Which
// fields are accepted, and in what order, does not depend on TransferT; only the callbacks and the
// kinds without a form do. That keeps the lists for writing and reading in step.
template <class TransferT>
class CommandWalker
{
public:
    CommandWalker(const sr::ClassInfo& root, FieldCommandList& list, bool& depthReported)
        : m_Classes(ScriptClasses::Find()), m_List(list), m_DepthReported(depthReported)
    {
        // The root is walked without asking IsSerializable, which is applied to nested classes and
        // array elements only.
        WalkClass(root, 0);
    }

private:
    static constexpr bool kReading = TransferT::kIsReading;

    // A remap runs both hooks (the second only when it writes back); describing a layout
    // runs none.
    void WalkClass(const sr::ClassInfo& cls, int depth)
    {
        if constexpr (!kReading || kIsRemap<TransferT>)
            AddCallback(cls, m_Classes.onBeforeSerialize, false);
        // The callbacks enclose all fields, those of base and nested classes included. When
        // writing, the outer object is called before its nested ones; when reading, after them, so
        // it can rely on its nested objects being complete.
        WalkFields(cls, cls, depth);
        if constexpr (kReading || kIsRemap<TransferT>)
            AddCallback(cls, m_Classes.onAfterDeserialize, true);
    }

    // The base class's fields come first; the engine's script base classes have none to walk.
    void WalkFields(const sr::ClassInfo& walked, const sr::ClassInfo& cls, int depth)
    {
        const sr::ClassInfo* parent = cls.parent;
        // The classes are compared by address, and a missing one is null and matches no parent.
        // While this goes up the chain, walked stays the class the walk began with; it is used
        // only to name that class in the depth message.
        if (parent && parent != &sr::Object::Class() && parent != m_Classes.userBehaviour &&
            parent != m_Classes.scriptableObject && parent != m_Classes.engineObject)
            WalkFields(walked, *parent, depth);
        // The fields are added in the order the class lists them. That order is the layout of the
        // plain binary data, so changing it changes what old data means.
        for (const sr::FieldInfo* field : cls.fields)
            if (Accept(walked, cls, *field, depth))
                AddField(*field, depth);
    }

    void AddCallback(const sr::ClassInfo& cls, const sr::MethodInfo* method, bool runsAfterReading)
    {
        // This is decided from the declared class. An object of a derived class gets no callback
        // if only the derived class implements the interface.
        if (kIsTypeTree<TransferT> || !method || !Derives(&cls, m_Classes.callbackReceiver) ||
            !sr::GetVirtualMethod(&cls, method))
            return;
        // The command names no field and has no children, so it does its work on the view's own
        // target.
        FieldCommand command;
        command.function = &CallbackCommand<TransferT>;
        command.callback = method;
        command.runsAfterReading = runsAfterReading;
        m_List.push_back(command);
    }

    bool Accept(const sr::ClassInfo& walked, const sr::ClassInfo& cls, const sr::FieldInfo& field, int depth)
    {
        if (field.flags & (sr::kFieldStatic | sr::kFieldInitOnly | sr::kFieldNotSerialized))
            return false;
        if (std::strchr(field.name, '.'))
            return false;
        // A field that is not public needs either the SerializePrivateVariables attribute on the
        // class that declares it or SerializeField on the field itself. An attribute class the
        // registry lacks counts as not present.
        const bool isPublic = (field.flags & sr::kFieldAccessMask) == sr::kFieldPublic;
        if (!isPublic && !(m_Classes.serializePrivateVariables &&
                           sr::ClassHasAttribute(&cls, m_Classes.serializePrivateVariables)) &&
            !(m_Classes.serializeField && sr::HasAttribute(field.attrs, m_Classes.serializeField)))
            return false;
        const sr::TypeRef& type = field.type;
        // A type without class information is treated as a reference, so the depth limit holds for
        // it as well.
        const bool isReferenceType = !type.cls || !type.cls->isValueType;
        const bool isClassOrArray = type.kind == sr::TypeKind::Class || type.kind == sr::TypeKind::GenericInst ||
                                    type.kind == sr::TypeKind::SzArray || type.kind == sr::TypeKind::Object;
        if (isClassOrArray && isReferenceType)
        {
            // Delegates point to code and to live objects, so they are left out even when public.
            if (Derives(type.cls, &sr::MulticastDelegate::Class()))
                return false;
            // A field of its own declaring class would nest without end. Engine objects may have
            // one, since they are stored as references and not walked. An array or list of the own
            // class has another type and passes here; the depth limit ends it.
            if (type.cls == &cls && !Derives(type.cls, m_Classes.engineObject))
                return false;
            // Only classes, arrays and lists are cut off here. Numbers, strings and value types at
            // this depth are still accepted, so the deepest object keeps its simple fields.
            if (depth > kMaxSerializationDepth)
            {
                // The flag belongs to the caller and is shared by all lists built for one script,
                // so a cycle is reported once and not for each list and each branch of the walk.
                if (!m_DepthReported)
                {
                    m_DepthReported = true;
                    LogMessage(FormatString("Serialization depth limit exceeded at '%s'. There may be an object "
                                            "composition cycle in one or more of your serialized classes.",
                                            QualifiedName(walked).c_str()),
                               0, "", 0, kLogModeError);
                }
                return false;
            }
        }
        return true;
    }

    static bool IsListClass(const sr::ClassInfo* cls)
    {
        // Accepts the list class itself with its one type argument. A class derived from it has
        // another generic definition and does not count as a list.
        return cls && cls->genericDef == &sr::GetListDefinitionClass() && cls->genericArgs.size() == 1;
    }

    bool IsSerializable(const sr::ClassInfo* cls) const
    {
        // Nested objects are made and walked field by field, so abstract classes and open generics
        // are out. Closed generics and classes of the core library are refused as well; lists do
        // not come this way, since AddField sends them to AddArray first.
        return cls && (cls->typeFlags & sr::kTypeSerializable) && !(cls->typeFlags & sr::kTypeAbstract) &&
               !cls->isGenericDef && !cls->isInflated && cls->image != &sr::GetCoreImage();
    }

    // The command kind of a value of this type, or None; logs enumerations it cannot transfer.
    ValueKind KindOf(sr::TypeKind kind, const sr::ClassInfo* cls, const sr::FieldInfo& field)
    {
        // Basic types are settled by their type kind alone. Only what is left is compared with the
        // engine's classes, then tried as an enumeration, and last as an engine object.
        switch (kind)
        {
        case sr::TypeKind::Boolean: return ValueKind::Bool;
        case sr::TypeKind::Char: return ValueKind::Char;
        case sr::TypeKind::I1: return ValueKind::SInt8;
        case sr::TypeKind::U1: return ValueKind::UInt8;
        case sr::TypeKind::I2: return ValueKind::SInt16;
        case sr::TypeKind::U2: return ValueKind::UInt16;
        case sr::TypeKind::I4: return ValueKind::SInt32;
        case sr::TypeKind::U4: return ValueKind::UInt32;
        case sr::TypeKind::I8: return ValueKind::SInt64;
        case sr::TypeKind::U8: return ValueKind::UInt64;
        case sr::TypeKind::R4: return ValueKind::Float;
        case sr::TypeKind::R8: return ValueKind::Double;
        case sr::TypeKind::String: return ValueKind::String;
        default: break;
        }
        if (!cls)
            return ValueKind::None;
        const std::pair<const sr::ClassInfo*, ValueKind> engineValues[] = {
            {m_Classes.vector3, ValueKind::Vector3},     {m_Classes.vector2, ValueKind::Vector2},
            {m_Classes.vector4, ValueKind::Vector4},     {m_Classes.rect, ValueKind::Rect},
            {m_Classes.quaternion, ValueKind::Quaternion}, {m_Classes.matrix4x4, ValueKind::Matrix4x4},
            {m_Classes.bounds, ValueKind::Bounds},       {m_Classes.color, ValueKind::Color},
            {m_Classes.color32, ValueKind::Color32},     {m_Classes.layerMask, ValueKind::LayerMask},
            {m_Classes.animationCurve, ValueKind::AnimationCurve}, {m_Classes.gradient, ValueKind::Gradient},
            {m_Classes.rectOffset, ValueKind::RectOffset}, {m_Classes.guiStyle, ValueKind::GUIStyle}};
        // Only the exact class matches. These types are caught before IsSerializable is asked, so
        // they go through as engine values and their script fields are not walked.
        for (const auto& [engineClass, valueKind] : engineValues)
            if (engineClass && cls == engineClass)
                return valueKind;
        if (cls->isEnum)
        {
            // An enumeration is stored as its underlying number, and only int32_t and uint8_t are
            // supported. A Suit of Spades is stored as the int32_t 4 and a Small of B as the byte
            // 200, while Narrow, based on int16_t, gets an error message and None.
            const sr::TypeKind underlying = cls->enumBase ? cls->enumBase->kind : sr::TypeKind::Void;
            if (underlying == sr::TypeKind::I4)
                return ValueKind::SInt32;
            if (underlying == sr::TypeKind::U1)
                return ValueKind::UInt8;
            LogMessage(scripting::FormatUnsupportedEnumTypeMessage(&field), 0, "", 0, kLogModeError);
            return ValueKind::None;
        }
        // Engine objects are stored as an identifier and their fields are not walked, so objects
        // that refer to each other cause no endless nesting.
        if (!cls->isValueType && Derives(cls, m_Classes.engineObject))
            return ValueKind::Reference;
        return ValueKind::None;
    }

    FieldCommand MakeCommand(const sr::FieldInfo& field) const
    {
        FieldCommand command;
        command.field = &field;
        command.fieldName = field.name;
        command.cls = field.type.cls;
        command.kind = field.type.kind;
        command.offset = field.offset;
        command.metaFlags = kScriptFieldMetaFlag;
        return command;
    }

    // Walks the class of a nested object into the list after the command at index. A remap keeps
    // only the nested objects that hold something it visits.
    void AddChildren(size_t index, const sr::ClassInfo& cls, int depth)
    {
        WalkClass(cls, depth + 1);
        // The parent is reached by its index, because the list may have moved in memory while it
        // grew. The count covers deeper descendants too, so adding it to a cursor skips the whole
        // subtree. With the parent at index 2 and a list grown to 7 commands, it is 7 - 2 - 1 = 4.
        m_List[index].childCount = uint32_t(m_List.size() - index - 1);
        // Without children the parent is the last command, so pop_back removes exactly that one. A
        // callback command counts as a child, so a nested object with callbacks but no references
        // stays in the list.
        if (kIsRemap<TransferT> && m_List[index].childCount == 0)
            m_List.pop_back();
    }

    void AddField(const sr::FieldInfo& field, int depth)
    {
        const sr::TypeRef& type = field.type;
        // Arrays and lists are sorted out first, as the wrapper command has to fetch and store the
        // array around its elements.
        if (type.kind == sr::TypeKind::SzArray || IsListClass(type.cls))
        {
            AddArray(field, depth);
            return;
        }
        FieldCommand command = MakeCommand(field);
        const ValueKind kind = KindOf(type.kind, type.cls, field);
        if (kind != ValueKind::None)
        {
            command.function = ForValueKind<SingleChooser<TransferT>>(kind);
            if (kind == ValueKind::Bool)
                command.metaFlags |= kBooleanMetaFlag;
            if (kind == ValueKind::Char)
                command.metaFlags |= kCharMetaFlag;
            // A kind this transfer has no form for leaves no command and no message. The return
            // below also keeps such a field from being tried as a nested class.
            if (command.function)
                m_List.push_back(command);
            return;
        }
        // Fields of other types, such as classes not marked serializable, get no command and are
        // left out silently.
        if ((type.kind == sr::TypeKind::ValueType || type.kind == sr::TypeKind::Class) && IsSerializable(type.cls))
        {
            command.function = &NestedObjectCommand<TransferT>;
            // Taken before the command is added, so it is the command's own position and the
            // children come right behind it.
            const size_t index = m_List.size();
            m_List.push_back(command);
            AddChildren(index, *type.cls, depth);
        }
    }

    void AddArray(const sr::FieldInfo& field, int depth)
    {
        FieldCommand command = MakeCommand(field);
        command.isList = field.type.kind != sr::TypeKind::SzArray;
        const sr::ClassInfo* element = command.isList ? field.type.cls->genericArgs[0] : field.type.cls->element;
        if (!element)
            return;
        command.function = &ArrayWrapperCommand<TransferT>;
        command.elementClass = element;
        const ValueKind kind = KindOf(element->kind, element, field);
        if (kind != ValueKind::None)
        {
            command.elementCommand = ForValueKind<ArrayChooser<TransferT>>(kind);
            if (kind == ValueKind::Bool)
                command.metaFlags |= kBooleanMetaFlag;
            if (kind == ValueKind::Char)
                command.metaFlags |= kCharMetaFlag;
            if (command.elementCommand)
                m_List.push_back(command);
            return;
        }
        if (!IsSerializable(element))
            return;
        command.elementCommand = &NestedArrayCommand<TransferT>;
        const size_t index = m_List.size();
        m_List.push_back(command);
        // The element class is walked once, however many elements there are. NestedArrayCommand
        // runs the resulting commands again for each element.
        AddChildren(index, *element, depth);
    }

    ScriptClasses m_Classes;
    FieldCommandList& m_List;
    bool& m_DepthReported;
};

} // namespace

void BuildJsonReadCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported)
{
    CommandWalker<JsonReadTransfer>(cls, list, depthReported);
}

void BuildJsonWriteCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported)
{
    CommandWalker<JsonWriteTransfer>(cls, list, depthReported);
}

void BuildReadCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported)
{
    CommandWalker<ReadTransfer>(cls, list, depthReported);
}

void BuildSwappedReadCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported)
{
    CommandWalker<SwappedReadTransfer>(cls, list, depthReported);
}

void BuildWriteCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported)
{
    CommandWalker<WriteTransfer>(cls, list, depthReported);
}

void BuildTypeTreeCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported)
{
    CommandWalker<TypeTreeTransfer>(cls, list, depthReported);
}

void BuildCheckedReadCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported)
{
    CommandWalker<CheckedReadTransfer>(cls, list, depthReported);
}

void BuildRemapCommands(const sr::ClassInfo& cls, FieldCommandList& list, bool& depthReported)
{
    CommandWalker<RemapTransfer>(cls, list, depthReported);
}

const ScriptCommandLists& GetScriptCommandLists(UserScriptCache& cache)
{
    // The acquire pairs with the release of the exchange below, so a thread that sees the pointer
    // also sees the finished lists behind it.
    if (const ScriptCommandLists* lists = cache.commandLists.load(std::memory_order_acquire))
        return *lists;
    // Built outside any lock: building walks other classes and may log.
    const sr::ClassInfo& cls = *cache.scriptClass;
    auto built = std::make_unique<ScriptCommandLists>();
    // All seven builds share one depthReported, so a composition cycle is logged once for the
    // script.
    BuildReadCommands(cls, built->read, built->depthReported);
    BuildWriteCommands(cls, built->write, built->depthReported);
    BuildJsonReadCommands(cls, built->jsonRead, built->depthReported);
    BuildJsonWriteCommands(cls, built->jsonWrite, built->depthReported);
    BuildTypeTreeCommands(cls, built->typeTree, built->depthReported);
    BuildCheckedReadCommands(cls, built->checkedRead, built->depthReported);
    BuildRemapCommands(cls, built->remap, built->depthReported);
    ScriptCommandLists* installed = nullptr;
    // Two threads may build at the same time, and the first to exchange wins. On failure the
    // exchange puts the winner's pointer into installed, and this thread's lists are freed with
    // built. The lists are released from built only after a success, so they have one owner at any
    // time.
    if (cache.commandLists.compare_exchange_strong(installed, built.get(), std::memory_order_acq_rel))
        return *built.release();
    return *installed;
}

void RunCommandRange(InstanceView& view)
{
    while (view.cursor.next != view.cursor.end)
    {
        // The cursor is moved on before the command runs, so a command with children finds it at
        // the first of them and can step over the rest.
        const FieldCommand& command = *view.cursor.next++;
        command.function(command, view);
    }
}

namespace
{
template <class TransferT>
void RunList(sr::Object& object, const FieldCommandList& list, TransferT& transfer)
{
    // The root is always an object, so its own callbacks run, and its class is taken from the
    // object itself.
    InstanceView view{NestedTarget{true, reinterpret_cast<uint8_t*>(&object), object.GetClass()},
                      CommandCursor{list.begin(), list.end()}, &transfer, nullptr};
    RunCommandRange(view);
}

// The cached list of the kind when the cache is of the object's class; else one built for the call.
template <class TransferT>
void RunKind(TransferT& transfer, sr::Object& object, UserScriptCache* cache,
             FieldCommandList ScriptCommandLists::*kind,
             void (*build)(const sr::ClassInfo&, FieldCommandList&, bool&))
{
    // The commands hold field offsets of one class, so a cached list is used only for an object of
    // exactly that class. An object of any other class, or one without a cache, has its list built
    // anew on each call and dropped afterwards.
    if (cache && cache->scriptClass == object.GetClass())
    {
        RunList(object, GetScriptCommandLists(*cache).*kind, transfer);
        return;
    }
    FieldCommandList list(kMemTempAlloc);
    bool depthReported = false;
    build(*object.GetClass(), list, depthReported);
    RunList(object, list, transfer);
}
} // namespace

void WriteScriptObjectToJson(sr::Object& object, JsonWriteTransfer& transfer, UserScriptCache* cache)
{
    RunKind(transfer, object, cache, &ScriptCommandLists::jsonWrite, &BuildJsonWriteCommands);
}

void ReadScriptObjectFromJson(sr::Object& object, JsonReadTransfer& transfer, UserScriptCache* cache)
{
    RunKind(transfer, object, cache, &ScriptCommandLists::jsonRead, &BuildJsonReadCommands);
}

void TransferScriptFields(WriteTransfer& transfer, sr::Object& object, UserScriptCache* cache)
{
    RunKind(transfer, object, cache, &ScriptCommandLists::write, &BuildWriteCommands);
}

void TransferScriptFields(ReadTransfer& transfer, sr::Object& object, UserScriptCache* cache)
{
    RunKind(transfer, object, cache, &ScriptCommandLists::read, &BuildReadCommands);
}

void TransferScriptFields(TypeTreeTransfer& transfer, sr::Object& object, UserScriptCache* cache)
{
    // The fields held in the script object get their offsets in it (bit 31 set), beside the
    // engine object's own.
    transfer.SetSecondaryRange(&object, size_t(std::max(object.GetClass()->instanceSize, 0)));
    RunKind(transfer, object, cache, &ScriptCommandLists::typeTree, &BuildTypeTreeCommands);
}

void TransferScriptFields(CheckedReadTransfer& transfer, sr::Object& object, UserScriptCache* cache)
{
    // Old names of the script's fields are registered under its class's name.
    transfer.SetCurrentTypeName(object.GetClass()->name);
    RunKind(transfer, object, cache, &ScriptCommandLists::checkedRead, &BuildCheckedReadCommands);
}

void TransferScriptFields(RemapTransfer& transfer, sr::Object& object, UserScriptCache* cache)
{
    RunKind(transfer, object, cache, &ScriptCommandLists::remap, &BuildRemapCommands);
}

void TransferScriptFields(JsonWriteTransfer& transfer, sr::Object& object, UserScriptCache* cache)
{
    WriteScriptObjectToJson(object, transfer, cache);
}

void TransferScriptFields(JsonReadTransfer& transfer, sr::Object& object, UserScriptCache* cache)
{
    ReadScriptObjectFromJson(object, transfer, cache);
}

void TransferScriptFields(SwappedReadTransfer& transfer, sr::Object& object, UserScriptCache*)
{
    // Data of the other byte order is rare; its list is not kept.
    FieldCommandList list(kMemTempAlloc);
    bool depthReported = false;
    BuildSwappedReadCommands(*object.GetClass(), list, depthReported);
    RunList(object, list, transfer);
}

namespace
{
// The persistent manager's references stay valid after the read; another mapper's do not, and
// kept fields read their references unmapped.
std::unique_ptr<LocalIdentifierMapper> KeepMapper(const TransferBase& transfer)
{
    PersistentManager* manager = GetPersistentManager();
    if (!manager || transfer.GetLocalIdentifierMapper() != static_cast<LocalIdentifierMapper*>(manager))
        return nullptr;
    // Taken while the transfer is still at work and held by the kept fields, so the later read can
    // still map references the way this one would have.
    return manager->MapperForActiveFile();
}

// The root a kept checked read finds the script's fields under.
struct StoredScriptRoot
{
    static constexpr const char* kClassName = "UserBehaviour";
    sr::Object& object;
    UserScriptCache* cache;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The kept tree describes the whole stored object, so the script's fields are found by
        // name beneath the same root as in the first read.
        TransferScriptFields(transfer, object, cache);
    }
};
} // namespace

StoredScriptFields::StoredScriptFields(Kind kind, uint32_t flags, MemoryLabel label)
    : m_Kind(kind), m_Flags(flags & ~uint32_t(kTransferLoadingThread)), m_Label(label)
{
}

StoredScriptFields::~StoredScriptFields() = default;

// Takes everything from the current position to the end of the data, so the engine's own fields
// must have been read by then, with only the script's left. Null means that nothing was left or
// that the memory could not be had.
template <class TransferT>
std::unique_ptr<StoredScriptFields> StoredScriptFields::KeepRest(TransferT& transfer, Kind kind)
{
    CachedReader& reader = transfer.GetCachedReader();
    const uint64_t position = reader.GetPosition();
    const uint64_t end = reader.GetMaximumPosition();
    if (position >= end)
        return nullptr;
    std::unique_ptr<StoredScriptFields> kept(new StoredScriptFields(kind, transfer.GetFlags(), transfer.GetMemoryLabel()));
    // The memory is requested before anything is read, so on failure the reader has not moved.
    if (!kept->m_Bytes.resize_uninitialized(size_t(end - position)))
        return nullptr;
    reader.ReadBytes(kept->m_Bytes.data(), kept->m_Bytes.size());
    kept->m_Mapper = KeepMapper(transfer);
    return kept;
}

std::unique_ptr<StoredScriptFields> StoredScriptFields::Keep(ReadTransfer& transfer)
{
    return KeepRest(transfer, Kind::kPlain);
}

std::unique_ptr<StoredScriptFields> StoredScriptFields::Keep(SwappedReadTransfer& transfer)
{
    return KeepRest(transfer, Kind::kSwapped);
}

std::unique_ptr<StoredScriptFields> StoredScriptFields::Keep(CheckedReadTransfer& transfer)
{
    const TypeTreeCursor root = transfer.GetCurrentStoredType();
    CachedReader& reader = transfer.GetCachedReader();
    const uint64_t start = reader.GetMinimumPosition();
    const uint64_t end = reader.GetMaximumPosition();
    // Only the root of a stored tree can be kept, because ReadWith starts again at the root with
    // offset 0.
    if (root.IsNull() || root.GetIndex() != 0 || start >= end)
        return nullptr;
    std::unique_ptr<StoredScriptFields> kept(
        new StoredScriptFields(Kind::kChecked, transfer.GetFlags(), transfer.GetMemoryLabel()));
    if (!kept->m_Bytes.resize_uninitialized(size_t(end - start)))
        return nullptr;
    // Unlike KeepRest, this takes the whole object from its start and not just the rest, since the
    // stored type describes the bytes from the object's beginning. Engine fields read before this
    // call are therefore among the kept bytes too.
    reader.ReadAt(kept->m_Bytes.data(), kept->m_Bytes.size(), start);
    const TypeTree& stored = *root.GetTree();
    kept->m_Tree = std::make_unique<TypeTree>(kMemTypeTree);
    kept->m_Tree->AssignStored(stored.GetNodes().data(), stored.GetNodes().size(), stored.GetStringBuffer().data(),
                               stored.GetStringBuffer().size());
    kept->m_Mapper = KeepMapper(transfer);
    return kept;
}

template <class TransferT>
void StoredScriptFields::ReadWith(TransferT& transfer, sr::Object& object, UserScriptCache* cache) const
{
    MemoryCacheReader provider(m_Bytes);
    // A null mapper is passed on as it is. It has to be set before the fields are read, as
    // references are resolved during the read.
    transfer.SetLocalIdentifierMapper(m_Mapper.get());
    transfer.GetCachedReader().InitRead(provider, 0, m_Bytes.size());
    if constexpr (std::is_same_v<TransferT, CheckedReadTransfer>)
    {
        // Root and offset 0 belong together, because Keep copied the bytes from the object's first
        // one on.
        transfer.SetStoredType(m_Tree->Root(), 0);
        StoredScriptRoot root{object, cache};
        transfer.TransferRoot(root);
    }
    else
        TransferScriptFields(transfer, object, cache);
    // Ends the read while the provider still exists; the provider is local to this function and
    // the cached reader has been reading from it.
    transfer.GetCachedReader().End();
}

void StoredScriptFields::ReadInto(sr::Object& object, UserScriptCache* cache) const
{
    // The transfer must be of the kind that kept the bytes: the kind records their byte order and
    // whether a stored type tree goes with them. The kept bytes are not changed, so they can be
    // read into more than one object.
    switch (m_Kind)
    {
    case Kind::kPlain:
    {
        ReadTransfer transfer(m_Flags, m_Label);
        ReadWith(transfer, object, cache);
        break;
    }
    case Kind::kSwapped:
    {
        SwappedReadTransfer transfer(m_Flags, m_Label);
        ReadWith(transfer, object, cache);
        break;
    }
    case Kind::kChecked:
    {
        CheckedReadTransfer transfer(m_Flags, m_Label);
        ReadWith(transfer, object, cache);
        break;
    }
    }
}

namespace
{
// A behaviour read from a file binds its script when it wakes, in the file's order: a reference
// read before that (from an object stored earlier) binds the recorded script now. The fields the
// behaviour kept are still read into that object when it wakes.
sr::Object* InstanceOfRecordedScript(::UserBehaviour& behaviour)
{
    // Binding happens only on the main thread and only when the script and its class can be found.
    // In other cases the behaviour may still have no instance, and the reference to it becomes
    // null.
    if (!behaviour.GetInstance() && CurrentThreadIsMainThread())
        if (UserScript* script = behaviour.GetScript().Dereference())
            if (const sr::ClassInfo* scriptClass = script->ResolveClass())
                behaviour.SetClass(scriptClass);
    return behaviour.GetInstance();
}
} // namespace

sr::Object* InstanceIDToScriptingObject(int32_t instanceID, const sr::ClassInfo* expected)
{
    if (instanceID == 0)
        return nullptr;
    ::Object* engineObject = DereferenceInstanceID(instanceID);
    if (!engineObject)
        return nullptr;
    // Behaviours are handled first, because their instance may still have to be bound; other
    // engine objects get a script twin instead.
    if (auto* behaviour = dynamic_cast<::UserBehaviour*>(engineObject))
    {
        sr::Object* instance = InstanceOfRecordedScript(*behaviour);
        // An object of the wrong class is turned into null, so a typed field does not receive an
        // object its script code could not use. This can happen when the field's type was changed
        // after the data was written.
        return instance && Derives(instance->GetClass(), expected) ? instance : nullptr;
    }
    sr::Object* twin = reinterpret_cast<sr::Object*>(engineObject->GetScriptingObject());
    // An engine object no script has touched yet gets its twin now, once scripts are loaded.
    if (!twin && FindAssemblyManager())
        twin = ToScriptObject(engineObject);
    // Without a twin, for instance while no assembly manager exists yet, the reference reads as
    // null.
    return twin && Derives(twin->GetClass(), expected) ? twin : nullptr;
}
