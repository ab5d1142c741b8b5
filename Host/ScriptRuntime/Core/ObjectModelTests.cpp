// Layout facts of the object model and the basics of counted references.
#include <gtest/gtest.h>

#include <cstring>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace {

using namespace sr;

// Checks the object model against literal byte offsets and reference counts. The structs and
// classes declared here are registered through the reflection macros, which derive sizes and field
// offsets from the C++ types; the tests then compare that metadata, and raw addresses inside live
// objects, with the expected numbers. Later tests follow counts through copies, stores and the
// release pool, and check null and equality rules that a class defines for itself. A change to the
// header, array, string or box layout must show up here.
constexpr const char* kTestImage = "ObjectModelTests.dll";

// Its size is no multiple of 8, so a stride rounded up for alignment would be caught: element 1
// starts at 32 + 12 = 44.
struct Size12
{
    KV_VALUE_TYPE(Size12)
    float x, y, z;
};
struct Size16
{
    KV_VALUE_TYPE(Size16)
    float x, y, z, w;
};
struct Size24
{
    KV_VALUE_TYPE(Size24)
    double a, b, c;
};
struct Size64
{
    KV_VALUE_TYPE(Size64)
    float m[16];
};
struct Pair
{
    KV_VALUE_TYPE(Pair)
    int32_t first;
    float second;
};

// The empty bodies register no fields; the element size comes from sizeof of the struct, which is
// all the array test needs.
KV_STRUCT(Size12, "Tests", "Size12", kTestImage) {}
KV_STRUCT(Size16, "Tests", "Size16", kTestImage) {}
KV_STRUCT(Size24, "Tests", "Size24", kTestImage) {}
KV_STRUCT(Size64, "Tests", "Size64", kTestImage) {}
KV_STRUCT(Pair, "Tests", "Pair", kTestImage)
{
    // The builder adds the 16-byte header to a value type's member offsets, so this field is
    // recorded at 16 and the next at 20.
    b.Field(&Pair::first, "first");
    b.Field(&Pair::second, "second");
}

// An engine object's twin: instance identifier and native address right after the header.
class TwinObject : public Object
{
    KV_CLASS(TwinObject, Object)
public:
    int32_t m_InstanceID = 0;
    // Needs 8-byte alignment, so 4 bytes of padding follow the identifier: 16 + 4 + 4 = 24.
    IntPtr m_CachedPtr{};
};
static_assert(sizeof(TwinObject) == 32);

KV_REFLECT(TwinObject, "Tests", "TwinObject", kTestImage)
{
    KV_F(m_InstanceID).Private();
    KV_F(m_CachedPtr).Private();
}

class Holder : public Object
{
    KV_CLASS(Holder, Object)
public:
    // Takes 8 bytes after the header, which puts the reference behind it at 16 + 8 = 24.
    Pair pair{};
    Ref<Object> other;
};

KV_REFLECT(Holder, "Tests", "Holder", kTestImage)
{
    KV_F(pair);
    // Registration also records the offset as a reference for the tracer. A Ref member left out
    // would fail the coverage check when the class is first instantiated.
    KV_F(other);
}

struct ArrayCase
{
    // A getter instead of a reference, so the table names classes without building them; the call
    // in the loop does that.
    const ClassInfo& (*element)();
    // Bytes per element in the array. For a script class this is the size of a reference, 8, not
    // of the object.
    size_t size;
};

TEST(ObjectModel, ArrayElementsStartAt32ForEveryElementSize)
{
    const ArrayCase cases[] = {
        {&ClassOf<uint8_t>, 1}, {&ClassOf<int16_t>, 2}, {&ClassOf<int32_t>, 4}, {&ClassOf<double>, 8},
        {&ClassOf<Size12>, 12}, {&ClassOf<Size16>, 16}, {&ClassOf<Size24>, 24}, {&ClassOf<Size64>, 64},
        {&ClassOf<Object>, 8},
    };
    for (const ArrayCase& c : cases)
    {
        SCOPED_TRACE(c.size);
        Ref<ArrayBase> array = NewArray(c.element(), 5);
        auto* base = reinterpret_cast<char*>(array.Get());
        EXPECT_EQ(array->GetClass()->elementSize, int32_t(c.size));
        EXPECT_EQ(array->Length(), 5u);
        // The length is read as a pointer-sized integer at offset 24, directly before the
        // elements.
        EXPECT_EQ(*reinterpret_cast<uintptr_t*>(base + 24), 5u);
        for (uintptr_t i = 0; i < 5; ++i)
            EXPECT_EQ(array->ElementAddress(i, c.size), base + 32 + i * c.size);
        EXPECT_EQ(array->GetClass()->kind, TypeKind::SzArray);
        EXPECT_EQ(array->GetClass()->element, &c.element());
        EXPECT_EQ(&GetArrayClass(c.element()), array->GetClass()); // one array class per element class
    }
}

