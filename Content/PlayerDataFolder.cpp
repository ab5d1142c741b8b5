/*
 * Turns a description into the bytes of serialized files and, in WritePlayerDataFolder, into files
 * on disk. For each file a PlayerDataFileBuilder makes the objects, keeps them alive together,
 * runs their configure steps, then their link steps, and hands them to the writer. The builder
 * also serves as the writer's identifier mapper: it turns instance identifiers into identifiers of
 * its own file or, through the description's file objects, into externals. Since a file's builder
 * is gone before the next file starts, references across files work only through placeholders.
 * Errors travel up as strings, empty meaning success.
 */
#include "Content/PlayerDataFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

namespace
{
// The preload list that heads both asset files once its class is registered; it lists every
// other object of its file.
constexpr const char* kPreloadDataClassName = "PreloadData";
// With the preload list in a file, its other objects have to start at 2; a description object at 1
// is refused as used twice.
constexpr int64_t kPreloadDataLocalIdentifier = 1;

// The objects of one file, all alive while the file is written so that references between them
// are written as the file's own local identifiers. A reference to one of the description's file
// objects names its file among the externals; references to anything else are written null.
class PlayerDataFileBuilder : public LocalIdentifierMapper
{
public:
    // Keeps the pointers to the name and the file objects without copying what they point to, so
    // both must outlive the builder. Without file objects, a reference that leaves the file is
    // written as null.
    PlayerDataFileBuilder(const SerializedFileLayout& layout, const char* fileName,
                          const PlayerDataFileObjects* fileObjects = nullptr)
        : m_Writer(layout), m_FileName(fileName), m_FileObjects(fileObjects)
    {
    }
    // Frees what Make produced, also when adding stopped halfway with an error; objects from
    // AddLive are left alone.
    ~PlayerDataFileBuilder() override
    {
        // Components before the game objects that list them.
        for (auto entry = m_Entries.rbegin(); entry != m_Entries.rend(); ++entry)
            if (entry->owned)
                Object::DestroySingle(entry->object);
    }
    // A copy would own the same objects and destroy them a second time.
    PlayerDataFileBuilder(const PlayerDataFileBuilder&) = delete;
    PlayerDataFileBuilder& operator=(const PlayerDataFileBuilder&) = delete;

    // Makes and resets the object; "" when it was added.
    std::string Add(const PlayerDataObject& description, int64_t localIdentifier)
    {
        return Make(description.className, localIdentifier, description.configure, description.link).error;
    }

    // The game object and its components at the identifiers after it; "" when they were added.
    std::string AddGameObject(const PlayerDataGameObject& description)
    {
        // Stays empty when the description has no step, so Write skips it. The cast in the wrapper
        // is sound because the object is made under the GameObject class name.
        std::function<void(Object&)> configure;
        if (description.configure)
            configure = [step = description.configure](Object& object) {
                step(static_cast<Kolvi::GameObject&>(object));
            };
        const Made gameObject =
            Make(Kolvi::GameObject::kClassName, description.localIdentifier, std::move(configure));
        if (!gameObject.object)
            return gameObject.error;
        auto& owner = static_cast<Kolvi::GameObject&>(*gameObject.object);
        owner.SetName(description.name.c_str());
        // A scene's game objects are stored active. It is activated while it has no components
        // yet, so nothing wakes while the file is written.
        owner.SetActive(true);
        // Raised before each component is made: a game object at 5 with Transform and MeshFilter
        // fills 5, 6 and 7, so the next free identifier is 8. An overlap with another object ends
        // in the "used twice" error.
        int64_t localIdentifier = description.localIdentifier;
        for (const std::string& className : description.componentClassNames)
        {
            const Made made = Make(className, ++localIdentifier, nullptr);
            if (!made.object)
                return made.error;
            // A class that is registered but no component is noticed only after it was made. It
            // already has an entry by then, so the destructor still frees it.
            auto* component = dynamic_cast<Kolvi::Component*>(made.object);
            if (!component)
                return FormatString("'%s' of the game object '%s' is not a component", className.c_str(),
                                    description.name.c_str());
            owner.AppendComponentEntry(component);
        }
        return "";
    }

