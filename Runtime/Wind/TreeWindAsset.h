#pragma once
// TreeWindAsset (class 228): the wind description of a tree, one TreeWind. After loading its
// wind joins the wind manager's shared winds; clean-up takes it out again. Main thread only.
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Wind/TreeWind.h"

class ClassRegistry;

class TreeWindAsset : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(TreeWindAsset, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    TreeWindAsset(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Cleanup() override;

    TreeWind m_Wind;

protected:
    ~TreeWindAsset() override = default;
};

// Registers the wind asset and the wind zone.
void RegisterWindClasses(ClassRegistry& registry);
