// System: the shared checklist that listing commands fill, extension libraries and calls into
// them, the machine's memory, the Escape and system keys, the exit message and the core
// record's address.
//
// Failures report codes that never reach the error slot (the module is one of the silent
// ones): 9001..9005 for checklist reads, 9702..9706 for libraries and calls. A failed query
// returns 0 or no string.
#pragma once

#include <cstdint>

#include "core/core_data.h"
#include "core/result_string.h"  // the strings these commands return are freed with FreeResultString

namespace zarvo {

// ---- Checklist ------------------------------------------------------------------------------
// Entries are numbered from 1 in the order they were written.
int ChecklistQuantity();                               // entries the last listing wrote
int ChecklistValueA(int index);                        // first number of entry `index`
int ChecklistValueB(int index);                        // second number
int ChecklistValueC(int index);                        // third number
int ChecklistValueD(int index);                        // fourth number
float ChecklistFValueA(int index);                     // first real number
float ChecklistFValueB(int index);                     // second real number
char* ChecklistString(char* previous, int index);      // text of entry `index`; frees previous
void EmptyChecklist();                                 // no entries; every number -1, every text ""

// ---- Extension libraries --------------------------------------------------------------------
// Libraries are numbered 1 to 255. A file with a folder part is a path (absolute, or relative
// to the application's folder); a bare name is looked for in the application's folder, then
// by the system's search; "x.dll" found nowhere is tried as "x.so". A library that cannot be
// loaded leaves the number empty and says why on stderr.
void LoadDLL(const char* file, int library);          // load a library into a number
void DeleteDLL(int library);                           // let it go (after its running calls end)
int DLLExist(int library);                             // 1 when the number holds a library
int DLLCallExist(int library, const char* function);   // 1 when the library defines that function

// Calls a function the library defines, with 32-bit integer arguments in order, and returns its
// 32-bit result (0 when nothing was called).
int CallDLL(int library, const char* function);
int CallDLL(int library, const char* function, std::int32_t a1);  // 1 argument
int CallDLL(int library, const char* function, std::int32_t a1, std::int32_t a2);  // 2 arguments
int CallDLL(int library, const char* function, std::int32_t a1, std::int32_t a2, std::int32_t a3);  // 3 arguments
int CallDLL(int library, const char* function, std::int32_t a1, std::int32_t a2, std::int32_t a3,
            std::int32_t a4);  // 4 arguments
int CallDLL(int library, const char* function, std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4,
            std::int32_t a5);  // 5 arguments
int CallDLL(int library, const char* function, std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4,
            std::int32_t a5, std::int32_t a6);  // 6 arguments
int CallDLL(int library, const char* function, std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4,
            std::int32_t a5, std::int32_t a6, std::int32_t a7);  // 7 arguments
int CallDLL(int library, const char* function, std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4,
            std::int32_t a5, std::int32_t a6, std::int32_t a7, std::int32_t a8);  // 8 arguments
int CallDLL(int library, const char* function, std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4,
            std::int32_t a5, std::int32_t a6, std::int32_t a7, std::int32_t a8, std::int32_t a9);  // 9 arguments
int CallDLL(int library, const char* function, std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4,
            std::int32_t a5, std::int32_t a6, std::int32_t a7, std::int32_t a8, std::int32_t a9,
            std::int32_t a10);  // 10 arguments
// The same with `count` (0 to 32) arguments taken from an array.
int CallDLLArray(int library, const char* function, const std::int32_t* arguments, int count);

// ---- Memory ---------------------------------------------------------------------------------
// Megabytes, rounded up.
int TotalMemory();                                     // the machine's physical memory
int AvailableMemory();                                 // what programs can still take without swapping
int DisplayMemory();                                   // memory the graphics adapter draws in

// ---- Keys and exit --------------------------------------------------------------------------
void DisableEscapeKey();                               // Escape no longer ends the program
void EnableEscapeKey();                                // Escape ends the program again
void DisableSystemKeys();                              // the window keeps the desktop's key combinations
void EnableSystemKeys();                               // the desktop gets them again
void ExitPrompt(const char* message, const char* title);  // a message shown when the program ends

// ---- Core record ----------------------------------------------------------------------------
CoreData* GetCoreDataPtr();                            // the engine's record, for extension libraries

}  // namespace zarvo
