#pragma once
// The landlord table's commands: the notification hub runs a fresh one for each post of its name,
// before the panels hear it. Four apply a relayed record to `CardLogic`; three start the table and
// build its panels from their prefabs. An argument of another kind changes nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Game/Games/Landlord/NotifyCenter.h"

namespace Landlord
{
// The idle scene's three per-chair bytes, registered with the hub under its name.
class ChairFlagsHolder final : public sr::Object
{
    KV_CLASS(ChairFlagsHolder, sr::Object)
public:
    static constexpr const char* kName = "ChairFlags";
    std::string GetName() const { return kName; }
    std::array<uint8_t, 3> Flags{};
};

// The game's start-up value, registered with the hub under its name when the table is set up.
class LandlordValueObject final : public sr::Object
{
    KV_CLASS(LandlordValueObject, sr::Object)
public:
    static constexpr const char* kName = "LandlordValue";
    static constexpr int32_t kStartupValue = 1112;
    virtual std::string GetName() const { return kName; }
    int32_t Value = 100;
};

// Registers the start-up value; the table set-up runs it first.
class LandlordStartupCommand final : public TableCommand
{
    KV_CLASS(LandlordStartupCommand, TableCommand)
public:
    void Execute(sr::Object* argument) override;
};

class HandStartCommand final : public TableCommand
{
    KV_CLASS(HandStartCommand, TableCommand)
public:
    void Execute(sr::Object* argument) override;
};

class DealCommand final : public TableCommand
{
    KV_CLASS(DealCommand, TableCommand)
public:
    void Execute(sr::Object* argument) override;
};

class AllHandsCommand final : public TableCommand
{
    KV_CLASS(AllHandsCommand, TableCommand)
public:
    static constexpr const char* kAllHandsChild = "AllHandsPanel";
    void Execute(sr::Object* argument) override;
};

class IdleSceneCommand final : public TableCommand
{
    KV_CLASS(IdleSceneCommand, TableCommand)
public:
    void Execute(sr::Object* argument) override;
};

class TableStartCommand final : public TableCommand
{
    KV_CLASS(TableStartCommand, TableCommand)
public:
    static constexpr uint32_t kRoomOptionBit = 0x10000;
    void Execute(sr::Object* argument) override;
};

class TableSetupCommand final : public TableCommand
{
    KV_CLASS(TableSetupCommand, TableCommand)
public:
    static constexpr const char* kTablePrefab = "Landlord/Prefabs/LandlordTable";
    static const std::array<const char*, 10>& FirstPanels();
    static const std::array<const char*, 13>& FurtherPanels();
    void Execute(sr::Object* argument) override;
};

class SideSetupCommand final : public TableCommand
{
    KV_CLASS(SideSetupCommand, TableCommand)
public:
    static constexpr const char* kSidePrefab = "Landlord/Prefabs/LandlordSide";
    static const std::array<const char*, 3>& Panels();
    void Execute(sr::Object* argument) override;
};

// Registers the panel component of the named child of the root; a child without one (a panel
// still to come) is skipped with one line. False when the child is missing.
bool RegisterChildPanel(KolviEngine::GameObject* root, const char* child, std::string_view owner);
} // namespace Landlord
