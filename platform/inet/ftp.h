// An FTP client over libcurl: one control connection, reused for every request, in passive
// mode; TLS first unless told otherwise. Every wait is bounded by the client's time limit
// (connect, each reply, and a transfer that stops moving). Failure texts never hold the
// password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zarvo::platform::inet {

enum class TlsMode { Try, Require, Off };

struct FtpLogin {
  std::string host;
  std::uint16_t port = 21;
  std::string user, password;
  TlsMode tls = TlsMode::Try;
  std::string caFile;            // certificates to trust beside the system's ("" none)
  std::uint32_t timeoutMs = 10000;
};

constexpr std::size_t kMaxFailureText = 256;
constexpr std::size_t kMaxListing = std::size_t{16} << 20;

// A remote path as a list of names below the login folder, or below "/" when absolute.
struct RemotePath {
  bool absolute = false;
  std::vector<std::string> names;
};

class FtpClient {
 public:
  FtpClient();
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  // Logs in; false with the reason in failure().
  bool connect(const FtpLogin& login);
  // Closes the connection and wipes the password.
  void close();
  // True when the folder exists (the server changes into it).
  bool checkFolder(const RemotePath& folder);
  // The folder's listing text: MLSD when the server has it (machine = true), else LIST.
  bool list(const RemotePath& folder, std::string& text, bool& machine);
  bool put(const RemotePath& folder, const std::string& name, std::FILE* from);
  bool remove(const RemotePath& folder, const std::string& name);
  bool get(const RemotePath& folder, const std::string& name, std::FILE* to);

  // A download moved a step at a time: start, then take what arrived (never blocking).
  bool startGet(const RemotePath& folder, const std::string& name);
  enum class Step { Moving, Done, Failed };
  // Up to `most` bytes that arrived into `out` (possibly none while the transfer waits).
  Step take(std::vector<std::uint8_t>& out, std::size_t most);
  void abortGet();

  const std::string& failure() const { return failure_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string failure_;
};

}  // namespace zarvo::platform::inet
