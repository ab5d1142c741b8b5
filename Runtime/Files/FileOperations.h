#pragma once
// What engine code does with whole files and folders through the front: path questions,
// folder creation and listing, whole-file reads and writes, recursive copies and the move that
// falls back to copy-and-delete with a backup and a rollback. Every operation reaches its
// files through the handler the front chooses, so it works on device files, memory files and,
// for reading, archive contents alike.
#include <cstdint>
#include <set>
#include <string>

#include "Runtime/Files/FileEntry.h"

enum CopyFileOptions : uint32_t
{
    kCopyDeleteDestinationFirst = 1,
};

enum MoveFileOptions : uint32_t
{
    kMoveBackupMask = 3,
    kMoveWithBackup = 2,
};

// The size of the one buffer that copies use.
constexpr uint64_t kFileCopyBufferSize = 65536;

std::string ToAbsolutePath(const char* path);
bool IsAbsoluteFilePath(const char* path);
bool DirectoryExists(const char* path);
bool FileExists(const char* path);
bool CreateDirectory(const char* path);
bool DeleteRecursive(const char* path);
// Inserts the full path of every name in the folder; true even when listing failed.
bool GetFolderContents(const char* path, uint32_t options, std::set<std::string>& paths);
bool ReadStringFromFile(std::string& out, const char* path);
bool WriteBytesToFile(const void* data, uint64_t size, const char* path);
bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size);
uint64_t GetFileLength(const char* path);
bool SetFileFlags(const char* path, uint32_t mask, uint32_t flags);
bool IsFileLocked(const char* path);
void SetCurrentDirectory(const char* path);
void ResetCurrentDirectory();

bool CopyFileOrDirectory(FileEntry& source, FileEntry& destination, uint32_t options);
bool MoveFileOrDirectory(FileEntry& source, FileEntry& destination, uint32_t options);

// Copies one open file into another in pieces of at most 64 KiB and closes the destination;
// the answer is the destination's close.
bool CopyFileContents(FileAccessor& source, FileAccessor& destination);

// Whether two entries are served by the same owner and the same input/output handler.
bool HaveSameHandlers(const FileEntry& a, const FileEntry& b);
