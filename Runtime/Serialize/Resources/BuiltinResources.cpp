/*
 * Turns a constant table of classes, names and local identifiers into a sorted list that is
 * searched by name and class. BuildList obtains an instance identifier for each row from the
 * persistent manager, GetResource finds a row by binary search and dereferences its identifier,
 * and DestroyAll destroys whichever of those objects are alive. One process-wide instance is
 * created empty, so BuildList has to run before lookups can succeed.
 */
#include "Runtime/Serialize/Resources/BuiltinResources.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
BuiltinResources* g_BuiltinResources = nullptr;

// A name alone is no key: "Arial.ttf" is listed as a texture (10103), a material (10100) and a
// font (10102).
struct ListedResource
{
    int32_t classID;
    int64_t localIdentifier;
    const char* name;
};

// The objects of the built-in resource file, by class, then local identifier.
constexpr ListedResource kListedResources[] = {
    {kClassID_Shader, 7, "Normal-Diffuse.shader"},
    {kClassID_Shader, 17, "Internal-ErrorShader.shader"},
    {kClassID_Shader, 46, "Standard.shader"},
    {kClassID_Shader, 62, "Camera-DepthNormalTexture.shader"},
    {kClassID_Shader, 64, "Internal-PrePassCollectShadows.shader"},
    {kClassID_Shader, 65, "Internal-CombineDepthNormals.shader"},
    {kClassID_Shader, 66, "Internal-BlitCopy.shader"},
    {kClassID_Shader, 68, "Internal-Clear.shader"},
    {kClassID_Shader, 69, "Internal-Colored.shader"},
    {kClassID_Shader, 102, "Internal-Flare.shader"},
    {kClassID_Shader, 105, "Internal-Halo.shader"},
    {kClassID_Shader, 9000, "Internal-GUITextureClip.shader"},
    {kClassID_Shader, 9001, "Internal-GUITextureClipText.shader"},
    {kClassID_Shader, 9002, "Internal-GUITexture.shader"},
    {kClassID_Shader, 9003, "Internal-GUITextureBlit.shader"},
    {kClassID_Shader, 10101, "Font.shader"},
    {kClassID_Shader, 10753, "Sprites-Default.shader"},
    {kClassID_Shader, 10770, "UI/UI-Default.shader"},
    {kClassID_Shader, 10782, "UI/UI-DefaultFont.shader"},
    {kClassID_Texture2D, 10001, "Soft.psd"},
    {kClassID_Texture2D, 10103, "Arial.ttf"},
    {kClassID_Texture2D, 10401, "EscToExit_back.png"},
    {kClassID_Texture2D, 10402, "EscToExit_text.png"},
    {kClassID_Texture2D, 10411, "WarningSign.psd"},
    {kClassID_Texture2D, 11001, "GameSkin/box.png"},
    {kClassID_Texture2D, 11002, "GameSkin/button active.png"},
    {kClassID_Texture2D, 11003, "GameSkin/button hover.png"},
    {kClassID_Texture2D, 11004, "GameSkin/button on hover.png"},
    {kClassID_Texture2D, 11005, "GameSkin/button on.png"},
    {kClassID_Texture2D, 11006, "GameSkin/button.png"},
    {kClassID_Texture2D, 11007, "GameSkin/horizontal scrollbar thumb.png"},
    {kClassID_Texture2D, 11008, "GameSkin/horizontal scrollbar.png"},
    {kClassID_Texture2D, 11009, "GameSkin/horizontalslider.png"},
    {kClassID_Texture2D, 11010, "GameSkin/slider thumb active.png"},
    {kClassID_Texture2D, 11011, "GameSkin/slider thumb.png"},
    {kClassID_Texture2D, 11012, "GameSkin/slidert humb hover.png"},
    {kClassID_Texture2D, 11013, "GameSkin/toggle active.png"},
    {kClassID_Texture2D, 11014, "GameSkin/toggle hover.png"},
    {kClassID_Texture2D, 11015, "GameSkin/toggle on hover.png"},
    {kClassID_Texture2D, 11016, "GameSkin/toggle on.png"},
    {kClassID_Texture2D, 11017, "GameSkin/toggle on active.png"},
    {kClassID_Texture2D, 11018, "GameSkin/toggle.png"},
    {kClassID_Texture2D, 11019, "GameSkin/vertical scrollbar thumb.png"},
    {kClassID_Texture2D, 11020, "GameSkin/vertical scrollbar.png"},
    {kClassID_Texture2D, 11021, "GameSkin/verticalslider.png"},
    {kClassID_Texture2D, 11022, "GameSkin/window on.png"},
    {kClassID_Texture2D, 11023, "GameSkin/window.png"},
    {kClassID_Texture2D, 11024, "GameSkin/textfield.png"},
    {kClassID_Texture2D, 11025, "GameSkin/textfield on.png"},
    {kClassID_Texture2D, 11026, "GameSkin/textfield hover.png"},
    {kClassID_Material, 10100, "Arial.ttf"},
    {kClassID_Material, 10754, "Sprites-Default.mat"},
    {kClassID_Font, 10102, "Arial.ttf"},
    {kClassID_Mesh, 10200, "Sphere.fbx"},
    {kClassID_Mesh, 10202, "Cube.fbx"},
    {kClassID_Mesh, 10203, "Cylinder.fbx"},
    {kClassID_Mesh, 10204, "Plane.fbx"},
    {kClassID_Mesh, 10205, "Capsule.fbx"},
    {kClassID_Mesh, 10206, "New-Cylinder.fbx"},
    {kClassID_Mesh, 10207, "New-Sphere.fbx"},
    {kClassID_Mesh, 10208, "New-Capsule.fbx"},
    {kClassID_Mesh, 10209, "New-Plane.fbx"},
    {kClassID_Mesh, 10210, "Quad.fbx"},
    {kClassID_Mesh, 10211, "icosphere.fbx"},
    {kClassID_Mesh, 10212, "icosahedron.fbx"},
    {kClassID_Mesh, 10213, "pyramid.fbx"},
    {kClassID_UserBehaviour, 11000, "GameSkin/GameSkin.guiskin"},
    {kClassID_UserScript, 11998, "DeveloperConsole"},
    {kClassID_UserScript, 11999, "UserAuthorizationDialog"},
    {kClassID_UserScript, 12001, "GUISkin"},
};
// Catches a row lost or added by accident; a deliberate change has to adjust this number and the
// test that expects 70 entries.
static_assert(std::size(kListedResources) == 70, "the built-in resource file lists 70 objects");

