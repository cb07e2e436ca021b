// The fixture of the object file tests: a fresh engine on the headless display, a private
// temporary folder for the files, and the images of objects read back as bytes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "basic3d/basic3d.h"
#include "basic3d/basic3d_internal.h"
#include "basic3d/object_file_internal.h"
#include "basic3d/records_internal.h"
#include "tests/object_file/block_writer.h"
#include "tests/support/display_fixture.h"
#include "tests/support/temp_folder.h"

namespace zarvo::testing {

class ObjectFileTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_EQ(Open(), 0);
  }

  // The code a command left in the error slot, cleared for the next command.
  int TakeError() {
    const int code = errorSlot;
    errorSlot = 0;
    return code;
  }

  static const basic3d::ObjectRecord* Record(int id) { return basic3d::FindObjectRecord(id); }
  static const basic3d::MeshRecord& MeshOf(int id, std::size_t mesh = 0) { return *Record(id)->meshes.at(mesh); }

  // The image saving the object would write, as bytes.
  static std::string ImageOf(int id) {
    basic3d::ImageBytes bytes;
    const basic3d::ObjectRecord* object = Record(id);
    if (object == nullptr || !basic3d::BuildObjectImage(*object, bytes)) return {};
    return {bytes.data(), bytes.data() + bytes.size()};
  }

  // Writes the bytes as a file of the folder and loads it under `id`; the error code it left.
  int LoadBytes(const std::string& bytes, int id, const std::string& name = "fixture.kvo") {
    const std::string path = folder.write(name, bytes);
    LoadObject(path.c_str(), id);
    std::filesystem::remove(path);
    return TakeError();
  }

  // Loads the bytes under `id` and saves that object: the file written (empty when it failed).
  std::string Resave(const std::string& bytes, int id) {
    if (LoadBytes(bytes, id) != 0) return {};
    const std::string path = folder / ("resaved" + std::to_string(id) + ".kvo");
    SaveObject(path.c_str(), id);
    return TempFolder::read(path);
  }

  // The names of the folder's files.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  TempFolder folder;
};

}  // namespace zarvo::testing