TEST(ObjectModel, ArraysAreZeroFilledAndAZeroLengthArrayIsNotNull)
{
    Ref<Array<int32_t>> ints = Array<int32_t>::New(4);
    for (int32_t value : *ints)
        EXPECT_EQ(value, 0);
    // Length 0 still allocates an array object with its own class, distinct from a null reference.
    Ref<ArrayBase> empty = NewArray(ClassOf<int32_t>(), 0);
    ASSERT_NE(empty.Get(), nullptr);
    EXPECT_EQ(empty->Length(), 0u);
    EXPECT_STREQ(empty->GetClass()->name, "Int32[]");
}

TEST(ObjectModel, StringLengthAt16AndCodeUnitsAt20WithTrailingNul)
{
    Ref<String> text = String::New(u"h\u00e9llo");
    auto* base = reinterpret_cast<char*>(text.Get());
    // The length counts UTF-16 code units: the accented letter is one unit here but two bytes in
    // UTF-8, so 5 units become 6 bytes.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(base + 16), 5);
    EXPECT_EQ(std::memcmp(base + 20, u"h\u00e9llo", 10), 0);
    // Five units of 2 bytes fill offsets 20 to 29; the terminator at 30 is not part of the length.
    EXPECT_EQ(*reinterpret_cast<char16_t*>(base + 30), u'\0');
    EXPECT_EQ(text->ToUtf8(), "h\xc3\xa9llo");
}

TEST(ObjectModel, BoxedDataStartsRightAfterTheHeader)
{
    Ref<Box<int32_t>> boxed = BoxValue<int32_t>(42);
    auto* base = reinterpret_cast<char*>(boxed.Get());
    EXPECT_EQ(UnboxValue(boxed.Get()), base + 16);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(base + 16), 42);
    // A box carries the value type's own class, not a separate box class.
    EXPECT_EQ(boxed->GetClass(), &ClassOf<int32_t>());
    EXPECT_STREQ(boxed->GetClass()->name, "Int32");
    EXPECT_EQ(Unbox<int32_t>(boxed.Get()), 42);
    // Unboxing demands the exact class and converts nothing, so an Int32 box cannot be read as a
    // float.
    EXPECT_THROW(Unbox<float>(boxed.Get()), ManagedException);
}

