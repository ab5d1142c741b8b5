/*
 * Checks which objects of a table a section picks, the order it creates them in, how it keys them
 * and which script error a malformed object raises. The fixture holds the table and AddObject
 * fills it. The FileNode constructor logs each identifier into g_SectionCreations, so a test can
 * compare creation order as well as contents. That list is shared by the whole process: the
 * fixture constructor empties it, and a test that reads the table twice must clear it in between.
 */
#include "Game/Platform/Runtime/ProjectSection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"

namespace GamePlatform {
namespace {

// Holds OtherNode creations too, because that class inherits the logging constructor.
std::vector<std::string> g_SectionCreations;

sr::Ref<sr::String> SectionText(const char* text)
{
    return sr::String::FromUtf8(text);
}

// An entry kind of the tests: remembers what it was built from.
class FileNode : public sr::Object
{
    KV_CLASS(FileNode, sr::Object)
public:
    FileNode() = default;
    FileNode(const sr::Ref<sr::String>& identifier, const sr::Ref<ProjectElementDictionary>& properties)
        : m_Identifier(identifier), m_Properties(properties)
    {
        // A null identifier is logged as an empty text, since ToUtf8 needs a string to be called
        // on.
        g_SectionCreations.push_back(identifier ? identifier->ToUtf8() : "");
    }
    // Makes an identifier first when the entry has none.
    sr::Ref<sr::String> get_identifier()
    {
        // Null and zero-length identifiers both count as missing. The new one is kept in the
        // member, so a second call returns the same text and does not raise s_Made again.
        if (!m_Identifier || m_Identifier->Length() == 0)
            m_Identifier = SectionText(("NEW" + std::to_string(++s_Made)).c_str());
        return m_Identifier;
    }

    sr::Ref<sr::String> m_Identifier;
    sr::Ref<ProjectElementDictionary> m_Properties;
    // Runs on across tests, so the number in a made identifier depends on what ran before.
    static inline int s_Made = 0;
};

// Derives from FileNode yet is a kind of its own: a section compares the class name exactly, so a
// FileNode section leaves OtherNode objects out.
class OtherNode : public FileNode
{
    KV_CLASS(OtherNode, FileNode)
public:
    using FileNode::FileNode;
};

} // namespace

KV_REFLECT(FileNode, "GamePlatformTests", "FileNode", "GamePlatformTests.dll")
{
    KV_F(m_Identifier);
    KV_F(m_Properties);
}
// Lists no fields because both references are declared in FileNode.
KV_REFLECT(OtherNode, "GamePlatformTests", "OtherNode", "GamePlatformTests.dll") {}

namespace {

class ProjectSectionTest : public ::testing::Test
{
public:
    ProjectSectionTest()
    {
        sr::RegisterAllClasses();
        g_SectionCreations.clear();
        m_Objects = sr::New<ProjectElementDictionary>();
    }

    // A null kind leaves the kind key out, which is the missing-key case. The returned reference
    // is the object in the table itself, so a test can still change it or compare its address.
    sr::Ref<ProjectElementDictionary> AddObject(const char* identifier, const char* kind)
    {
        sr::Ref<ProjectElementDictionary> object = sr::New<ProjectElementDictionary>();
        if (kind)
            object->Set(sr::String::New(kProjectKindKey), SectionText(kind));
        m_Objects->Set(SectionText(identifier), object);
        return object;
    }

