/*
 * Reports the machine's total and available physical memory, or a status a test has set in its
 * place. The total comes from sysinfo; the available figure comes from the MemAvailable line of
 * /proc/meminfo and falls back to sysinfo's free memory when that line cannot be parsed. Every
 * multiplication saturates at UINT64_MAX instead of wrapping around.
 */
#include "platform/os/memory.h"

#include <sys/sysinfo.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

namespace zarvo::platform::os {
namespace {

constexpr std::uint64_t kMax = UINT64_MAX;

// CurrentMemoryStatus and OverrideMemoryStatus share this one static; while it holds a value, the
// machine is never queried.
std::optional<MemoryStatus>& Override() {
  static std::optional<MemoryStatus> status;
  return status;
}

std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? kMax : product;
}

std::string ReadMeminfo() {
  std::ifstream file("/proc/meminfo");
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

MemoryStatus CurrentMemoryStatus() {
  if (Override()) return *Override();
  MemoryStatus status;
  struct sysinfo info {};
  // A failing sysinfo call returns both figures as zero.
  if (::sysinfo(&info) != 0) return status;
  status.totalBytes = SaturatingProduct(info.totalram, info.mem_unit);
  // Kernels before 3.14 have no estimate; the free memory is the nearest figure they give.
  status.availableBytes = ParseMemAvailable(ReadMeminfo()).value_or(SaturatingProduct(info.freeram, info.mem_unit));
  return status;
}

// Lines read "MemAvailable:    8123456 kB", the unit being 1024 bytes.
std::optional<std::uint64_t> ParseMemAvailable(std::string_view meminfo) {
  constexpr std::string_view kLabel = "MemAvailable:";
  std::size_t at = 0;
  while (at < meminfo.size()) {
    std::size_t end = meminfo.find('\n', at);
    if (end == std::string_view::npos) end = meminfo.size();
    std::string_view line = meminfo.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kLabel.size()) != kLabel) continue;
    line.remove_prefix(kLabel.size());
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    std::uint64_t kilobytes = 0;
    std::size_t digits = 0;
    for (; digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])); ++digits) {
      // Each digit multiplies by ten and then adds, both clamped, so an overlong number gives
      // UINT64_MAX rather than a wrapped value.
      kilobytes = SaturatingProduct(kilobytes, 10);
      std::uint64_t digit = static_cast<std::uint64_t>(line[digits] - '0');
      kilobytes = kilobytes > kMax - digit ? kMax : kilobytes + digit;
    }
    // Exactly " kB" must follow the digits. "MemAvailable:    8 kB" gives 8 * 1024 = 8192. "8 MB"
    // or a bare "8" returns nullopt at once, without looking at later lines.
    if (digits == 0 || line.substr(digits) != " kB") return std::nullopt;
    return SaturatingProduct(kilobytes, 1024);
  }
  return std::nullopt;
}

void OverrideMemoryStatus(std::optional<MemoryStatus> status) { Override() = status; }

}  // namespace zarvo::platform::os
