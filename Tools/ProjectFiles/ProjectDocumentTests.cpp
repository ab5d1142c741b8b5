// The project document on synthetic project bundles written into a scratch folder: opening,
// saving, settings of every configuration, adding files, groups and folders, and modification
// files applied.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Utilities/DataFolders.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Tools/ProjectFiles/ProjectFilesTestSupport.h"
#include "Tools/ProjectFiles/ModificationFile.h"
#include "Tools/ProjectFiles/PlistTextCodec.h"
#include "Tools/ProjectFiles/PlistTexts.h"
#include "Tools/ProjectFiles/ProjectDocument.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace KolviProjectFiles {
namespace {

using namespace TestSupport;

namespace fs = std::filesystem;

// These identifiers repeat the entries of the sample text below, and the tests compare against
// them, so the two must change together.
constexpr const char* kSampleRootId = "000000000000000000000001";
constexpr const char* kSampleTopId = "000000000000000000000002";
constexpr const char* kSampleTargetId = "000000000000000000000003";
constexpr const char* kSampleLinkListId = "000000000000000000000004";
constexpr const char* kSampleResourceListId = "000000000000000000000005";
constexpr const char* kSampleDebugId = "000000000000000000000008";
constexpr const char* kSampleReleaseId = "000000000000000000000009";
constexpr const char* kSampleSharedId = "00000000000000000000000A";
// No section takes objects of this kind, so it shows what a save does with an object the document
// has no wrapper section for.
constexpr const char* kSampleProxyId = "00000000000000000000000B";

// The objects out of kind order, the header entries with other values than a save writes.
std::string SampleProjectText()
{
    // The three build settings objects start in different shapes: Shared has no settings entry,
    // Debug has one setting and Release has an empty dictionary. The target names four use lists
    // and none of them is a copy list, so a test that wants one has to see it made.
    return sr::Utf16ToUtf8(kHeaderLine) + R"({
	schemaRevision = 12;
	formatRevision = 7;
	entries = {
		00000000000000000000000B = {kind = ItemProxy; remoteLabel = Player; };
		00000000000000000000000A = {kind = BuildSettingsObject; name = Shared; };
		000000000000000000000003 = {kind = BuildTarget; name = Player; useLists = (000000000000000000000004, 000000000000000000000005, 000000000000000000000006, 000000000000000000000007, ); };
		000000000000000000000001 = {kind = ProjectRootObject; topGroup = 000000000000000000000002; localeNames = (Base, ); };
		000000000000000000000005 = {kind = ResourceUseList; uses = ( ); };
		000000000000000000000002 = {kind = FileGroup; children = ( ); tree = group; };
		000000000000000000000004 = {kind = LinkUseList; uses = ( ); };
		000000000000000000000008 = {kind = BuildSettingsObject; name = Debug; settings = {LINKER_FLAGS = ""; }; };
		000000000000000000000006 = {kind = HeaderUseList; uses = ( ); };
		00000000000000000000000C = {kind = TargetLink; };
		000000000000000000000007 = {kind = SourceUseList; uses = ( ); };
		000000000000000000000009 = {kind = BuildSettingsObject; name = Release; settings = { }; };
	};
	rootEntry = 000000000000000000000001;
}
)";
}

// The platform hook is a function without parameters, so the current scratch path has to reach it
// through a global.
std::string g_ContentsFolder;
std::string ContentsFolder()
{
    return g_ContentsFolder;
}

