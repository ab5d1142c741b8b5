// Registration and lookup: type kinds, method search rules, fields and flags, enumerations,
// attributes, interfaces and images.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace MetadataTestTypes {

using namespace sr;

// Builds a small family of script types, registers them in one test image, and checks that the
// runtime's metadata agrees with their C++ declarations. The registration blocks supply the
// records, and the tests read them back through look-ups such as FindField, FindMethod, FindClass
// and GetVirtualMethod. The tests share these types, so adding, removing or reordering a
// registered member can change the counts, positions and search results that several of them
// expect. Tests that search an image by name call RegisterAllClasses first, while the others reach
// a ClassInfo directly through Class() or ClassOf.
constexpr const char* kMetadataImage = "MetadataTests.dll";

// The values leave a gap: 2 belongs to no member, so the attribute test can ask EnumMemberName for
// it and expect null.
enum class Suit : int32_t
{
    Hearts = 1,
    Spades = 4,
};
KV_ENUM_DECL(Suit);

class DescriptionAttribute : public Attribute
{
    KV_CLASS(DescriptionAttribute, Attribute)
public:
    DescriptionAttribute() = default;
    // Receives the argument that Attr<DescriptionAttribute>(...) is given in a registration block;
    // the tests read the resulting string back from the attribute instance.
    explicit DescriptionAttribute(const char16_t* text) : text(String::New(text)) {}
    Ref<String> text;
};

// Carries no data, so a test can only ask whether it is present; the field Derived::text has it.
class MarkerAttribute : public Attribute
{
    KV_CLASS(MarkerAttribute, Attribute)
};

struct Point
{
    KV_VALUE_TYPE(Point)
    float x = 0, y = 0;
    float Length2() const { return x * x + y * y; }
};

// Does not derive from Object, so an implementing class holds it as a separate base subobject, and
// going from the object to the interface needs an offset.
class IGreeter
{
    KV_INTERFACE_CLASS(IGreeter)
    virtual int32_t Greet(int32_t times) = 0;
};

// Update and Ping are not virtual in C++, and Derived declares both again. A look-up that prefers
// Derived's version therefore has to do so from the metadata.
class Base : public Object
{
    KV_CLASS(Base, Object)
public:
    void Update() {}
    // Derived does not redeclare this, so a search that starts at Derived finds it only by going
    // on to the base.
    void OnlyInBase() {}
    void OnlyInBaseUnderALongName() {}
    void Ping() {}
    static int32_t StaticHelper() { return 3; }
};

// Has a field for each element kind that the mapping test checks, and an overloaded Ping. Its
// Greet override is deliberately absent from the registration block below: the method count and
// the interface dispatch test both depend on that.
class Derived : public Base, public IGreeter
{
    KV_CLASS(Derived, Base)
public:
    bool flag = false;
    char16_t letter = 0;
    int8_t i1 = 0;
    uint8_t u1 = 0;
    int16_t i2 = 0;
    uint16_t u2 = 0;
    int32_t i4 = 0;
    uint32_t u4 = 0;
    int64_t i8 = 0;
    uint64_t u8 = 0;
    float r4 = 0;
    double r8 = 0;
    Ref<String> text;
    Point point;
    Suit suit = Suit::Hearts;
    Ref<Base> other;
    Ref<Object> anything;
    Ref<Array<int32_t>> numbers;
    IntPtr native{};
    static inline StaticRef<String> s_Shared;

    void Update() {}
    void Ping(int32_t) {}
    void Ping() {}
    int32_t Greet(int32_t times) override { return times * 2; }
};

class Unrelated : public Object
{
    KV_CLASS(Unrelated, Object)
};

// An interface that extends IGreeter, and a class that lists only the extending one.
class IWelcomer : public IGreeter
{
    KV_INTERFACE_CLASS(IWelcomer)
    virtual void Welcome() = 0;
};

// Reaches IGreeter along one path only, through IWelcomer, so the cast to IGreeter in the offset
// test is unambiguous.
class Doorman : public Object, public IWelcomer
{
    KV_CLASS(Doorman, Object)
public:
    int32_t Greet(int32_t times) override { return times; }
    void Welcome() override {}
};

