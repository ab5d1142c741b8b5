// The generic list: the field layout the bridge walks by offset, and the list operations.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Heap.h"

namespace ListTestTypes {

using namespace sr;

class Item : public Object
{
    KV_CLASS(Item, Object)
public:
    int32_t value = 0;
    Ref<List<Ref<Item>>> children;
};

KV_REFLECT(Item, "Tests", "Item", "ListTests.dll")
{
    KV_F(value);
    KV_F(children);
}

// No C++ code makes a List of these: their lists are made by reflection only.
class ListItemListener : public Object
{
    KV_CLASS(ListItemListener, Object)
};
KV_REFLECT(ListItemListener, "Tests", "Listener", "ListTests.dll") {}

} // namespace ListTestTypes

namespace {

using namespace sr;
using namespace ListTestTypes;

TEST(List, DeclaredFieldsAreTheStaticThenItemsSizeAndVersion)
{
    const ClassInfo& cls = List<Ref<Item>>::Class();
    ASSERT_EQ(cls.fields.size(), 4u);
    const char* names[] = {"s_EmptyArray", "_items", "_size", "_version"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_STREQ(cls.fields[i]->name, names[i]);
    EXPECT_TRUE(cls.fields[0]->IsStatic());
    EXPECT_EQ(cls.fields[1]->offset, 16);
    EXPECT_EQ(cls.fields[2]->offset, cls.fields[1]->offset + 8);
    EXPECT_EQ(cls.fields[2]->type.kind, TypeKind::I4);
    EXPECT_EQ(cls.fields[1]->type.kind, TypeKind::SzArray);
    EXPECT_EQ(cls.fields[1]->type.cls->element, &Item::Class());
    EXPECT_STREQ(cls.name, "List`1");
    EXPECT_STREQ(cls.ns, "System.Collections.Generic");
    EXPECT_EQ(cls.image, &GetCoreImage());
    EXPECT_TRUE(cls.isInflated);
    EXPECT_EQ(cls.genericArgs.at(0), &Item::Class());
    EXPECT_EQ(FindClass(GetCoreImage(), "System.Collections.Generic", "List`1"), cls.genericDef);
}

TEST(List, ANewListHasAnEmptyItemArrayAndCountZero)
{
    Ref<Object> made = NewObject(List<int32_t>::Class());
    auto* base = reinterpret_cast<char*>(made.Get());
    auto* items = *reinterpret_cast<ArrayBase**>(base + 16);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->Length(), 0u);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(base + 24), 0);
}

TEST(List, TheItemArrayMayBeLongerThanTheCount)
{
    Ref<List<int32_t>> list = New<List<int32_t>>();
    for (int32_t i = 0; i < 5; ++i)
        list->Add(i * 10);
    list->RemoveAt(0);
    list->Remove(40);
    auto* base = reinterpret_cast<char*>(list.Get());
    auto* items = *reinterpret_cast<Array<int32_t>**>(base + 16);
    EXPECT_EQ(items->Length(), 8u);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(base + 24), 3);
    EXPECT_EQ((*items)[0], 10);
    EXPECT_EQ((*items)[2], 30);
}

TEST(List, OperationsKeepOrderAndCheckTheirIndex)
{
    Ref<List<Ref<String>>> list = New<List<Ref<String>>>();
    list->Add(String::FromUtf8("b"));
    list->Insert(0, String::FromUtf8("a"));
    list->Add(String::FromUtf8("c"));
    std::string joined;
    for (Ref<String>& text : *list)
        joined += text->ToUtf8();
    EXPECT_EQ(joined, "abc");
    EXPECT_EQ(list->IndexOf(String::FromUtf8("c")), 2); // by value, as strings compare
    EXPECT_TRUE(list->Contains(String::FromUtf8("b")));
    EXPECT_FALSE(list->Contains(nullptr));
    EXPECT_THROW((*list)[3], ManagedException);
    EXPECT_THROW(list->Insert(5, nullptr), ManagedException);
    EXPECT_THROW(list->RemoveAt(-1), ManagedException);
    Ref<Array<Ref<String>>> copy = list->ToArray();
    EXPECT_EQ(copy->Length(), 3u);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ((*copy)[1]->ToUtf8(), "b");
}

TEST(List, ReferenceElementsAreCountedAndTraced)
{
    New<List<Ref<Item>>>(); // makes the class's static empty array, which lives on
    CollectGarbage();
    size_t before = LiveObjectCount();
    {
        Ref<Item> parent = New<Item>();
        parent->children = New<List<Ref<Item>>>();
        Ref<Item> child = New<Item>();
        child->children = New<List<Ref<Item>>>();
        child->children->Add(parent); // a cycle through two lists
        parent->children->Add(child);
    }
    EXPECT_GT(LiveObjectCount(), before);
    CollectGarbage();
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(List, AListMadeByReflectionSharesTheObjectListAndNamesItsElementClass)
{
    const ClassInfo* cls = GetListClassFor(ListItemListener::Class());
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(GetListClassFor(ListItemListener::Class()), cls);
    EXPECT_EQ(cls->image, &GetCoreImage());
    EXPECT_STREQ(cls->name, "List`1");
    EXPECT_EQ(cls->genericArgs.at(0), &ListItemListener::Class());
    EXPECT_EQ(cls->genericDef, &GetListDefinitionClass());
    ASSERT_EQ(cls->fields.size(), 4u);
    EXPECT_STREQ(cls->fields[1]->name, "_items");
    EXPECT_EQ(cls->fields[1]->type.cls->element, &ListItemListener::Class());
    EXPECT_EQ(cls->fields[1]->owner, cls);

    // made and filled through the runtime alone, as the engine does
    Ref<Object> list = NewObject(*cls);
    ASSERT_NE(list.Get(), nullptr);
    EXPECT_EQ(list->GetClass(), cls);
    Ref<ListItemListener> listener = New<ListItemListener>();
    const MethodInfo* add = FindMethod(cls, "Add", 1, 0);
    const MethodInfo* count = FindMethod(cls, "get_Count", 0, 0);
    ASSERT_NE(add, nullptr);
    void* args[] = {listener.Get()};
    Object* exception = nullptr;
    add->invoke(add, list.Get(), args, &exception);
    ASSERT_EQ(exception, nullptr);
    PoolScope pool;
    EXPECT_EQ(Unbox<int32_t>(count->invoke(count, list.Get(), nullptr, &exception)), 1);
    auto* items = *reinterpret_cast<RefArray**>(reinterpret_cast<char*>(list.Get()) + cls->fields[1]->offset);
    EXPECT_EQ(items->Slots()[0], listener.Get());

    // its references are traced: a cycle through it is collected
    CollectGarbage();
    size_t baseline = LiveObjectCount();
    {
        Ref<Object> cyclic = NewObject(*cls);
        Ref<Item> holder = New<Item>();
        void* cycleArgs[] = {holder.Get()};
        add->invoke(add, cyclic.Get(), cycleArgs, &exception);
        StoreRef(&holder->children, cyclic.Get()); // as the engine stores a list it made into a field
    }
    EXPECT_GT(LiveObjectCount(), baseline);
    CollectGarbage();
    EXPECT_EQ(LiveObjectCount(), baseline);
}

TEST(List, AnElementWhoseListIsBuiltGetsThatClass)
{
    EXPECT_EQ(GetListClassFor(Item::Class()), &List<Ref<Item>>::Class());
    EXPECT_EQ(GetListClassFor(ClassOf<float>()), nullptr);
    EXPECT_EQ(GetListClassFor(ClassOf<int32_t>()), &List<int32_t>::Class());
}

} // namespace