// Each test works on its own scratch folder holding Game/Data and Game/Game.kvproj, with the
// platform's contents path pointed at Game, so a test may overwrite or delete the project file
// freely.
class ProjectDocumentTest : public ScriptApiTesting::EngineTest
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal. m_Base keeps its own copy of the result.
        char pattern[] = "/tmp/kolvi-project-XXXXXX";
        m_Base = mkdtemp(pattern);
        m_Game = m_Base + "/Game";
        // Set before the hook is installed, so the hook cannot answer with the folder of an
        // earlier test.
        g_ContentsFolder = m_Game;
        DataFolderPlatform platform;
        platform.getApplicationContentsPath = &ContentsFolder;
        SetDataFolderPlatform(platform);
        // The file is there for the sake of its folder: WriteFile makes the missing parents, which
        // gives the game a Data folder.
        WriteFile("Game/Data/.keep", "");
        WriteFile("Game/Game.kvproj/" + U(kProjectFileName), SampleProjectText());
    }
    void TearDown() override
    {
        // The platform is global state; putting the default back keeps later tests from being sent
        // to a folder that is about to be removed.
        SetDataFolderPlatform({});
        // With an error code remove_all reports a failure instead of throwing, so a leftover file
        // does not break the teardown.
        std::error_code error;
        fs::remove_all(m_Base, error);
    }


    // The path is relative to the scratch folder, and an existing file is replaced. Binary mode
    // keeps the bytes exact for the comparisons of whole files. The stream is a temporary that
    // closes at the end of its statement, so a document opened next sees the full text.
    void WriteFile(const std::string& relative, const std::string& text)
    {
        const fs::path path = fs::path(m_Base) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that is missing reads as empty text, the same as an empty file; a test that must tell
    // them apart has to ask the file system.
    std::string ReadFile(const std::string& relative)
    {
        std::ifstream file(fs::path(m_Base) / relative, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string ProjectFileText() { return ReadFile("Game/Game.kvproj/" + U(kProjectFileName)); }
    // Every call reads the disk anew, so changes made through one document show in the next one
    // after a Save and not before.
    sr::Ref<ProjectDocument> Open(const std::string& path) { return sr::New<ProjectDocument>(S(path).Get()); }
    sr::Ref<ProjectDocument> OpenGame() { return Open(m_Game); }

    // A setting of a build settings object, "" when it has none.
    static std::vector<std::string> Setting(ProjectDocument& document, const char* id, std::u16string_view name)
    {
        // The result is a list in each case. A value stored as plain text comes back as one entry
        // with "text:" in front, so expecting {"-lz"} also proves that the setting was stored as a
        // list. An unknown object, an object without settings and a missing name all give an empty
        // list.
        for (sr::Ref<ProjectObject>& object : *document.BuildSettingsObjects())
        {
            if (object->GetId()->ToUtf8() != id || !object->HasProperty(kSettingsKey))
                continue;
            const sr::Ref<PlistDict> settings = sr::Cast<PlistDict>(object->GetProperty(kSettingsKey));
            if (!settings->ContainsKey(S(name).Get()))
                return {};
            const sr::Ref<sr::Object> value = settings->Get(S(name).Get());
            if (const sr::String* text = sr::As<sr::String>(value.Get()))
                return {"text:" + text->ToUtf8()};
            return Texts(value.Get());
        }
        return {};
    }
    std::vector<std::string> ChildNames(FileGroupBase& group, ProjectDocument& document)
    {
        // A group holds its children as identifiers, so each is looked up in the sections of the
        // three kinds a child can have here. The names follow the order of the child list, not of
        // the sections, and an identifier found in none of them adds no name.
        std::vector<std::string> names;
        for (const std::string& id : Texts(group.GetChildren().Get()))
            for (ProjectDocument::Section section :
                 {ProjectDocument::kFileReferences, ProjectDocument::kFileGroups, ProjectDocument::kAlternateFileGroups})
                for (sr::Ref<ProjectObject>& object : *document.GetSection(section))
                    if (object->GetId()->ToUtf8() == id)
                        names.push_back(U(object->FindText(kNameKey).Get()));
        return names;
    }
    static size_t UsesIn(ProjectDocument& document, int32_t listKind)
    {
        // Sums over all lists of the kind, so a count does not show which list got the use. In the
        // tests kind 0 is the link list, 1 the resource list and 4 the copy list.
        size_t uses = 0;
        for (sr::Ref<ProjectObject>& list : *document.FileUseLists(listKind))
            uses += size_t(sr::Cast<FileUseList>(list)->GetFileUses()->Count());
        return uses;
    }

    std::string m_Base;
    std::string m_Game;
};

TEST_F(ProjectDocumentTest, ABundlePathOrAFolderOfBundlesOpensTheProject)
{
    const sr::Ref<ProjectDocument> bundle = Open(m_Game + "/Game.kvproj");
    EXPECT_EQ(U(bundle->RootFolder()), m_Game);
    EXPECT_EQ(U(bundle->BundlePath()), m_Game + "/Game.kvproj");
    EXPECT_EQ(U(bundle->ProjectRoot()->GetId().Get()), kSampleRootId);
    EXPECT_EQ(U(bundle->TopGroup()->GetId().Get()), kSampleTopId);
    EXPECT_FALSE(bundle->Modified());

    // Of two bundles the first listed opens; the folder is the root folder.
    WriteFile("Game/Another.kvproj/" + U(kProjectFileName), SampleProjectText());
    // "Another.kvproj" comes before "Game.kvproj" by name, so the newer bundle is the one
    // expected, although it was written last.
    const sr::Ref<ProjectDocument> folder = OpenGame();
    EXPECT_EQ(U(folder->RootFolder()), m_Game);
    EXPECT_EQ(U(folder->BundlePath()), m_Game + "/Another.kvproj");

    // A relative folder: the data path less "Data", then the folder, no separator put between.
    const fs::path before = fs::current_path();
    // The scratch folder holds a folder named Game, so the relative path names something that
    // exists while the document opens.
    fs::current_path(m_Base);
    const sr::Ref<ProjectDocument> relative = Open("Game");
    // The current folder belongs to the whole process; it goes back before the check, and before
    // the teardown removes the folder it pointed to.
    fs::current_path(before);
    // With the data path at Game/Data, cutting "Data" leaves a path that ends in a slash, and
    // appending "Game" gives Game/Game. The slash that was left is what separates the two parts.
    EXPECT_EQ(U(relative->RootFolder()), m_Game + "/Game");
}

TEST_F(ProjectDocumentTest, AMissingFolderOrBundleLeavesTheDocumentEmptyAndBadFilesRaise)
{
    // The first path does not exist. The second exists, but its bundle lies one level further down
    // in Game, so this also shows that the search looks at the folder's direct entries and does
    // not descend.
    for (const std::string& path : {m_Base + "/missing", m_Base})
    {
        m_Log.Clear();
        const sr::Ref<ProjectDocument> empty = Open(path);
        EXPECT_EQ(empty->ProjectRoot(), nullptr) << path;
        EXPECT_EQ(empty->Objects(), nullptr);
        // Sections are built from the object table, and an empty document has none: asking for a
        // section raises instead of giving an empty one. Callers check ProjectRoot or Objects
        // first.
        EXPECT_EQ(sr::RaisedClassName([&] { empty->FileReferences(); }), "System.NullReferenceException");
    }
    WriteFile("Game/Game.kvproj/" + U(kProjectFileName), "no header line");
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { OpenGame(); }, &message), "System.InvalidOperationException");
    // The folder is part of the bundle's path as well, so this holds whichever of the two the
    // message names.
    EXPECT_NE(message.find(m_Game), std::string::npos) << message;
    // The bundle folder stays and just its project file goes. That is a raise, unlike a missing
    // bundle, which leaves an empty document.
    fs::remove(m_Game + "/Game.kvproj/" + U(kProjectFileName));
    EXPECT_EQ(sr::RaisedClassName([&] { OpenGame(); }), "System.IO.FileNotFoundException");
    WriteFile("Game/Game.kvproj/" + U(kProjectFileName), U(kHeaderLine) + "{ entries = {a = {kind = FileUse;};}; rootEntry = \"\"; }");
    // The root entry names no object of the table. Opening accepts that and leaves the root null,
    // and the one object is still sorted into its section.
    const sr::Ref<ProjectDocument> noRoot = OpenGame();
    EXPECT_EQ(noRoot->ProjectRoot(), nullptr);
    EXPECT_EQ(noRoot->FileUses()->Count(), 1) << "the sections still work";
    // A save needs the root object, so a document in this state can be read but not written.
    EXPECT_EQ(sr::RaisedClassName([&] { noRoot->Save(); }), "System.NullReferenceException");
}

