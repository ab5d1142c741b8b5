/*
 * Defines how a style record is passed through the serializer, field by field in a fixed order and
 * each under a stored name. GUIStyle hands its states and offsets to the transfer object as whole
 * values, and their own layouts are the two smaller traits above it. Names and order belong to the
 * stored form, so changing either changes how existing data is read.
 */
#pragma once
// The stored form of a style record, for script fields of the style's script class (a skin's
// styles): the name, the eight states, the four offsets, the font, then the layout values.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

// Stored as left, right, top, bottom, the order in which the tests also write their initialisers.
template <>
struct SerializeTraits<RectOffset>
{
    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(RectOffset& offset, TransferFunction& transfer)
    {
        transfer.Transfer(offset.m_Left, "m_Left");
        transfer.Transfer(offset.m_Right, "m_Right");
        transfer.Transfer(offset.m_Top, "m_Top");
        transfer.Transfer(offset.m_Bottom, "m_Bottom");
    }
};

template <>
struct SerializeTraits<GUIStyleState>
{
    static const char* GetTypeString() { return "GUIStyleState"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(GUIStyleState& state, TransferFunction& transfer)
    {
        transfer.Transfer(state.background, "m_Background");
        transfer.Transfer(state.textColor, "m_TextColor");
    }
};

// The order here is the stored one, not that of the struct: margin and padding stand between
// border and overflow, although the struct keeps them in its layout block. The clip offset is not
// transferred, so reading a style leaves that field as it was.
template <>
struct SerializeTraits<GUIStyle>
{
    static const char* GetTypeString() { return "GUIStyle"; }
    static constexpr bool kIsPlainValue = false;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(GUIStyle& style, TransferFunction& transfer)
    {
        transfer.Transfer(style.name, "m_Name");
        transfer.Transfer(style.normal, "m_Normal");
        transfer.Transfer(style.hover, "m_Hover");
        transfer.Transfer(style.active, "m_Active");
        transfer.Transfer(style.focused, "m_Focused");
        transfer.Transfer(style.onNormal, "m_OnNormal");
        transfer.Transfer(style.onHover, "m_OnHover");
        transfer.Transfer(style.onActive, "m_OnActive");
        transfer.Transfer(style.onFocused, "m_OnFocused");
        transfer.Transfer(style.border, "m_Border");
        transfer.Transfer(style.margin, "m_Margin");
        transfer.Transfer(style.padding, "m_Padding");
        transfer.Transfer(style.overflow, "m_Overflow");
        transfer.Transfer(style.font, "m_Font");
        transfer.Transfer(style.fontSize, "m_FontSize");
        transfer.Transfer(style.fontStyle, "m_FontStyle");
        transfer.Transfer(style.alignment, "m_Alignment");
        transfer.Transfer(style.wordWrap, "m_WordWrap");
        transfer.Transfer(style.richText, "m_RichText");
        // The two bools above do not fill a whole word; aligning pads the stream before the
        // integer that follows.
        transfer.Align();
        transfer.Transfer(style.clipping, "m_TextClipping");
        transfer.Transfer(style.imagePosition, "m_ImagePosition");
        transfer.Transfer(style.contentOffset, "m_ContentOffset");
        transfer.Transfer(style.fixedWidth, "m_FixedWidth");
        transfer.Transfer(style.fixedHeight, "m_FixedHeight");
        transfer.Transfer(style.stretchWidth, "m_StretchWidth");
        transfer.Transfer(style.stretchHeight, "m_StretchHeight");
        // The same after the stretch flags, so whatever is stored after the style starts aligned.
        transfer.Align();
    }
};
