// The FTP client over libcurl's multi interface. One easy handle does every request and one
// multi handle drives it, so the control connection stays open between requests; blocking
// requests run the multi handle until they finish, a stepped download runs it a little on
// each step.
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/inet/ftp.h"

namespace zarvo::platform::inet {
namespace {

// Write pauses a stepped download once this many bytes are held, and take resumes it below half
// (32 KiB). The check comes before appending, so held can pass this limit by one callback's chunk:
// 60 KiB held plus a 16 KiB chunk gives 76 KiB, and the next chunk pauses.
constexpr std::size_t kHeldWhileStepping = 64 * 1024;  // bytes a stepped download holds at most
// Set as CURLOPT_BUFFERSIZE only by get; the other requests keep libcurl's default.
constexpr long kDownloadBuffer = 512 * 1024;            // bytes a download at once reads in one go

// The global init runs once even with several threads calling. A failed init is remembered: later
// calls return false without trying again.
bool EnsureCurl() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

// The zeroing stores go through a volatile pointer so the compiler keeps them even though the
// string is cleared right after.
void Wipe(std::string& secret) {
  volatile char* p = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

// Percent-encodes one name, so a "/" inside it cannot add a folder level. When libcurl returns
// null, the name becomes empty.
std::string Escape(CURL* easy, const std::string& name) {
  char* escaped = curl_easy_escape(easy, name.data(), static_cast<int>(name.size()));
  std::string out = escaped != nullptr ? escaped : "";
  curl_free(escaped);
  return out;
}

}  // namespace

// State shared with the static callbacks, which receive this object as their user pointer. `sink`
// chooses where Write sends a body, and it is reset to None after each request.
struct FtpClient::Impl {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  FtpLogin login;
  // libcurl writes its detailed message here. prepare empties it so a stale message is never
  // reported for a new request.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::string lastReply;  // the server's last reply line

  // Where a request's body goes.
  enum class Sink { None, Text, File, Held } sink = Sink::None;
  std::string* text = nullptr;
  std::FILE* file = nullptr;
  std::vector<std::uint8_t> held;
  // paused: Write returned CURL_WRITEFUNC_PAUSE. tooLong: a listing passed kMaxListing. stepping:
  // the easy handle sits in the multi handle for startGet and take.
  bool paused = false;
  bool tooLong = false;
  bool stepping = false;

  // With CURLOPT_VERBOSE on, libcurl calls this for every trace item. Each incoming header line
  // overwrites lastReply, so the last server reply wins. It is stored without CR/LF and cut to
  // kMaxFailureText.
  static int Debug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    // Only what the server says is kept: the client's lines carry the password.
    if (type == CURLINFO_HEADER_IN) {
      auto* self = static_cast<Impl*>(user);
      std::string line(data, size);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      self->lastReply = line.substr(0, kMaxFailureText);
    }
    return 0;
  }

  // Returning fewer bytes than offered makes libcurl fail the transfer with a write error. Text
  // does this at kMaxListing and sets tooLong so list does not take it for an MLSD refusal. File
  // does it on a short fwrite. Held pauses instead, and libcurl delivers the same data again after
  // the pause ends. None discards the body.
  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    const std::size_t n = size * count;
    switch (self->sink) {
      case Sink::Text:
        if (self->text->size() + n > kMaxListing) {
          self->tooLong = true;
          return 0;
        }
        self->text->append(data, n);
        return n;
      case Sink::File:
        return std::fwrite(data, 1, n, self->file);
      case Sink::Held:
        if (self->held.size() >= kHeldWhileStepping) {
          self->paused = true;
          return CURL_WRITEFUNC_PAUSE;
        }
        self->held.insert(self->held.end(), data, data + n);
        return n;
      case Sink::None:
        return n;
    }
    return 0;
  }

  // The upload source: an fread that returns 0 ends the upload.
  static std::size_t Read(char* buffer, std::size_t size, std::size_t count, void* user) {
    return std::fread(buffer, 1, size * count, static_cast<Impl*>(user)->file);
  }

  std::string url(const RemotePath& folder, const std::string& name) {
    std::string out = "ftp://" + login.host + ":" + std::to_string(login.port) + "/";
    if (folder.absolute) out += "%2F";
    for (const std::string& part : folder.names) out += Escape(easy, part) + "/";
    return out + Escape(easy, name);
  }