TEST_F(ProjectDocumentTest, SavingWritesTheFixedRootEntriesAndTheObjectsGroupedByKindTheSameEachTime)
{
    const sr::Ref<ProjectDocument> document = OpenGame();
    // Regroups the sample's objects by section. Within a section they keep the order in which they
    // were read and are not sorted by identifier: Shared, ending in A, stays ahead of Debug,
    // ending in 8, and Release, ending in 9.
    document->Save();
    const std::string first = ProjectFileText();
    const sr::Ref<PlistDict> written = PlistTextCodec().Decode(S(first).Get());
    // The order of the keys is checked too: the header entries first, then the objects, then the
    // root entry.
    EXPECT_EQ(Keys(written.Get()), (std::vector<std::string>{U(kFirstHeaderKey), U(kSecondHeaderKey), U(kThirdHeaderKey),
                                                             U(kObjectsKey), U(kRootObjectKey)}));
    // The sample carries 12 and 7 in its header, so these values show that a save writes its own
    // numbers and does not carry over what was read.
    EXPECT_EQ(sr::Unbox<int32_t>(written->Get(S(kFirstHeaderKey).Get()).Get()), 1);
    EXPECT_EQ(sr::Unbox<int32_t>(written->Get(S(kThirdHeaderKey).Get()).Get()), 46);
    // Link lists, groups, targets, the root, the other lists, build settings, the twelfth kind;
    // a kind no section holds is kept after them.
    EXPECT_EQ(Keys(sr::Cast<PlistDict>(written->Get(S(kObjectsKey).Get())).Get()),
              (std::vector<std::string>{kSampleLinkListId, kSampleTopId, kSampleTargetId, kSampleRootId, kSampleResourceListId,
                                        "000000000000000000000006", "000000000000000000000007", kSampleSharedId, kSampleDebugId,
                                        kSampleReleaseId, "00000000000000000000000C", kSampleProxyId}));
    EXPECT_NE(first.find("/* Begin BuildSettingsObject section */"), std::string::npos);
    // The table is made anew from the sections for each save. If anything were appended to the old
    // one instead, the second file would differ from the first.
    document->Save();
    EXPECT_EQ(ProjectFileText(), first);
    // The written file opens and saves to the same bytes.
    OpenGame()->Save();
    EXPECT_EQ(ProjectFileText(), first);
}

