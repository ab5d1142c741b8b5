#pragma once
// Basic vocabulary of the script runtime: the element-type numbering, type references,
// attribute entries, the visitor the tracer reports references to, and the check-failure hook.
#include <cstdint>
#include <string>

namespace sr {

class Object;
class String;
class ArrayBase;
struct ClassInfo;
struct MethodInfo;
struct FieldInfo;
struct Image;

// The runtime's element-type numbering (what GetTypeKind reports).
enum class TypeKind : uint8_t
{
    Void = 1,
    Boolean = 2,
    Char,
    I1,
    U1,
    I2,
    U2,
    I4,
    U4,
    I8,
    U8,
    R4,
    R8,
    String,
    ValueType = 17,
    Class = 18,
    GenericInst = 21,
    IntPtr = 24,
    Object = 28,
    SzArray = 29,
};

// A type as metadata describes it: a field's, a parameter's or a result's.
struct TypeRef
{
    const ClassInfo* cls = nullptr;
    TypeKind kind = TypeKind::Void;
    bool byRef = false;
};

// A custom attribute: its class and the immortal attribute object built at registration.
struct AttrEntry
{
    const ClassInfo* cls = nullptr;
    Object* instance = nullptr;
};

// Receives every counted reference an object holds (ClassInfo tracing).
class Visitor
{
public:
    virtual void Visit(Object* child) = 0;

protected:
    ~Visitor() = default;
};

// Pointer-sized integer as scripts see it (System.IntPtr). A distinct type, because on this
// platform intptr_t and int64_t are the same C++ type.
enum class IntPtr : intptr_t
{
};

// Type attribute flags.
enum TypeFlags : uint32_t
{
    kTypePublic = 0x1,
    kTypeInterface = 0x20,
    kTypeAbstract = 0x80,
    kTypeSealed = 0x100,
    kTypeSerializable = 0x2000,
};

// Field attribute flags (16-bit).
enum FieldFlags : uint16_t
{
    kFieldAccessMask = 0x7,
    kFieldPrivate = 0x1,
    kFieldPublic = 0x6,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldLiteral = 0x40,
    kFieldNotSerialized = 0x80,
};

// Method flags.
enum MethodFlags : uint16_t
{
    kMethodStatic = 0x1,
    kMethodVirtual = 0x2,
    kMethodPublic = 0x4,
    kMethodOpenGeneric = 0x8,
};

// A runtime consistency check failed (trace coverage, internal-call signature, object not made
// by the runtime). The default handler logs an error; tests install their own to observe it.
using CheckFailureHandler = void (*)(const char* check, const std::string& message);
void SetCheckFailureHandler(CheckFailureHandler handler);
void ReportCheckFailure(const char* check, const std::string& message);

} // namespace sr