  // Every request starts from the same options; the connection itself is kept.
  void prepare(const std::string& address) {
    // Reset clears every option but keeps libcurl's open connections, which is what lets the
    // control connection carry over.
    curl_easy_reset(easy);
    sink = Sink::None;
    tooLong = false;
    errorBuffer[0] = 0;
    lastReply.clear();
    // Whole seconds rounded up: 2500 ms gives 3 s, used both for each reply and for a stalled
    // transfer.
    const long seconds = static_cast<long>(std::ceil(login.timeoutMs / 1000.0));
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_USERNAME, login.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, login.password.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(login.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    // A transfer below 1 byte per second for `seconds` seconds fails.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);  // data goes to the server we chose
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);  // for the reply lines; nothing is printed
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, Debug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Require makes every connection use TLS, Off uses none, and Try uses TLS when the server
    // offers it.
    const long tls = login.tls == TlsMode::Require ? CURLUSESSL_ALL
                     : login.tls == TlsMode::Off   ? CURLUSESSL_NONE
                                                   : CURLUSESSL_TRY;
    curl_easy_setopt(easy, CURLOPT_USE_SSL, tls);
    if (!login.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, login.caFile.c_str());
  }

  // Runs the prepared request to its end.
  CURLcode run() {
    // The handle is added for this request only and removed before returning, so the next request
    // can add it again. Between perform calls, poll waits up to 100 ms for socket activity.
    curl_multi_add_handle(multi, easy);
    int running = 1;
    CURLcode result = CURLE_OK;
    while (running > 0) {
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    result = finished().value_or(CURLE_OK);
    curl_multi_remove_handle(multi, easy);
    return result;
  }

  // The request's result once it ended.
  std::optional<CURLcode> finished() {
    // Reads queued messages until a DONE one. nullopt means the request has not ended.
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE) return message->data.result;
    }
    return std::nullopt;
  }
};

FtpClient::FtpClient() : impl_(std::make_unique<Impl>()) {}

FtpClient::~FtpClient() { close(); }

void FtpClient::close() {
  // The easy handle must leave the multi handle before either is cleaned up. Every step checks for
  // null, so calling close again only wipes an already empty password.
  abortGet();
  if (impl_->easy != nullptr) {
    // Replaces libcurl's stored copy of the password before the handle goes.
    curl_easy_setopt(impl_->easy, CURLOPT_PASSWORD, "");
    curl_easy_cleanup(impl_->easy);
    impl_->easy = nullptr;
  }
  if (impl_->multi != nullptr) {
    curl_multi_cleanup(impl_->multi);
    impl_->multi = nullptr;
  }
  Wipe(impl_->login.password);
}

namespace {

// The failure text: what went wrong and what the server last said, bounded, the password
// cut out wherever it might appear.
std::string Describe(CURLcode code, const char* detail, const std::string& reply, const std::string& password) {
  // Prefers libcurl's detailed message and falls back to the generic text for the code. The
  // password is masked only when it has at least 3 characters, so a very short one does not mangle
  // ordinary words. Truncation comes after masking so no part of the password is left behind.
  std::string text = detail != nullptr && *detail != 0 ? detail : curl_easy_strerror(code);
  if (!reply.empty()) text += " (server: " + reply + ")";
  if (password.size() >= 3) {
    for (std::size_t at; (at = text.find(password)) != std::string::npos;) text.replace(at, password.size(), "****");
  }
  if (text.size() > kMaxFailureText) text.resize(kMaxFailureText);
  return text;
}

}  // namespace

// Sets failure_ and returns false from the enclosing member on any code other than CURLE_OK.
#define ZARVO_FTP_CHECK(result)                                                                   \
  do {                                                                                            \
    const CURLcode code_ = (result);                                                              \
    if (code_ != CURLE_OK) {                                                                      \
      failure_ = Describe(code_, impl_->errorBuffer, impl_->lastReply, impl_->login.password);    \
      return false;                                                                               \
    }                                                                                             \
  } while (0)

bool FtpClient::connect(const FtpLogin& login) {
  // A reconnect starts from fresh handles and a wiped password.
  close();
  if (!EnsureCurl()) {
    failure_ = "the FTP library could not start";
    return false;
  }
  impl_->login = login;
  impl_->easy = curl_easy_init();
  impl_->multi = curl_multi_init();
  if (impl_->easy == nullptr || impl_->multi == nullptr) {
    failure_ = "out of memory";
    close();
    return false;
  }
  impl_->prepare(impl_->url(RemotePath{}, ""));
  // Logs in and reaches the login folder without transferring anything.
  curl_easy_setopt(impl_->easy, CURLOPT_NOBODY, 1L);
  const CURLcode code = impl_->run();
  if (code != CURLE_OK) {
    // Built before close, while the password is still there to mask.
    failure_ = Describe(code, impl_->errorBuffer, impl_->lastReply, impl_->login.password);
    close();
    return false;
  }
  return true;
}

bool FtpClient::checkFolder(const RemotePath& folder) {
  impl_->prepare(impl_->url(folder, ""));
  // With NOBODY set, a folder URL makes libcurl change into the folder and stop there.
  curl_easy_setopt(impl_->easy, CURLOPT_NOBODY, 1L);
  ZARVO_FTP_CHECK(impl_->run());
  return true;
}