TEST_F(ProjectDocumentTest, AWriteThatFailsKeepsTheOldFile)
{
    const sr::Ref<ProjectDocument> document = OpenGame();
    // A value the writer has no form for.
    document->TopGroup()->AddProperty(u"unwritable", sr::New<SortedSettings>());
    // The failure reaches the caller as an exception, so a Save that returns has written the file.
    EXPECT_EQ(sr::RaisedClassName([&] { document->Save(); }), "System.IO.IOException");
    EXPECT_EQ(ProjectFileText(), SampleProjectText());
    // The new text is put beside the project file under this ending before it takes the old file's
    // place; after a failure nothing may be left there.
    EXPECT_FALSE(fs::exists(m_Game + "/Game.kvproj/" + U(kProjectFileName) + ".saving"));

    const sr::Ref<ProjectDocument> clean = OpenGame();
    // The backup equals the sample byte for byte, with its objects still out of kind order. A text
    // made from the document would be regrouped, so this is a copy of the file on disk.
    clean->Backup();
    EXPECT_EQ(ReadFile("Game/Game.kvproj/" + U(kBackupFileName)), SampleProjectText());
}

TEST_F(ProjectDocumentTest, SettingsOfEveryConfigurationAndOfNamedOnes)
{
    const sr::Ref<ProjectDocument> document = OpenGame();
    EXPECT_TRUE(document->AddFixedBToAll(S("-lz").Get()));
    EXPECT_TRUE(document->Modified());
    EXPECT_EQ(Setting(*document, kSampleDebugId, kFixedSettingB), (std::vector<std::string>{"-lz"}));
    // Shared has no settings entry in the sample, so adding a value has to create the dictionary
    // first.
    EXPECT_EQ(Setting(*document, kSampleSharedId, kFixedSettingB), (std::vector<std::string>{"-lz"}));
    const sr::Ref<PlistArray> values = sr::New<PlistArray>(S("a"));
    values->Add(S("b c"));
    document->AddFirstListValuesToAll(values.Get());
    // A value with a space is wrapped in escaped quotes: b c is stored as \"b c\", backslashes
    // included, while a stays as it is. A value compared with the stored list has to be in this
    // form.
    EXPECT_EQ(Setting(*document, kSampleReleaseId, kFirstListSetting), (std::vector<std::string>{"a", "\\\"b c\\\""}));

    // Debug is passed over because its name is not the one asked for; Shared gets the value
    // although its name differs as well.
    EXPECT_TRUE(document->AddSettingValueToConfigurations(S("SIGN").Get(), S("yes").Get(), S("Release").Get()));
    EXPECT_EQ(Setting(*document, kSampleReleaseId, u"SIGN"), (std::vector<std::string>{"yes"}));
    EXPECT_EQ(Setting(*document, kSampleSharedId, u"SIGN"), (std::vector<std::string>{"yes"})) << "the shared configuration";
    EXPECT_EQ(Setting(*document, kSampleDebugId, u"SIGN"), (std::vector<std::string>{}));

    // Without build settings objects the operations still mark the document.
    WriteFile("Game/Game.kvproj/" + U(kProjectFileName),
              U(kHeaderLine) + "{ entries = {000000000000000000000001 = {kind = ProjectRootObject; topGroup = "
                               "000000000000000000000002; }; 000000000000000000000002 = {kind = FileGroup; }; }; "
                               "rootEntry = 000000000000000000000001; }");
    const sr::Ref<ProjectDocument> bare = OpenGame();
    // The two kinds of call differ when there is no object to change: this one leaves the document
    // unmarked, while the call for all configurations below marks it even though it changed
    // nothing.
    bare->AddSettingValueToConfigurations(S("SIGN").Get(), S("yes").Get(), S("Release").Get());
    EXPECT_FALSE(bare->Modified());
    bare->AddThirdListValuesToAll(S("x").Get());
    EXPECT_TRUE(bare->Modified());
}

