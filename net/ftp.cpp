// The FTP module: one connection through the platform's FTP client, the remote folder tracked
// here, the listing taken whole and handed out an entry at a time, and downloads written
// beside their target and renamed into place only once complete.
#include "net/ftp.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/core.h"
#include "core/errors.h"
#include "core/result_string.h"
#include "net/ftp_internal.h"
#include "net/ftp_listing.h"
#include "platform/inet/ftp.h"
#include "platform/os/paths.h"

namespace zarvo::net {
namespace {

namespace inet = platform::inet;
using Clock = std::chrono::steady_clock;

// The most bytes FtpProceed pulls from the client in one call.
constexpr std::size_t kStepBytes = 3 * 1024;

// A stepped download in flight: bytes go into the part file, which is renamed to finalPath only
// when kept; expected 0 means the total is unknown.
struct Download {
  bool active = false;
  std::string finalPath, partPath;
  std::FILE* file = nullptr;
  std::uint64_t written = 0, expected = 0;
  Clock::time_point lastMove;
};

// Shared by every command; currentType -1 means there is no current listing entry, and progress -1
// means no stepped download.
struct FtpState {
  CoreData* core = nullptr;
  ErrorSlot errors;
  inet::FtpClient client;
  inet::FtpLogin login;  // the stored server, user and password
  bool connected = false;
  bool failed = false;
  std::string failureText;
  inet::RemotePath folder;
  std::vector<FtpEntry> listing;
  // The index into listing of the entry copied into current.
  std::size_t entry = 0;
  FtpEntry current;
  int currentType = -1;
  Download download;
  int progress = -1;
  int lastDiscarded = 0;
};

// Set by FtpConstructor; S dereferences it unchecked, so every command needs the constructor to
// have run first.
std::unique_ptr<FtpState> g_ftp;
FtpState& S() { return *g_ftp; }

inet::TlsMode TlsFromEnvironment() {
  const char* text = std::getenv("ZARVO_FTP_TLS");
  // Unset, empty or "try" gives Try; any other unknown word also falls back to Try after a note on
  // stderr.
  if (text == nullptr || *text == '\0' || std::strcmp(text, "try") == 0) return inet::TlsMode::Try;
  if (std::strcmp(text, "require") == 0) return inet::TlsMode::Require;
  if (std::strcmp(text, "off") == 0) return inet::TlsMode::Off;
  std::fprintf(stderr, "zarvo: ZARVO_FTP_TLS=%s is not try, require or off; using try\n", text);
  return inet::TlsMode::Try;
}

std::uint32_t TimeoutFromEnvironment() {
  const char* text = std::getenv("ZARVO_FTP_TIMEOUT_MS");
  if (text == nullptr || *text == '\0') return 10000;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  // Trailing text leaves end short of the terminator, so "5000ms" falls back to 10000, as does any
  // value outside 100..600000.
  if (*end != '\0' || value < 100 || value > 600000) {
    std::fprintf(stderr, "zarvo: ZARVO_FTP_TIMEOUT_MS=%s is not a number from 100 to 600000; using 10000\n", text);
    return 10000;
  }
  return static_cast<std::uint32_t>(value);
}

void Discard(int code) {
  S().lastDiscarded = code;
  DiscardRuntimeError(code);
}

// Keeps the first failure's text until the flag is read.
void RecordFailure(int code, const std::string& text) {
  FtpState& s = S();
  // Only the first failure since the flag was last read keeps its text; later ones are still
  // discarded with their code. Setting currentType to -1 also hides the current listing entry.
  if (!s.failed) {
    s.failed = true;
    s.failureText = text.substr(0, inet::kMaxFailureText);
    s.currentType = -1;
  }
  Discard(code);
}

void RecordClientFailure(int code) { RecordFailure(code, S().client.failure()); }

// A name that would split into two FTP commands is refused before anything is sent.
bool SafeRemoteName(const char* name, int code) {
  // Null, empty or any CR or LF is refused, since a line break would end the command and start
  // another.
  if (name != nullptr && *name != '\0' && std::strpbrk(name, "\r\n") == nullptr) return true;
  RecordFailure(code, "the name is empty or holds a line break");
  return false;
}

void CloseConnection();

// After a failed command the server is asked to stay in the tracked folder; a connection that
// cannot even do that is closed.
void ResetDirectory() {
  FtpState& s = S();
  // Only a connected client is checked; if the server no longer accepts the tracked folder, the
  // whole connection is dropped.
  if (s.connected && !s.client.checkFolder(s.folder)) CloseConnection();
}

void ClearListing() {
  FtpState& s = S();
  s.listing.clear();
  s.entry = 0;
  s.currentType = -1;
}

void EndDownload(bool keep) {
  Download& d = S().download;
  if (!d.active) return;
  // The client's transfer is aborted on every path, including a completed one.
  S().client.abortGet();
  if (d.file != nullptr) std::fclose(d.file);
  d.file = nullptr;
  if (keep) {
    // A kept download moves into place by rename; otherwise the part file is deleted and finalPath
    // is left as it was.
    std::rename(d.partPath.c_str(), d.finalPath.c_str());
  } else {
    std::remove(d.partPath.c_str());
  }
  // Resetting the record clears active, so a second EndDownload returns at once.
  d = Download{};
  S().progress = -1;
}

void CloseConnection() {
  FtpState& s = S();
  // A download in flight is dropped, and its part file removed, before the client closes.
  EndDownload(false);
  s.client.close();
  s.connected = false;
  // The tracked folder and the listing belong to the connection and start over on the next one.
  s.folder = {};
  ClearListing();
}

// A file beside `finalPath` to write into; its path, or "" when none can be made.
std::string OpenPartFile(const std::string& finalPath, std::FILE*& file) {
  // mkstemp replaces the six X's with a unique suffix and creates the file in the target's own
  // directory, so the later rename stays on one file system.
  std::string path = finalPath + ".part-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return "";
  file = fdopen(fd, "wb");
  // If the descriptor cannot become a stream, it is closed and the empty file is removed.
  if (file == nullptr) {
    close(fd);
    std::remove(path.c_str());
    return "";
  }
  return path;
}

// The remote folder after changing into `directory` from the tracked one.
inet::RemotePath Changed(const inet::RemotePath& from, const std::string& directory) {
  inet::RemotePath path = from;
  // A leading slash drops the tracked folder and starts over from RemotePath{true, {}}.
  if (!directory.empty() && directory[0] == '/') path = inet::RemotePath{true, {}};
  std::size_t at = 0;
  // The text is split on every slash, and empty parts are skipped. From a/b, "../c/./d" gives the
  // parts "..", "c", "." and "d": b is popped, c is pushed, "." is skipped and d is pushed, ending
  // at a/c/d.
  while (at <= directory.size()) {
    const std::size_t end = std::min(directory.find('/', at), directory.size());
    const std::string part = directory.substr(at, end - at);
    // ".." removes a name only when there is one that is not itself "..", so a relative path can
    // keep leading ".." entries.
    if (part == ".." && !path.names.empty() && path.names.back() != "..") {
      path.names.pop_back();
    } else if (!part.empty() && part != ".") {
      path.names.push_back(part);
    }
    at = end + 1;
  }
  return path;
}

bool ListFolder() {
  FtpState& s = S();
  std::string text;
  bool machine = false;
  // The machine flag set by the client is passed unchanged to ParseListing.
  if (!s.client.list(s.folder, text, machine)) return false;
  s.listing = ParseListing(text, machine);
  return true;
}

std::string BaseName(const std::string& path) {
  // Both forward and back slashes count as separators.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  // Equal lengths are checked first, so comparing a.size() characters covers both strings
  // entirely.
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

void FtpConstructor() { g_ftp = std::make_unique<FtpState>(); }
void FtpDestructor() {
  // Closing first aborts any transfer and removes its part file before the state goes.
  if (!g_ftp) return;
  CloseConnection();
  g_ftp.reset();
}
void FtpSetErrorHandler(std::int32_t* slot) { S().errors.attach(slot); }
void FtpPassCoreData(CoreData* core) { S().core = core; }
int FtpLastDiscardedCode() { return S().lastDiscarded; }

}  // namespace zarvo::net

// ---- Commands ----------------------------------------------------------------------------------------

namespace zarvo {

using namespace net;

int FtpConnect(const char* server, const char* user, const char* password) { return FtpConnect(server, user, password, 0); }

int FtpConnect(const char* server, const char* user, const char* password, int /*windowHandling*/) {
  FtpState& s = S();
  // An existing connection is kept and reported as 0, without recording a failure.
  if (s.connected) return 0;
  std::string host = server != nullptr ? server : "";
  std::uint16_t port = 21;
  // Only the last colon splits off the port, so "host:2121" gives port 2121; with no colon, the
  // FTP default 21 is used.
  if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
    port = static_cast<std::uint16_t>(std::strtoul(host.c_str() + colon + 1, nullptr, 10));
    host.resize(colon);
  }
  // The login is stored before validation, so FtpReconnect reuses it even after a failed attempt;
  // the TLS mode, CA file and timeout are read from the environment on every connect.
  s.login = inet::FtpLogin{host, port, user != nullptr ? user : "", password != nullptr ? password : "",
                           TlsFromEnvironment(), std::getenv("ZARVO_FTP_CA") != nullptr ? std::getenv("ZARVO_FTP_CA") : "",
                           TimeoutFromEnvironment()};
  // An empty host, a zero port, or a host holding a slash, an at sign or a line break is refused
  // before any contact.
  if (host.empty() || port == 0 || host.find_first_of("/@\r\n") != std::string::npos) {
    RecordFailure(8301, "the server name is not host or host:port");
    return 0;
  }
  if (!s.client.connect(s.login)) {
    RecordClientFailure(8301);
    return 0;
  }
  s.connected = true;
  // The tracked folder starts empty on each new connection.
  s.folder = {};
  return 1;
}

int FtpReconnect() {
  FtpState& s = S();
  // The login is copied first because FtpConnect overwrites s.login; after FtpDisconnect the
  // stored password is empty.
  const inet::FtpLogin login = s.login;
  const std::string server = login.host + ":" + std::to_string(login.port);
  return FtpConnect(server.c_str(), login.user.c_str(), login.password.c_str(), 0);
}

void FtpDisconnect() { FtpDisconnect(0); }

void FtpDisconnect(int /*hangUp*/) {
  FtpState& s = S();
  CloseConnection();
  // The stored password goes with the connection.
  volatile char* p = s.login.password.data();
  for (std::size_t i = 0; i < s.login.password.size(); ++i) p[i] = 0;
  s.login.password.clear();
  // Disconnecting also clears any pending failure and its text.
  s.failed = false;
  s.failureText.clear();
  s.progress = -1;
}

int FtpConnected() { return S().connected ? 1 : 0; }

void FtpSetDirectory(const char* directory) {
  FtpState& s = S();
  if (!s.connected) return Discard(8302);
  if (!SafeRemoteName(directory, 8302)) return;
  // The new folder is computed locally and adopted only after the server accepts it.
  const inet::RemotePath next = Changed(s.folder, directory);
  if (s.client.checkFolder(next)) {
    s.folder = next;
    return;
  }
  RecordClientFailure(8302);
  ResetDirectory();
}

int FtpFindFirst() {
  FtpState& s = S();
  // The listing is cleared before the connection check, so a stale listing never survives a new
  // search.
  ClearListing();
  if (!s.connected) return 0;
  if (!ListFolder()) {
    RecordClientFailure(8302);
    ResetDirectory();
    return 0;
  }
  // An empty folder gives 0 with no current entry.
  if (s.listing.empty()) return 0;
  s.current = s.listing.front();
  s.currentType = s.current.type;
  return 1;
}

int FtpFindNext() {
  FtpState& s = S();
  // Stepping past the last entry clears the listing, so GetFtpFileName then gives "" and
  // GetFtpFileType gives -1.
  if (s.listing.empty() || s.entry + 1 >= s.listing.size()) {
    ClearListing();
    return 0;
  }
  s.current = s.listing[++s.entry];
  s.currentType = s.current.type;
  return 1;
}

void FtpPutFile(const char* localFile) {
  FtpState& s = S();
  if (!s.connected) return Discard(8303);
  if (!SafeRemoteName(localFile, 8303)) return;
  // The remote file takes only the base name, the part after the last slash or backslash.
  const std::string name = BaseName(localFile);
  if (!SafeLocalName(name)) return RecordFailure(8303, "the file name is not a plain name");
  // Every path after PrepareFile calls FinishFile, whether or not the upload succeeds.
  PrepareFile(localFile);
  const std::string path = ResolveMediaPath(localFile);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    FinishFile(localFile);
    return RecordFailure(8303, "the local file cannot be read");
  }
  const bool ok = s.client.put(s.folder, name, file);
  std::fclose(file);
  FinishFile(localFile);
  if (!ok) RecordClientFailure(8303);
}

void FtpDeleteFile(const char* remoteFile) {
  FtpState& s = S();
  if (!s.connected) return Discard(8304);
  if (!SafeRemoteName(remoteFile, 8304)) return;
  if (!s.client.remove(s.folder, remoteFile)) RecordClientFailure(8304);
}

void FtpGetFile(const char* remoteFile, const char* localFile) { FtpGetFile(remoteFile, localFile, 0); }

void FtpGetFile(const char* remoteFile, const char* localFile, int size) {
  FtpState& s = S();
  if (!s.connected) return Discard(8305);
  // An empty or missing local name returns without recording a failure.
  if (!SafeRemoteName(remoteFile, 8305) || localFile == nullptr || *localFile == '\0') return;
  // Starting any download drops a stepped one still in flight.
  EndDownload(false);
  const std::string finalPath = platform::os::ResolvePath(localFile);
  std::FILE* file = nullptr;
  const std::string partPath = OpenPartFile(finalPath, file);
  if (partPath.empty()) return RecordFailure(8305, "the local file cannot be written");
  // Size 0 transfers the whole file in this call; the part file replaces finalPath only if both
  // the transfer and the close succeed.
  if (size == 0) {
    bool ok = s.client.get(s.folder, remoteFile, file);
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(partPath.c_str(), finalPath.c_str()) == 0) return;
    std::remove(partPath.c_str());
    return RecordClientFailure(8305);
  }
  // A stepped download: the listing's size, when the file is listed, is the total.
  std::uint64_t expected = size > 0 ? static_cast<std::uint64_t>(size) : 0;
  // A matching file entry overrides the given size; when several entries match without regard to
  // case, the last one wins.
  if (ListFolder()) {
    for (const FtpEntry& e : s.listing) {
      if (e.type == 0 && EqualNoCase(e.name, remoteFile)) expected = e.size;
    }
  }
  // The listing used for the size is discarded, so a FindFirst/FindNext walk in progress ends
  // here.
  ClearListing();
  s.client.startGet(s.folder, remoteFile);
  s.download = Download{true, finalPath, partPath, file, 0, expected, Clock::now()};
  // From here on, FtpProceed must be called repeatedly to move the bytes.
  s.progress = 0;
}

