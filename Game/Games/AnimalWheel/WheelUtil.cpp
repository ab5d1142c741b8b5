/*
 * Stateless lookups and text for the wheel: result numbers to animal and colour kinds, kinds to a
 * result through a table, and slots to other slots. Out-of-range input never reaches a table: most
 * lookups log it and return a fallback, while `ResultOf` and the kind texts answer quietly with -1
 * or "Unknown". The describe methods build one labelled line per field of a round record, sharing
 * the same few helpers for arrays and history.
 */
#include "Game/Games/AnimalWheel/WheelUtil.h"

#include <sstream>

#include "Game/Core/Common/GameLog.h"

namespace AnimalWheel
{
namespace
{
constexpr const char* kUtilTag = "WheelUtil";
// Indexed by the extra-spin number less one.
constexpr int32_t kExtraSpinSlots[] = {0, 22, 20, 18, 15, 13, 11, 9, 7, 4, 2};
// Rows animal kind 4, 3, 2, 1; columns colour kind 1, 2, 3.
constexpr int32_t kResultTable[4][3] = {{0, 2, 1}, {3, 5, 4}, {6, 8, 7}, {9, 11, 10}};
// Slots 7 to 18.
constexpr int32_t kSlotMap[] = {19, 20, 21, 22, 23, 0, 1, 2, 3, 4, 5, 18};

void LogLookupError(const char* what, int32_t value)
{
    GameCore::LogWithStack(std::string(what) + std::to_string(value), kUtilTag);
}

// `std::to_string` promotes bytes to int, so a `uint8_t` of 7 is written as "7" and not as a
// control character. An empty span gives an empty string.
template<class T>
std::string JoinValues(std::span<const T> values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// Streams the value as it is, and a stream prints a byte as a character; this is why callers cast
// their small fields to int first.
template<class Line>
void AddLine(std::ostringstream& out, const char* label, const Line& value)
{
    out << label << value << '\n';
}
} // namespace

const char* AnimalKindText(int32_t kind)
{
    static constexpr const char* kTexts[] = {"None", "Lion", "Panda", "Monkey", "Rabbit"};
    return kind >= 0 && kind <= 4 ? kTexts[kind] : "Unknown";
}

const char* ColourKindText(int32_t kind)
{
    static constexpr const char* kTexts[] = {"None", "Red", "Yellow", "Green"};
    return kind >= 0 && kind <= 3 ? kTexts[kind] : "Unknown";
}

// These plain overloads let an array convert to a span at the call, which the template's parameter
// could not be deduced from.
std::string ArrayText(std::span<const uint8_t> values) { return JoinValues(values); }
std::string ArrayText(std::span<const int32_t> values) { return JoinValues(values); }

KolviEngine::Color WheelUtil::ColorOf(int32_t colourKind) const
{
    switch (colourKind)
    {
    case 0: return KolviEngine::Color::get_gray();
    case 1: return KolviEngine::Color::get_red();
    case 2: return KolviEngine::Color::get_yellow();
    case 3: return KolviEngine::Color::get_green();
    default:
        GameCore::LogWithStack(std::string("No display colour for the colour kind ") + ColourKindText(colourKind), kUtilTag);
        return KolviEngine::Color::get_white();
    }
}

// Results run in threes per animal: result 7 gives 7 / 3 + 1 = 3. An unknown result is logged and
// gives 0, the kind whose text is "None".
int32_t WheelUtil::AnimalOfResult(int32_t result) const
{
    if (result < 0 || result > 11)
    {
        LogLookupError("No animal for the result ", result);
        return 0;
    }
    return result / 3 + 1;
}

// The place within the group of three: result 7 gives 7 % 3 + 1 = 2. An unknown result is logged
// and gives 0.
int32_t WheelUtil::ColourOfResult(int32_t result) const
{
    if (result < 0 || result > 11)
    {
        LogLookupError("No colour for the result ", result);
        return 0;
    }
    return result % 3 + 1;
}

// Kind 0 counts as out of range here and gives -1 without a log line, so callers must test for it.
// Animal 3 with colour 2 reads row 1, column 1 and gives 5.
int32_t WheelUtil::ResultOf(int32_t animalKind, int32_t colourKind) const
{
    if (animalKind < 1 || animalKind > 4 || colourKind < 1 || colourKind > 3)
        return -1;
    return kResultTable[4 - animalKind][colourKind - 1];
}

// Number 3 reads index 2 and gives slot 20. The fallback 1 does not occur in the table, so it can
// be told from a real answer.
int32_t WheelUtil::ExtraSpinSlot(int32_t extraSpinNumber) const
{
    if (extraSpinNumber < 1 || extraSpinNumber > 11)
    {
        LogLookupError("No pointer slot for the extra-spin number ", extraSpinNumber);
        return 1;
    }
    return kExtraSpinSlots[extraSpinNumber - 1];
}

int32_t WheelUtil::MapSlot(int32_t slot) const
{
    if (slot < 0 || slot >= int32_t(kSlotCount))
    {
        LogLookupError("No camera slot for the slot ", slot);
        return 0;
    }
    // Only slots 7 to 18 go through the table: 7 becomes 19, 12 becomes 0, and 18 stays 18. The
    // others are returned unchanged.
    return slot >= 7 && slot <= 18 ? kSlotMap[slot - 7] : slot;
}

// Dividing by the squared length means `onto` need not be a unit vector, but it must not be zero.
// Projecting (3, 4, 0) onto (2, 0, 0) scales it by 6 / 4 and gives (3, 0, 0).
KolviEngine::Vector3 WheelUtil::ProjectVector3(KolviEngine::Vector3 vector, KolviEngine::Vector3 onto)
{
    return onto * (KolviEngine::Vector3::Dot(vector, onto) / onto.get_sqrMagnitude());
}

KolviEngine::Vector2 WheelUtil::ProjectVector2(KolviEngine::Vector2 vector, KolviEngine::Vector2 onto)
{
    return onto * (KolviEngine::Vector2::Dot(vector, onto) / onto.get_sqrMagnitude());
}

void WheelUtil::LogState(const char* phaseName) const { GameCore::Log(std::string("Wheel phase: ") + phaseName, kUtilTag); }

// One byte per field: the result is lowest, then the multiplier, then the kind; the top byte is
// not shown. 0x00020507 reads as kind 2, result 7, multiplier 5.
std::string WheelUtil::DescribeHistoryEntry(int32_t packedEntry) const
{
    const uint32_t bits = static_cast<uint32_t>(packedEntry);
    std::ostringstream out;
    out << "kind " << ((bits >> 16) & 0xFF) << ", result " << (bits & 0xFF) << ", multiplier " << ((bits >> 8) & 0xFF);
    return out.str();
}

namespace
{
// Takes the array by reference with its length, so all `kHistoryLength` entries are written,
// whatever the record's `historyCount` says. Each entry is packed first because
// `DescribeHistoryEntry` reads the packed form.
void AddHistory(std::ostringstream& out, const WheelUtil& util, const WheelHistoryEntry (&history)[kHistoryLength])
{
    for (const WheelHistoryEntry& entry : history)
        AddLine(out, "history: ", util.DescribeHistoryEntry(PackedHistoryEntry(entry)));
}
} // namespace

std::string WheelUtil::DescribeResultRecord(const WheelRoundResult& record) const
{
    std::ostringstream out;
    AddLine(out, "kind: ", int(record.kind));
    AddLine(out, "spinCount: ", int(record.spinCount));
    AddLine(out, "extraSpinNumber: ", int(record.extraSpinNumber));
    AddLine(out, "subKind: ", int(record.subKind));
    AddLine(out, "flagB: ", int(record.flagB));
    AddLine(out, "historyCount: ", int(record.historyCount));
    AddLine(out, "spinResults: ", ArrayText(record.spinResults));
    AddLine(out, "ringSlots: ", ArrayText(record.ringSlots));
    AddLine(out, "pointerSlots: ", ArrayText(record.pointerSlots));
    AddLine(out, "extra: ", ArrayText(record.extra));
    AddLine(out, "animalResults: ", ArrayText(record.animalResults));
    AddLine(out, "colourResults: ", ArrayText(record.colourResults));
    AddHistory(out, *this, record.history);
    return out.str();
}

// The amounts are widened to 64 bits for printing, so large values are not cut as a cast to int
// could do.
std::string WheelUtil::DescribeRoundStartRecord(const WheelRoundLayout& record) const
{
    std::ostringstream out;
    AddLine(out, "pointerSlot: ", int(record.pointerSlot));
    AddLine(out, "colourOrder: ", ArrayText(record.colourOrder));
    AddLine(out, "animalOrder: ", ArrayText(record.animalOrder));
    AddLine(out, "value0: ", int64_t(record.value0));
    AddLine(out, "value1: ", int64_t(record.value1));
    AddLine(out, "shownGold: ", int64_t(record.shownGold));
    AddLine(out, "gold: ", int64_t(record.gold));
    return out.str();
}

std::string WheelUtil::DescribeSceneRecord(const WheelTableInfo& record) const
{
    std::ostringstream out;
    AddLine(out, "showSeconds: ", int(record.showSeconds));
    AddLine(out, "betSeconds: ", int(record.betSeconds));
    AddLine(out, "settleSeconds: ", int(record.settleSeconds));
    AddLine(out, "historyCount: ", int(record.historyCount));
    AddLine(out, "extraSpinMark: ", int(record.extraSpinMark));
    AddLine(out, "extraSpinSeconds: ", int(record.extraSpinSeconds));
    AddLine(out, "secondsLeft: ", int32_t(record.secondsLeft));
    AddLine(out, "areaLimit: ", int32_t(record.areaLimit));
    AddLine(out, "exchangeRate: ", int32_t(record.exchangeRate));
    AddLine(out, "colourOrder: ", ArrayText(record.colourOrder));
    AddLine(out, "animalOrder: ", ArrayText(record.animalOrder));
    // Copied one by one into `int32_t`, because `ArrayText` takes only spans of bytes or of
    // `int32_t`. The chip values below are copied for the same reason.
    int32_t totals[kAreaCount];
    for (size_t i = 0; i < kAreaCount; ++i)
        totals[i] = record.areaTotals[i];
    AddLine(out, "areaTotals: ", ArrayText(totals));
    int32_t chips[kChipCount];
    for (size_t i = 0; i < kChipCount; ++i)
        chips[i] = record.chipValues[i];
    AddLine(out, "chipValues: ", ArrayText(chips));
    AddHistory(out, *this, record.history);
    return out.str();
}
} // namespace AnimalWheel