bool FtpClient::list(const RemotePath& folder, std::string& text, bool& machine) {
  // First pass MLSD, second pass the default listing. text is cleared each time so no partial MLSD
  // output remains.
  for (const bool mlsd : {true, false}) {
    text.clear();
    impl_->prepare(impl_->url(folder, ""));
    impl_->sink = Impl::Sink::Text;
    impl_->text = &text;
    if (mlsd) curl_easy_setopt(impl_->easy, CURLOPT_CUSTOMREQUEST, "MLSD");
    const CURLcode code = impl_->run();
    impl_->sink = Impl::Sink::None;
    if (code == CURLE_OK) {
      machine = mlsd;
      return true;
    }
    // A server without MLSD refuses the command itself; anything else is a real failure.
    const bool refused = impl_->lastReply.rfind("50", 0) == 0;
    // Only a refused MLSD that did not overflow goes on to the second pass; every other failure
    // returns here.
    if (!mlsd || !refused || impl_->tooLong) ZARVO_FTP_CHECK(code);
  }
  return false;
}

bool FtpClient::put(const RemotePath& folder, const std::string& name, std::FILE* from) {
  impl_->prepare(impl_->url(folder, name));
  impl_->file = from;
  curl_easy_setopt(impl_->easy, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(impl_->easy, CURLOPT_READFUNCTION, Impl::Read);
  curl_easy_setopt(impl_->easy, CURLOPT_READDATA, impl_.get());
  ZARVO_FTP_CHECK(impl_->run());
  return true;
}

bool FtpClient::remove(const RemotePath& folder, const std::string& name) {
  impl_->prepare(impl_->url(folder, ""));
  // The name is sent raw in the command, not escaped as in url. The quote list runs after libcurl
  // has changed into the folder, and it is freed only after run because libcurl reads it during
  // the request.
  const std::string command = "DELE " + name;
  curl_slist* quote = curl_slist_append(nullptr, command.c_str());
  curl_easy_setopt(impl_->easy, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(impl_->easy, CURLOPT_QUOTE, quote);
  const CURLcode code = impl_->run();
  curl_slist_free_all(quote);
  ZARVO_FTP_CHECK(code);
  return true;
}

bool FtpClient::get(const RemotePath& folder, const std::string& name, std::FILE* to) {
  impl_->prepare(impl_->url(folder, name));
  // Large reads: a whole download wants as few calls into the system as it can make.
  curl_easy_setopt(impl_->easy, CURLOPT_BUFFERSIZE, kDownloadBuffer);
  impl_->sink = Impl::Sink::File;
  impl_->file = to;
  const CURLcode code = impl_->run();
  impl_->sink = Impl::Sink::None;
  ZARVO_FTP_CHECK(code);
  return true;
}

// Only adds the handle; nothing is sent until take calls perform.
bool FtpClient::startGet(const RemotePath& folder, const std::string& name) {
  abortGet();
  impl_->prepare(impl_->url(folder, name));
  impl_->sink = Impl::Sink::Held;
  impl_->held.clear();
  impl_->paused = false;
  impl_->stepping = true;
  curl_multi_add_handle(impl_->multi, impl_->easy);
  return true;
}

FtpClient::Step FtpClient::take(std::vector<std::uint8_t>& out, std::size_t most) {
  out.clear();
  if (!impl_->stepping) return Step::Failed;
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  // Whole steps while the transfer runs; the remainder once it has ended.
  const std::size_t n = running > 0 && impl_->held.size() < most ? 0 : std::min(most, impl_->held.size());
  out.assign(impl_->held.begin(), impl_->held.begin() + static_cast<std::ptrdiff_t>(n));
  impl_->held.erase(impl_->held.begin(), impl_->held.begin() + static_cast<std::ptrdiff_t>(n));
  if (impl_->paused && impl_->held.size() < kHeldWhileStepping / 2) {
    impl_->paused = false;
    curl_easy_pause(impl_->easy, CURLPAUSE_CONT);
  }
  // Done or Failed come only after the transfer has ended and every held byte has been taken.
  if (n > 0 || running > 0 || !impl_->held.empty()) return Step::Moving;
  const CURLcode code = impl_->finished().value_or(CURLE_OK);
  curl_multi_remove_handle(impl_->multi, impl_->easy);
  impl_->stepping = false;
  impl_->sink = Impl::Sink::None;
  if (code != CURLE_OK) {
    failure_ = Describe(code, impl_->errorBuffer, impl_->lastReply, impl_->login.password);
    return Step::Failed;
  }
  return Step::Done;
}

void FtpClient::abortGet() {
  if (!impl_->stepping) return;
  // Removing the handle stops the transfer, and the held bytes are dropped.
  curl_multi_remove_handle(impl_->multi, impl_->easy);
  impl_->stepping = false;
  impl_->sink = Impl::Sink::None;
  impl_->held.clear();
}

}  // namespace zarvo::platform::inet
