#pragma once
// The application's user defaults: a key/value store of numbers and texts kept in one file of
// the sandbox's Library folder. Changes live in memory until Synchronize rewrites the file; the
// rewrite goes to a temporary file that replaces the old one by rename, so a crash mid-write
// leaves the previous contents. A file that cannot be read back (cut short, altered, not ours)
// is logged, moved aside as "<file>.corrupt" and the store starts empty. Safe across threads.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class UserDefaults
{
public:
    // A number keeps the platform's type code ("c" char, "i" int, "q" long long, "f" float,
    // "d" double, ...); integer codes hold `integer`, "f" and "d" hold `real`.
    struct Value
    {
        enum class Kind : uint8_t
        {
            kNumber = 0,
            kString = 1,
        };
        Kind kind = Kind::kNumber;
        char typeCode = 'i';
        int64_t integer = 0;
        double real = 0;
        std::string text;

        bool IsRealNumber() const { return kind == Kind::kNumber && (typeCode == 'f' || typeCode == 'd'); }
        friend bool operator==(const Value&, const Value&) = default;
    };

    // Reads the file when it exists.
    explicit UserDefaults(std::string path);

    void SetInteger(const std::string& key, int64_t value, char typeCode = 'i');
    void SetReal(const std::string& key, double value, char typeCode = 'd');
    void SetString(const std::string& key, const std::string& value);
    std::optional<Value> Get(const std::string& key) const;
    bool Contains(const std::string& key) const;
    void Remove(const std::string& key);
    void RemoveAll();

    // Writes pending changes; true when the file holds the store's contents afterwards.
    bool Synchronize();

    const std::string& GetPath() const { return m_Path; }

    // The checksum that ends a store's file, over the bytes before it.
    static uint32_t ComputeFileChecksum(const uint8_t* bytes, size_t size);

private:
    void Put(const std::string& key, Value value);
    void Load();

    std::string m_Path;
    mutable std::mutex m_Lock;
    std::map<std::string, Value> m_Values;
    bool m_Dirty = false;
};

// The store in "Preferences/PlayerPrefs.kvprefs" below the Library folder, made on first use.
UserDefaults& GetStandardUserDefaults();
// Installs a store in its place (tests); null goes back to the standard one.
void SetStandardUserDefaults(UserDefaults* defaults);
