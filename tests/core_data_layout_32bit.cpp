// Compiled with -m32 -fsyntax-only by CTest: the record's header checks its documented byte
// offsets whenever pointers are 32 bits wide.
#include "core/core_data.h"

static_assert(sizeof(void*) == 4, "this check must be compiled for a 32-bit target");