void FtpProceed() {
  FtpState& s = S();
  Download& d = s.download;
  if (!d.active) return;
  std::vector<std::uint8_t> bytes;
  const inet::FtpClient::Step step = s.client.take(bytes, kStepBytes);
  if (!bytes.empty()) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), d.file) != bytes.size()) {
      EndDownload(false);
      return RecordFailure(8305, "the local file cannot be written");
    }
    d.written += bytes.size();
    d.lastMove = Clock::now();
    // Progress is the percent of the expected total: 3072 of 12000 bytes gives 100/12000*3072 =
    // 25.6, stored as 25. With no known total it reads 1 once bytes arrive.
    s.progress = d.expected > 0 ? static_cast<int>(100.0 / static_cast<double>(d.expected) * static_cast<double>(d.written)) : 1;
  }
  if (step == inet::FtpClient::Step::Done) {
    // Only a clean close keeps the file; otherwise the part file is removed and a write failure is
    // recorded.
    const bool closed = std::fclose(d.file) == 0;
    d.file = nullptr;
    EndDownload(closed);
    if (!closed) RecordFailure(8305, "the local file cannot be written");
    return;
  }
  if (step == inet::FtpClient::Step::Failed) {
    EndDownload(false);
    RecordClientFailure(8305);
    return;
  }
  // Time since bytes last arrived, measured against the connect timeout; this is reached only when
  // the step neither finished nor failed.
  const auto still = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - d.lastMove).count();
  if (still > static_cast<long long>(s.login.timeoutMs)) {
    EndDownload(false);
    RecordFailure(8305, "the download stopped moving");
    ResetDirectory();
  }
}

void FtpTerminate() { EndDownload(false); }

int GetFtpFailureState() {
  FtpState& s = S();
  // Reading the flag clears it, which lets the next failure record its text.
  return std::exchange(s.failed, false) ? 1 : 0;
}

char* GetFtpFailureText(char* previous) { return MakeResultString(previous, S().failureText); }

char* GetFtpFileName(char* previous) {
  return MakeResultString(previous, S().currentType >= 0 ? S().current.name : std::string());
}

int GetFtpFileType() { return S().currentType; }

int GetFtpFileSize() {
  const FtpState& s = S();
  // No current entry, or a size beyond 32 bits, reads 0.
  if (s.currentType < 0 || s.current.size > 0xFFFFFFFFull) return 0;
  return static_cast<int>(static_cast<std::uint32_t>(s.current.size));
}

int GetFtpProgress() { return S().progress; }

char* GetFtpDirectory(char* previous) { return MakeResultString(previous, ""); }

}  // namespace zarvo
