#pragma once
// A seat's cannon (least form: its mode and bullet kind, switched by the seat's level and by
// boosts). Kinds: 1 normal, 3 top level, 5 boosted, 7 boosted at the top level.
#include <cstdint>

namespace Fishing
{
class FishCannon
{
public:
    int32_t kind = 1;
    int32_t mode = 0;
    bool boosted = false;

    // The bullet kind of a shot record's bullet count.
    static int32_t KindForCount(int32_t count)
    {
        if (uint32_t(count) < 2)
            return 1;
        switch (count)
        {
        case 2:
        case 3: return 3;
        case 4:
        case 5: return 5;
        case 6:
        case 7: return 7;
        default: return 0;
        }
    }

    // Mode 1 is the top level; other modes leave the kind.
    void SetMode(int32_t newMode)
    {
        mode = newMode;
        if (newMode == 0)
            kind = kind == 7 ? 5 : 1;
        else if (newMode == 1)
            kind = kind == 5 ? 7 : 3;
    }

    void BoostOn()
    {
        boosted = true;
        switch (kind)
        {
        case 0: kind = 1; break;
        case 1: kind = 5; break;
        case 2: kind = 3; break;
        case 3: kind = 7; break;
        case 4:
        case 5: kind = 5; break;
        case 6:
        case 7: kind = 7; break;
        default: kind = 0; break;
        }
    }

    // Ends a boost: the boosted kinds 5 and 7 go back to 1 and 3.
    void BoostOff()
    {
        if (!boosted)
            return;
        boosted = false;
        if (kind == 5)
            kind = 1;
        else if (kind == 7)
            kind = 3;
        else
            kind = KindForCount(kind);
    }
};
} // namespace Fishing