    // An object the caller keeps, written as it is.
    void AddLive(Object& object, int64_t localIdentifier) { AddEntry(&object, false, nullptr, localIdentifier); }

    // The first object, the file's preload list, lists every other object of the file.
    void ListInFirstPreloadData() const
    {
        // The loop below starts at 1 so that the list does not name itself. It sees only the
        // entries present at the time of the call, so this has to run after everything else was
        // added.
        PreloadData* preload = m_Entries.empty() ? nullptr : dynamic_cast<PreloadData*>(m_Entries[0].object);
        for (size_t index = 1; preload && index < m_Entries.size(); ++index)
            preload->m_Assets.emplace_back(m_Entries[index].object->GetInstanceID());
    }

    // Three full passes in a fixed order: all configure steps, all link steps, then the transfer.
    // A link step can therefore rely on its target being configured already, whatever the order of
    // the entries.
    std::vector<uint8_t> Write()
    {
        // Has to span the configure steps as well as the writing, because properties are set in
        // the former and their names are needed in the latter.
        const ScopedPropertyNames names;
        for (const Entry& entry : m_Entries)
            if (entry.configure)
                entry.configure(*entry.object);
        // Finds objects by the identifiers of this file alone; any other number gives null, which
        // link steps have to expect.
        const PlayerDataObjectOfFile objectOfFile = [this](int64_t localIdentifier) -> Object* {
            for (const Entry& entry : m_Entries)
                if (entry.localIdentifier == localIdentifier)
                    return entry.object;
            return nullptr;
        };
        for (const Entry& entry : m_Entries)
            if (entry.link)
                entry.link(*entry.object, objectOfFile);
        // The builder passes itself as the mapper, so every reference in an object goes through
        // InstanceIDToLocalIdentifier. All entries must exist by now, or a reference to a later
        // one would come out as null.
        for (const Entry& entry : m_Entries)
            AddLiveObject(m_Writer, *entry.object, entry.localIdentifier, kTransferFileIdentifiers, this);
        return m_Writer.Write();
    }

    // Three results are possible: (0, n) for an object of this file, (k, n) for object n of the
    // k-th external, and (0, 0) for null. Objects of the file itself are looked up first.
    void InstanceIDToLocalIdentifier(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
        if (const auto found = m_ByInstanceID.find(instanceID); found != m_ByInstanceID.end())
            pathID = found->second;
        else if (m_FileObjects)
            if (const auto other = m_FileObjects->find(instanceID); other != m_FileObjects->end())
            {
                // Registers the external on first use, so only files that are really referred to
                // are listed. Object 7 of the first such file is written as (1, 7), object 9 of a
                // second one as (2, 9).
                fileID = ExternalFileID(other->second.pathName);
                pathID = other->second.localIdentifier;
            }
    }
    // The builder only writes, so the reading direction resolves everything to 0.
    int32_t LocalIdentifierToInstanceID(int32_t, int64_t) override { return 0; }

private:
    struct Entry
    {
        Object* object;
        // False for objects the caller keeps.
        bool owned;
        std::function<void(Object&)> configure;
        int64_t localIdentifier;
        PlayerDataLinkStep link;
    };
    // Either the object is set and the error empty, or the object is null and the error says why.
    struct Made
    {
        Object* object;
        std::string error;
    };

