// The writer's object comments and kind sections on projects built here, wrapped and as read.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Tools/ProjectFiles/ProjectFilesTestSupport.h"
#include "Tools/ProjectFiles/FileObjects.h"
#include "Tools/ProjectFiles/PlistTextCodec.h"
#include "Tools/ProjectFiles/PlistTexts.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace KolviProjectFiles {
namespace {

using namespace TestSupport;

constexpr const char* kRootId = "000000000000000000000001";
constexpr const char* kGroupId = "000000000000000000000002";
constexpr const char* kFileId = "000000000000000000000003";
constexpr const char* kUseId = "000000000000000000000004";
constexpr const char* kListId = "000000000000000000000005";

class ObjectCommentsTest : public ScriptApiTesting::EngineTest
{
protected:
    template <class Kind>
    static sr::Ref<Kind> Load(const char* id, std::initializer_list<std::pair<std::u16string_view, sr::Ref<sr::Object>>> entries)
    {
        const sr::Ref<PlistDict> dictionary = Dict(entries);
        dictionary->Add(S(kKindKey), sr::String::FromUtf8(Kind::Class().name));
        return sr::New<Kind>(S(id).Get(), dictionary.Get());
    }

    // A project: its root object, the top group holding one file, a use of the file in a list.
    sr::Ref<PlistDict> Project(const char* fileName = "a.png")
    {
        const sr::Ref<PlistDict> objects = sr::New<PlistDict>();
        objects->Add(S(kRootId), Load<ProjectRootObject>(kRootId, {{kTopGroupKey, S(kGroupId)}}));
        objects->Add(S(kGroupId), Load<FileGroup>(kGroupId, {{kNameKey, S("Top")}, {kChildrenKey, sr::New<PlistArray>(S(kFileId))}}));
        objects->Add(S(kFileId), Load<FileReference>(kFileId, {{kNameKey, S(fileName)}}));
        objects->Add(S(kUseId), Load<FileUse>(kUseId, {{kFileKey, S(kFileId)}}));
        objects->Add(S(kListId), Load<ResourceUseList>(kListId, {{kFileUsesKey, sr::New<PlistArray>(S(kUseId))}}));
        return Dict({{u"format", sr::BoxValue(int32_t(1))}, {kObjectsKey, objects}, {kRootObjectKey, S(kRootId)}});
    }
    static std::string Write(sr::Object* root, bool readable)
    {
        const sr::Ref<sr::String> text = PlistTextCodec().Encode(root, readable);
        return text ? text->ToUtf8() : std::string("<null>");
    }
};

TEST_F(ObjectCommentsTest, IdentifiersAreFollowedByTheirObjectsNamesAndObjectsAreSectionedByKind)
{
    const std::string expected = U(kHeaderLine) +
                                 "{\n"
                                 "\tformat = 1;\n"
                                 "\tentries = {\n"
                                 "\n/* Begin ProjectRootObject section */\n"
                                 "\t\t000000000000000000000001 /* Project object */ = {\n"
                                 "\t\t\tkind = ProjectRootObject;\n"
                                 "\t\t\ttopGroup = 000000000000000000000002 /* Top */;\n"
                                 "\t\t};\n"
                                 "/* End ProjectRootObject section */\n"
                                 "\n/* Begin FileGroup section */\n"
                                 "\t\t000000000000000000000002 /* Top */ = {\n"
                                 "\t\t\tkind = FileGroup;\n"
                                 "\t\t\tname = Top;\n"
                                 "\t\t\tchildren = (\n"
                                 "\t\t\t\t000000000000000000000003 /* a.png */,\n"
                                 "\t\t\t);\n"
                                 "\t\t};\n"
                                 "/* End FileGroup section */\n"
                                 "\n/* Begin FileReference section */\n"
                                 "\t\t000000000000000000000003 /* a.png */ = {kind = FileReference; name = a.png; };\n"
                                 "/* End FileReference section */\n"
                                 "\n/* Begin FileUse section */\n"
                                 "\t\t000000000000000000000004 /* a.png in Resources */ = {kind = FileUse; "
                                 "file = 000000000000000000000003 /* a.png */; };\n"
                                 "/* End FileUse section */\n"
                                 "\n/* Begin ResourceUseList section */\n"
                                 "\t\t000000000000000000000005 /* Resources */ = {\n"
                                 "\t\t\tkind = ResourceUseList;\n"
                                 "\t\t\tuses = (\n"
                                 "\t\t\t\t000000000000000000000004 /* a.png in Resources */,\n"
                                 "\t\t\t);\n"
                                 "\t\t};\n"
                                 "/* End ResourceUseList section */\n"
                                 "\t};\n"
                                 "\trootEntry = 000000000000000000000001 /* Project object */;\n"
                                 "}\n";
    const sr::Ref<PlistDict> project = Project();
    EXPECT_EQ(Write(project.Get(), true), expected);
    // Read back, the dictionaries carry their kinds: the same comments and sections.
    const sr::Ref<PlistDict> read = PlistTextCodec().Decode(S(expected).Get());
    EXPECT_EQ(Write(read.Get(), true), expected);
    // The compact layout has the comments and no sections.
    const std::string compact = Write(project.Get(), false);
    EXPECT_NE(compact.find("000000000000000000000004 /* a.png in Resources */ = {kind = FileUse; "), std::string::npos);
    EXPECT_EQ(compact.find("section"), std::string::npos);
    EXPECT_EQ(Write(PlistTextCodec().Decode(S(compact).Get()).Get(), false), compact);
}

TEST_F(ObjectCommentsTest, ACommentNeverClosesEarlyAndTheTextReadsBack)
{
    const sr::Ref<PlistDict> project = Project("x*/y.png");
    const std::string written = Write(project.Get(), true);
    EXPECT_NE(written.find("/* x" + U(kCommentCloserStandIn) + "y.png */"), std::string::npos);
    const sr::Ref<PlistDict> read = PlistTextCodec().Decode(S(written).Get());
    const sr::Ref<PlistDict> objects = sr::Cast<PlistDict>(read->Get(S(kObjectsKey).Get()));
    const sr::Ref<PlistDict> file = sr::Cast<PlistDict>(objects->Get(S(kFileId).Get()));
    EXPECT_EQ(sr::Cast<sr::String>(file->Get(S(kNameKey).Get()))->ToUtf8(), "x*/y.png");
}

TEST_F(ObjectCommentsTest, UnknownAndUnnamedObjectsAreReportedAndLeftWithoutANameComment)
{
    const sr::Ref<PlistDict> project = Project();
    const sr::Ref<PlistDict> objects = sr::Cast<PlistDict>(project->Get(S(kObjectsKey).Get()));
    objects->Add(S("0000000000000000000000AA"), Load<TargetLink>("0000000000000000000000AA",
                                                                 {{u"target", S("0000000000000000000000FF")}}));
    m_Log.Clear();
    const std::string written = Write(project.Get(), true);
    // An identifier the table lacks: a warning and an empty comment. An unnamed object: a notice.
    EXPECT_NE(written.find("target = 0000000000000000000000FF /*  */;"), std::string::npos);
    EXPECT_NE(written.find("\t\t0000000000000000000000AA = {"), std::string::npos);
    EXPECT_EQ(m_Log.CountMessage(std::string(kNoCommentNotice) + "0000000000000000000000AA" +
                                 std::string(kNoCommentNoticeEnd)),
              1u);
}

TEST_F(ObjectCommentsTest, AFileUseNamingItselfEndsWithAWarning)
{
    const sr::Ref<PlistDict> project = Project();
    const sr::Ref<PlistDict> objects = sr::Cast<PlistDict>(project->Get(S(kObjectsKey).Get()));
    objects->Remove(S(kUseId).Get());
    objects->Add(S(kUseId), Load<FileUse>(kUseId, {{kFileKey, S(kUseId)}}));
    const std::string written = Write(project.Get(), true);
    EXPECT_NE(written.find("\t\t000000000000000000000004 = {kind = FileUse; file = 000000000000000000000004; };"),
              std::string::npos);
}

TEST_F(ObjectCommentsTest, AProjectRootWithBadTablesFailsTheWriteWithTheRuntimesExceptions)
{
    const sr::Ref<PlistDict> notATable = Dict({{kObjectsKey, S("x")}, {kRootObjectKey, S(kRootId)}});
    EXPECT_EQ(sr::RaisedClassName([&] { PlistTextCodec().Encode(notATable.Get(), true); }),
              "System.InvalidCastException");
    const sr::Ref<PlistDict> useWithoutFile = Project();
    sr::Cast<PlistDict>(useWithoutFile->Get(S(kObjectsKey).Get()))
        ->Set(S(kUseId), Load<FileUse>(kUseId, {}));
    EXPECT_EQ(sr::RaisedClassName([&] { PlistTextCodec().Encode(useWithoutFile.Get(), true); }),
              "System.Collections.Generic.KeyNotFoundException");
    // A codec that failed writes the next project as if new.
    PlistTextCodec codec;
    EXPECT_ANY_THROW(codec.Encode(useWithoutFile.Get(), true));
    EXPECT_EQ(codec.Encode(Project().Get(), true)->ToUtf8(), Write(Project().Get(), true));
}

TEST_F(ObjectCommentsTest, AMissingNameIsCommentedAsTheEmptyTextItIsWrittenAs)
{
    // An end marker where a group's name belongs reads as a missing value; the text written must
    // read back and write the same text, comments included.
    const std::string body = "{entries = {" + std::string(kGroupId) + " = {kind = FileGroup; name =\x1a; path = p; }; " +
                             "g = {kind = FileGroup; children = (" + kGroupId + ", ); }; }; rootEntry = r; }";
    const sr::Ref<PlistDict> read = PlistTextCodec().Decode(sr::String::FromUtf8(U(kHeaderLine) + body).Get());
    ASSERT_TRUE(read);
    for (bool readable : {true, false})
    {
        SCOPED_TRACE(readable);
        const sr::Ref<sr::String> written = PlistTextCodec().Encode(read.Get(), readable);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->ToUtf8().find("/* p */"), std::string::npos);
        const sr::Ref<PlistDict> again = PlistTextCodec().Decode(written.Get());
        ASSERT_TRUE(again);
        EXPECT_EQ(PlistTextCodec().Encode(again.Get(), readable)->ToUtf8(), written->ToUtf8());
    }
}

