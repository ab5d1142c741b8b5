#include "Content/Tool/ContentTool.h"

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "Content/ArchivePacking.h"
#include "Content/BuiltinShaderSet.h"
#include "Content/PlayerDataDescriptionFile.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Tool/BuiltinFont.h"
#include "Content/Tool/BuiltinGameSkin.h"
#include "Content/Tool/BuiltinRenderPathResources.h"
#include "Content/Tool/PlayerFields.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Preferences/UserDefaults.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Runtime/Textures/Texture.h"

namespace
{
constexpr const char* kUsage = "usage: kolvi-content player-data <description file> <output folder>\n"
                               "       kolvi-content pack <archive> <folder>\n";

// The engine classes the tool can write (the core classes with the delayed-call manager, the
// serialization managers, the preload list, the player's managers with the time manager, the
// textures, materials and font the built-in resources hold, and the script classes: the assembly
// manager, scripts and the behaviours the built-in GUI skin is stored as),
// registered for one run. Setting the quality level stores it as a preference: while the tool
// runs its preferences live in memory only, so a build never touches a player's saved ones.
class ToolClassSystem
{
public:
    ToolClassSystem() : m_Preferences("")
    {
        SetStandardUserDefaults(&m_Preferences);
        InitializeClassSystem();
        ClassRegistry& registry = *GetClassRegistry();
        RegisterCoreClasses(registry);
        RegisterSerializeManagerClasses(registry);
        RegisterLoadingClasses(registry);
        RegisterPlayerManagerClasses(registry);
        RegisterSerializeAssetClasses(registry);
        RegisterShaderClasses(registry);
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
        RegisterTextRenderingClasses(registry);
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        registry.InitializeClasses();
        registry.CallClassInitializers();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
    }
    ~ToolClassSystem()
    {
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        GetClassRegistry()->CleanupClasses();
        CleanupClassSystem();
        SetStandardUserDefaults(nullptr);
    }
    ToolClassSystem(const ToolClassSystem&) = delete;
    ToolClassSystem& operator=(const ToolClassSystem&) = delete;

private:
    UserDefaults m_Preferences;
};

int WritePlayerData(const std::string& descriptionPath, const std::string& folder, std::ostream& out,
                    std::ostream& err)
{
    std::ifstream file(descriptionPath, std::ios::binary);
    if (!file)
    {
        err << "kolvi-content: cannot read '" << descriptionPath << "'\n";
        return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();

    ToolClassSystem classes;
    // The built-in GUI skin is a script behaviour: its fields are written through script code.
    ScopedScriptContentWriting scripts;
    PlayerDataDescription description;
    std::string error = ParsePlayerDataDescription(text.str(), description, GetPlayerDataFields());
    if (!error.empty())
    {
        err << "kolvi-content: " << descriptionPath << ", " << error << "\n";
        return 1;
    }
    // The engine's built-in shaders, spot cookie, default font and GUI skin go with every player
    // data folder that brings no built-in resources.
    if (description.builtinResources.empty())
    {
        error = AddBuiltinShaderSet(description);
        AddDefaultSpotCookie(description);
        AddBuiltinDefaultFont(description);
        AddBuiltinRenderPathResources(description);
        AddBuiltinGameSkin(description);
    }
    if (error.empty())
        error = WritePlayerDataFolder(description, folder);
    if (!error.empty())
    {
        err << "kolvi-content: " << error << "\n";
        return 1;
    }
    out << "kolvi-content: wrote the player data into '" << folder << "'\n";
    return 0;
}
int PackFolder(const std::string& archivePath, const std::string& folder, std::ostream& out, std::ostream& err)
{
    std::vector<ArchivePackFile> files;
    if (!CollectFolderForPacking(folder.c_str(), files))
    {
        err << "kolvi-content: cannot read the folder '" << folder << "'\n";
        return 1;
    }
    if (!PackArchive(archivePath.c_str(), files))
    {
        err << "kolvi-content: cannot write the archive '" << archivePath << "'\n";
        return 1;
    }
    out << "kolvi-content: packed " << files.size() << " files into '" << archivePath << "'\n";
    return 0;
}
} // namespace

int RunContentTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "player-data" && argc == 4)
        return WritePlayerData(argv[2], argv[3], out, err);
    if (command == "pack" && argc == 4)
        return PackFolder(argv[2], argv[3], out, err);
    err << kUsage;
    return 2;
}