    Made Make(const std::string& className, int64_t localIdentifier, std::function<void(Object&)> configure,
              PlayerDataLinkStep link = nullptr)
    {
        // Both identifier checks come before the object is made, so a refusal at this point leaves
        // nothing to free.
        if (localIdentifier <= 0)
            return {nullptr, FormatString("'%s' in '%s' needs a positive local identifier", className.c_str(),
                                          m_FileName)};
        if (m_LocalIdentifiers.count(localIdentifier))
            return {nullptr, FormatString("Local identifier %lld is used twice in '%s'", (long long)localIdentifier,
                                          m_FileName)};
        // An unknown name gives a negative identifier and no attempt to make the object; a known
        // class may still yield null. Both end in the same message.
        const int32_t classID = NameToClassID(className);
        Object* object = classID < 0 ? nullptr : ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (!object)
            return {nullptr, FormatString("Class '%s' in '%s' is not registered or cannot be made", className.c_str(),
                                          m_FileName)};
        object->Reset();
        // From here on the destructor is responsible for the object. The steps are only stored and
        // run later in Write.
        AddEntry(object, true, std::move(configure), localIdentifier, std::move(link));
        return {object, ""};
    }

    // The file's externals are numbered from 1 in the order they are first referred to.
    int32_t ExternalFileID(const std::string& pathName)
    {
        // The position in m_ExternalPaths plus one is the file identifier, as 0 stands for the
        // file itself. This holds only while each path is added to m_Writer in the same breath as
        // to the list.
        const auto known = std::find(m_ExternalPaths.begin(), m_ExternalPaths.end(), pathName);
        if (known != m_ExternalPaths.end())
            return int32_t(known - m_ExternalPaths.begin()) + 1;
        m_ExternalPaths.push_back(pathName);
        FileIdentifier external;
        external.pathName = pathName;
        m_Writer.AddExternal(external);
        return int32_t(m_ExternalPaths.size());
    }

    void AddEntry(Object* object, bool owned, std::function<void(Object&)> configure, int64_t localIdentifier,
                  PlayerDataLinkStep link = nullptr)
    {
        // Entries hold pointers, so growing the vector does not move the objects that others
        // already refer to.
        m_Entries.push_back({object, owned, std::move(configure), localIdentifier, std::move(link)});
        m_LocalIdentifiers.insert(localIdentifier);
        m_ByInstanceID[object->GetInstanceID()] = localIdentifier;
    }

    SerializedFileWriter m_Writer;
    const char* m_FileName;
    // May be null, which means that there are no references to other files.
    const PlayerDataFileObjects* m_FileObjects;
    std::vector<std::string> m_ExternalPaths;
    // In the order of adding, which is also the order of configuring, linking and writing. The
    // destructor walks it backwards.
    std::vector<Entry> m_Entries;
    std::set<int64_t> m_LocalIdentifiers;
    std::map<int32_t, int64_t> m_ByInstanceID;
};

// An identifier of 0 selects the slot's own: the manager of slot 0 goes to 1, that of slot 4 to 5.
// Two entries of one class with identifier 0 therefore collide and are refused. Names without a
// slot in range are rejected before anything is made for them.
std::string AddGlobalManagers(PlayerDataFileBuilder& builder, const std::vector<PlayerDataObject>& managers)
{
    for (const PlayerDataObject& manager : managers)
    {
        const int32_t slot = FindManagerSlotByName(manager.className.c_str());
        if (slot < 0 || slot >= kGlobalManagerCount)
            return FormatString("'%s' is not a global manager", manager.className.c_str());
        if (std::string error = builder.Add(manager, manager.localIdentifier ? manager.localIdentifier : slot + 1);
            !error.empty())
            return error;
    }
    return "";
}

std::string AddObjects(PlayerDataFileBuilder& builder, const std::vector<PlayerDataObject>& objects, bool preload,
                       const std::vector<PlayerDataGameObject>& gameObjects)
{
    static const PlayerDataObject kPreload{kPreloadDataClassName, kPreloadDataLocalIdentifier, nullptr};
    // In a process where the PreloadData class is not registered, the file is simply written
    // without the list rather than failing.
    const bool listed = preload && NameToClassID(kPreloadDataClassName) >= 0;
    if (listed)
        if (std::string error = builder.Add(kPreload, kPreloadDataLocalIdentifier); !error.empty())
            return error;
    for (const PlayerDataObject& object : objects)
        if (std::string error = builder.Add(object, object.localIdentifier); !error.empty())
            return error;
    for (const PlayerDataGameObject& gameObject : gameObjects)
        if (std::string error = builder.AddGameObject(gameObject); !error.empty())
            return error;
    // Comes last so that the list covers the plain objects, the game objects and their components.
    if (listed)
        builder.ListInFirstPreloadData();
    return "";
}
} // namespace

