#pragma once
// TextAsset: an asset holding a block of text or raw bytes (any byte values, zeros included)
// and the path it was made from. It is the base of the script, shader and shader-program
// assets, which inherit its two fields and run its transfer body as their parent part.
#include <string>
#include <string_view>

#include "Runtime/Core/Objects/NamedObject.h"

class ClassRegistry;

class TextAsset : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    TextAsset(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The stored bytes become a copy of the text (nothing when it is the stored text itself);
    // always true. The flag is part of the subclasses' common signature and unused here.
    bool SetScriptText(std::string_view text, bool flag);
    virtual void SetScript(std::string_view text) { SetScriptText(text, false); }
    // A text of the subclass's own; a text asset has one shared empty text.
    virtual const std::string& GetClassSpecificText() const;

    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(std::string_view path) { m_PathName.assign(path); }

    // What scripts read: the text up to its first zero byte, and every byte of it.
    std::string_view GetText() const;
    std::string_view GetBytes() const { return m_Script; }

protected:
    ~TextAsset() override = default;

private:
    std::string m_Script;
    std::string m_PathName;
};

// Registers the asset classes of the serialization module.
void RegisterSerializeAssetClasses(ClassRegistry& registry);