TEST_F(ProjectDocumentTest, FilesAreAddedByTreeOnceByNameWithUsesInTheirCategorysLists)
{
    WriteFile("Game/Sources/art/icon.png", "png");
    WriteFile("Outside/libcore.a", "lib");
    // Net.module is a folder on disk, yet it is added below as a single item.
    fs::create_directories(m_Base + "/Game/Modules/Net.module");
    const sr::Ref<ProjectDocument> document = OpenGame();

    // Outside the project: a relative path of a file that does not exist still makes a reference.
    const sr::Ref<PlistDict> outside =
        document->AddFile(S("System/Modules/Nothing.module").Get(), nullptr, S(kTreeOutside).Get(), true, true);
    // The lines below use the new reference, so the test stops here if none was made.
    ASSERT_EQ(outside->Count(), 1);
    const sr::Ref<FileReference> module = document->FindFileReferenceByName(S("Nothing.module").Get());
    // In the outside tree the path is stored as given, and the file name at its end becomes the
    // name that lookups use.
    EXPECT_EQ(U(module->GetPath().Get()), "System/Modules/Nothing.module");
    EXPECT_EQ(UsesIn(*document, 0), 1u) << "a linked file gets a use in the link list";

    // Under the root folder: the path relative to it, with "../" steps outside it.
    document->AddFile(S(m_Game + "/Sources/art/icon.png").Get(), nullptr, S(kTreeRootFolder).Get(), true, false);
    EXPECT_EQ(U(document->FindFileReferenceByName(S("icon.png").Get())->GetPath().Get()), "Sources/art/icon.png");
    // The file's category picks the list: an image goes to the resource list, and the link list
    // keeps its one use.
    EXPECT_EQ(UsesIn(*document, 1), 1u);
    document->AddFile(S(m_Base + "/Outside/libcore.a").Get(), nullptr, S(kTreeRootFolder).Get(), true, false);
    EXPECT_EQ(U(document->FindFileReferenceByName(S("libcore.a").Get())->GetPath().Get()), "../Outside/libcore.a");
    // A linked file's folder goes to the library folders, a linked folder's to the module folders.
    EXPECT_EQ(Setting(*document, kSampleDebugId, kSecondListSetting),
              (std::vector<std::string>{U(kSearchFolderPrefix) + "/../Outside"}));
    document->AddFile(S(m_Game + "/Modules/Net.module").Get(), nullptr, S(kTreeRootFolder).Get(), true, false);
    // What is added is the folder that holds the module, not the module itself. Nothing.module
    // left no entry here, so an item of the outside tree adds no search folder.
    EXPECT_EQ(Setting(*document, kSampleDebugId, kThirdListSetting), (std::vector<std::string>{U(kSearchFolderPrefix) + "/Modules"}));

    // A name the project holds already, from any folder: nothing.
    WriteFile("Game/Other/icon.png", "png");
    // The match is on the last part of the path: Other/icon.png and Sources/art/icon.png are
    // different files with one name. A known name gives null while a missing file gives an empty
    // dictionary, so callers have to handle both.
    EXPECT_EQ(document->AddFile(S(m_Game + "/Other/icon.png").Get(), nullptr, S(kTreeRootFolder).Get(), true, false),
              nullptr);
    // Missing outside the outside tree: nothing added; an unknown tree text raises.
    EXPECT_EQ(document->AddFile(S(m_Game + "/missing.png").Get(), nullptr, S(kTreeRootFolder).Get(), true, false)->Count(), 0);
    // The file exists and its name is new, so the call gets past both of those checks and fails on
    // the tree text alone.
    WriteFile("Game/Other/icon2.png", "png");
    EXPECT_EQ(sr::RaisedClassName([&] {
                  document->AddFile(S(m_Game + "/Other/icon2.png").Get(), nullptr, S("nowhere").Get(), true, false);
              }),
              "System.ArgumentException");
    // Children stand in the order they were added. The call that raised left no icon2.png behind.
    EXPECT_EQ(ChildNames(*document->TopGroup(), *document),
              (std::vector<std::string>{"Nothing.module", "icon.png", "libcore.a", "Net.module"}));

    // Saved and opened again, the references and uses are in the file.
    document->Save();
    const sr::Ref<ProjectDocument> again = OpenGame();
    EXPECT_EQ(again->FileReferences()->Count(), 4);
    // Nothing.module, libcore.a and Net.module are linked; icon.png is the fourth reference and
    // has its use in the resource list.
    EXPECT_EQ(UsesIn(*again, 0), 3u);
    EXPECT_EQ(ChildNames(*again->TopGroup(), *again).size(), 4u);
}

TEST_F(ProjectDocumentTest, GroupsAreFoundUnderTheirParentOnly)
{
    const sr::Ref<ProjectDocument> document = OpenGame();
    EXPECT_EQ(document->GetOrCreateGroup(S("").Get(), nullptr, nullptr), nullptr);
    const sr::Ref<FileGroup> art = document->GetOrCreateGroup(S("Art").Get(), nullptr, nullptr);
    // A second call with the same name and parent returns the same object and not an equal copy,
    // so it also serves as a lookup.
    EXPECT_EQ(document->GetOrCreateGroup(S("Art").Get(), nullptr, nullptr).Get(), art.Get());
    const sr::Ref<FileGroup> nested = document->GetOrCreateGroup(S("Art").Get(), nullptr, art.Get());
    EXPECT_NE(nested.Get(), art.Get()) << "the same name under another parent is another group";
    // The sample's top group and the two groups named Art; the repeated lookup added none.
    EXPECT_EQ(document->FileGroups()->Count(), 3);
}

