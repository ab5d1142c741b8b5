/*
 * Turns objects into text and fills composite format strings such as "{0,5:D3}". FormatObjects
 * parses the braces, hands each argument with its format specifier to FormatValue, and pads the
 * result. FormatValue settles null, strings, enums, booleans and characters itself and sends
 * numbers to FormatNumber, which builds ASCII text that is then widened to UTF-16. Malformed input
 * found along the way ends in BadFormat, which raises FormatException.
 */
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace sr {

namespace {

[[noreturn]] void BadFormat()
{
    Throw<FormatException>("Input string was not in a correct format.");
}

// Copies byte by byte without decoding, so it suits ASCII only.
std::u16string Widen(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// "1234567.891" -> "1,234,567.891"
std::string GroupThousands(const std::string& number)
{
    // The sign is copied ahead of the loop; counted as a digit, it would turn "-123" into "-,123".
    size_t start = number[0] == '-' ? 1 : 0;
    size_t end = number.find('.');
    if (end == std::string::npos)
        end = number.size();
    std::string out = number.substr(0, start);
    for (size_t i = start; i < end; ++i)
    {
        out += number[i];
        size_t remaining = end - i - 1;
        // A comma follows a digit when a multiple of three digits remains before the point. In
        // "1234567.891" that is after the 1 (6 left) and after the 4 (3 left); after the 7 none
        // remain, so no comma touches the point.
        if (remaining > 0 && remaining % 3 == 0)
            out += ',';
    }
    return out + number.substr(end);
}

// Integers arrive in `integer` or `unsignedValue`, as isUnsigned says, and floating values in
// `value`. A negative precision means that none was given, which each format replaces with its own
// default.
std::string FormatNumber(double value, bool integral, int64_t integer, uint64_t unsignedValue, bool isUnsigned,
                         char kind, int precision, TypeKind typeKind)
{
    char buffer[160];
    // The limit also keeps the D, X and G results within the fixed buffer.
    precision = std::min(precision, 99); // the largest precision the formats take
    int digits = std::max(precision, 1);
    switch (kind)
    {
    case 'D':
        if (!integral)
            BadFormat();
        if (isUnsigned)
            std::snprintf(buffer, sizeof buffer, "%0*" PRIu64, digits, unsignedValue);
        else
            std::snprintf(buffer, sizeof buffer, "%s%0*" PRIu64, integer < 0 ? "-" : "", digits,
                          integer < 0 ? uint64_t(0) - uint64_t(integer) : uint64_t(integer));
        return buffer;
    case 'X':
    case 'x':
    {
        if (!integral)
            BadFormat();
        // Hex digits of a type's full width, indexed by the numeric value of TypeKind, so the
        // table depends on the order of that enum.
        static const int widths[] = {0, 0, 0, 2, 2, 4, 4, 8, 8, 16, 16};
        uint64_t bits = isUnsigned ? unsignedValue : uint64_t(integer);
        int width = int(typeKind) < 11 ? widths[int(typeKind)] : 16;
        // The value was sign-extended to 64 bits. With a width of 8 the mask keeps the low 32
        // bits, so -1 prints as FFFFFFFF. A width of 16 skips the mask, because shifting by 64
        // bits is undefined.
        if (width < 16)
            bits &= (uint64_t(1) << (width * 4)) - 1; // negative numbers print their own width
        std::snprintf(buffer, sizeof buffer, kind == 'X' ? "%0*" PRIX64 : "%0*" PRIx64, digits, bits);
        return buffer;
    }
    case 'N':
    case 'F':
    {
        // %f of a large double is long: format into a string sized for it
        double number = integral ? (isUnsigned ? double(unsignedValue) : double(integer)) : value;
        int places = precision < 0 ? 2 : precision;
        // The first call only measures the text and the second writes it; the extra byte is the
        // terminator, which lands on the string's own.
        std::string text(size_t(std::snprintf(nullptr, 0, "%.*f", places, number)), '\0');
        std::snprintf(text.data(), text.size() + 1, "%.*f", places, number);
        return kind == 'N' ? GroupThousands(text) : text;
    }
    case 'G':
        if (integral)
            return isUnsigned ? std::to_string(unsignedValue) : std::to_string(integer);
        // A missing or zero precision means 7 significant digits for a float and 15 for a double.
        std::snprintf(buffer, sizeof buffer, "%.*G", precision > 0 ? precision : typeKind == TypeKind::R4 ? 7 : 15, value);
        return buffer;
    default:
        BadFormat();
    }
}

} // namespace

std::u16string FormatValue(Object* value, std::u16string_view spec)
{
    // Null formats as empty text, so a null argument still takes up its alignment width.
    if (!value)
        return {};
    const ClassInfo* cls = value->GetClass();
    if (cls == &String::Class())
        return std::u16string(static_cast<String*>(value)->View());
    void* data = UnboxValue(value);
    if (cls->isEnum)
    {
        int64_t number = cls->elementSize == 1 ? *static_cast<int8_t*>(data)
                         : cls->elementSize == 2 ? *static_cast<int16_t*>(data)
                         : cls->elementSize == 4 ? *static_cast<int32_t*>(data)
                                                 : *static_cast<int64_t*>(data);
        const char* name = EnumMemberName(*cls, number);
        // An enum prints its member name, or its number when no member matches; the specifier is
        // not looked at.
        return Widen(name ? name : std::to_string(number));
    }
    char kind = 'G';
    int precision = -1;
    if (!spec.empty())
    {
        kind = char(spec[0]);
        // Letters are folded to upper case, except x, whose case chooses the case of the hex
        // digits.
        if (kind >= 'a' && kind != 'x')
            kind = char(kind - 'a' + 'A');
        if (spec.size() > 1)
        {
            // Starts from 0 only when digits follow, so "F0" asks for no decimals while "F" keeps
            // -1 and gets two.
            precision = 0;
            for (char16_t digit : spec.substr(1))
            {
                if (digit < u'0' || digit > u'9')
                    BadFormat();
                precision = precision * 10 + (digit - u'0');
            }
        }
    }
    switch (cls->kind)
    {
    case TypeKind::Boolean: return *static_cast<bool*>(data) ? u"True" : u"False";
    case TypeKind::Char: return std::u16string(1, *static_cast<char16_t*>(data));
    case TypeKind::I1: return Widen(FormatNumber(0, true, *static_cast<int8_t*>(data), 0, false, kind, precision, cls->kind));
    case TypeKind::U1: return Widen(FormatNumber(0, true, 0, *static_cast<uint8_t*>(data), true, kind, precision, cls->kind));
    case TypeKind::I2: return Widen(FormatNumber(0, true, *static_cast<int16_t*>(data), 0, false, kind, precision, cls->kind));
    case TypeKind::U2: return Widen(FormatNumber(0, true, 0, *static_cast<uint16_t*>(data), true, kind, precision, cls->kind));
    case TypeKind::I4: return Widen(FormatNumber(0, true, *static_cast<int32_t*>(data), 0, false, kind, precision, cls->kind));
    case TypeKind::U4: return Widen(FormatNumber(0, true, 0, *static_cast<uint32_t*>(data), true, kind, precision, cls->kind));
    case TypeKind::I8: return Widen(FormatNumber(0, true, *static_cast<int64_t*>(data), 0, false, kind, precision, cls->kind));
    case TypeKind::U8: return Widen(FormatNumber(0, true, 0, *static_cast<uint64_t*>(data), true, kind, precision, cls->kind));
    case TypeKind::R4: return Widen(FormatNumber(*static_cast<float*>(data), false, 0, 0, false, kind, precision, cls->kind));
    case TypeKind::R8: return Widen(FormatNumber(*static_cast<double*>(data), false, 0, 0, false, kind, precision, cls->kind));
    // Other types supply their own text, and a null result from ToString counts as empty.
    default:
    {
        String* text = value->ToString();
        return text ? std::u16string(text->View()) : std::u16string();
    }
    }
}

Ref<String> FormatObjects(std::u16string_view format, std::span<Object* const> arguments)
{
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i)
    {
        char16_t c = format[i];
        if (c == u'}')
        {
            // A closing brace outside an item must be doubled; a single one is an error.
            if (i + 1 >= format.size() || format[i + 1] != u'}')
                BadFormat();
            out += u'}';
            ++i;
            continue;
        }
        if (c != u'{')
        {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'{')
        {
            out += u'{';
            ++i;
            continue;
        }
        // The item ends at the first closing brace, so a specifier cannot contain one.
        size_t close = format.find(u'}', i);
        if (close == std::u16string_view::npos)
            BadFormat();
        std::u16string_view item = format.substr(i + 1, close - i - 1);
        std::u16string_view spec;
        // The specifier is cut off before the comma is looked for, so a comma inside it is not
        // taken for an alignment.
        if (size_t colon = item.find(u':'); colon != std::u16string_view::npos)
        {
            spec = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int alignment = 0;
        if (size_t comma = item.find(u','); comma != std::u16string_view::npos)
        {
            std::u16string_view align = item.substr(comma + 1);
            item = item.substr(0, comma);
            bool negative = !align.empty() && align[0] == u'-';
            if (negative)
                align.remove_prefix(1);
            if (align.empty())
                BadFormat();
            for (char16_t digit : align)
            {
                if (digit < u'0' || digit > u'9')
                    BadFormat();
                alignment = alignment * 10 + (digit - u'0');
            }
            alignment = negative ? -alignment : alignment;
        }
        // Only decimal digits may form the index: "{}" and "{ 0}" both raise the exception.
        if (item.empty())
            BadFormat();
        size_t index = 0;
        for (char16_t digit : item)
        {
            if (digit < u'0' || digit > u'9')
                BadFormat();
            index = index * 10 + size_t(digit - u'0');
        }
        if (index >= arguments.size())
            BadFormat();
        std::u16string text = FormatValue(arguments[index], spec);
        // The alignment is a minimum width, and longer text is not cut. For the value 7,
        // "{0,5:D3}" puts two spaces before "007" and "{0,-5:D3}" puts them after it.
        size_t width = size_t(alignment < 0 ? -alignment : alignment);
        if (text.size() < width && alignment > 0)
            out.append(width - text.size(), u' ');
        out += text;
        if (text.size() < width && alignment < 0)
            out.append(width - text.size(), u' ');
        // Moves to the closing brace; the loop's own increment then steps past it.
        i = close;
    }
    return String::New(out);
}

Ref<String> Concat(const Ref<String>& a, const Ref<String>& b)
{
    // A null operand adds no characters, so joining null and "a" gives "a".
    std::u16string joined(a.Get() ? a.Get()->View() : std::u16string_view());
    joined += b.Get() ? b.Get()->View() : std::u16string_view();
    return String::New(joined);
}

} // namespace sr