KV_ENUM(Suit, "Tests", "Suit", kMetadataImage)
{
    // Attr applies to the member just added. The attribute is later read through FindField on the
    // enum's class, so enum members are looked up like fields.
    e.Member("Hearts", Suit::Hearts).Attr<DescriptionAttribute>(u"red");
    e.Member("Spades", Suit::Spades);
}

KV_REFLECT(DescriptionAttribute, "Tests", "DescriptionAttribute", kMetadataImage)
{
    KV_F(text);
}
KV_REFLECT(MarkerAttribute, "Tests", "MarkerAttribute", kMetadataImage) {}
KV_STRUCT(Point, "Tests", "Point", kMetadataImage)
{
    KV_F(x);
    KV_F(y);
    KV_M(Length2);
}
KV_INTERFACE(IGreeter, "Tests", "IGreeter", kMetadataImage)
{
    KV_M(Greet);
}
KV_REFLECT(Base, "Tests", "Base", kMetadataImage)
{
    KV_M(Update);
    KV_M(OnlyInBase);
    KV_M(OnlyInBaseUnderALongName);
    KV_M(Ping);
    KV_M(StaticHelper);
}
KV_REFLECT(Derived, "Tests", "Derived", kMetadataImage)
{
    KV_F(flag);
    KV_F(letter);
    KV_F(i1);
    KV_F(u1);
    KV_F(i2);
    KV_F(u2);
    KV_F(i4);
    KV_F(u4);
    KV_F(i8);
    KV_F(u8);
    KV_F(r4);
    KV_F(r8);
    KV_F(text).Attr<MarkerAttribute>();
    KV_F(point);
    KV_F(suit);
    KV_F(other).Private();
    KV_F(anything).NonSerialized();
    KV_F(numbers);
    KV_F(native);
    // Registers the address of the static reference itself, which the flags test compares with
    // staticAddress.
    b.Static("s_Shared", &Derived::s_Shared);
    KV_M(Update);
    // The cast selects one overload, since the bare name Ping is ambiguous. The one-parameter
    // version must be registered first: a search for Ping with any parameter count is expected to
    // return it, and the order test expects it at index 1.
    b.Method<static_cast<void (Derived::*)(int32_t)>(&Derived::Ping)>("Ping");
    b.Method<static_cast<void (Derived::*)()>(&Derived::Ping)>("Ping");
    b.Implements<IGreeter>();
    // The only attribute on the class, so the test can read it at attrs[0]; another one registered
    // before it would break that read.
    b.Attr<DescriptionAttribute>(u"derived");
    b.Flags(kTypeSerializable);
}
KV_REFLECT(Unrelated, "Tests", "Unrelated", kMetadataImage) {}
KV_INTERFACE(IWelcomer, "Tests", "IWelcomer", kMetadataImage)
{
    // States that this interface extends IGreeter. Doorman names only IWelcomer, so its IGreeter
    // entry has to come from here.
    b.Implements<IGreeter>();
}
KV_REFLECT(Doorman, "Tests", "Doorman", kMetadataImage)
{
    b.Implements<IWelcomer>();
}

// Overloads of one name and parameter count, overridden together.
class Setter : public Object
{
    KV_CLASS(Setter, Object)
public:
    virtual void Set(int32_t value) { whole = value; }
    virtual void Set(float value) { fraction = value; }
    int32_t whole = 0;
    float fraction = 0;
};

// Doubles the value in both overrides, so a result also shows whether the derived or the base
// version ran.
class DoublingSetter : public Setter
{
    KV_CLASS(DoublingSetter, Setter)
public:
    void Set(int32_t value) override { whole = value * 2; }
    void Set(float value) override { fraction = value * 2; }
};

KV_REFLECT(Setter, "Tests", "Setter", kMetadataImage)
{
    b.Method<static_cast<void (Setter::*)(int32_t)>(&Setter::Set)>("Set").Virtual();
    b.Method<static_cast<void (Setter::*)(float)>(&Setter::Set)>("Set").Virtual();
}
KV_REFLECT(DoublingSetter, "Tests", "DoublingSetter", kMetadataImage)
{
    // Both overloads have the same name and one parameter, and the integer one comes first. A
    // match by name and count alone would stop here even when the float version was wanted.
    b.Method<static_cast<void (DoublingSetter::*)(int32_t)>(&DoublingSetter::Set)>("Set").Virtual();
    b.Method<static_cast<void (DoublingSetter::*)(float)>(&DoublingSetter::Set)>("Set").Virtual();
}

} // namespace MetadataTestTypes

