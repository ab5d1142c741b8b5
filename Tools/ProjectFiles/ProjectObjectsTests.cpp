// Project objects, file kinds and build settings on objects made here or loaded from dictionaries.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Tools/ProjectFiles/ProjectFilesTestSupport.h"
#include "Tools/ProjectFiles/BuildSettingsObject.h"
#include "Tools/ProjectFiles/FileObjects.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace KolviProjectFiles {
namespace {

using namespace TestSupport;

class ProjectObjectsTest : public ScriptApiTesting::EngineTest
{
protected:
    std::string Setting(BuildSettingsObject& object, std::u16string_view name)
    {
        const sr::Ref<PlistDict> settings = sr::Cast<PlistDict>(object.GetProperty(kSettingsKey));
        const sr::Ref<sr::Object> value = settings->Get(S(name).Get());
        if (const sr::String* text = sr::As<sr::String>(value.Get()))
            return "text:" + text->ToUtf8();
        std::string joined;
        const std::vector<std::string> items = Texts(value.Get());
        for (size_t i = 0; i < items.size(); ++i)
            joined += (i ? "|" : "") + items[i];
        return "list:" + joined;
    }
    size_t Errors() const
    {
        size_t errors = 0;
        for (const CapturedLogMessage& message : m_Log.GetMessages())
            errors += message.type == kLogTypeError;
        return errors;
    }
};

TEST_F(ProjectObjectsTest, FreshIdentifiersAreDistinctUpperCaseHexOfTwentyFourCharacters)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        const std::string id = sr::New<TargetLink>()->GetId()->ToUtf8();
        EXPECT_TRUE(ProjectObject::IsId(S(id).Get())) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    for (const char* notAnId : {"0123456789abcdef01234567", "0123456789ABCDEF0123456", "0123456789ABCDEF0123456G", ""})
        EXPECT_FALSE(ProjectObject::IsId(S(notAnId).Get())) << notAnId;
}

TEST_F(ProjectObjectsTest, LoadingKeepsTheEntriesAndAValidIdentifierAndLogsAKindThatIsNotTheClass)
{
    const sr::Ref<PlistDict> read = Dict({{u"name", S("a")}, {kKindKey, S("FileGroup")}, {u"x", sr::BoxValue(3)}});
    const sr::Ref<TargetLink> badId = sr::New<TargetLink>(S("not-an-id").Get(), read.Get());
    EXPECT_TRUE(ProjectObject::IsId(badId->GetId().Get()));
    EXPECT_NE(badId->GetId()->ToUtf8(), "not-an-id");
    // The loaded kind text stays (the kind key first, as the fresh object put it there), with an error.
    EXPECT_EQ(Errors(), 1u);
    EXPECT_EQ(badId->FindText(kKindKey)->ToUtf8(), "FileGroup");
    EXPECT_EQ(Keys(badId->GetProperties()), (std::vector<std::string>{"kind", "name", "x"}));

    m_Log.Clear();
    const sr::Ref<BuildTarget> good =
        sr::New<BuildTarget>(S("0123456789ABCDEF01234567").Get(), Dict({{kKindKey, S("BuildTarget")}}).Get());
    EXPECT_EQ(good->GetId()->ToUtf8(), "0123456789ABCDEF01234567");
    EXPECT_EQ(Errors(), 0u);
    sr::New<BuildTarget>(S("0123456789ABCDEF01234567").Get(), Dict({}).Get());
    EXPECT_EQ(Errors(), 1u) << "a missing kind is reported as well";
    EXPECT_EQ(sr::RaisedClassName([&] { sr::New<BuildTarget>(S("x").Get(), nullptr); }),
              "System.NullReferenceException");
}

TEST_F(ProjectObjectsTest, PropertiesAreAddedOnceAndReplacedByRemovingFirst)
{
    const sr::Ref<TargetLink> object = sr::New<TargetLink>();
    object->AddProperty(u"a", S("1"));
    EXPECT_EQ(sr::RaisedClassName([&] { object->AddProperty(u"a", S("2")); }), "System.ArgumentException");
    object->ReplaceProperty(u"a", S("2"));
    EXPECT_EQ(object->FindText(u"a")->ToUtf8(), "2");
    EXPECT_TRUE(object->RemoveProperty(u"a"));
    EXPECT_FALSE(object->RemoveProperty(u"a"));
    EXPECT_EQ(sr::RaisedClassName([&] { object->GetProperty(u"a"); }), "System.Collections.Generic.KeyNotFoundException");
    EXPECT_FALSE(ProjectObject::IsEmpty(object.Get())) << "the kind is a property";
    EXPECT_FALSE(ProjectObject::IsEmpty(nullptr));
}