TEST_F(ProjectDocumentTest, FoldersAddTheirFilesSubFoldersAndAlternates)
{
    WriteFile("Game/Assets/a.png", "");
    WriteFile("Game/Assets/skip.tmp", "");
    WriteFile("Game/Assets/Deep/b.json", "");
    WriteFile("Game/Assets/Kit.module/inner.a", "");
    WriteFile("Game/Assets/en.locale/Strings.txt", "");
    WriteFile("Game/Loc/fr.locale/Strings.txt", "");
    const sr::Ref<ProjectDocument> document = OpenGame();
    EXPECT_FALSE(document->AddFolder(S(m_Game + "/Nope").Get(), nullptr, nullptr, true, true));
    // Exclusions are regular expressions, not wildcards; without the C++ escaping this one reads
    // .*\.tmp.
    const sr::Ref<PlistArray> exclusions = sr::New<PlistArray>(S(".*\\.tmp"));
    EXPECT_TRUE(document->AddFolder(S(m_Game + "/Assets").Get(), nullptr, exclusions.Get(), true, true));
    EXPECT_NE(document->FindFileReferenceByName(S("a.png").Get()), nullptr);
    EXPECT_EQ(document->FindFileReferenceByName(S("skip.tmp").Get()), nullptr);
    EXPECT_NE(document->FindFileReferenceByName(S("b.json").Get()), nullptr);
    EXPECT_NE(document->FindFileReferenceByName(S("Kit.module").Get()), nullptr) << "an item folder is one file";
    // The walk does not go into an item folder, so the files inside it get no references of their
    // own.
    EXPECT_EQ(document->FindFileReferenceByName(S("inner.a").Get()), nullptr);
    // The path is stored from the root folder down through the sub folder, not relative to the
    // group the file is in.
    EXPECT_EQ(U(document->FindFileReferenceByName(S("b.json").Get())->GetPath().Get()), "Assets/Deep/b.json");

    // Alternates: one alternate group per file; the name goes to the root's list, which it
    // replaces; a second folder's file of the same name is a new group and no new reference.
    ASSERT_EQ(document->AlternateFileGroups()->Count(), 1);
    // The sample's list holds Base, which is gone after the first alternate. The next one is put
    // behind en and replaces nothing.
    EXPECT_EQ(Texts(document->ProjectRoot()->GetIdList().Get()), (std::vector<std::string>{"en"}));
    // The alternate folder itself is passed here instead of a folder that contains it, and it is
    // still handled as alternates.
    document->AddFolder(S(m_Game + "/Loc/fr.locale").Get(), nullptr, nullptr, false, true);
    EXPECT_EQ(document->AlternateFileGroups()->Count(), 2);
    EXPECT_EQ(Texts(document->ProjectRoot()->GetIdList().Get()), (std::vector<std::string>{"en", "fr"}));
    size_t strings = 0;
    for (sr::Ref<ProjectObject>& reference : *document->FileReferences())
        strings += U(reference->FindText(kNameKey).Get()) == "Strings.txt";
    // References are unique by file name, so the Strings.txt of fr shares its name with the one of
    // en and makes no second reference.
    EXPECT_EQ(strings, 1u);
    // Used as a lookup: had the group not been there, a new one without this path would be made
    // and the next check would fail.
    const sr::Ref<FileGroup> french = document->GetOrCreateGroup(S("fr.locale").Get(), nullptr, nullptr);
    EXPECT_EQ(U(french->GetPath().Get()), "Loc/fr.locale") << "relative to the folder that holds the bundle";

    // Without exclusions as with an empty list; a bad pattern raises.
    WriteFile("Game/More/c.png", "");
    EXPECT_TRUE(document->AddFolder(S(m_Game + "/More").Get(), nullptr, nullptr, false, true));
    EXPECT_NE(document->FindFileReferenceByName(S("c.png").Get()), nullptr);
    WriteFile("Game/Bad/d.png", "");
    // The single parenthesis is an unclosed group and so no valid expression. The folder holds a
    // file, so there is a name to test against the pattern.
    EXPECT_EQ(sr::RaisedClassName([&] {
                  document->AddFolder(S(m_Game + "/Bad").Get(), nullptr, sr::New<PlistArray>(S("(")).Get(), false, true);
              }),
              "System.ArgumentException");
}

