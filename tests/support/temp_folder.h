// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <string>
#include <string_view>

namespace zarvo::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // Full path of a name inside the folder ("a/b.txt" with '/' separators).
  std::string operator/(std::string_view name) const;
  // Writes a file (creating its folders) and returns its full path.
  std::string write(std::string_view name, std::string_view bytes) const;
  // The file's bytes, or an empty string when it cannot be read.
  static std::string read(const std::string& fullPath);

 private:
  std::string path_;
};

}  // namespace zarvo::testing
