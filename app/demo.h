// The demo program: the application's main routine.
#pragma once

namespace zarvo::demo {

void Main();

}  // namespace zarvo::demo