TEST(ObjectModel, TwinFieldsFollowTheHeaderAndValueTypeOffsetsCountFromTheBox)
{
    struct Case
    {
        const ClassInfo& cls;
        const char* field;
        int32_t offset;
    };
    const Case cases[] = {
        {TwinObject::Class(), "m_InstanceID", 16},
        {TwinObject::Class(), "m_CachedPtr", 24},
        {Pair::Class(), "first", 16},
        {Pair::Class(), "second", 20},
        {Holder::Class(), "pair", 16},
        {Holder::Class(), "other", 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        const FieldInfo* field = FindField(&c.cls, c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->offset, c.offset);
    }
    // The instance size is that of the boxed form, 16 + 8 = 24, while the element size is the bare
    // 8 bytes stored in an array.
    EXPECT_EQ(Pair::Class().instanceSize, 16 + int32_t(sizeof(Pair)));
    EXPECT_EQ(Pair::Class().elementSize, int32_t(sizeof(Pair)));
    EXPECT_TRUE(Pair::Class().isValueType);
}

TEST(ObjectModel, CountedReferencesRetainAndReleaseThroughCopiesAndStores)
{
    Ref<Holder> holder = New<Holder>();
    Ref<TwinObject> twin = New<TwinObject>();
    // New adopts the reference made by the allocation without another retain, so the count starts
    // at 1.
    EXPECT_EQ(GetReferenceCount(twin.Get()), 1);
    {
        Ref<TwinObject> copy = twin;
        EXPECT_EQ(GetReferenceCount(twin.Get()), 2);
    }
    EXPECT_EQ(GetReferenceCount(twin.Get()), 1);
    // The slot is the address of the Ref, whose only data is the pointer. The store retains the
    // twin, and storing null afterwards releases it.
    StoreRef(&holder->other, twin.Get());
    EXPECT_EQ(GetReferenceCount(twin.Get()), 2);
    StoreRef(&holder->other, nullptr);
    EXPECT_EQ(GetReferenceCount(twin.Get()), 1);
    EXPECT_EQ(holder->other.Get(), nullptr);
}

TEST(ObjectModel, DereferencingNullRaisesNullReferenceException)
{
    Ref<Holder> none;
    try
    {
        // The arrow operator raises before the member is reached, so nothing is written.
        none->other = nullptr;
        FAIL() << "no exception";
    }
    catch (const ManagedException& e)
    {
        EXPECT_NE(e.As<NullReferenceException>(), nullptr);
    }
}

TEST(ObjectModel, PoolScopeReleasesWhatWasAddedInsideIt)
{
    Ref<TwinObject> twin = New<TwinObject>();
    {
        PoolScope scope;
        // The pool takes a reference of its own, since the local Ref keeps the first one. Closing
        // the scope drops just what was added after its mark.
        AutoreleaseRetained(twin.Get());
        EXPECT_EQ(GetReferenceCount(twin.Get()), 2);
    }
    EXPECT_EQ(GetReferenceCount(twin.Get()), 1);
}

// A class whose null test follows the engine's rule: a handle without a native address is null.
class NativeHandle : public Object
{
    KV_CLASS(NativeHandle, Object)
public:
    int32_t id = 0;
    IntPtr native{};
    bool IsScriptNull() const { return native == IntPtr{}; }
    // Used by Ref's equality in place of pointer comparison. Two null handles are equal, a null
    // and a live one are not, and identifiers count only when both are live.
    static bool ScriptEquals(const Object* a, const Object* b)
    {
        auto* x = static_cast<const NativeHandle*>(a);
        auto* y = static_cast<const NativeHandle*>(b);
        // Qualified because the member of the same name hides the free function, which also
        // accepts a null pointer.
        bool xNull = sr::IsScriptNull(x), yNull = sr::IsScriptNull(y);
        if (xNull || yNull)
            return xNull && yNull;
        return x->id == y->id;
    }
};
KV_REFLECT(NativeHandle, "Tests", "NativeHandle", kTestImage) {}

TEST(ObjectModel, NullTestAndEqualityFollowTheClassRule)
{
    // Its native address stays zero, so the handle is script-null although the object exists.
    Ref<NativeHandle> dead = New<NativeHandle>();
    Ref<NativeHandle> live = New<NativeHandle>();
    live->id = 7;
    live->native = IntPtr(0x1000);
    Ref<NativeHandle> sameId = New<NativeHandle>();
    sameId->id = 7;
    sameId->native = IntPtr(0x1000);

    EXPECT_FALSE(dead);
    EXPECT_TRUE(dead == nullptr);
    EXPECT_NE(dead.Get(), nullptr);
    EXPECT_TRUE(dead == dead);
    EXPECT_TRUE(live);
    EXPECT_TRUE(live == sameId);
    // Reference equality ignores the class rule and compares the raw pointers of two separate
    // objects.
    EXPECT_FALSE(ReferenceEquals(live, sameId));
    EXPECT_FALSE(live == dead);
}

} // namespace

namespace {

TEST(ObjectModelDeathTest, AnObjectNotMadeByTheRuntimeIsRefused)
{
    // This style runs the test binary afresh for the child process, so it does not depend on
    // threads already running in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The Object constructor takes its class from the allocation in progress, and a plain new
    // starts none.
    EXPECT_DEATH({ sr::Ref<TwinObject> stray(new TwinObject()); }, "");
}

} // namespace
