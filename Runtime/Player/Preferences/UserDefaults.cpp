/*
 * Holds the preferences in a map in memory and moves them to and from one checksummed file.
 * Construction loads the file through ReadWholeFile and Decode; setters go through Put, which
 * marks the store dirty; Synchronize encodes the whole map and replaces the file only when
 * something changed. The mutex guards the map and the dirty flag together. Encode and Decode must
 * change in step, because both pick an entry's number or text field by its kind and type code.
 */
#include "Runtime/Player/Preferences/UserDefaults.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "Runtime/Core/Hashing/HashFunctions.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"

namespace
{
// File layout: the magic, an entry count, the entries, and a checksum over everything before
// it. An entry is its kind byte, its type code, the key (length and bytes) and either an 8-byte
// number or a text (length and bytes). All numbers little-endian.
constexpr char kMagic[8] = {'K', 'V', 'P', 'R', 'E', 'F', 'S', '1'};
// Part of the file format: with another seed, existing files would fail the checksum and be moved
// aside.
constexpr uint32_t kChecksumSeed = 0x5052454Fu;
constexpr size_t kChecksumSize = sizeof(uint32_t);

// Copies the value's bytes as they lie in memory, so the size of T is part of the format; callers
// cast sizes to uint32_t to keep those fields at four bytes.
template <class T>
void Append(std::vector<uint8_t>& out, T value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void AppendText(std::vector<uint8_t>& out, const std::string& text)
{
    Append(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Reads from a byte range; every read fails once one ran past the end.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    template <class T>
    bool Read(T& value)
    {
        if (m_Size - m_Position < sizeof(T))
            return false;
        std::memcpy(&value, m_Data + m_Position, sizeof(T));
        m_Position += sizeof(T);
        return true;
    }
    bool ReadText(std::string& text)
    {
        uint32_t length = 0;
        // Compares with what remains instead of adding a length from the file to the position.
        // m_Position never passes m_Size, so the subtraction cannot wrap. A length of 0 succeeds
        // even at the end and gives an empty text.
        if (!Read(length) || m_Size - m_Position < length)
            return false;
        text.assign(reinterpret_cast<const char*>(m_Data + m_Position), length);
        m_Position += length;
        return true;
    }
    bool AtEnd() const { return m_Position == m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// One integer under the key "level" takes 8 bytes of magic, 4 of count, 1 + 1 + 4 + 5 + 8 for the
// entry and 4 of checksum, 35 in all. The map keeps the entries sorted by key, whatever the order
// they were set in.
std::vector<uint8_t> Encode(const std::map<std::string, UserDefaults::Value>& values)
{
    std::vector<uint8_t> out(kMagic, kMagic + sizeof(kMagic));
    Append(out, uint32_t(values.size()));
    for (const auto& [key, value] : values)
    {
        Append(out, uint8_t(value.kind));
        Append(out, value.typeCode);
        AppendText(out, key);
        if (value.kind == UserDefaults::Value::Kind::kString)
            AppendText(out, value.text);
        else if (value.IsRealNumber())
            Append(out, value.real);
        else
            Append(out, value.integer);
    }
    Append(out, UserDefaults::ComputeFileChecksum(out.data(), out.size()));
    return out;
}

// The reason the bytes are not a store's file, or empty when `values` holds their entries.
std::string Decode(const std::vector<uint8_t>& bytes, std::map<std::string, UserDefaults::Value>& values)
{
    // The smallest file is an empty store of 8 + 4 + 4 = 16 bytes. Checking this first keeps the
    // bodySize subtraction from wrapping and guarantees that the count below can be read.
    if (bytes.size() < sizeof(kMagic) + sizeof(uint32_t) + kChecksumSize ||
        std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return "not a preferences file";
    const size_t bodySize = bytes.size() - kChecksumSize;
    uint32_t storedChecksum = 0;
    std::memcpy(&storedChecksum, bytes.data() + bodySize, kChecksumSize);
    if (storedChecksum != UserDefaults::ComputeFileChecksum(bytes.data(), bodySize))
        return "checksum mismatch";

    ByteReader reader(bytes.data() + sizeof(kMagic), bodySize - sizeof(kMagic));
    uint32_t count = 0;
    reader.Read(count);
    for (uint32_t index = 0; index < count; ++index)
    {
        uint8_t kind = 0;
        UserDefaults::Value value;
        std::string key;
        // The kind is checked before the cast below, since only 0 and 1 name a Kind.
        if (!reader.Read(kind) || !reader.Read(value.typeCode) || !reader.ReadText(key) || kind > 1)
            return "damaged entry";
        value.kind = UserDefaults::Value::Kind(kind);
        bool read;
        if (value.kind == UserDefaults::Value::Kind::kString)
            read = reader.ReadText(value.text);
        else if (value.IsRealNumber())
            read = reader.Read(value.real);
        else
            read = reader.Read(value.integer);
        if (!read)
            return "damaged entry";
        values[key] = std::move(value);
    }
    return reader.AtEnd() ? std::string() : "trailing bytes";
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    uint8_t buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    // fread gives 0 at the end of the file and on an error alike; ferror tells the two apart.
    return std::ferror(file.get()) == 0;
}

// Writes the bytes to a temporary file beside the target, flushes them to the disk and renames
// it over the target.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    // The flush and fsync must come before the rename; otherwise a crash could leave the new name
    // on the disk without its contents.
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
                   fsync(fileno(file)) == 0;
    // fclose stands first so that the file is closed even after a failed write.
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

UserDefaults* gInstalledDefaults = nullptr;
} // namespace

uint32_t UserDefaults::ComputeFileChecksum(const uint8_t* bytes, size_t size)
{
    return MurmurHash2A(bytes, uint32_t(size), kChecksumSeed);
}

UserDefaults::UserDefaults(std::string path) : m_Path(std::move(path))
{
    Load();
}

void UserDefaults::Load()
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(m_Path, bytes))
        return;
    const std::string problem = Decode(bytes, m_Values);
    if (problem.empty())
        return;
    // Decode may have added entries before it met the damage.
    m_Values.clear();
    // The damaged file is kept aside rather than overwritten by the next write.
    const std::string aside = m_Path + ".corrupt";
    std::rename(m_Path.c_str(), aside.c_str());
    KV_LOG_ERROR(FormatString("Player preferences file '%s' could not be read (%s); it was moved to '%s' and the "
                              "preferences start empty.",
                              m_Path.c_str(), problem.c_str(), aside.c_str())
                     .c_str());
}

void UserDefaults::Put(const std::string& key, Value value)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // Replaces the whole value, so an entry can change its kind or type code.
    m_Values[key] = std::move(value);
    m_Dirty = true;
}

void UserDefaults::SetInteger(const std::string& key, int64_t value, char typeCode)
{
    Value stored;
    stored.typeCode = typeCode;
    stored.integer = value;
    Put(key, std::move(stored));
}

void UserDefaults::SetReal(const std::string& key, double value, char typeCode)
{
    Value stored;
    stored.typeCode = typeCode;
    stored.real = value;
    Put(key, std::move(stored));
}

void UserDefaults::SetString(const std::string& key, const std::string& value)
{
    Value stored;
    stored.kind = Value::Kind::kString;
    stored.typeCode = 's';
    stored.text = value;
    Put(key, std::move(stored));
}

std::optional<UserDefaults::Value> UserDefaults::Get(const std::string& key) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const auto found = m_Values.find(key);
    if (found == m_Values.end())
        return std::nullopt;
    return found->second;
}

bool UserDefaults::Contains(const std::string& key) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Values.count(key) != 0;
}