namespace {

using namespace sr;
using namespace MetadataTestTypes;

TEST(Metadata, FieldTypesMapToTheRuntimeElementTypes)
{
    struct Case
    {
        const char* field;
        TypeKind kind;
        const ClassInfo* cls;
    };
    // The kind alone does not identify a type: point and suit are both ValueType and differ only
    // in their class. Each row therefore gives both.
    const Case cases[] = {
        {"flag", TypeKind::Boolean, &ClassOf<bool>()},
        {"letter", TypeKind::Char, &ClassOf<char16_t>()},
        {"i1", TypeKind::I1, &ClassOf<int8_t>()},
        {"u1", TypeKind::U1, &ClassOf<uint8_t>()},
        {"i2", TypeKind::I2, &ClassOf<int16_t>()},
        {"u2", TypeKind::U2, &ClassOf<uint16_t>()},
        {"i4", TypeKind::I4, &ClassOf<int32_t>()},
        {"u4", TypeKind::U4, &ClassOf<uint32_t>()},
        {"i8", TypeKind::I8, &ClassOf<int64_t>()},
        {"u8", TypeKind::U8, &ClassOf<uint64_t>()},
        {"r4", TypeKind::R4, &ClassOf<float>()},
        {"r8", TypeKind::R8, &ClassOf<double>()},
        {"text", TypeKind::String, &String::Class()},
        {"point", TypeKind::ValueType, &Point::Class()},
        {"suit", TypeKind::ValueType, &ClassOf<Suit>()},
        {"other", TypeKind::Class, &Base::Class()},
        {"anything", TypeKind::Object, &Object::Class()},
        {"numbers", TypeKind::SzArray, &Array<int32_t>::Class()},
        {"native", TypeKind::IntPtr, &ClassOf<IntPtr>()},
    };
    for (const Case& c : cases)
    {
        // Adds the field's name to any failure in this pass, since every row runs through the same
        // checks.
        SCOPED_TRACE(c.field);
        const FieldInfo* field = FindField(&Derived::Class(), c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type.kind, c.kind);
        EXPECT_EQ(field->type.cls, c.cls);
        EXPECT_EQ(field->owner, &Derived::Class());
    }
    // An array's class is separate from its element's class, which is reached through element.
    EXPECT_EQ(Array<int32_t>::Class().element, &ClassOf<int32_t>());
}

TEST(Metadata, FieldFlagsGiveAccessSerializationAndStatics)
{
    auto flags = [](const char* name) { return FindField(&Derived::Class(), name)->flags; };
    // Access is a value within a mask, not a single bit, so it is masked and compared; the other
    // flags are tested as bits.
    EXPECT_EQ(flags("i4") & kFieldAccessMask, kFieldPublic);
    EXPECT_NE(flags("other") & kFieldAccessMask, kFieldPublic);
    EXPECT_TRUE(flags("anything") & kFieldNotSerialized);
    const FieldInfo* shared = FindField(&Derived::Class(), "s_Shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->IsStatic());
    EXPECT_EQ(shared->staticAddress, &Derived::s_Shared);
    EXPECT_EQ(shared->type.kind, TypeKind::String);
    // Derived holds references such as text and other, while Base has no fields at all, so only
    // the first is marked as having any.
    EXPECT_TRUE(Derived::Class().hasRefs);
    EXPECT_FALSE(Base::Class().hasRefs);
}

TEST(Metadata, DeclaredFieldsAndMethodsKeepRegistrationOrder)
{
    const auto& fields = Derived::Class().fields;
    ASSERT_GE(fields.size(), 3u);
    EXPECT_STREQ(fields[0]->name, "flag");
    EXPECT_STREQ(fields[1]->name, "letter");
    const auto& methods = Derived::Class().methods;
    // Three are the methods registered for Derived itself: Update and two Pings. Inherited methods
    // are not listed here, and Greet is not registered.
    ASSERT_EQ(methods.size(), 3u);
    EXPECT_STREQ(methods[0]->name, "Update");
    EXPECT_EQ(methods[1]->ParameterCount(), 1);
    EXPECT_EQ(methods[2]->ParameterCount(), 0);
}

TEST(Metadata, FindMethodFollowsTheSearchRules)
{
    const ClassInfo* derived = &Derived::Class();
    // A parameter count of -1 accepts any count, and flags of 0 put no limit on the search.
    const MethodInfo* update = FindMethod(derived, "Update", -1, 0);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->owner, derived); // the most derived declaration hides the base's

    // With kFindDeclaredOnly the search stays on Derived, so a method that only Base has is not
    // found; the next check drops the flag and finds it.
    EXPECT_EQ(FindMethod(derived, "OnlyInBase", -1, kFindDeclaredOnly), nullptr);
    EXPECT_NE(FindMethod(derived, "OnlyInBase", -1, 0), nullptr);

    const MethodInfo* firstPing = FindMethod(derived, "Ping", -1, 0);
    ASSERT_NE(firstPing, nullptr);
    EXPECT_EQ(firstPing->ParameterCount(), 1);
    // The flag passes over Ping(int32_t) and goes on to the next overload in the same class. The
    // owner check below matters because Base also has a parameterless Ping.
    const MethodInfo* parameterless = FindMethod(derived, "Ping", -1, kFindSkipWithParameters);
    ASSERT_NE(parameterless, nullptr);
    EXPECT_EQ(parameterless->ParameterCount(), 0);
    EXPECT_EQ(parameterless->owner, derived);
    // Asking for exactly zero parameters must give the very same record as skipping methods with
    // parameters.
    EXPECT_EQ(FindMethod(derived, "Ping", 0, 0), parameterless);

    // Static methods are found through the base as well. The next two checks show that the skip
    // flags filter by kind even when name and count match.
    EXPECT_NE(FindMethod(derived, "StaticHelper", 0, 0), nullptr);
    EXPECT_EQ(FindMethod(derived, "StaticHelper", 0, kFindSkipStatic), nullptr);
    EXPECT_EQ(FindMethod(derived, "Update", 0, kFindSkipInstance), nullptr);
    EXPECT_EQ(FindMethod(derived, "Missing", -1, 0), nullptr);
}

TEST(Metadata, RepeatedLookUpsByNameGiveTheFirstAnswerWhateverCameBetween)
{
    const ClassInfo* base = &Base::Class();
    const ClassInfo* derived = &Derived::Class();
    struct LookUp
    {
        const ClassInfo* cls;
        const char* name;
        int32_t parameterCount;
        int32_t flags;
    };
    // Same names on the base and the derived class, overloads told apart by count and flags,
    // a look-up that fails: each kept answer must stay with its own question.
    const std::vector<LookUp> lookUps = {
        {derived, "Update", -1, 0},       {base, "Update", -1, 0},
        {derived, "Ping", -1, 0},         {derived, "Ping", 0, 0},
        {derived, "Ping", -1, kFindSkipWithParameters}, {base, "Ping", -1, 0},
        {derived, "OnlyInBase", -1, 0},   {derived, "OnlyInBase", -1, kFindDeclaredOnly},
        {derived, "StaticHelper", 0, kFindSkipStatic}, {derived, "Missing", -1, 0},
    };
    std::vector<const MethodInfo*> first;
    for (const LookUp& l : lookUps)
        first.push_back(FindMethod(l.cls, l.name, l.parameterCount, l.flags));
    // These indexes follow the rows of the table above, so a row inserted or moved there shifts
    // the expectations here. Rows 3 and 4 ask for the same method in two ways and must agree.
    EXPECT_EQ(first[0]->owner, derived);
    EXPECT_EQ(first[1]->owner, base);
    EXPECT_EQ(first[2]->ParameterCount(), 1);
    EXPECT_EQ(first[3]->ParameterCount(), 0);
    EXPECT_EQ(first[4], first[3]);
    EXPECT_EQ(first[5]->owner, base);
    EXPECT_EQ(first[6]->owner, base);
    EXPECT_EQ(first[7], nullptr);
    EXPECT_EQ(first[8], nullptr);
    EXPECT_EQ(first[9], nullptr);
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < lookUps.size(); ++i)
        {
            // With ten look-ups, round 1 starts at 10 - 1 - 0 = 9 and ends at 0, so most questions
            // follow a different one than in the forward rounds.
            const size_t at = round == 1 ? lookUps.size() - 1 - i : i; // backwards once
            const LookUp& l = lookUps[at];
            EXPECT_EQ(FindMethod(l.cls, l.name, l.parameterCount, l.flags), first[at]) << l.name << " round " << round;
        }