    // Declared before the table, so it is built first and ends only after m_Objects has been
    // released.
    sr::PoolScope m_Pool;
    sr::Ref<ProjectElementDictionary> m_Objects;
};

TEST_F(ProjectSectionTest, ASectionReadsTheObjectsOfItsKindKeyedByIdentifier)
{
    const sr::Ref<ProjectElementDictionary> first = AddObject("B2", "FileNode");
    AddObject("C3", "OtherNode");
    const sr::Ref<ProjectElementDictionary> second = AddObject("A1", "FileNode");
    // The table's order is B2, C3, A1. C3 has the other kind, which leaves two entries created as
    // B2, then A1.
    const ProjectSection<FileNode> section(m_Objects.Get());
    ASSERT_EQ(section.Count(), 2);
    // Compares addresses: the entry was given the table's own dictionary, not a copy.
    EXPECT_EQ(section.GetEntries().Get(SectionText("B2"))->m_Properties.Get(), first.Get());
    EXPECT_EQ(section.GetEntries().Get(SectionText("A1"))->m_Properties.Get(), second.Get());
    EXPECT_EQ(g_SectionCreations, (std::vector<std::string>{"B2", "A1"}));

    g_SectionCreations.clear();
    const ProjectSection<FileNode> sorted(ProjectSection<FileNode>::AscendingKeys{}, m_Objects.Get());
    EXPECT_EQ(sorted.Count(), 2);
    EXPECT_EQ(g_SectionCreations, (std::vector<std::string>{"A1", "B2"}));

    const ProjectSectionVariant<OtherNode> others(m_Objects.Get());
    EXPECT_EQ(others.Count(), 1);
}

TEST_F(ProjectSectionTest, OneMalformedObjectFailsTheWholeReading)
{
    struct MalformedCase
    {
        const char* what;
        std::function<void(ProjectSectionTest&)> spoil;
        const char* raised;
    };
    // The section asks for OtherNode, a kind that none of these tables holds. The errors still
    // come, because the casts and the kind lookup run before the kinds are compared.
    const MalformedCase cases[] = {
        {"no kind", [](ProjectSectionTest& t) { t.AddObject("Z9", nullptr); }, "System.Collections.Generic.KeyNotFoundException"},
        {"null object", [](ProjectSectionTest& t) { t.m_Objects->Set(SectionText("Z9"), nullptr); }, "System.NullReferenceException"},
        {"no dictionary", [](ProjectSectionTest& t) { t.m_Objects->Set(SectionText("Z9"), SectionText("x")); }, "System.InvalidCastException"},
        {"kind not a text",
         [](ProjectSectionTest& t) {
             // Replaces the kind just written. The key is found, but a dictionary cannot be cast
             // to a text.
             t.AddObject("Z9", "FileNode")->Set(sr::String::New(kProjectKindKey), sr::New<ProjectElementDictionary>());
         },
         "System.InvalidCastException"},
    };
    for (const MalformedCase& c : cases)
    {
        // A new table per case leaves one valid object, A1, beside the case's own Z9.
        m_Objects = sr::New<ProjectElementDictionary>();
        AddObject("A1", "FileNode");
        c.spoil(*this);
        EXPECT_EQ(sr::RaisedClassName([this] { ProjectSection<OtherNode> section(m_Objects.Get()); }), c.raised) << c.what;
    }
    EXPECT_EQ(sr::RaisedClassName([] { ProjectSectionVariant<FileNode> section(nullptr); }), "System.NullReferenceException");
}

TEST_F(ProjectSectionTest, AddingAnEntryWithoutIdentifierStoresItUnderANewOne)
{
    ProjectSection<FileNode> section;
    const sr::Ref<FileNode> entry = sr::New<FileNode>(sr::String::Empty(), nullptr);
    section.AddEntry(entry);
    ASSERT_EQ(section.Count(), 1);
    // Gives the identifier made during AddEntry, so the lookup below finds the entry under it.
    const sr::Ref<sr::String> identifier = entry->get_identifier();
    EXPECT_NE(identifier->Length(), 0);
    EXPECT_EQ(section.GetEntries().Get(identifier).Get(), entry.Get());
    EXPECT_EQ(sr::RaisedClassName([&] { section.AddEntry(nullptr); }), "System.NullReferenceException");

    const sr::Ref<ProjectSection<FileNode>::Entries> more = sr::New<ProjectSection<FileNode>::Entries>();
    more->Set(SectionText("K1"), sr::New<FileNode>(SectionText("K1"), nullptr));
    // AddEntries takes the keys as they stand in the other dictionary. K1 joins the made
    // identifier, which gives 2.
    section.AddEntries(more.Get());
    EXPECT_EQ(section.Count(), 2);
    EXPECT_EQ(sr::RaisedClassName([&] { section.AddEntries(nullptr); }), "System.NullReferenceException");
}

} // namespace
} // namespace GamePlatform