void PlayerDataObject::AddConfigureStep(std::function<void(Object&)> step)
{
    // The old function is moved into the new one before the assignment replaces it. Adding a, b
    // and c nests them as ((a, b), c), so they run in the order they were added; the check covers
    // the first step, which has nothing before it.
    configure = [previous = std::move(configure), step = std::move(step)](Object& object) {
        if (previous)
            previous(object);
        step(object);
    };
}

// The reference points into globalManagers, so adding another manager may invalidate it. Use it at
// once instead of keeping it.
PlayerDataObject& PlayerDataDescription::GlobalManager(const std::string& className)
{
    for (PlayerDataObject& manager : globalManagers)
        if (manager.className == className)
            return manager;
    return globalManagers.emplace_back(PlayerDataObject{className, 0, nullptr});
}

void PlayerDataDescription::AddStartupManagers()
{
    // Managers that the description has already keep their place and their steps; only missing
    // ones are appended, so calling this twice changes nothing.
    for (const int32_t slot : kStartupManagerSlots)
        GlobalManager(kManagerClassNames[slot]);
}

int32_t ReferToObjectInFile(PlayerDataFileObjects& fileObjects, const std::string& pathName, int64_t localIdentifier)
{
    for (const auto& [placeholder, object] : fileObjects)
        if (object.pathName == pathName && object.localIdentifier == localIdentifier)
            return placeholder;
    // The first three placeholders are 1, 3 and 5. They stay unique because the map only grows
    // here; removing an entry could make a later number clash with one in use.
    const int32_t placeholder = 2 * int32_t(fileObjects.size()) + 1;
    fileObjects.emplace(placeholder, PlayerDataFileObject{pathName, localIdentifier});
    return placeholder;
}

// Remembers whether this scope made the table. A nested scope finds the outer one's table, so it
// neither makes another nor removes that one at its end.
ScopedPropertyNames::ScopedPropertyNames() : m_Made(!GetFastPropertyNameTable())
{
    if (m_Made)
        InitializeFastPropertyNames();
}

ScopedPropertyNames::~ScopedPropertyNames()
{
    if (m_Made)
        CleanupFastPropertyNames();
}

PlayerDataFiles BuildObjectFile(const SerializedFileLayout& layout, const std::string& fileName,
                                const std::vector<PlayerDataObject>& objects, bool preload,
                                const std::vector<PlayerDataGameObject>& gameObjects,
                                const PlayerDataFileObjects& fileObjects,
                                const std::vector<std::pair<int64_t, Object*>>& liveObjects)
{
    PlayerDataFiles result;
    PlayerDataFileBuilder builder(layout, fileName.c_str(), &fileObjects);
    // Live objects take their identifiers first, so a described object with the same one is
    // refused by the check in Make.
    for (const auto& [localIdentifier, object] : liveObjects)
        builder.AddLive(*object, localIdentifier);
    result.error = AddObjects(builder, objects, preload, gameObjects);
    if (result.error.empty())
        result.files[fileName] = builder.Write();
    return result;
}

std::vector<uint8_t> BuildFileOfLiveObjects(const SerializedFileLayout& layout,
                                            const std::vector<std::pair<int64_t, Object*>>& objects)
{
    // The name appears only in the messages of Make, which live objects never pass through. No
    // file objects are given either, so no externals arise.
    PlayerDataFileBuilder builder(layout, "live objects");
    for (const auto& [localIdentifier, object] : objects)
        builder.AddLive(*object, localIdentifier);
    return builder.Write();
}

