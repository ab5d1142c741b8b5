// The engine's layer over the script runtime: the results callers rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "Testing/LogCapture.h"

namespace RuntimeInterfaceTypes {

using namespace sr;

constexpr const char* kInterfaceTestImage = "RuntimeInterfaceTests.dll";

class Marker : public Attribute
{
    KV_CLASS(Marker, Attribute)
};

// The twin of an engine object.
using EngineObject = KolviEngine::Object;

class Behaviour : public EngineObject
{
    KV_CLASS(Behaviour, EngineObject)
public:
    float speed = 1;
    Ref<List<Ref<EngineObject>>> targets;
    int32_t hidden = 0;
    bool Check(int32_t value) { return value > 0; }
    void Throws() { Throw<ArgumentException>("bad"); }
};

struct Triple
{
    KV_VALUE_TYPE(Triple)
    float x = 0, y = 0, z = 0;
};

enum class Blend : int64_t
{
    Add = 1,
};
KV_ENUM_DECL(Blend);

// A wrapper of a native record (an animation state): the record's address in its first field.
class NativeState : public Object
{
    KV_CLASS(NativeState, Object)
public:
    IntPtr m_Record{};
    Blend blend = Blend::Add;
    int32_t constructed = 0;
    void Construct() { ++constructed; }
};

class RefusingState : public NativeState
{
    KV_CLASS(RefusingState, NativeState)
public:
    void Construct() { Throw<sr::InvalidOperationException>("refused"); }
};

KV_REFLECT(Marker, "Tests", "Marker", kInterfaceTestImage) {}
KV_REFLECT(Behaviour, "Tests", "Behaviour", kInterfaceTestImage)
{
    KV_F(speed);
    KV_F(targets);
    KV_F(hidden).Private().Attr<Marker>();
    KV_M(Check).Attr<Marker>();
    KV_M(Throws);
}
KV_STRUCT(Triple, "Tests", "Triple", kInterfaceTestImage)
{
    KV_F(x);
    KV_F(y);
    KV_F(z);
}
KV_ENUM(Blend, "Tests", "Blend", kInterfaceTestImage)
{
    e.Member("Add", Blend::Add);
}
KV_REFLECT(NativeState, "Tests", "NativeState", kInterfaceTestImage)
{
    KV_F(m_Record).Private();
    KV_F(blend);
    KV_CTOR(Construct);
}
KV_REFLECT(RefusingState, "Tests", "RefusingState", kInterfaceTestImage)
{
    KV_CTOR(Construct);
}

} // namespace RuntimeInterfaceTypes

namespace {

using namespace scripting;
using namespace RuntimeInterfaceTypes;

class ScriptingRuntimeInterface : public ::testing::Test
{
protected:
    void SetUp() override { sr::RegisterAllClasses(); }
    sr::PoolScope pool;
};

TEST_F(ScriptingRuntimeInterface, TwinsCarryIdentifierAndNativeAddress)
{
    ScriptingObjectPtr twin = NewScriptingObject(&EngineObject::Class());
    ASSERT_NE(twin, nullptr);
    int engineObject = 0;
    SetScriptingObjectInstanceID(twin, -42);
    SetScriptingObjectNativePointer(twin, &engineObject);
    EXPECT_EQ(ScriptingObjectToInstanceID(twin), -42);
    EXPECT_EQ(ScriptingObjectToObject(twin), &engineObject);
    EXPECT_EQ(static_cast<EngineObject*>(twin)->m_InstanceID, -42);
    // the layout the engine relies on: the identifier and the address right after the header
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(twin) + 16), -42);
    EXPECT_EQ(*reinterpret_cast<void**>(reinterpret_cast<char*>(twin) + 24), &engineObject);
    EXPECT_EQ(ScriptingObjectToInstanceID(nullptr), 0);
    EXPECT_EQ(ScriptingObjectToObject(nullptr), nullptr);
    EXPECT_EQ(GetObjectClass(twin), &EngineObject::Class());
}

TEST_F(ScriptingRuntimeInterface, BoxesAndStrings)
{
    Triple v{1, 2, 3};
    ScriptingObjectPtr box = BoxValue(&Triple::Class(), &v);
    EXPECT_EQ(static_cast<Triple*>(scripting::UnboxValue(box))->z, 3);
    EXPECT_EQ(scripting::UnboxValue(box), reinterpret_cast<char*>(box) + 16);
    EXPECT_EQ(ScriptingStringToEngineString(NewScriptingString("h\xc3\xa9")), "h\xc3\xa9");
    EXPECT_EQ(ScriptingStringToEngineString(NewScriptingStringLength("abcdef", 3)), "abc");
    EXPECT_EQ(ScriptingStringToEngineString(nullptr), "");
    EXPECT_EQ(ScriptingStringToEngineString(NewScriptingString("")), "");
}

