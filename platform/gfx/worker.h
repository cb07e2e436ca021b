// A second thread for coarse work sharing: one call hands it a job and does its own share
// meanwhile. A hand-over costs tens of microseconds, so only whole large draws use it.
#pragma once

#include <functional>

namespace zarvo::platform::gfx {

// Runs first() on the calling thread and second() on the helper thread, returning when both are
// done. Without a second core both run here, one after the other.
void RunOnTwoCores(const std::function<void()>& first, const std::function<void()>& second);
bool HaveSecondCore();

}  // namespace zarvo::platform::gfx
