// Type objects: one per class, the base chain, subclass and assignability tests, and custom
// attributes read through the type.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"

namespace RuntimeTypeTestTypes {

using namespace sr;

constexpr const char* kTestImage = "RuntimeTypeTests.dll";

class RequiresAttribute : public Attribute
{
    KV_CLASS(RequiresAttribute, Attribute)
public:
    RequiresAttribute() = default;
    // Takes a type object, like an attribute whose argument is a typeof expression, so the tests
    // can tell two instances of the attribute apart.
    explicit RequiresAttribute(RuntimeType* required) : type(required) {}
    Ref<RuntimeType> type;
};

class TileMarkerAttribute : public Attribute
{
    KV_CLASS(TileMarkerAttribute, Attribute)
};

class IPlayable
{
    KV_INTERFACE_CLASS(IPlayable)
    virtual void Play() = 0;
};

class Piece : public Object
{
    KV_CLASS(Piece, Object)
};

// Has both a base class and an interface, so the tests can show where subclass and assignability
// answers differ.
class Tile : public Piece, public IPlayable
{
    KV_CLASS(Tile, Piece)
public:
    void Play() override {}
};

KV_REFLECT(RequiresAttribute, "Tests", "RequiresAttribute", kTestImage)
{
    KV_F(type);
}
KV_REFLECT(TileMarkerAttribute, "Tests", "MarkerAttribute", kTestImage) {}
KV_INTERFACE(IPlayable, "Tests", "IPlayable", kTestImage)
{
    KV_M(Play);
}
KV_REFLECT(Piece, "Tests", "Piece", kTestImage)
{
    // Placed on the base only: a query on Tile finds this attribute just when it asks for
    // inherited ones.
    b.Attr<TileMarkerAttribute>();
}
KV_REFLECT(Tile, "Tests", "Tile", kTestImage)
{
    b.Implements<IPlayable>();
    // The same attribute twice with different arguments. The attribute test expects both, in this
    // order.
    b.Attr<RequiresAttribute>(TypeOf<Piece>());
    b.Attr<RequiresAttribute>(TypeOf<IPlayable>());
}

} // namespace RuntimeTypeTestTypes

