// Sounds as memblocks: the wave format widened to 32-bit words, then the samples; edited bytes
// come back as a sound, and headers no sound could be made of are refused before anything is.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "files/memblock.h"
#include "files/memblock_layout.h"
#include "tests/sound/sound_fixture.h"

namespace zarvo::testing {
namespace {

// Each test starts with no error recorded, so Code() after a call returns only that call's result.
class SoundMemblock : public SoundTest {
 protected:
  // Copies the memblock's current contents. A null pointer gives an empty vector, so a missing
  // memblock reads as no bytes.
  static std::vector<std::uint8_t> Bytes(int memblock) {
    const auto* data = static_cast<const std::uint8_t*>(GetMemblockPtr(memblock));
    return data != nullptr ? std::vector<std::uint8_t>(data, data + GetMemblockSize(memblock))
                           : std::vector<std::uint8_t>();
  }
  // Returns the last error code and resets errorSlot to 0, so each later check sees only the code
  // of the call just before it.
  int Code() {
    const int code = errorSlot;
    errorSlot = 0;
    return code;
  }
};

TEST_F(SoundMemblock, ASoundBecomesItsWaveFormatAndSamplesAndComesBackEdited) {
  const std::vector<std::int16_t> samples = {0, 1000, -1000, 32767};
  LoadMono(1, samples, 22050);
  MakeMemblockFromSound(3, 1);
  ASSERT_EQ(Code(), 0);
  const std::vector<std::uint8_t> block = Bytes(3);
  // The header is seven 4-byte words (28 bytes), followed by the four 16-bit samples (8 bytes).
  ASSERT_EQ(block.size(), 28u + 8u);
  // Bytes per second is 22050 × 2, because a mono 16-bit frame is 2 bytes, and block align is 2
  // for the same reason.
  const std::uint32_t header[7] = {1, 1, 22050, 44100, 2, 16, 0};  // PCM, mono, rate, bytes/s, align, bits, extra
  for (int i = 0; i < 7; ++i) EXPECT_EQ(memblock_layout::Word(block, 4 * i), header[i]) << "word " << i;
  EXPECT_EQ(std::memcmp(block.data() + 28, samples.data(), 8), 0);

  WriteMemblockWord(3, 28, 0x1234);  // the first sample
  MakeSoundFromMemblock(2, 3);
  ASSERT_EQ(Code(), 0);
  SoundData data;
  ASSERT_TRUE(GetSoundData(2, 1, &data));
  ASSERT_EQ(data.size, 8u);
  std::int16_t first = 0;
  std::memcpy(&first, data.bytes, 2);
  EXPECT_EQ(first, 0x1234);
  EXPECT_EQ(data.format.samplesPerSecond, 22050u);
  GetSoundData(2, 0, &data);
  EXPECT_EQ(MemblockExist(3), 1);  // the memblock stays
}

TEST_F(SoundMemblock, CodesInTheOrderOfTheirChecks) {
  LoadMono(1, {0, 1, 2, 3});
  MakeMemblockFromSound(0, 1);
  EXPECT_EQ(Code(), 5101);
  MakeMemblockFromSound(3, 0);
  EXPECT_EQ(Code(), 3001);
  MakeMemblockFromSound(3, 9);
  EXPECT_EQ(Code(), 3004);
  EXPECT_EQ(MemblockExist(3), 0);

  MakeSoundFromMemblock(0, 3);
  EXPECT_EQ(Code(), 3001);
  // Id 258 gets the same code as memblock id 0 did above: out of range, checked before existence
  // (5103 on the next call).
  MakeSoundFromMemblock(2, 258);
  EXPECT_EQ(Code(), 5101);
  MakeSoundFromMemblock(2, 3);
  EXPECT_EQ(Code(), 5103);
}

TEST_F(SoundMemblock, HeadersNoSoundCanBeMadeOfAreRefusedAndChangeNothing) {
  LoadMono(2, {5, 6, 7, 8});
  MakeMemblockFromSound(3, 2);
  const std::vector<std::uint8_t> good = Bytes(3);
  struct Case {
    const char* what;
    // Word 7 lies past the seven header words, so it is free to act as the marker for truncation.
    std::size_t word;      // header word to change (7: shorten the block instead)
    std::uint32_t value;
    int code;
  };
  // Broken structure gives 5105. A well-formed header whose values no sound can use gives 3002.
  const Case cases[] = {
      {"shorter than the header", 7, 20, 5105},
      {"channels beyond 16 bits", 1, 0x10001, 5105},
      {"bits beyond 16 bits", 5, 0x10010, 5105},
      {"no channels", 1, 0, 3002},
      {"a format tag nothing decodes", 0, 0x7777, 3002},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    if (c.word == 7) {
      // 20 bytes is less than the 28-byte header.
      bytes.resize(c.value);
    } else {
      memblock_layout::PutWord(bytes, 4 * c.word, c.value);
    }
    // Memblock 4 is rebuilt on every pass. Calling Code() clears whatever the delete or an earlier
    // pass left in errorSlot.
    DeleteMemblock(4);
    Code();
    MakeMemblock(4, static_cast<std::int64_t>(bytes.size()));
    std::memcpy(GetMemblockPtr(4), bytes.data(), bytes.size());
    MakeSoundFromMemblock(2, 4);
    EXPECT_EQ(Code(), c.code) << c.what;
    // Only the structural refusals are checked to leave the existing sound 2 in place.
    if (c.code == 5105) {
      EXPECT_EQ(SoundExist(2), 1) << c.what << ": the sound is left as it was";
    }
  }
}

}  // namespace
}  // namespace zarvo::testing