TEST_F(ProjectObjectsTest, TheRootObjectsIdListIsReplacedByTheFirstAddition)
{
    const sr::Ref<ProjectRootObject> root = sr::New<ProjectRootObject>(
        S("0123456789ABCDEF01234567").Get(),
        Dict({{kKindKey, S("ProjectRootObject")}, {kTopGroupKey, S("AAAAAAAAAAAAAAAAAAAAAAAA")},
              {kIdListKey, List({"old", "older"})}})
            .Get());
    EXPECT_EQ(root->GetTopGroupId()->ToUtf8(), "AAAAAAAAAAAAAAAAAAAAAAAA");
    root->AddToIdList(S("en"));
    root->AddToIdList(S("fr"));
    EXPECT_EQ(Texts(root->GetIdList().Get()), (std::vector<std::string>{"en", "fr"}));
    const sr::Ref<ProjectRootObject> bare = sr::New<ProjectRootObject>();
    EXPECT_EQ(sr::RaisedClassName([&] { bare->GetTopGroupId(); }), "System.Collections.Generic.KeyNotFoundException");
}

TEST_F(ProjectObjectsTest, AReferenceTakesItsNameTreeAndTypeFromThePath)
{
    const sr::Ref<FileReference> absolute = sr::New<FileReference>(S("/abs/folder/icon.png").Get(), 2);
    EXPECT_EQ(absolute->GetName()->ToUtf8(), "icon.png");
    EXPECT_EQ(absolute->FindText(kTreeKey)->ToUtf8(), U(kTreeNames[0])) << "an absolute path takes the first tree";
    EXPECT_EQ(absolute->FindText(kLastKnownTypeKey)->ToUtf8(), "image.png");
    EXPECT_EQ(absolute->GetListCategory()->ToUtf8(), U(kCategoryResource));
    const sr::Ref<FileReference> relative = sr::New<FileReference>(S("Sources/main.cpp").Get(), 2);
    EXPECT_EQ(relative->FindText(kTreeKey)->ToUtf8(), U(kTreeNames[2]));
    EXPECT_EQ(relative->GetListCategory()->ToUtf8(), U(kCategorySource));

    // The four extensions without a category get a type and no category.
    size_t withoutCategory = 0;
    for (const FileExtensionEntry& entry : kFileExtensions)
    {
        if (!entry.category.empty())
            continue;
        ++withoutCategory;
        const sr::Ref<FileReference> header = sr::New<FileReference>(S(u"a/b" + std::u16string(entry.extension)).Get(), 1);
        EXPECT_EQ(header->FindText(kLastKnownTypeKey)->View(), entry.fileType);
        EXPECT_EQ(header->GetListCategory(), nullptr);
    }
    EXPECT_EQ(withoutCategory, 4u);

    m_Log.Clear();
    const sr::Ref<FileReference> unknown = sr::New<FileReference>(S("notes.unknownext").Get(), 1);
    EXPECT_FALSE(unknown->HasProperty(kLastKnownTypeKey));
    EXPECT_EQ(m_Log.GetMessages().size(), 1u) << "one warning for an unknown extension";
    unknown->SetExplicitType(S("text.plain"));
    EXPECT_EQ(unknown->FindText(kExplicitTypeKey)->ToUtf8(), "text.plain");
}

TEST_F(ProjectObjectsTest, GroupsTakeReferencesAndGroupsAsChildrenOnly)
{
    const sr::Ref<FileGroup> group = sr::New<FileGroup>(S("Art").Get(), nullptr, S("project").Get());
    EXPECT_EQ(group->GetTree()->View(), kDefaultGroupTree) << "a group without a path takes the default tree";
    const sr::Ref<FileReference> file = sr::New<FileReference>(S("a.png").Get(), 1);
    const sr::Ref<FileUse> use = sr::New<FileUse>(file.Get(), false);
    EXPECT_EQ(group->AddChild(use.Get()), nullptr);
    EXPECT_EQ(group->AddChild(nullptr), nullptr);
    EXPECT_EQ(group->AddChild(file.Get())->View(), file->GetId()->View());
    const sr::Ref<AlternateFileGroup> alternate = sr::New<AlternateFileGroup>(S("b").Get(), S("p").Get(), S("project").Get());
    EXPECT_NE(group->AddChild(alternate.Get()), nullptr) << "an alternate group is a group";
    EXPECT_EQ(group->GetChildren()->Count(), 2);
    EXPECT_TRUE(group->ContainsChild(file->GetId().Get()));
    EXPECT_FALSE(group->ContainsChild(S("not an id").Get()));
    group->RemoveChild(file->GetId().Get());
    EXPECT_FALSE(group->ContainsChild(file->GetId().Get()));
    EXPECT_EQ(alternate->GetPath()->ToUtf8(), "p");
    EXPECT_EQ(alternate->GetTree()->ToUtf8(), "project");
}

