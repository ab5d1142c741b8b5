#pragma once
// The wheel's small conversions and tables: the result numbering of the fifteen areas against the
// wheel's animal and colour kinds, the pointer slot of an extra-spin number, the camera rig's slot
// map, and the texts the game logs for its phases and received records. Every lookup outside its
// table writes one error line and gives the listed fallback.
#include <cstdint>
#include <span>
#include <string>

#include "Game/Games/AnimalWheel/AnimalWheelRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel
{
enum class AnimalKind : int32_t
{
    None = 0,
    Lion = 1,
    Panda = 2,
    Monkey = 3,
    Rabbit = 4,
};
enum class ColourKind : int32_t
{
    None = 0,
    Red = 1,
    Yellow = 2,
    Green = 3,
};
const char* AnimalKindText(int32_t kind);
const char* ColourKindText(int32_t kind);

class WheelUtil : public GamePlatform::Singleton<WheelUtil>
{
public:
    static WheelUtil& Instance() { return get_Instance(); }

    int32_t ToInt(uint8_t value) const { return value; }
    uint8_t ToByte(int32_t value) const { return static_cast<uint8_t>(value); }
    static float DegToRad(float degrees) { return degrees * 3.1415927f / 180.0f; }
    KolviEngine::Color ColorOf(int32_t colourKind) const;
    // Rabbit 1 to lion 4, the result enumeration's order.
    int32_t AnimalOfResult(int32_t result) const;
    // Red, green, yellow = 1, 2, 3 (the result enumeration's order, not the wheel's colour kinds).
    int32_t ColourOfResult(int32_t result) const;
    // -1, silently, outside animal kinds 1 to 4 and colour kinds 1 to 3.
    int32_t ResultOf(int32_t animalKind, int32_t colourKind) const;
    int32_t ExtraSpinSlot(int32_t extraSpinNumber) const;
    int32_t MapSlot(int32_t slot) const;
    static KolviEngine::Vector3 ProjectVector3(KolviEngine::Vector3 vector, KolviEngine::Vector3 onto);
    static KolviEngine::Vector2 ProjectVector2(KolviEngine::Vector2 vector, KolviEngine::Vector2 onto);

    void LogState(const char* phaseName) const;
    std::string DescribeResultRecord(const WheelRoundResult& record) const;
    std::string DescribeRoundStartRecord(const WheelRoundLayout& record) const;
    std::string DescribeSceneRecord(const WheelTableInfo& record) const;
    std::string DescribeHistoryEntry(int32_t packedEntry) const;

private:
    friend class GamePlatform::Singleton<WheelUtil>;
    WheelUtil() = default;
};

// Values as one decimal text, separated by commas (the log's array form).
std::string ArrayText(std::span<const uint8_t> values);
std::string ArrayText(std::span<const int32_t> values);
} // namespace AnimalWheel