    // One text, first a method's name, then a name of the same length and outer letters that no
    // method has: the second look-up reads the text, not the place it is in.
    for (const char* kept : {"Ping", "OnlyInBaseUnderALongName"}) // compared in place, and through memcmp
    {
        // A private copy that can be changed in place, so the same buffer holds different names in
        // turn.
        std::string name = kept;
        const MethodInfo* found = FindMethod(derived, name, -1, 0);
        ASSERT_NE(found, nullptr) << kept;
        // Turns Ping into Pang: the length and the first and last letters stay the same, and only
        // a comparison of the inner text can tell them apart.
        name[1] = 'a';
        EXPECT_EQ(FindMethod(derived, name, -1, 0), nullptr) << name;
        name[1] = kept[1];
        // With the letter restored, the failed look-up in between must not have replaced the
        // answer for the real name.
        EXPECT_EQ(FindMethod(derived, name, -1, 0), found) << name;
    }
}

TEST(Metadata, MethodsDescribeTheirSignature)
{
    const MethodInfo* ping = FindMethod(&Derived::Class(), "Ping", 1, 0);
    EXPECT_EQ(ping->params[0].kind, TypeKind::I4);
    EXPECT_EQ(ping->ret.kind, TypeKind::Void);
    EXPECT_FALSE(ping->IsStatic());
    EXPECT_TRUE(FindMethod(&Base::Class(), "StaticHelper", 0, 0)->IsStatic());
    // The description uses script names: int32_t appears as System.Int32, and a colon separates
    // the class from the method.
    EXPECT_EQ(DescribeMethod(*ping), "Tests.Derived:Ping (System.Int32)");
}