namespace {

using namespace sr;
using namespace RuntimeTypeTestTypes;

TEST(RuntimeType, EachClassHasOneTypeObjectWithItsNamesAndBaseChain)
{
    Ref<Tile> tile = New<Tile>();
    RuntimeType* type = GetType(tile.Get());
    // Compares addresses: the type reached through an object and the one reached through the class
    // must be one object.
    EXPECT_EQ(type, TypeOf<Tile>());
    EXPECT_EQ(ClassFromTypeObject(type), &Tile::Class());
    EXPECT_EQ(type->get_Name()->ToUtf8(), "Tile");
    EXPECT_EQ(type->get_Namespace()->ToUtf8(), "Tests");
    EXPECT_EQ(type->get_FullName()->ToUtf8(), "Tests.Tile");
    Ref<RuntimeType> base = type->get_BaseType();
    EXPECT_EQ(base.Get(), TypeOf<Piece>());
    EXPECT_EQ(base->get_BaseType().Get(), TypeOf<Object>());
    // Object ends the chain and an interface has no base, so both answer null rather than raising
    // an exception.
    EXPECT_EQ(TypeOf<Object>()->get_BaseType().Get(), nullptr);
    EXPECT_EQ(TypeOf<IPlayable>()->get_BaseType().Get(), nullptr);
    EXPECT_TRUE(IsSubclassOf(type->GetClass(), FindClassAnywhere("System", "Type")));
    EXPECT_TRUE(TypeOf<IPlayable>()->get_IsInterface());
    EXPECT_TRUE(TypeOf<int32_t>()->get_IsValueType());
    // Arrays have a class of their own, whose element type leads back to the type object of
    // int32_t.
    EXPECT_TRUE(GetType(Array<int32_t>::New(1).Get())->get_IsArray());
    EXPECT_EQ(GetType(Array<int32_t>::New(1).Get())->GetElementType().Get(), TypeOf<int32_t>());
    EXPECT_THROW(GetType(nullptr), ManagedException);
}

TEST(RuntimeType, SubclassTestsLeaveOutTheTypeItselfAndInterfacesAssignabilityDoesNot)
{
    RuntimeType* tile = TypeOf<Tile>();
    RuntimeType* piece = TypeOf<Piece>();
    RuntimeType* playable = TypeOf<IPlayable>();
    EXPECT_TRUE(tile->IsSubclassOf(piece));
    EXPECT_FALSE(tile->IsSubclassOf(tile));
    // Tile implements IPlayable, but an interface is not in the base chain that IsSubclassOf
    // follows.
    EXPECT_FALSE(tile->IsSubclassOf(playable));
    EXPECT_FALSE(piece->IsSubclassOf(tile));
    EXPECT_FALSE(tile->IsSubclassOf(nullptr));
    EXPECT_TRUE(playable->IsAssignableFrom(tile));
    EXPECT_TRUE(piece->IsAssignableFrom(piece));
    // Assignability runs one way: a Tile fits a Piece variable, while a Piece need not be a Tile.
    EXPECT_FALSE(tile->IsAssignableFrom(piece));
    Ref<Tile> object = New<Tile>();
    EXPECT_TRUE(playable->IsInstanceOfType(object.Get()));
    // Null is an instance of no type, so the answer is false and not an exception.
    EXPECT_FALSE(playable->IsInstanceOfType(nullptr));
}

TEST(RuntimeType, CustomAttributesComeAsAnArrayOfTheAttributeType)
{
    RuntimeType* tile = TypeOf<Tile>();
    // The cast succeeds only because the array is made with the requested attribute class as its
    // element type; an array of plain objects would fail here.
    auto required = Cast<Array<Ref<RequiresAttribute>>>(tile->GetCustomAttributes(TypeOf<RequiresAttribute>(), false));
    ASSERT_EQ(required->Length(), 2u);
    EXPECT_EQ(required->GetClass()->element, &RequiresAttribute::Class());
    EXPECT_EQ((*required)[0]->type.Get(), TypeOf<Piece>());
    EXPECT_EQ((*required)[1]->type.Get(), TypeOf<IPlayable>());
    EXPECT_THROW(Cast<Array<Ref<String>>>(tile->GetCustomAttributes(TypeOf<RequiresAttribute>(), false)),
                 ManagedException); // an array of another element type

    EXPECT_EQ(tile->GetCustomAttributes(TypeOf<TileMarkerAttribute>(), false)->Length(), 0u); // empty, not null
    EXPECT_EQ(tile->GetCustomAttributes(TypeOf<TileMarkerAttribute>(), true)->Length(), 1u);
    // Asking for the base class Attribute matches derived attributes too: two RequiresAttribute
    // instances on Tile and one TileMarkerAttribute from Piece make 3.
    EXPECT_EQ(tile->GetCustomAttributes(TypeOf<Attribute>(), true)->Length(), 3u);
    EXPECT_FALSE(tile->IsDefined(TypeOf<TileMarkerAttribute>(), false));
    EXPECT_TRUE(tile->IsDefined(TypeOf<TileMarkerAttribute>(), true));
    // A null attribute type raises an exception, unlike a type that merely has no matches, which
    // gives an empty array.
    EXPECT_THROW(tile->GetCustomAttributes(nullptr, false), ManagedException);
}

TEST(RuntimeType, TheQueriesAreFoundByName)
{
    // Registration comes first because the look-ups below go by name and not through the C++
    // classes.
    RegisterAllClasses();
    const ClassInfo* runtimeType = FindClass(GetCoreImage(), "System", "RuntimeType");
    ASSERT_NE(runtimeType, nullptr);
    const MethodInfo* baseType = FindMethod(runtimeType, "get_BaseType", 0, 0);
    ASSERT_NE(baseType, nullptr);
    Object* exception = nullptr;
    // The invoked method returns a bare object pointer, so a pool is open to hold whatever the
    // call autoreleases.
    PoolScope pool;
    // The method returns a Ref in C++, but through invoke the result arrives as the object itself,
    // here the one type object of Piece.
    EXPECT_EQ(baseType->invoke(baseType, TypeOf<Tile>(), nullptr, &exception), TypeOf<Piece>());
    EXPECT_NE(FindMethod(runtimeType, "GetCustomAttributes", 2, 0), nullptr);
    // Script code sees the concrete class under the name of its abstract base.
    EXPECT_EQ(ScriptTypeName<RuntimeType>::value, "System.Type");
}

} // namespace