// All or nothing: the first error in the order of the plans drops the files built so far and is
// returned alone.
PlayerDataFiles BuildPlayerDataFiles(const PlayerDataDescription& description)
{
    PlayerDataFiles result;
    // Objects are written in the byte order of this machine.
    if (description.layout.bigEndian)
    {
        result.error = "Player data is written little-endian only";
        return result;
    }
    // The members refer to the vectors of the description instead of copying them, so a plan is
    // valid only during this call.
    struct FilePlan
    {
        std::string name;
        const std::vector<PlayerDataObject>& objects;
        bool managers;
        bool preload;
        const std::vector<PlayerDataGameObject>& gameObjects;
    };
    // A named, lasting object because the plans keep a reference to it; a temporary in its place
    // would be gone while the plans still pointed there.
    static const std::vector<PlayerDataGameObject> kNoGameObjects;
    std::vector<FilePlan> plans = {
        {kGlobalGameManagersFileName, description.globalManagers, true, false, kNoGameObjects},
        {kGlobalGameManagerAssetsFileName, description.globalAssets, false, true, kNoGameObjects},
        {kFirstLevelFileName, description.levelObjects, false, false, description.levelGameObjects},
        {kFirstSharedAssetsFileName, description.sharedAssets, false, true, kNoGameObjects},
    };
    // Numbers start at 1 since the first scene has 0: furtherScenes[0] becomes "level1" and
    // "sharedassets1.assets".
    for (size_t index = 0; index < description.furtherScenes.size(); ++index)
    {
        const PlayerDataScene& scene = description.furtherScenes[index];
        plans.push_back({FormatString("level%zu", index + 1), scene.objects, false, false, scene.gameObjects});
        plans.push_back({FormatString("sharedassets%zu.assets", index + 1), scene.sharedAssets, false, true,
                         kNoGameObjects});
    }
    if (!description.builtinResources.empty() || !description.builtinGameObjects.empty())
        plans.push_back({kBuiltinResourcesFileName, description.builtinResources, false, false,
                         description.builtinGameObjects});
    for (const FilePlan& plan : plans)
    {
        PlayerDataFiles file;
        if (plan.managers)
        {
            PlayerDataFileBuilder builder(description.layout, plan.name.c_str(), &description.fileObjects);
            file.error = AddGlobalManagers(builder, plan.objects);
            if (file.error.empty())
                file.files[plan.name] = builder.Write();
        }
        else
        {
            // Objects made for this file are destroyed before the call returns, so the next file
            // may use the same local identifiers again.
            file = BuildObjectFile(description.layout, plan.name, plan.objects, plan.preload, plan.gameObjects,
                                   description.fileObjects);
        }
        if (!file.error.empty())
        {
            result.files.clear();
            result.error = file.error;
            return result;
        }
        // Moves the finished bytes over without copying them. A name that is already present would
        // keep its first content, but the planned names all differ.
        result.files.merge(file.files);
    }
    // Raw bytes, not a serialized file, so they bypass the builder.
    if (!description.builtinSoundData.empty())
        result.files[kBuiltinResourcesSoundFileName] = description.builtinSoundData;
    return result;
}

std::string WritePlayerDataFolder(const PlayerDataDescription& description, const std::string& folder)
{
    // Everything is built in memory first, so an error in the description leaves the disk
    // untouched.
    const PlayerDataFiles built = BuildPlayerDataFiles(description);
    if (!built.error.empty())
        return built.error;
    std::error_code error;
    // A folder that exists already is not an error.
    std::filesystem::create_directories(folder, error);
    if (error)
        return FormatString("Could not create the folder '%s': %s", folder.c_str(), error.message().c_str());
    for (const auto& [name, bytes] : built.files)
    {
        const std::string path = (std::filesystem::path(folder) / name).string();
        // Binary mode keeps the bytes free of line-end translation, and an older file of the same
        // name is replaced.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing before the check flushes the buffer, so a full disk is noticed as well. The one
        // check after it also covers a failed open, since the stream keeps its failed state.
        out.close();
        if (!out)
            return FormatString("Could not write '%s'", path.c_str());
    }
    return "";
}
