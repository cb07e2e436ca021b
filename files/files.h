// Files: the file system, other programs, named shared maps, and 64 numbered file slots for
// typed reading and writing.
//
// Names are Windows-style (either separator, a drive prefix for the root, matched ignoring
// case when the exact name does not exist), relative to the current folder. A command that
// returns text frees the caller's previous result and returns a new one the caller owns; a
// null name counts as empty. Failures are silent unless a code is named below.
#pragma once

#include <cstdint>

#include "core/result_string.h"  // the strings these commands return are freed with FreeResultString

namespace zarvo {

// ---- Current folder and listings --------------------------------------------------------------
void SetDir(const char* path);          // change the current folder; 8003 when it cannot be
char* GetDir(char* previous);           // the current folder
void Dir();                             // print the current folder and its entries ("<dir>" before folders)
void DriveList();                       // print the drives: "/" and the mount points of disks
void ListFiles();                       // checklist of the current folder: names, value A 1 for folders
void ListDrives();                      // checklist of the drives

// ---- Search of the current folder ---------------------------------------------------------------
void FindFirst();                       // start a search: the first entry is "."
void FindNext();                        // the next entry; 8002 once the search is exhausted
char* GetFileName(char* previous);      // the current entry's name, "" without one
int GetFileType();                      // 1 folder, 0 file, -1 without an entry
char* GetFileDate(char* previous);      // its write time, "Mon Jan  5 14:03:09 2009" (local time)
char* GetFileCreation(char* previous);  // its creation time, the same form

// ---- Whole files --------------------------------------------------------------------------------
int FileExist(const char* file);                  // 1 when it can be opened for reading (media folder first)
int FileSize(const char* file);                   // its size in bytes (at most 2147483647), 0 when unreadable
std::int64_t FileSize64(const char* file);        // its size in bytes, 0 when unreadable
int PathExist(const char* path);                  // 1 when a file or folder of that name exists
void MakeFile(const char* file);                  // create it empty, emptying an existing file
void DeleteFile(const char* file);                // delete it when it exists
void CopyFile(const char* source, const char* destination);  // never over an existing destination
void RenameFile(const char* oldName, const char* newName);   // never over an existing name
void MoveFile(const char* oldName, const char* newName);     // as RenameFile, across disks too
void WriteByteToFile(const char* file, std::int64_t position, int byte);  // patch one byte inside the file
int ReadByteFromFile(const char* file, std::int64_t position);            // one byte, 0 outside the file

// ---- Folders ------------------------------------------------------------------------------------
void MakeDirectory(const char* path);             // create one folder
int DeleteDirectory(const char* path);            // remove it and all below; 1 when it is gone

// ---- Other programs -----------------------------------------------------------------------------
// Opens a document with the desktop's opener, or starts an executable, in `folder`.
void ExecuteFile(const char* file, const char* parameters, const char* folder);
// As above, keeping the started process; with wait 1 returns when it ends (or the program closes).
void ExecuteFile(const char* file, const char* parameters, const char* folder, int wait);
// Starts a program directly; its process id, 0 when it cannot be started.
int ExecuteExecutable(const char* file, const char* parameters, const char* folder, int highPriority = 0);
void StopExecutable(int processId);               // ask a program this one started to close
int ExecutableRunning(int processId);             // 1 while a program this one started runs

// ---- Shared maps (1024 bytes by name, shared with other programs) -----------------------------
void WriteFilemapValue(const char* name, int value);  // a 32-bit number at the map's start
void WriteFilemapString(const char* name, const char* text);  // at most 1000 characters, else ignored
int ReadFilemapValue(const char* name);           // the number at the map's start
char* ReadFilemapString(char* previous, const char* name);  // the map's text

// ---- This program -------------------------------------------------------------------------------
char* AppName(char* previous);                    // the executable's full path
char* WindowsDir(char* previous);                 // the system's shared data folder

// ---- File slots 1..64: opening ------------------------------------------------------------------
void OpenToRead(int slot, const char* file);      // 8213 slot, 8203 open, 105 no such file
void OpenToWrite(int slot, const char* file);     // a new file only; an existing one is left alone
void CloseFile(int slot);                         // write out what is left and free the slot
int FileOpen(int slot);                           // 1 while the slot holds a file
int FileEnd(int slot);                            // 1 once a read went past the end

// ---- File slots: typed values (little-endian) ---------------------------------------------------
int ReadByte(int slot);                           // 0..255
int ReadWord(int slot);                           // 0..65535
int ReadLong(int slot);                           // signed 32 bits
float ReadFloat(int slot);                        // 32-bit float
void ReadByte(int slot, int* value);              // the same, stored into *value
void ReadWord(int slot, int* value);              // the same, stored into *value
void ReadLong(int slot, int* value);              // the same, stored into *value
void ReadFloat(int slot, float* value);           // the same, stored into *value
char* ReadString(char* previous, int slot);       // one line, without its CR LF
void SkipBytes(int slot, std::int64_t count);     // move on; past the end sets the end flag
void WriteByte(int slot, int value);              // the low 8 bits
void WriteWord(int slot, int value);              // the low 16 bits
void WriteLong(int slot, int value);              // 32 bits
void WriteFloat(int slot, float value);           // 32-bit float
void WriteString(int slot, const char* text);     // the text, then CR LF

// ---- File slots: blocks ---------------------------------------------------------------------------
void WriteFileBlock(int slot, const char* file);  // the file's length and bytes
void ReadFileBlock(int slot, const char* file);   // saves the next file block as `file`
void WriteDirBlock(int slot, const char* folder); // every file below the folder
void ReadDirBlock(int slot, const char* folder);  // recreates a directory block's files below the folder
void WriteMemblock(int slot, int memblock);       // the memblock's size and bytes (memblocks 1..255)
void ReadMemblock(int slot, int memblock);        // a memblock record into a new memblock
void MakeFileFromMemblock(int slot, int memblock);  // the memblock's bytes alone
void MakeMemblockFromFile(int memblock, int slot);  // a memblock of the file's size, filled from the slot

}  // namespace zarvo
