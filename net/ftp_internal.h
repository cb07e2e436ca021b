// The FTP module as the core and the tests see it.
#pragma once

#include <cstdint>

#include "core/core_data.h"

namespace zarvo::net {

// ---- Module entries -----------------------------------------------------------------------------
void FtpConstructor();
void FtpDestructor();  // closes the connection, wipes the password
void FtpSetErrorHandler(std::int32_t* slot);
void FtpPassCoreData(CoreData* core);

// ---- For tests ----------------------------------------------------------------------------------
int FtpLastDiscardedCode();  // the last silent failure's code (0: none yet)

}  // namespace zarvo::net