TEST_F(ProjectDocumentTest, TheCopyListIsMadeOnceOnTheMainTarget)
{
    WriteFile("Game/Embed/Plugin.module/x", "");
    const sr::Ref<ProjectDocument> document = OpenGame();
    document->AddToCopyList(S("/nowhere/Plugin.module").Get());
    EXPECT_EQ(document->FileUseLists(4)->Count(), 0) << "no reference of that name";
    // Added without uses in any list, so the uses counted below come from the copy list calls.
    document->AddFile(S(m_Game + "/Embed/Plugin.module").Get(), nullptr, S(kTreeRootFolder).Get(), false, false);
    // The folder in this path does not exist: only the file name is compared with the references.
    document->AddToCopyList(S("/elsewhere/Plugin.module").Get());
    document->AddToCopyList(S("/elsewhere/Plugin.module").Get());
    ASSERT_EQ(document->FileUseLists(4)->Count(), 1);
    // The list is reused but the uses are not checked for repeats, so two calls for one item give
    // one list with two uses.
    EXPECT_EQ(UsesIn(*document, 4), 2u);
    EXPECT_EQ(document->FirstListNumber(), 0);
    // The sample's single target is named Player, so this lookup depends on the constant having
    // that text.
    const sr::Ref<BuildTarget> target = document->FindTargetByName(S(kMainTargetName).Get());
    // The new list goes behind the four the target already names.
    EXPECT_EQ(Texts(target->GetProperty(kTargetListsKey).Get()).back(),
              U(document->FileUseLists(4)->At(0)->GetId().Get()));
}

TEST_F(ProjectDocumentTest, ModificationItemsAndFiles)
{
    // The text is split at the colons: the first part is the name, the second sets the flag when
    // it is exactly "optional", and a third is ignored. So "a:optional:x" gives the name a and a
    // set flag, while "a:other" leaves it clear.
    struct Case
    {
        const char* text;
        const char* name;
        bool flag;
    } const cases[] = {{"a", "a", false}, {"a:optional", "a", true}, {"a:other", "a", false}, {"a:optional:x", "a", true}};
    for (const Case& c : cases)
    {
        const sr::Ref<ModificationItem> item = sr::New<ModificationItem>(S(c.text).Get());
        EXPECT_EQ(U(item->Name()), c.name) << c.text;
        EXPECT_EQ(item->Flag(), c.flag) << c.text;
    }
    WriteFile("mods/empty.json", "{}");
    // A file without entries is refused by the constructor with the same exception as broken text,
    // so the class name does not tell the two apart.
    EXPECT_EQ(sr::RaisedClassName([&] { sr::New<ModificationFile>(S(m_Base + "/mods/empty.json").Get()); }),
              "System.NullReferenceException");
    WriteFile("mods/broken.json", "{\"a\": ");
    EXPECT_EQ(sr::RaisedClassName([&] { sr::New<ModificationFile>(S(m_Base + "/mods/broken.json").Get()); }),
              "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([&] { sr::New<ModificationFile>(S(m_Base + "/mods/none.json").Get()); }),
              "System.IO.FileNotFoundException");
    // The text where a list belongs does not stop the constructor; the kind of a value is checked
    // when its getter is called.
    WriteFile("mods/small.json", R"({"systemModules": ["Net.module:optional"], "files": "notalist"})");
    const sr::Ref<ModificationFile> small = sr::New<ModificationFile>(S(m_Base + "/mods/small.json").Get());
    EXPECT_EQ(U(small->GetName()), "small");
    EXPECT_EQ(U(small->GetFolder()), m_Base + "/mods");
    EXPECT_EQ(U(small->GetGroupName().Get()), "");
    // A list that is not in the file comes back as null and not as an empty list.
    EXPECT_EQ(small->GetFolders(), nullptr);
    EXPECT_EQ(sr::RaisedClassName([&] { small->GetFiles(); }), "System.InvalidCastException");
    m_Log.Clear();
    // The items are made by the first call and then kept, so the second returns the same object.
    // The log was cleared just before, so the one message below belongs to these two calls.
    EXPECT_EQ(small->GetSystemItemsA(), small->GetSystemItemsA());
    EXPECT_EQ(m_Log.GetMessages().size(), 1u) << "made and logged once";
}