TEST(Metadata, ClassesAreFoundByNamespaceAndNameInTheirImage)
{
    RegisterAllClasses(); // the start-up builds every registered class into its image
    const Image* image = OpenImage(kMetadataImage);
    ASSERT_NE(image, nullptr);
    // The assembly name is the image name without its .dll ending.
    EXPECT_EQ(image->assemblyName, "MetadataTests");
    EXPECT_EQ(FindClass(*image, "Tests", "Derived"), &Derived::Class());
    // Names are matched with case, and the next check shows that the right class name in the wrong
    // namespace finds nothing.
    EXPECT_EQ(FindClass(*image, "Tests", "derived"), nullptr);
    EXPECT_EQ(FindClass(*image, "Other", "Derived"), nullptr);
    EXPECT_EQ(FindClassAnywhere("System", "String"), &String::Class());
    EXPECT_EQ(FindClass(GetCoreImage(), "System", "NullReferenceException"), &NullReferenceException::Class());
    EXPECT_EQ(OpenImage("Missing.dll"), nullptr);
    EXPECT_EQ(Derived::Class().image, image);
}

TEST(Metadata, EveryPrimitiveIsFoundByNameAfterTheStartUpEvenOneNoMemberUses)
{
    RegisterAllClasses();
    // The script name often differs from the kind: I1 is SByte and R4 is Single, for example.
    const std::pair<TypeKind, const char*> primitives[] = {
        {TypeKind::Boolean, "Boolean"}, {TypeKind::Char, "Char"},     {TypeKind::I1, "SByte"},
        {TypeKind::U1, "Byte"},         {TypeKind::I2, "Int16"},      {TypeKind::U2, "UInt16"},
        {TypeKind::I4, "Int32"},        {TypeKind::U4, "UInt32"},     {TypeKind::I8, "Int64"},
        {TypeKind::U8, "UInt64"},       {TypeKind::R4, "Single"},     {TypeKind::R8, "Double"},
        {TypeKind::IntPtr, "IntPtr"},
    };
    // Compares addresses, so the class found by name must be the same object that
    // GetPrimitiveClass returns, not an equal copy.
    for (const auto& [kind, name] : primitives)
        EXPECT_EQ(FindClass(GetCoreImage(), "System", name), &GetPrimitiveClass(kind)) << name;
}

