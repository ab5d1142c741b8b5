#pragma once
// The shader-program text asset (class 109): a text asset of its own class, so files holding
// one load. It stores exactly what a text asset stores (its type tree is the text asset's); its
// class-specific text is the text asset's, empty.
#include "Runtime/Serialize/Assets/TextAsset.h"

class ClassRegistry;

class CGProgram : public TextAsset
{
    KV_DECLARE_OBJECT_CLASS(CGProgram, TextAsset)
public:
    CGProgram(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~CGProgram() override = default;
};

void RegisterCGProgramClass(ClassRegistry& registry);
