// A shared library that exports the module entry points under the names the core looks up
// in extension libraries on Linux, recording each call.
#include <string>

namespace {
std::string g_calls;
void Record(const char* call) { g_calls += call; }
}  // namespace

extern "C" {
const char* zarvo_test_extension_calls() { return g_calls.c_str(); }
void zarvo_test_extension_reset() { g_calls.clear(); }
}

extern "C" {
void zarvo_module_constructor3(void*, void*, void*) { Record("construct3;"); }
void zarvo_module_destructor() { Record("destruct;"); }
void zarvo_module_set_error_handler(void*) { Record("seterror;"); }
void zarvo_module_pass_core_data(void*) { Record("passcore;"); }
void zarvo_module_update() { Record("update;"); }
void zarvo_module_refresh_d3d(int mode) { Record(mode == 0 ? "refresh0;" : "refresh1;"); }
}