TEST_F(ProjectDocumentTest, AModificationAppliedTwiceAddsOnlyCopyUsesAgain)
{
    WriteFile("Game/Plugins/Net/net.cpp", "");
    WriteFile("Game/Plugins/Net/net.tmp", "");
    WriteFile("Game/Plugins/readme.txt", "");
    WriteFile("mods/Net.module/lib", "");
    WriteFile("Game/Embed/Net.module/lib", "");
    // Paths start from different places: files and folders are found under the game folder, where
    // the test wrote them, and include folders under the folder of this JSON file. An include
    // folder that begins with $( is kept as written.
    WriteFile("mods/net.json", R"({
        "group": "Network",
        "systemModules": ["Sockets.module:optional", "Crypto.module"],
        "systemLibraries": ["libz.so:weak", "libm.so"],
        "files": ["Plugins/readme.txt"],
        "folders": ["Plugins/Net"],
        "exclude": [".*\\.tmp"],
        "includeFolders": ["include", "$(SDK)/include"],
        "compilerFlags": ["-DNET"],
        "linkerFlags": ["-lnet"],
        "embed": ["Net.module"]
    })");
    const sr::Ref<ProjectDocument> document = OpenGame();
    // Embedding works through a reference of the same name that must exist already, so it is added
    // before the modification is applied, without uses in other lists.
    document->AddFile(S(m_Game + "/Embed/Net.module").Get(), nullptr, S(kTreeRootFolder).Get(), false, false);
    document->ApplyModificationFile(S(m_Base + "/mods/net.json").Get());

    const sr::Ref<FileGroup> network = document->GetOrCreateGroup(S("Network").Get(), nullptr, nullptr);
    // The order shows the order of the steps: system modules, then files, then folders. The folder
    // appears as a group of its own, with its files below that group.
    EXPECT_EQ(ChildNames(*network, *document),
              (std::vector<std::string>{"Sockets.module", "Crypto.module", "readme.txt", "Net"}));
    const sr::Ref<FileGroup> platform = document->GetOrCreateGroup(S(kSystemGroupName).Get(), nullptr, nullptr);
    // The part after the colon is cut off, so libz.so:weak is listed as libz.so.
    EXPECT_EQ(ChildNames(*platform, *document), (std::vector<std::string>{"libz.so", "libm.so"}));
    EXPECT_EQ(document->FindFileReferenceByName(S("net.tmp").Get()), nullptr);
    EXPECT_NE(document->FindFileReferenceByName(S("net.cpp").Get()), nullptr);
    // No include folder was made on disk, so search paths are added without a check that they
    // exist.
    EXPECT_EQ(Setting(*document, kSampleDebugId, kFirstListSetting),
              (std::vector<std::string>{m_Base + "/mods/include", "$(SDK)/include"}));
    EXPECT_EQ(Setting(*document, kSampleReleaseId, kFixedSettingA), (std::vector<std::string>{"-DNET"}));
    EXPECT_EQ(Setting(*document, kSampleDebugId, kFixedSettingB), (std::vector<std::string>{"-lnet"}));
    // The modification does not name this setting; applying it adds the setting by itself.
    EXPECT_EQ(Setting(*document, kSampleDebugId, kCopySettingName), (std::vector<std::string>{U(kCopySettingValue)}));
    const size_t references = size_t(document->FileReferences()->Count());
    const size_t copyUses = UsesIn(*document, 4);
    EXPECT_EQ(copyUses, 1u);

    // References are matched by name and setting values by text, so neither doubles. The copy list
    // takes each embed item again and goes from one use to two.
    document->ApplyModificationFile(S(m_Base + "/mods/net.json").Get());
    EXPECT_EQ(size_t(document->FileReferences()->Count()), references);
    EXPECT_EQ(Setting(*document, kSampleDebugId, kFixedSettingB), (std::vector<std::string>{"-lnet"}));
    EXPECT_EQ(UsesIn(*document, 4), copyUses + 1);

    // The marks: an optional system module, a library with a suffix.
    document->Save();
    const std::string text = ProjectFileText();
    // The writer puts a readable note behind an identifier, made of the item's name and the list
    // it is used in.
    EXPECT_NE(text.find("Sockets.module in Link */ = {kind = FileUse; file = "), std::string::npos);
    EXPECT_EQ(OpenGame()->FileReferences()->Count(), int32_t(references));
}

TEST_F(ProjectDocumentTest, AnEmptyGroupNamePutsTheFilesInTheTopGroupAndAMissingListStopsTheApply)
{
    WriteFile("Game/top.txt", "");
    // The folders entry is left out on purpose: the steps for modules, libraries and files run,
    // then the null list raises. There is no group entry either, so top.txt goes to the top group.
    WriteFile("mods/top.json", R"({"systemModules": [], "systemLibraries": [], "files": ["top.txt"]})");
    const sr::Ref<ProjectDocument> document = OpenGame();
    EXPECT_EQ(sr::RaisedClassName([&] { document->ApplyModificationFile(S(m_Base + "/mods/top.json").Get()); }),
              "System.NullReferenceException");
    // The system group is made even for an empty list of libraries. What was applied stays in the
    // document in memory, while the file on disk is unchanged because nothing was saved; a caller
    // who catches the exception should open the project again rather than save this one.
    EXPECT_EQ(ChildNames(*document->TopGroup(), *document), (std::vector<std::string>{U(kSystemGroupName), "top.txt"}))
        << "the steps before the missing list took effect";
}

} // namespace
} // namespace KolviProjectFiles