TEST_F(ScriptingRuntimeInterface, ArraysOfValuesAndReferences)
{
    ScriptingArrayPtr values = NewScriptingArray(&Triple::Class(), 0, 3);
    EXPECT_EQ(GetScriptingArrayLength(values), 3u);
    EXPECT_EQ(ScriptingArrayElementAddress(values, 2, 12), reinterpret_cast<char*>(values) + 32 + 24);
    EXPECT_EQ(GetArrayElementSize(scripting::GetArrayClass(&Triple::Class(), 1)), 12);
    EXPECT_EQ(GetClassArrayElementSize(&Triple::Class()), 12);
    EXPECT_EQ(GetClassArrayElementSize(&EngineObject::Class()), 8);
    EXPECT_EQ(GetScriptingArraySize(nullptr), 0u);
    ScriptingArrayPtr empty = NewScriptingArray(&EngineObject::Class(), 8, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetScriptingArraySize(empty), 0u);

    ScriptingArrayPtr objects = NewScriptingArray(&EngineObject::Class(), 8, 2);
    ScriptingObjectPtr twin = NewScriptingObject(&EngineObject::Class());
    SetScriptingArrayElement(objects, 1, twin);
    EXPECT_EQ(GetScriptingArrayElement(objects, 1), twin);
    EXPECT_EQ(sr::GetReferenceCount(twin), 2); // the pool's and the array's
    EXPECT_EQ(GetScriptingArrayElement(objects, 0), nullptr);
}

TEST_F(ScriptingRuntimeInterface, ClassQueries)
{
    ScriptingClassPtr behaviour = FindScriptingClass(kInterfaceTestImage, "Tests", "Behaviour");
    ASSERT_EQ(behaviour, &Behaviour::Class());
    EXPECT_EQ(FindClassInImage(GetClassImage(behaviour), "Tests", "Behaviour"), behaviour);
    EXPECT_EQ(FindClassInImage(GetCoreLibraryImage(), "Tests", "Behaviour"), nullptr);
    EXPECT_STREQ(GetClassAssemblyName(behaviour), "RuntimeInterfaceTests");
    EXPECT_STREQ(GetClassName(behaviour), "Behaviour");
    EXPECT_STREQ(GetClassNamespace(behaviour), "Tests");
    EXPECT_EQ(GetParentClass(behaviour), &EngineObject::Class());
    EXPECT_EQ(GetDeclaringClass(behaviour), nullptr);
    EXPECT_TRUE(scripting::IsSubclassOf(behaviour, &EngineObject::Class()));
    EXPECT_TRUE(scripting::ClassHasParent(behaviour, &sr::Object::Class()));
    EXPECT_FALSE(IsAbstractClass(behaviour));
    EXPECT_FALSE(IsInterfaceClass(behaviour));
    EXPECT_FALSE(IsValueTypeClass(behaviour));
    EXPECT_TRUE(IsValueTypeClass(&Triple::Class()));
    EXPECT_TRUE(ClassHasReferences(behaviour));
    EXPECT_FALSE(ClassHasReferences(&EngineObject::Class()));
    EXPECT_FALSE(scripting::ClassHasAttribute(behaviour, &Marker::Class()));
    EXPECT_EQ(GetClassInstanceSize(&EngineObject::Class()), 32);
    EXPECT_EQ(GetClassInstanceSize(&Triple::Class()), 28);
    EXPECT_EQ(GetTypeKind(GetClassType(behaviour)), 18);
    EXPECT_EQ(GetEnumBaseType(behaviour), nullptr);
    ScriptingObjectPtr type = GetClassTypeObject(behaviour);
    EXPECT_EQ(GetClassTypeObject(behaviour), type);
    EXPECT_EQ(ClassFromSystemType(type), behaviour);
    EXPECT_EQ(ClassFromSystemType(nullptr), nullptr);
    EXPECT_EQ(GetClassTypeObject(nullptr), nullptr);
}

