#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Animator/Evaluation/HumanBodyModel.h"
#include "Runtime/Core/Hashing/CRC32.h"

namespace pelvaro::animation
{
namespace
{
// Zero-initialised: every name is empty before the build.
HumanoidCurveTable g_Table;

class NameWriter
{
public:
    void Add(const char* format, const char* a, const char* b = "", const char* c = "")
    {
        char* name = g_Table.names[m_Next];
        std::snprintf(name, kHumanoidCurveNameSize, format, a, b, c);
        g_Table.pairs[m_Next] = {m_Next, ComputeCRC32(name, std::strlen(name))};
        ++m_Next;
    }

private:
    int32_t m_Next = 0;
};

const char* const kAxes[] = {".x", ".y", ".z", ".w"};

void AddTransform(NameWriter& writer, const char* prefix)
{
    for (int i = 0; i < 3; ++i)
        writer.Add("%sT%s", prefix, kAxes[i]);
    for (int i = 0; i < 4; ++i)
        writer.Add("%sQ%s", prefix, kAxes[i]);
}
} // namespace

void BuildHumanoidCurveTable()
{
    NameWriter writer;
    AddTransform(writer, "Motion");
    AddTransform(writer, "Root");
    for (int32_t bone : {human::kLeftFoot, human::kRightFoot, human::kLeftHand, human::kRightHand})
        AddTransform(writer, human::HumanBoneName(bone));
    for (int32_t muscle = 0; muscle < human::kMuscleCount; ++muscle)
        writer.Add("%s", human::MuscleName(muscle));
    for (const char* side : {"LeftHand.", "RightHand."})
        for (int32_t finger = 0; finger < human::kFingerCount; ++finger)
            for (int32_t motion = 0; motion < human::kFingerMuscleCount; ++motion)
                writer.Add("%s%s.%s", side, human::FingerName(finger), human::FingerMuscleName(motion));
    for (int32_t tdof = 0; tdof < human::kTDoFCount; ++tdof)
        for (int i = 0; i < 3; ++i)
            writer.Add("%sTDOF%s", human::HumanBoneName(human::TDoFBone(tdof)), kAxes[i]);
    std::sort(std::begin(g_Table.pairs), std::end(g_Table.pairs),
              [](const HumanoidCurveTable::Pair& a, const HumanoidCurveTable::Pair& b) { return a.id < b.id; });
}

const HumanoidCurveTable& GetHumanoidCurveTable()
{
    return g_Table;
}

int32_t FindHumanoidCurve(uint32_t id)
{
    if (g_Table.names[0][0] == 0)
        return -1;
    const HumanoidCurveTable::Pair* begin = std::begin(g_Table.pairs);
    const HumanoidCurveTable::Pair* end = std::end(g_Table.pairs);
    const HumanoidCurveTable::Pair* found = std::lower_bound(begin, end, id,
                                         [](const HumanoidCurveTable::Pair& pair, uint32_t value) { return pair.id < value; });
    return found != end && found->id == id ? found->index : -1;
}
} // namespace pelvaro::animation
