// A second thread for coarse work sharing: the calling thread hands it a job and goes on with
// its own work meanwhile. A hand-over costs tens of microseconds, so only large pieces of work
// (a batch's rows) go to it.
#pragma once

#include <functional>

namespace zarvo::platform::gfx {

bool HaveSecondCore();
// Starts `job` on the helper thread once the helper's previous job is done, and returns. Without
// a second core the job runs here, before returning.
void StartOnHelper(std::function<void()> job);
// Starts `job` on the helper thread when it is idle and returns true; false (and nothing
// started) when it is still busy or there is no second core.
bool TryStartOnHelper(std::function<void()> job);
// Returns when the helper has nothing left to do; true when that meant waiting for it.
bool WaitForHelper();
// Runs first() here and second() on the helper thread, returning when both are done.
void RunOnTwoCores(const std::function<void()>& first, const std::function<void()>& second);
// Whether the caller is the helper thread.
bool OnHelperThread();

}  // namespace zarvo::platform::gfx