TEST_F(ObjectCommentsTest, ADamagedProjectFailsTheWriteWithOneClearErrorAndIsLeftAsItWas)
{
    // A control character where the object table belongs reads as a missing value, which a write would
    // give as an empty text: the text read back was no project.
    const sr::Ref<PlistDict> missingTable =
        PlistTextCodec().Decode(sr::String::FromUtf8(U(kHeaderLine) + "{entries =\x1a; rootEntry = r; }").Get());
    ASSERT_TRUE(missingTable);
    ASSERT_FALSE(missingTable->Get(S(kObjectsKey).Get()));
    const sr::Ref<PlistDict> textTable = Dict({{kObjectsKey, S("x")}, {kRootObjectKey, S(kRootId)}});
    const sr::Ref<PlistDict> tableRoot = Project();
    tableRoot->Set(S(kRootObjectKey), sr::New<PlistDict>());
    const sr::Ref<PlistDict> nullItem = Project();
    sr::Ref<PlistDict> objects = sr::Cast<PlistDict>(nullItem->Get(S(kObjectsKey).Get()));
    sr::Cast<ResourceUseList>(objects->Get(S(kListId).Get()))
        ->GetProperties()
        ->Set(S(kFileUsesKey), sr::New<PlistArray>(nullptr));
    const sr::Ref<PlistDict> textItem = Project();
    objects = sr::Cast<PlistDict>(textItem->Get(S(kObjectsKey).Get()));
    sr::Cast<ResourceUseList>(objects->Get(S(kListId).Get()))
        ->GetProperties()
        ->Set(S(kFileUsesKey), sr::New<PlistArray>(sr::New<PlistDict>()));
    const sr::Ref<PlistDict> missingList = PlistTextCodec().Decode(
        sr::String::FromUtf8(U(kHeaderLine) + "{entries = {g = {kind = FileGroup; children =\x1a; }; }; rootEntry = r; }").Get());
    ASSERT_TRUE(missingList);
    struct Case
    {
        const char* name;
        PlistDict* project;
        std::string message;
    };
    const Case cases[] = {
        {"missing table", missingTable.Get(), "The project's object table is not a dictionary"},
        {"text table", textTable.Get(), "The project's object table is not a dictionary"},
        {"root identifier not a text", tableRoot.Get(), "The project's root object identifier is not a text"},
        {"missing list item", nullItem.Get(),
         std::string("A list of the object table holds an item that is not an identifier: ") + kListId},
        {"missing list", missingList.Get(), "A list of the object table is not a list"},
        {"list item not a text", textItem.Get(),
         std::string("A list of the object table holds an item that is not an identifier: ") + kListId},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool readable : {true, false})
        {
            const std::string before = c.project->Describe()->ToUtf8();
            PlistTextCodec codec;
            std::string message;
            EXPECT_EQ(sr::RaisedClassName([&] { codec.Encode(c.project, readable); }, &message),
                      "System.InvalidCastException");
            EXPECT_EQ(message, c.message);
            EXPECT_EQ(c.project->Describe()->ToUtf8(), before);
            EXPECT_EQ(codec.Encode(Project().Get(), readable)->ToUtf8(), Write(Project().Get(), readable));
        }
    }
}

} // namespace
} // namespace KolviProjectFiles