void UserDefaults::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // erase stands on the left so that it runs even when the store is already dirty.
    m_Dirty = m_Values.erase(key) != 0 || m_Dirty;
}

void UserDefaults::RemoveAll()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Dirty = !m_Values.empty() || m_Dirty;
    m_Values.clear();
}

bool UserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Dirty)
        return true;
    // The lock is held during the write, so no change can slip in between encoding the map and
    // clearing the flag. On failure the flag stays set and the next call tries again.
    if (!WriteFileAtomically(m_Path, Encode(m_Values)))
    {
        KV_LOG_ERROR(FormatString("Player preferences could not be written to '%s'.", m_Path.c_str()).c_str());
        return false;
    }
    m_Dirty = false;
    return true;
}

UserDefaults& GetStandardUserDefaults()
{
    if (gInstalledDefaults)
        return *gInstalledDefaults;
    // Built on the first call that finds no installed store, so a test that installs one
    // beforehand does not open the application's file.
    static UserDefaults standard(JoinPath(GetLibraryFolderPath(), "Preferences/PlayerPrefs.kvprefs"));
    return standard;
}

// Keeps only the pointer: the caller owns the store and must reset this before destroying it.
void SetStandardUserDefaults(UserDefaults* defaults)
{
    gInstalledDefaults = defaults;
}