TEST_F(ProjectObjectsTest, MarksAreAppendedAndRemovedOneAtATime)
{
    const sr::Ref<FileReference> file = sr::New<FileReference>(S("lib.a").Get(), 1);
    const sr::Ref<FileUse> use = sr::New<FileUse>(file.Get(), false);
    EXPECT_EQ(use->GetFileId()->View(), file->GetId()->View());
    EXPECT_FALSE(use->HasProperty(kUseSettingsKey)) << "an unmarked use has no settings";
    EXPECT_TRUE(use->SetMarked(true));
    EXPECT_TRUE(use->SetMarked(true));
    const auto attributes = [&] {
        return Texts(sr::Cast<PlistDict>(use->GetProperty(kUseSettingsKey))->Get(S(kAttributeListKey).Get()).Get());
    };
    EXPECT_EQ(attributes(), (std::vector<std::string>{U(kMarkWord), U(kMarkWord)}));
    EXPECT_TRUE(use->SetMarked(false));
    EXPECT_EQ(attributes(), (std::vector<std::string>{U(kMarkWord)}));
    EXPECT_TRUE(use->AddBothMarks());
    EXPECT_EQ(attributes(), (std::vector<std::string>{U(kMarkWord), U(kCopySignWord), U(kCopyStripWord)}));

    const sr::Ref<FileUse> words = sr::New<FileUse>(file.Get(), false);
    EXPECT_TRUE(words->AddUseWord(S("-fast").Get()));
    EXPECT_FALSE(words->SetMarked(false)) << "settings without an attribute list";
    EXPECT_TRUE(words->AddUseWord(S("-f").Get())) << "a word only inside a longer word is added";
    EXPECT_FALSE(words->AddUseWord(S("-fast").Get()));
    EXPECT_EQ(sr::Cast<sr::String>(sr::Cast<PlistDict>(words->GetProperty(kUseSettingsKey))->Get(S(kWordListKey).Get()))
                  ->ToUtf8(),
              "-fast -f");

    file->SetExtraUseWords(S("-a,-b,-a"));
    const sr::Ref<FileUse> extra = sr::New<FileUse>(file.Get(), true);
    EXPECT_EQ(sr::Cast<sr::String>(sr::Cast<PlistDict>(extra->GetProperty(kUseSettingsKey))->Get(S(kWordListKey).Get()))
                  ->ToUtf8(),
              "-a -b");
}

TEST_F(ProjectObjectsTest, FileUseListsAddRemoveAndAQueryMakesAMissingList)
{
    const sr::Ref<LinkUseList> list = sr::New<LinkUseList>(S("0123456789ABCDEF01234567").Get(),
                                                           Dict({{kKindKey, S("LinkUseList")}}).Get());
    EXPECT_FALSE(list->HasProperty(kFileUsesKey));
    EXPECT_FALSE(list->ContainsFileUse(S("0123456789ABCDEF0123456A").Get()));
    EXPECT_TRUE(list->HasProperty(kFileUsesKey)) << "the query added an empty list";
    const sr::Ref<FileUse> use = sr::New<FileUse>(sr::New<FileReference>(S("x.a").Get(), 1).Get(), false);
    list->AddFileUse(use.Get());
    list->AddFileUse(use.Get());
    EXPECT_EQ(list->GetFileUses()->Count(), 2) << "no duplicate check";
    list->RemoveFileUse(use->GetId().Get());
    EXPECT_EQ(list->GetFileUses()->Count(), 1);

    const sr::Ref<NumberedFileUseList> numbered = sr::New<NumberedFileUseList>(7);
    EXPECT_EQ(Keys(numbered->GetProperties()),
              (std::vector<std::string>{"kind", U(kListNumberKey), U(kListSubfolderKey), U(kListDestinationKey),
                                        U(kNameKey), U(kListOnlyOnInstallKey)}));
    EXPECT_EQ(sr::Unbox<int32_t>(numbered->GetProperty(kListNumberKey).Get()), 7);
    EXPECT_EQ(sr::Unbox<int32_t>(numbered->GetProperty(kListDestinationKey).Get()), kListDestinationValue);
}

