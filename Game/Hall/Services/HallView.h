#pragma once
// The hall view's least form: whether one of its popups is open (the popups set and clear it).
namespace GameHall
{
struct HallView
{
    static inline bool PopupOpen = false;
};
} // namespace GameHall