TEST(Metadata, SubclassTestsCoverBasesAndInterfaces)
{
    EXPECT_TRUE(IsSubclassOf(&Derived::Class(), &Base::Class()));
    // A class counts as a subclass of itself.
    EXPECT_TRUE(IsSubclassOf(&Derived::Class(), &Derived::Class()));
    EXPECT_TRUE(IsSubclassOf(&Derived::Class(), &Object::Class()));
    EXPECT_TRUE(IsSubclassOf(&Derived::Class(), &IGreeter::Class()));
    EXPECT_FALSE(IsSubclassOf(&Base::Class(), &Derived::Class()));
    EXPECT_FALSE(IsSubclassOf(&Unrelated::Class(), &IGreeter::Class()));
    // Unlike IsSubclassOf, which accepts IGreeter above, ClassHasParent looks at base classes only
    // and leaves interfaces out.
    EXPECT_FALSE(ClassHasParent(&Derived::Class(), &IGreeter::Class()));
    EXPECT_TRUE(ClassHasParent(&Derived::Class(), &Base::Class()));
    EXPECT_TRUE(IGreeter::Class().typeFlags & kTypeInterface);
}

TEST(Metadata, ImplementingAnInterfaceImplementsTheOnesItExtendsAtTheirPlaces)
{
    EXPECT_TRUE(IsSubclassOf(&Doorman::Class(), &IWelcomer::Class()));
    EXPECT_TRUE(IsSubclassOf(&Doorman::Class(), &IGreeter::Class()));
    const InterfaceImpl* greeter = FindInterface(&Doorman::Class(), &IGreeter::Class());
    ASSERT_NE(greeter, nullptr);
    Ref<Doorman> doorman = New<Doorman>();
    // The offset counts bytes from the start of the object, hence the char pointer. The sum must
    // land where the C++ cast puts the IGreeter subobject, or a call through the interface would
    // use the wrong address.
    auto* place = reinterpret_cast<char*>(doorman.Get()) + greeter->offset;
    EXPECT_EQ(reinterpret_cast<IGreeter*>(place), static_cast<IGreeter*>(doorman.Get()));
    // Exactly one entry is expected, although IGreeter is reached indirectly through IWelcomer.
    EXPECT_EQ(std::count_if(Doorman::Class().interfaces.begin(), Doorman::Class().interfaces.end(),
                            [](const InterfaceImpl& impl) { return impl.iface == &IGreeter::Class(); }),
              1);
}

TEST(Metadata, VirtualMethodOfAnInterfaceNeedsTheImplementation)
{
    const MethodInfo* greet = FindMethod(&IGreeter::Class(), "Greet", 1, 0);
    ASSERT_NE(greet, nullptr);
    // Derived implements the interface but registers no Greet, so the interface's own record is
    // the answer. Unrelated does not implement it and gets null.
    EXPECT_EQ(GetVirtualMethod(&Derived::Class(), greet), greet);
    EXPECT_EQ(GetVirtualMethod(&Unrelated::Class(), greet), nullptr);
    const MethodInfo* baseUpdate = FindMethod(&Base::Class(), "Update", 0, 0);
    // Resolves to Derived's Update although neither version is virtual in C++ or marked Virtual in
    // its registration.
    EXPECT_EQ(GetVirtualMethod(&Derived::Class(), baseUpdate)->owner, &Derived::Class());
}

TEST(Metadata, VirtualMethodMatchesTheWholeSignatureAmongOverloads)
{
    // Picks the overload by its parameter kind, since FindMethod tells overloads apart only by
    // count and flags.
    const MethodInfo* baseSetFloat = nullptr;
    for (const MethodInfo* method : Setter::Class().methods)
        if (method->params[0].kind == TypeKind::R4)
            baseSetFloat = method;
    ASSERT_NE(baseSetFloat, nullptr);
    const MethodInfo* resolved = GetVirtualMethod(&DoublingSetter::Class(), baseSetFloat);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->owner, &DoublingSetter::Class());
    EXPECT_EQ(resolved->params[0].kind, TypeKind::R4);

    Ref<DoublingSetter> setter = New<DoublingSetter>();
    float value = 2.5f;
    // Arguments are passed as an array of pointers to the values, here the address of the float.
    void* args[] = {&value};
    Object* exception = nullptr;
    resolved->invoke(resolved, setter.Get(), args, &exception);
    EXPECT_EQ(exception, nullptr);
    // 2.5 doubled is 5.0, which proves the derived float override ran; whole staying 0 shows the
    // integer one did not.
    EXPECT_EQ(setter->fraction, 5.0f);
    EXPECT_EQ(setter->whole, 0);
    // the base class's own record is its own override
    EXPECT_EQ(GetVirtualMethod(&Setter::Class(), baseSetFloat), baseSetFloat);
}

