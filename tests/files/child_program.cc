// The program the file tests start: it records its folder and arguments (one line each) in the
// file ZARVO_CHILD_RECORD names (its process id first), sleeps ZARVO_CHILD_SLEEP_MS milliseconds and ends; SIGTERM
// ends it at once, after it adds the line "terminated".
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int record = -1;

void Write(const std::string& line) {
  if (record >= 0) (void)!::write(record, line.data(), line.size());
}

void OnTerminate(int) {
  static const char kLine[] = "terminated\n";
  if (record >= 0) (void)!::write(record, kLine, sizeof kLine - 1);
  ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGTERM, OnTerminate);
  const char* path = std::getenv("ZARVO_CHILD_RECORD");
  if (path != nullptr) record = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  char folder[PATH_MAX] = {};
  Write("pid=" + std::to_string(::getpid()) + "\n");
  Write(std::string("cwd=") + (::getcwd(folder, sizeof folder) != nullptr ? folder : "?") + "\n");
  for (int i = 0; i < argc; ++i) Write("arg" + std::to_string(i) + "=" + argv[i] + "\n");
  Write("ready\n");
  const char* sleep = std::getenv("ZARVO_CHILD_SLEEP_MS");
  if (sleep != nullptr) ::usleep(static_cast<useconds_t>(std::atoi(sleep)) * 1000);
  return 0;
}
