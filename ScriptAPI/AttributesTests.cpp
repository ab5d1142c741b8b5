// The component attribute queries over script classes built here with their attributes.
#include <gtest/gtest.h>

#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/Attributes.h"

namespace AttributeTestTypes {

using KolviEngine::AttributeHelperEngine;
using KolviEngine::DisallowMultipleAttribute;
using KolviEngine::EditModeScriptAttribute;
using KolviEngine::RequiredComponentsAttribute;
using KolviEngine::UserBehaviour;
constexpr const char* kAttributeTestAssembly = "AttributeTests.dll";

// Rigid, Shape and Audio carry no attributes; they serve as the types that the requirement
// attributes name.
class Rigid : public UserBehaviour
{
    KV_CLASS(Rigid, UserBehaviour)
};
class Shape : public UserBehaviour
{
    KV_CLASS(Shape, UserBehaviour)
};
class Audio : public UserBehaviour
{
    KV_CLASS(Audio, UserBehaviour)
};
// Directly below UserBehaviour with one attribute of one type.
class Walker : public UserBehaviour
{
    KV_CLASS(Walker, UserBehaviour)
};
// Two levels down, with the same attribute.
class Runner : public Walker
{
    KV_CLASS(Runner, Walker)
};
// Two attributes on one class directly below UserBehaviour.
class Jumper : public UserBehaviour
{
    KV_CLASS(Jumper, UserBehaviour)
};
// Plain classes of the chain without attributes.
class Plain : public UserBehaviour
{
    KV_CLASS(Plain, UserBehaviour)
};
// Two levels without attributes, so a null answer comes only after the whole chain has been
// walked.
class PlainChild : public Plain
{
    KV_CLASS(PlainChild, Plain)
};
// Two levels down with one attribute, below a class that carries none.
class Crawler : public Plain
{
    KV_CLASS(Crawler, Plain)
};
// A single class disallowing multiple inclusion below a base that does too.
class SingleBase : public UserBehaviour
{
    KV_CLASS(SingleBase, UserBehaviour)
};
// Carries no attribute itself, so its answer has to come from the base, and a walk from SingleLeaf
// must not end here.
class SingleMiddle : public SingleBase
{
    KV_CLASS(SingleMiddle, SingleBase)
};
class SingleLeaf : public SingleMiddle
{
    KV_CLASS(SingleLeaf, SingleMiddle)
};
// Not a component: its chain runs to the end.
class Outsider : public sr::Object
{
    KV_CLASS(Outsider, sr::Object)
};

KV_REFLECT(Rigid, "Tests", "Rigid", kAttributeTestAssembly) {}
KV_REFLECT(Shape, "Tests", "Shape", kAttributeTestAssembly) {}
KV_REFLECT(Audio, "Tests", "Audio", kAttributeTestAssembly) {}
KV_REFLECT(Walker, "Tests", "Walker", kAttributeTestAssembly)
{
    // The one-type constructor leaves the second and third type null; these are the nulls expected
    // of the direct form.
    b.Attr<RequiredComponentsAttribute>(sr::TypeOf<Rigid>());
}
KV_REFLECT(Runner, "Tests", "Runner", kAttributeTestAssembly)
{
    // A type other than Walker's, so that the merged result shows the derived class's requirement
    // coming first.
    b.Attr<RequiredComponentsAttribute>(sr::TypeOf<Shape>());
    b.Attr<EditModeScriptAttribute>();
}
KV_REFLECT(Jumper, "Tests", "Jumper", kAttributeTestAssembly)
{
    // Registered in the order the test expects back, Shape and then Audio.
    b.Attr<RequiredComponentsAttribute>(sr::TypeOf<Shape>());
    b.Attr<RequiredComponentsAttribute>(sr::TypeOf<Audio>());
}
KV_REFLECT(Plain, "Tests", "Plain", kAttributeTestAssembly) {}
KV_REFLECT(PlainChild, "Tests", "PlainChild", kAttributeTestAssembly) {}
KV_REFLECT(Crawler, "Tests", "Crawler", kAttributeTestAssembly)
{
    // The same requirement as Walker's but one level further down, so only the depth can account
    // for the different result.
    b.Attr<RequiredComponentsAttribute>(sr::TypeOf<Rigid>());
}
KV_REFLECT(SingleBase, "Tests", "SingleBase", kAttributeTestAssembly)
{
    b.Attr<DisallowMultipleAttribute>();
    b.Attr<EditModeScriptAttribute>();
}
KV_REFLECT(SingleMiddle, "Tests", "SingleMiddle", kAttributeTestAssembly) {}
KV_REFLECT(SingleLeaf, "Tests", "SingleLeaf", kAttributeTestAssembly)
{
    // A second mark at the far end of the chain, which must lose to the one on SingleBase.
    b.Attr<DisallowMultipleAttribute>();
}
// Carries all three attributes, so each query has something to find on a chain without
// UserBehaviour. Its base is sr::Object, so its single requirement attribute does not take the
// direct form and the nulls are dropped.
KV_REFLECT(Outsider, "Tests", "Outsider", kAttributeTestAssembly)
{
    b.Attr<DisallowMultipleAttribute>();
    b.Attr<RequiredComponentsAttribute>(sr::TypeOf<Rigid>());
    b.Attr<EditModeScriptAttribute>();
}

namespace {

// Keeps null entries, so the direct form can be compared in full. The array itself must not be
// null.
std::vector<sr::RuntimeType*> Elements(const sr::Ref<sr::Array<sr::Ref<sr::RuntimeType>>>& array)
{
    std::vector<sr::RuntimeType*> elements;
    for (const sr::Ref<sr::RuntimeType>& type : *array)
        elements.push_back(type.Get());
    return elements;
}

// The test framework builds a new fixture for each test, so the registration call is repeated. The
// pool is a member and therefore exists before the constructor's body runs, and it lasts until the
// test is over.
class AttributeHelperTest : public ::testing::Test
{
protected:
    AttributeHelperTest() { sr::RegisterAllClasses(); }
    sr::PoolScope m_Pool;
};

TEST_F(AttributeHelperTest, RequiredComponentsAlongTheChain)
{
    struct Case
    {
        const char* what;
        sr::RuntimeType* type;
        std::vector<sr::RuntimeType*> expected;
    };
    const Case cases[] = {
        {"one attribute directly below UserBehaviour keeps its nulls", sr::TypeOf<Walker>(),
         {sr::TypeOf<Rigid>(), nullptr, nullptr}},
        {"two levels down the lists merge without nulls", sr::TypeOf<Runner>(),
         {sr::TypeOf<Shape>(), sr::TypeOf<Rigid>()}},
        {"one attribute two levels down below a plain class drops its nulls", sr::TypeOf<Crawler>(),
         {sr::TypeOf<Rigid>()}},
        {"two attributes on one class in attribute order", sr::TypeOf<Jumper>(),
         {sr::TypeOf<Shape>(), sr::TypeOf<Audio>()}},
        {"a chain that never reaches UserBehaviour", sr::TypeOf<Outsider>(), {sr::TypeOf<Rigid>()}},
    };
    for (const Case& c : cases)
    {
        auto required = AttributeHelperEngine::GetRequiredComponents(c.type);
        // Ends the whole test at a null result, because Elements would dereference it; the cases
        // after it are then not run.
        ASSERT_TRUE(required) << c.what;
        // Compares pointers, so this relies on a class having one type object, the same from
        // TypeOf as from the attribute.
        EXPECT_EQ(Elements(required), c.expected) << c.what;
    }
}

TEST_F(AttributeHelperTest, NoRequiredComponentsIsNull)
{
    // Three ways to a null answer: a chain without the attribute, the class where walks stop, and
    // no class. The cast gives the list a single element type, which a bare nullptr would prevent.
    for (sr::RuntimeType* type : {sr::TypeOf<PlainChild>(), sr::TypeOf<UserBehaviour>(), (sr::RuntimeType*)nullptr})
        EXPECT_FALSE(AttributeHelperEngine::GetRequiredComponents(type));
}

TEST_F(AttributeHelperTest, DisallowingMultipleInclusionAnswersTheClassClosestToUserBehaviour)
{
    struct Case
    {
        sr::RuntimeType* type;
        sr::RuntimeType* expected;
    };
    // SingleLeaf and SingleBase both carry the mark and the base wins; SingleMiddle has none and
    // still answers its base. Outsider, whose chain runs to the end, answers itself.
    const Case cases[] = {
        {sr::TypeOf<SingleLeaf>(), sr::TypeOf<SingleBase>()},
        {sr::TypeOf<SingleMiddle>(), sr::TypeOf<SingleBase>()},
        {sr::TypeOf<SingleBase>(), sr::TypeOf<SingleBase>()},
        {sr::TypeOf<PlainChild>(), nullptr},
        {sr::TypeOf<Outsider>(), sr::TypeOf<Outsider>()},
        {nullptr, nullptr},
    };
    // An empty result gives a null pointer from Get, so it compares directly with an expected
    // null. The message tests the type first, as the last case has no name to print.
    for (const Case& c : cases)
        EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(c.type).Get(), c.expected)
            << (c.type ? c.type->get_FullName()->ToUtf8() : "null");
}

TEST_F(AttributeHelperTest, AnEditModeAttributeAnywhereOnTheChainMakesAnEditorScript)
{
    struct Case
    {
        sr::RuntimeType* type;
        bool expected;
    };
    // Runner carries the attribute itself and SingleLeaf gets it from two levels up. Walker stays
    // false although its derived class Runner has it, since the walk goes only towards the bases.
    const Case cases[] = {{sr::TypeOf<Runner>(), true},      {sr::TypeOf<SingleLeaf>(), true},
                          {sr::TypeOf<Walker>(), false},     {sr::TypeOf<PlainChild>(), false},
                          {sr::TypeOf<UserBehaviour>(), false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(AttributeHelperEngine::CheckIsEditorScript(c.type), c.expected)
            << (c.type ? c.type->get_FullName()->ToUtf8() : "null");
}

} // namespace

} // namespace AttributeTestTypes