TEST_F(ProjectObjectsTest, SettingValuesAreAddedOnceAndQuotedFromTheFirstWithASpace)
{
    const sr::Ref<BuildSettingsObject> object = sr::New<BuildSettingsObject>(
        S("0123456789ABCDEF01234567").Get(),
        Dict({{kKindKey, S("BuildSettingsObject")},
              {kSettingsKey, Dict({{u"Z", S("x")}, {u"b", S("x")}, {u"B", S("y")}, {u"a", List({"1"})}})}})
            .Get());
    object->AddSettingValues(List({"plain", "a b", "c", "a b"}).Get(), S("Q").Get(), false, false);
    EXPECT_EQ(Setting(*object, u"Q"), "list:plain|\\\"a b\\\"|\\\"c\\\"");
    object->AddSettingValues(List({"y", "y"}).Get(), S("Z").Get(), false, false);
    EXPECT_EQ(Setting(*object, u"Z"), "list:x|y") << "a single text becomes the list's first";
    EXPECT_TRUE(object->AddSettingValue(S("b").Get(), S("y").Get()));
    EXPECT_EQ(Setting(*object, u"b"), "list:y") << "a single text is dropped";
    EXPECT_FALSE(object->AddSettingValue(S("b").Get(), S("y").Get()));
    object->AddSettingValues(List({"path/**", "x/**/y/**"}).Get(), S("R").Get(), false, true);
    EXPECT_EQ(Setting(*object, u"R"), "list:\\\"path\\\"/**|\\\"x\\\"/**/y\\\"/**");

    object->AddOneFixedB(S("-l1").Get());
    object->AddOneFixedA(S("-O2 -g").Get());
    EXPECT_EQ(Setting(*object, kFixedSettingA), "list:-O2 -g") << "the fixed settings are not quoted";
    const sr::Ref<BuildSettingsObject> empty = sr::New<BuildSettingsObject>(
        S("0123456789ABCDEF0123456A").Get(),
        Dict({{kKindKey, S("BuildSettingsObject")}, {kSettingsKey, Dict({{kFixedSettingB, S("")}, {kFixedSettingA, S("")}})}})
            .Get());
    empty->AddOneFixedB(S("-l1").Get());
    empty->AddOneFixedA(S("-g").Get());
    EXPECT_EQ(Setting(*empty, kFixedSettingB), "list:-l1") << "fixed setting B drops an empty text";
    EXPECT_EQ(Setting(*empty, kFixedSettingA), "list:|-g");
}

TEST_F(ProjectObjectsTest, SortedSettingsListTheKeysAscendingAndLeaveTheObjectAsItWas)
{
    const sr::Ref<BuildSettingsObject> object = sr::New<BuildSettingsObject>(
        S("0123456789ABCDEF01234567").Get(),
        Dict({{kKindKey, S("BuildSettingsObject")},
              {kSettingsKey, Dict({{u"b", S("1")}, {u"B", S("2")}, {u"a", S("3")}, {u"ab", S("4")}, {u"C", S("5")}})}})
            .Get());
    const sr::Ref<SortedSettings> sorted = sr::Cast<SortedSettings>(object->GetSettings());
    std::vector<std::string> keys;
    for (const auto& [key, value] : sorted->Entries())
        keys.push_back(key->ToUtf8());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "ab", "b", "B", "C"}));
    EXPECT_EQ(Keys(sr::Cast<PlistDict>(object->GetProperty(kSettingsKey)).Get()),
              (std::vector<std::string>{"b", "B", "a", "ab", "C"}));
    EXPECT_EQ(sr::New<BuildSettingsObject>(S("x").Get(), Dict({{kKindKey, S("BuildSettingsObject")}}).Get())->GetSettings(),
              nullptr);
    const sr::Ref<SortedSettings> twice = sr::New<SortedSettings>();
    twice->AddAll(Dict({{u"k", S("1")}}).Get());
    EXPECT_EQ(sr::RaisedClassName([&] { twice->AddAll(Dict({{u"k", S("2")}}).Get()); }), "System.ArgumentException");
}

} // namespace
} // namespace KolviProjectFiles
