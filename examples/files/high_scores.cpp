// Files: a high-score table written through a file slot and read back. Each entry is a name (a
// line), a score (a 32-bit number) and a time in seconds (a float). The table lives in a folder
// the program makes and removes again, so it leaves nothing behind.
#include <cstdio>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

int main() {
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "High scores") != 0) return 1;

  const char* names[10] = {"Ada", "Brin", "Cato", "Dune", "Esme", "Finn", "Gale", "Hale", "Iris", "Juno"};
  MakeDirectory("high_scores_example");
  DeleteFile("high_scores_example\\table.dat");  // writing never replaces a file
  OpenToWrite(1, "high_scores_example\\table.dat");
  for (int i = 0; i < 10; ++i) {
    WriteString(1, names[i]);
    WriteLong(1, 10000 - i * 750);
    WriteFloat(1, 61.5f + i * 7.25f);
  }
  CloseFile(1);
  std::printf("wrote %d bytes\n", FileSize("high_scores_example\\table.dat"));

  OpenToRead(1, "High_Scores_Example/TABLE.DAT");  // found ignoring case, either separator
  for (int rank = 1; rank <= 10; ++rank) {
    char* name = ReadString(nullptr, 1);
    const int score = ReadLong(1);
    const float time = ReadFloat(1);
    std::printf("%2d. %-5s %6d %7.2f s\n", rank, name, score, time);
    FreeResultString(name);
  }
  CloseFile(1);

  std::printf("folder removed: %d, error %d\n", DeleteDirectory("high_scores_example"), errorSlot);
  return 0;
}