TEST(Metadata, AttributesAreFoundOnClassesFieldsAndEnumMembers)
{
    EXPECT_TRUE(ClassHasAttribute(&Derived::Class(), &DescriptionAttribute::Class()));
    // Asking for the base class Attribute matches any attribute derived from it, here the
    // DescriptionAttribute.
    EXPECT_TRUE(ClassHasAttribute(&Derived::Class(), &Attribute::Class()));
    EXPECT_FALSE(ClassHasAttribute(&Base::Class(), &DescriptionAttribute::Class()));
    EXPECT_TRUE(HasAttribute(FindField(&Derived::Class(), "text")->attrs, &MarkerAttribute::Class()));
    // The cast is unchecked and relies on the description being the first attribute registered on
    // Derived.
    auto* description = static_cast<DescriptionAttribute*>(Derived::Class().attrs[0].instance);
    EXPECT_EQ(description->text->ToUtf8(), "derived");

    const ClassInfo& suit = ClassOf<Suit>();
    EXPECT_TRUE(suit.isEnum);
    EXPECT_EQ(suit.enumBase, &ClassOf<int32_t>());
    EXPECT_STREQ(EnumMemberName(suit, 4), "Spades");
    // A value without a member gives null rather than a number as text.
    EXPECT_EQ(EnumMemberName(suit, 2), nullptr);
    const FieldInfo* hearts = FindField(&suit, "Hearts");
    ASSERT_NE(hearts, nullptr);
    // at(0) throws when the member has no attribute, so a lost registration fails the test instead
    // of reading past the end.
    auto* red = static_cast<DescriptionAttribute*>(hearts->attrs.at(0).instance);
    EXPECT_EQ(red->text->ToUtf8(), "red");
}

TEST(Metadata, BoxedEnumsCompareByTypeAndValue)
{
    Ref<Object> a = BoxValue(Suit::Spades);
    Ref<Object> b = BoxValue(Suit::Spades);
    EXPECT_EQ(a->GetClass(), &ClassOf<Suit>());
    EXPECT_EQ(Unbox<Suit>(b.Get()), Suit::Spades);
    // Unboxing wants the exact type: the enum is stored as an int32_t, yet reading it as one
    // throws.
    EXPECT_THROW(Unbox<int32_t>(a.Get()), ManagedException);
    EXPECT_TRUE(a->Equals(b.Get()));
    // Equal objects must have equal hash codes, or a hashed collection could miss one when given
    // the other.
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    Ref<Object> other = BoxValue(Suit::Hearts);
    Ref<Object> sameNumber = BoxValue(int32_t(Suit::Spades)); // equal value, other type
    EXPECT_FALSE(a->Equals(other.Get()));
    EXPECT_FALSE(a->Equals(sameNumber.Get()));
    // Checked in both directions, since equality has to be symmetric: the boxed integer 4 must
    // reject Spades just as Spades rejects it.
    EXPECT_FALSE(sameNumber->Equals(a.Get()));
    EXPECT_FALSE(a->Equals(nullptr));
}

TEST(Metadata, NewObjectRunsTheDefaultConstructorAndRefusesAbstractClasses)
{
    Ref<Object> made = NewObject(Derived::Class());
    ASSERT_NE(made.Get(), nullptr);
    EXPECT_EQ(made->GetClass(), &Derived::Class());
    // An interface cannot be instantiated, and the refusal is a null result rather than an
    // exception; ArrayBase behaves the same.
    EXPECT_EQ(NewObject(IGreeter::Class()).Get(), nullptr);
    EXPECT_EQ(NewObject(ArrayBase::Class()).Get(), nullptr);
    // A value type is made as a boxed object, so its class is still Point.
    Ref<Object> point = NewObject(Point::Class());
    EXPECT_EQ(point->GetClass(), &Point::Class());
}

} // namespace
