/*
 * Drives the tool's entry point in process on files below the test's own root folder, and judges
 * each run by its exit code and its exact messages. A successful player-data run is checked
 * further by opening the written serialized files and looking up the class behind known object
 * identifiers. The pack test depends on a player-data run before it, since it packs the folder
 * which that run wrote. Exit code 1 stands for input the tool cannot use and 2 for a wrong command
 * line.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Content/PlayerDataFolder.h"
#include "Content/Tool/ContentTool.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Testing/LogCapture.h"

namespace
{
// Both streams last for the whole test and gather the output of every run in it. A test that
// compares a later message exactly has to empty the stream first, or search in it instead.
class ContentToolTest : public FileSystemTest
{
protected:
    // The arguments come by value so that the program name can be put in front of them. The array
    // has no null pointer after its end, which is enough because the tool reads only as many
    // entries as the count tells it.
    int Run(std::vector<const char*> arguments)
    {
        // The tool takes its command from index 1, so index 0 must be filled. An empty list thus
        // gives a count of 1.
        arguments.insert(arguments.begin(), "kolvi-content");
        return RunContentTool(int(arguments.size()), arguments.data(), m_Out, m_Err);
    }

    std::ostringstream m_Out;
    std::ostringstream m_Err;
};
} // namespace

TEST_F(ContentToolTest, WritesThePlayerDataFolderOfADescriptionFile)
{
    const std::string description = m_Root + "/player.txt";
    WriteDiskFile(description, std::string("manager TagManager\nmanager RuntimeInitializeOnLoadManager\ntag Enemy\n"
                                           "object level0 2 EditorExtension\n"));
    // Held in a named string because the argument list keeps only its character pointer, and the
    // checks below build their paths from it.
    const std::string folder = m_Root + "/Data";
    ASSERT_EQ(Run({"player-data", description.c_str(), folder.c_str()}), 0) << m_Err.str();
    EXPECT_EQ(m_Out.str(), "kolvi-content: wrote the player data into '" + folder + "'\n");

    SerializedFile settings;
    ASSERT_EQ(settings.InitializeRead((folder + "/" + kGlobalGameManagersFileName).c_str(), {}, kSerializedFileBlockSize, 0),
              SerializedFile::kInitializeRead);
    // With the script mapper that lists the built-in shaders, which live in the built-in resources,
    // and the graphics settings that name the deferred shader among them.
    ASSERT_EQ(settings.GetObjects().size(), 4u);
    EXPECT_EQ(settings.GetClassID(3), kClassID_TagManager);
    EXPECT_EQ(settings.GetClassID(5), kClassID_ScriptMapper);
    EXPECT_EQ(settings.GetClassID(7), kClassID_GraphicsSettings);
    EXPECT_EQ(settings.GetClassID(20), kClassID_RuntimeInitializeOnLoadManager);
    // The settings file refers to one other file, the built-in resources, since that is where the
    // listed shaders are stored.
    ASSERT_EQ(settings.GetExternalRefs().size(), 1u);
    EXPECT_EQ(settings.GetExternalRefs()[0].pathName, BuiltinResources::kResourcePath);
    SerializedFile shared;
    ASSERT_EQ(shared.InitializeRead((folder + "/" + kFirstSharedAssetsFileName).c_str(), {}, kSerializedFileBlockSize, 0),
              SerializedFile::kInitializeRead);
    // The preload list heads the asset file.
    EXPECT_EQ(shared.GetClassID(1), kClassID_PreloadData);
    // The built-in shaders sit at the built-in resource list's identifiers.
    SerializedFile builtin;
    ASSERT_EQ(builtin.InitializeRead((folder + "/" + kBuiltinResourcesFileName).c_str(), {}, kSerializedFileBlockSize, 0),
              SerializedFile::kInitializeRead);
    // The identifier is looked up by class and name, so the check follows the resource list if its
    // numbers change.
    EXPECT_EQ(builtin.GetClassID(GetListedResourceIdentifier(kClassID_Shader, "Internal-ErrorShader.shader")),
              kClassID_Shader);
    EXPECT_EQ(builtin.GetClassID(GetListedResourceIdentifier(kClassID_Shader, "Internal-Clear.shader")),
              kClassID_Shader);
    // The deferred paths' meshes too (their shapes are tested where the light pass draws them).
    for (const char* mesh : {"Cube.fbx", "icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"})
        EXPECT_EQ(builtin.GetClassID(GetListedResourceIdentifier(kClassID_Mesh, mesh)), kClassID_Mesh) << mesh;
}

TEST_F(ContentToolTest, ReportsDescriptionsItCannotWrite)
{
    const std::string description = m_Root + "/player.txt";
    // This description parses; it is refused at a later step because the tool registers no such
    // class. The expected message therefore carries no description path or line number.
    WriteDiskFile(description, std::string("startup-managers\nmanager AudioManager\n"));
    // The temporary path string lives until the call has returned, so its character pointer stays
    // valid for the run.
    EXPECT_EQ(Run({"player-data", description.c_str(), (m_Root + "/Data").c_str()}), 1);
    EXPECT_EQ(m_Err.str(), "kolvi-content: Class 'AudioManager' in 'globalgamemanagers' is not registered or cannot be made\n");

    m_Err.str("");
    WriteDiskFile(description, std::string("manager TagManager\nlayer 2 Sky\n"));
    EXPECT_EQ(Run({"player-data", description.c_str(), (m_Root + "/Data").c_str()}), 1);
    EXPECT_EQ(m_Err.str(), "kolvi-content: " + description + ", line 2: a user layer needs its index from 8 to 31\n");

    m_Err.str("");
    // A description that cannot be opened ends the run before the engine classes are registered.
    EXPECT_EQ(Run({"player-data", (m_Root + "/none.txt").c_str(), (m_Root + "/Data").c_str()}), 1);
    EXPECT_EQ(m_Err.str(), "kolvi-content: cannot read '" + m_Root + "/none.txt'\n");
}

TEST_F(ContentToolTest, PacksAFolderIntoAKolviFSArchive)
{
    const std::string description = m_Root + "/player.txt";
    WriteDiskFile(description, std::string("manager TagManager\n"));
    const std::string folder = m_Root + "/Data";
    ASSERT_EQ(Run({"player-data", description.c_str(), folder.c_str()}), 0) << m_Err.str();
    const std::string archive = m_Root + "/data.kolvi";
    ASSERT_EQ(Run({"pack", archive.c_str(), folder.c_str()}), 0) << m_Err.str();
    // The output stream still holds the message of the player-data run, so the text is searched
    // for and not compared whole.
    EXPECT_NE(m_Out.str().find("kolvi-content: packed 5 files into '" + archive + "'"), std::string::npos);
    const Bytes packed = ReadDiskFile(archive);
    // Stops the test on a short archive, where taking the first eight bytes would run past the
    // end.
    ASSERT_GT(packed.size(), 8u);
    // The length of 8 takes in the terminating zero: seven letters and one zero byte open the
    // archive.
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 8), std::string("KolviFS", 8));

    LogCapture capture;
    // The folder is collected before the archive is written, so the message names the folder
    // although the archive path is usable.
    EXPECT_EQ(Run({"pack", archive.c_str(), (m_Root + "/none").c_str()}), 1);
    EXPECT_NE(m_Err.str().find("kolvi-content: cannot read the folder '" + m_Root + "/none'"), std::string::npos);
}

TEST_F(ContentToolTest, WrongArgumentsPrintTheUsage)
{
    // The counts are 1 and 3 here, while both commands need exactly 4 with the program name, so
    // each run falls through to the usage text.
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"player-data", "only-one"}), 2);
    EXPECT_NE(m_Err.str().find("usage: kolvi-content player-data"), std::string::npos);
}