TEST_F(ScriptingRuntimeInterface, MembersFieldsAndTypes)
{
    ScriptingClassPtr behaviour = &Behaviour::Class();
    std::vector<ScriptingFieldPtr> fields;
    CollectClassFields(behaviour, fields);
    ASSERT_EQ(fields.size(), 3u); // declared fields only, base classes not visited
    EXPECT_EQ(GetFieldOffset(fields[0]), 32);
    EXPECT_TRUE(IsPublicField(GetFieldFlags(fields[0])));
    EXPECT_FALSE(IsPublicField(GetFieldFlags(fields[2])));
    EXPECT_TRUE(FieldHasAttribute(fields[2], &Marker::Class()));
    EXPECT_EQ(FindFieldByName(behaviour, "missing"), nullptr);
    EXPECT_EQ(GetTypeName(GetFieldType(fields[0])), "System.Single");

    ScriptingTypePtr listType = GetFieldType(FindFieldByName(behaviour, "targets"));
    ScriptingClassPtr listClass = ClassFromType(listType);
    EXPECT_TRUE(scripting::IsGenericListClass(listClass));
    EXPECT_TRUE(IsInflatedClass(listClass));
    EXPECT_FALSE(scripting::IsGenericListClass(behaviour));
    ScriptingFieldPtr items = GetGenericListItemsField(listClass);
    EXPECT_STREQ(items->name, "_items");
    EXPECT_EQ(GetTypeKind(GetFieldType(items)), 29);
    EXPECT_EQ(ClassOrElementClassFromType(GetFieldType(items)), &EngineObject::Class());
    EXPECT_EQ(GetGenericListItemsField(behaviour), nullptr);

    std::vector<ScriptingMethodPtr> methods;
    CollectClassMethods(behaviour, methods);
    ASSERT_EQ(methods.size(), 2u);
    ScriptingMethodPtr check = scripting::FindMethod(behaviour, "Check", 1, 0);
    EXPECT_STREQ(GetMethodName(check), "Check");
    EXPECT_EQ(GetMethodParameterCount(check), 1);
    EXPECT_EQ(GetTypeKind(GetMethodParameterType(check, 0)), 8);
    EXPECT_EQ(GetTypeKind(GetMethodReturnType(check)), 2);
    EXPECT_EQ(GetMethodClass(check), behaviour);
    EXPECT_TRUE(IsInstanceMethod(check));
    EXPECT_TRUE(MethodHasAttribute(check, &Marker::Class()));
}

