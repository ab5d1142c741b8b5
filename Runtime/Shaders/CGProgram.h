#pragma once
// The shader-program text asset (class 109): a text asset of its own class, so files holding
// one load. It stores exactly what a text asset stores (its type tree is the text asset's) and
// adds a declared name that nothing sets yet.
#include <string>

#include "Runtime/Serialize/Assets/TextAsset.h"

class ClassRegistry;

class CGProgram : public TextAsset
{
    KV_DECLARE_OBJECT_CLASS(CGProgram, TextAsset)
public:
    CGProgram(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The declared name (empty until something sets it).
    const std::string& GetClassSpecificText() const override { return m_DeclaredName; }

protected:
    ~CGProgram() override = default;

private:
    std::string m_DeclaredName;
};

void RegisterCGProgramClass(ClassRegistry& registry);