// What the engine's start asks for before the list is built.
constexpr std::string_view kEarlyResources[] = {"Internal-Halo.shader",  "Internal-GUITexture.shader",
                                                "Soft.psd",              "UI/UI-Default.shader",
                                                "UI/UI-DefaultFont.shader", "Normal-Diffuse.shader"};

// The one ordering shared by the sort in BuildList and the search in GetResource; if the two
// differed, the binary search would miss entries. Names compare by character code, so
// "Standard.shader" comes before "icosphere.fbx".
bool EntryLess(const BuiltinResources::Entry& entry, std::string_view name, int32_t classID)
{
    const int order = std::string_view(entry.name).compare(name);
    return order < 0 || (order == 0 && entry.classID < classID);
}
} // namespace

// Scans the constant table directly, so it works without a BuiltinResources object or a built
// list. The class must match exactly: a shader's name asked for as a texture gives -1.
int64_t GetListedResourceIdentifier(int32_t classID, std::string_view name)
{
    for (const ListedResource& listed : kListedResources)
        if (listed.classID == classID && name == listed.name)
            return listed.localIdentifier;
    return -1;
}

void BuiltinResources::BuildList()
{
    m_ResourcePath = kResourcePath;
    // Set even when there is no persistent manager, in which case every entry gets the identifier
    // 0.
    m_Available = true;
    PersistentManager* manager = GetPersistentManager();
    // Makes a repeated call replace the list instead of doubling it.
    m_Entries.clear();
    m_Entries.reserve(std::size(kListedResources));
    for (const ListedResource& listed : kListedResources)
    {
        const int32_t instanceID =
            manager ? manager->GetInstanceIDFromPathAndFileID(m_ResourcePath, listed.localIdentifier) : 0;
        m_Entries.push_back({listed.name, listed.classID, listed.localIdentifier, instanceID});
    }
    // The table is ordered by class and identifier, while the search needs name, then class.
    std::sort(m_Entries.begin(), m_Entries.end(),
              [](const Entry& a, const Entry& b) { return EntryLess(a, b.name, b.classID); });
}

Object* BuiltinResources::GetResource(int32_t classID, const std::string& name) const
{
    // Only the name is checked here, not the class. An early name passes even while the list is
    // empty; it then finds no entry and ends in the error below.
    if (!m_Available &&
        std::find(std::begin(kEarlyResources), std::end(kEarlyResources), name) == std::end(kEarlyResources))
        return nullptr;
    // The 0 is a placeholder for the value that lower_bound requires; the comparison ignores it
    // and uses the captured name and class.
    const auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), 0, [&](const Entry& entry, int) {
        return EntryLess(entry, name, classID);
    });
    // The search gives the first entry not below the key, which can be a neighbour or the end, so
    // name and class are compared again. Without an exact match the identifier is 0, which yields
    // no object.
    const int32_t instanceID =
        found != m_Entries.end() && found->name == name && found->classID == classID ? found->instanceID : 0;
    Object* object = DereferenceInstanceID(instanceID);
    // The entry says what the object should be, the file decides what it is. Something listed as a
    // shader but stored as a texture is turned down here, while a derived class is accepted.
    if (object && IsDerivedFrom(object->GetClassID(), classID))
        return object;
    KV_LOG_ERROR("The resource " + name + " could not be loaded from the resource file!");
    return nullptr;
}

void BuiltinResources::DestroyAll()
{
    for (const Entry& entry : m_Entries)
        if (Object* object = InstanceIDToObject(entry.instanceID, kInstanceIDLookupLocked))
            Object::DestroySingle(object);
    // The available flag stays set, so until BuildList runs again each lookup, early name or not,
    // fails with the error instead of silently.
    m_Entries.clear();
}

BuiltinResources* GetBuiltinResources()
{
    return g_BuiltinResources;
}

void CreateBuiltinResources()
{
    // A second call keeps the existing directory and its entries.
    if (!g_BuiltinResources)
        g_BuiltinResources = KV_NEW(BuiltinResources, kMemResource);
}

void DestroyBuiltinResources()
{
    // Frees with the label used for the allocation. Only the directory goes; loaded objects stay
    // alive unless DestroyAll ran before.
    KV_DELETE(g_BuiltinResources, kMemResource);
    // Lets GetBuiltinResources report null again and a later create make a new directory.
    g_BuiltinResources = nullptr;
}