TEST_F(ScriptingRuntimeInterface, InvocationHandlesAndCollection)
{
    ScriptingObjectPtr behaviour = NewScriptingObject(&Behaviour::Class());
    int32_t value = 3;
    void* args[] = {&value};
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeScriptMethod(scripting::FindMethod(&Behaviour::Class(), "Check", 1, 0), behaviour, args, &exception);
    EXPECT_TRUE(*static_cast<bool*>(scripting::UnboxValue(result)));
    EXPECT_EQ(InvokeScriptMethod(scripting::FindMethod(&Behaviour::Class(), "Throws", 0, 0), behaviour, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(GetObjectClass(exception), &sr::ArgumentException::Class());
    EXPECT_EQ(scripting::GetVirtualMethod(behaviour, scripting::FindMethod(&Behaviour::Class(), "Check", 1, 0))->owner, &Behaviour::Class());

    uint32_t handle = scripting::NewGCHandle(behaviour);
    EXPECT_EQ(scripting::GetGCHandleTarget(handle), behaviour);
    scripting::FreeGCHandle(handle);
    scripting::FreeGCHandle(handle);
    EXPECT_EQ(scripting::GetGCHandleTarget(handle), nullptr);
    CollectScriptingGarbage();
    EXPECT_NE(scripting::GetScriptingDomain(), nullptr);
}

TEST_F(ScriptingRuntimeInterface, NativeWrappersAreMadeOnceAndRemadeWhenTheirHandleIsDead)
{
    struct AnimationStateRecord
    {
        uint32_t handle = sr::kInvalidGCHandle;
        int32_t other = 0;
    } record;
    EXPECT_EQ(GetOrCreateNativeWrapper(nullptr, &NativeState::Class()), nullptr);
    ScriptingObjectPtr wrapper = GetOrCreateNativeWrapper(&record.handle, &NativeState::Class());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetObjectClass(wrapper), &NativeState::Class());
    EXPECT_EQ(reinterpret_cast<void*>(static_cast<NativeState*>(wrapper)->m_Record), &record);
    EXPECT_EQ(GetOrCreateNativeWrapper(&record.handle, &NativeState::Class()), wrapper);
    EXPECT_EQ(static_cast<NativeState*>(wrapper)->constructed, 0); // made without a constructor

    uint32_t old = record.handle;
    scripting::FreeGCHandle(old); // the wrapper's handle is gone: a new wrapper and a new handle
    ScriptingObjectPtr remade = GetOrCreateNativeWrapper(&record.handle, &NativeState::Class());
    EXPECT_NE(record.handle, old);
    EXPECT_EQ(scripting::GetGCHandleTarget(record.handle), remade);
    scripting::FreeGCHandle(record.handle);
}



TEST_F(ScriptingRuntimeInterface, ConstructorsRunWhenAskedInEachForm)
{
    ScriptingObjectPtr state = NewScriptingObject(&NativeState::Class());
    scripting::RunObjectConstructor(state);
    EXPECT_EQ(static_cast<NativeState*>(state)->constructed, 1);

    ScriptingObjectPtr refusing = NewScriptingObject(&RefusingState::Class());
    EXPECT_THROW(scripting::RunObjectConstructor(refusing), sr::ManagedException);
    ScriptingObjectPtr exception = nullptr;
    scripting::RunObjectConstructorChecked(refusing, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(GetObjectClass(exception), &sr::InvalidOperationException::Class());

    LogCapture log;
    RunDefaultConstructorLogged(nullptr);
    RunDefaultConstructorLogged(state);
    EXPECT_TRUE(log.GetMessages().empty());
    EXPECT_EQ(static_cast<NativeState*>(state)->constructed, 2);
    RunDefaultConstructorLogged(refusing);
    ASSERT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(log.GetMessages()[0].type, kLogTypeException);
}

TEST_F(ScriptingRuntimeInterface, FieldsNameTheirClassAndMethodHandlesWrapRuntimePointers)
{
    ScriptingFieldPtr blend = FindFieldByName(&RefusingState::Class(), "blend");
    ASSERT_NE(blend, nullptr);
    EXPECT_STREQ(GetFieldName(blend), "blend");
    EXPECT_EQ(GetFieldParent(blend), &NativeState::Class()); // the declaring class, not the one asked
    EXPECT_EQ(FormatUnsupportedEnumTypeMessage(blend),
              "Unsupported enum type 'Tests.Blend' used for field 'blend' in class 'NativeState'");

    const sr::MethodInfo* fromRuntime = sr::FindMethod(&NativeState::Class(), sr::kConstructorName, 0, 0);
    ScriptingMethodPtr handle = MethodHandleFromPointer(fromRuntime);
    EXPECT_EQ(handle, fromRuntime);
    EXPECT_STREQ(GetMethodName(handle), ".ctor");
    EXPECT_EQ(GetMethodClass(handle), &NativeState::Class());
}

int32_t Seven()
{
    return 7;
}

TEST_F(ScriptingRuntimeInterface, InternalCallsRegisteredUntypedResolveByTheirCutName)
{
    scripting::RegisterInternalCall("KolviEngine.RuntimeInterfaceTests::Seven", reinterpret_cast<void*>(&Seven));
    sr::ICallSlot<int32_t()> slot{"KolviEngine.RuntimeInterfaceTests::Seven()"};
    EXPECT_EQ(slot(), 7);
}

} // namespace

namespace {

using namespace scripting;

// The common class table's lookups in the core library, in the order the script manager makes
// them, then its methods and the array of System.Single.
TEST_F(ScriptingRuntimeInterface, TheCommonScriptingClassesAreAllInTheCoreLibrary)
{
    const char* const classes[][2] = {
        {"System.Collections", "IEnumerator"}, {"System", "Object"},   {"System", "String"},
        {"System", "Int32"},                   {"System", "Single"},   {"System", "Double"},
        {"System", "Byte"},                    {"System", "Char"},     {"System", "IntPtr"},
        {"System", "UInt16"},                  {"System", "UInt32"},   {"System", "Int16"},
        {"System", "Int64"},                   {"System", "Boolean"},  {"System", "MulticastDelegate"},
        {"System.Collections", "Hashtable"},   {"System.Collections", "ArrayList"},
        {"System.Collections", "IList"},       {"System.Collections", "IDictionary"},
        {"System", "DateTime"},                {"System", "Enum"},     {"System", "IDisposable"},
    };
    for (const auto& name : classes)
        EXPECT_NE(FindClassInImage(GetCoreLibraryImage(), name[0], name[1]), nullptr) << name[0] << "." << name[1];
    ScriptingClassPtr enumerator = FindClassInImage(GetCoreLibraryImage(), "System.Collections", "IEnumerator");
    EXPECT_NE(FindMethod(enumerator, "MoveNext", -1, 0), nullptr);
    EXPECT_NE(FindMethod(enumerator, "get_Current", -1, 0), nullptr);
    EXPECT_NE(FindMethod(FindClassInImage(GetCoreLibraryImage(), "System", "IDisposable"), "Dispose", -1, 0), nullptr);
    ScriptingClassPtr singles = GetArrayClass(FindClassInImage(GetCoreLibraryImage(), "System", "Single"), 1);
    EXPECT_EQ(GetArrayElementSize(singles), 4);
}

} // namespace
