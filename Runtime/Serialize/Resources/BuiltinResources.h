#pragma once
// The directory of the engine's built-in resource file: a fixed list that maps (class, name)
// to the object's local identifier in "Library/kolvi default resources", so that engine code
// finds a default shader, mesh or skin image by name. The objects load on demand through the
// persistent manager, like any other stored object.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Object;

class BuiltinResources
{
public:
    static constexpr const char* kResourcePath = "Library/kolvi default resources";

    struct Entry
    {
        std::string name;
        int32_t classID;
        int64_t localIdentifier;
        int32_t instanceID;
    };

    // Sets the path and the available flag, gives every entry its instance identifier (nothing
    // is loaded) and sorts the list by name, then class.
    void BuildList();
    // The object of that class (or a derived one) and name, loaded when needed; null with an
    // error when the list has no such entry or the object cannot be loaded as that class.
    // Before the list is built only a few early names are served; the others give null silently.
    Object* GetResource(int32_t classID, const std::string& name) const;
    // Destroys the entries' objects that are alive (loading none), then empties the list.
    void DestroyAll();

    bool IsAvailable() const { return m_Available; }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    std::vector<Entry> m_Entries;
    std::string m_ResourcePath;
    bool m_Available = false;
};

// The local identifier the list gives the object of that class and name; -1 when it lists none.
// The content writer stores the built-in objects under these.
int64_t GetListedResourceIdentifier(int32_t classID, std::string_view name);

// The process-wide directory (label "Resource"), made at engine start and destroyed at
// shutdown; null outside.
BuiltinResources* GetBuiltinResources();
void CreateBuiltinResources();
void DestroyBuiltinResources();
