// Two programs on loopback: this one hosts, the peer program joins, and every kind of message
// crosses between them.
#include <climits>
#include <cstring>

#include "bitmap/bitmap_internal.h"
#include "files/memblock.h"
#include "image/image_internal.h"
#include "net/packet.h"
#include "sound/sound.h"
#include "tests/net/net_fixture.h"
#include "tests/support/net_patterns.h"

namespace zarvo::testing {
namespace {

using ExchangeTest = NetTest;

std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words, std::size_t extraBytes = 0) {
  std::vector<std::uint8_t> out(words.size() * 4 + extraBytes, 0x5A);
  std::size_t at = 0;
  for (std::uint32_t w : words) {
    std::memcpy(out.data() + at, &w, 4);
    at += 4;
  }
  return out;
}

TEST_F(ExchangeTest, NumbersAndTextArriveExactlyWithTheirSender) {
  OpenEngine();
  PeerProcess peer;
  const int bob = HostWithPeer(peer);
  ASSERT_GT(bob, 0);

  ASSERT_EQ(peer.command("int 0 " + std::to_string(INT_MIN)), "ok 0");
  ASSERT_TRUE(NextMessage());
  EXPECT_EQ(NetMessageType(), 1);
  EXPECT_EQ(NetMessageInteger(), INT_MIN);
  EXPECT_EQ(NetMessagePlayerFrom(), bob);
  EXPECT_EQ(net::CurrentPayload().size(), 4u);

  for (std::uint32_t bits : {0x3FC00000u /* 1.5 */, 0x7FC00123u /* a NaN with payload */}) {
    ASSERT_EQ(peer.command("float 0 " + std::to_string(bits)), "ok 0");
    ASSERT_TRUE(NextMessage());
    EXPECT_EQ(NetMessageType(), 2);
    const float value = NetMessageFloat();
    std::uint32_t got;
    std::memcpy(&got, &value, 4);
    EXPECT_EQ(got, bits);
  }

  ASSERT_EQ(peer.command("string 0 abc"), "ok 0");
  ASSERT_TRUE(NextMessage());
  EXPECT_EQ(NetMessageType(), 3);
  EXPECT_EQ(net::CurrentPayload().size(), 4u);  // the terminating zero travels
  char* text = NetMessageString(nullptr);
  EXPECT_STREQ(text, "abc");
  text = NetMessageString(text);
  EXPECT_STREQ(text, "");  // handed out once
  FreeResultString(text);
  EXPECT_EQ(NetMessageInteger(), 0);  // another type's query
}

TEST_F(ExchangeTest, PicturesArrivePixelForPixel) {
  OpenEngine();
  PeerProcess peer;
  ASSERT_GT(HostWithPeer(peer), 0);
  const std::vector<std::uint8_t> expected = PatternPixels(5, 2, 2);

  ASSERT_EQ(peer.command("image 0 1 5 2 2"), "ok 0");
  ASSERT_TRUE(NextMessage());
  EXPECT_EQ(NetMessageType(), 5);
  EXPECT_EQ(net::CurrentPayload().size(), 28u);  // 12-byte header and 2 x 2 x 4 bytes
  NetMessageImage(3);
  EXPECT_EQ(errorSlot, 0);
  image::ImageData image;
  ASSERT_TRUE(image::GetImageData(3, image));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.depth, 32);
  EXPECT_EQ(image.pixels, expected);

  ASSERT_EQ(peer.command("bitmap 0 1 5 2 2"), "ok 0");
  ASSERT_TRUE(NextMessage());
  EXPECT_EQ(NetMessageType(), 6);
  NetMessageBitmap(2);
  EXPECT_EQ(errorSlot, 0);
  bitmap::BitmapPixels bitmap;
  ASSERT_TRUE(bitmap::GetBitmapData(2, bitmap));
  EXPECT_EQ(bitmap.width, 2);
  EXPECT_EQ(bitmap.bytes, expected);
}

// A memblock arrives as its bytes and a sound as its memblock layout, each made again under the
// number the receiver gives; meshes have no store yet: their packets travel and are checked, and
// the receiver reports that it cannot make one.
TEST_F(ExchangeTest, BlockPacketsRemakeMemblocksAndSoundsAndMeshesWaitForTheirStore) {
  OpenEngine();
  PeerProcess peer;
  ASSERT_GT(HostWithPeer(peer), 0);
  const std::vector<std::uint8_t> block = Words({1, 2, 3});
  // A mono 16-bit PCM sound at 22,050 Hz, four frames.
  const std::vector<std::uint8_t> sound = Words({1, 1, 22050, 44100, 2, 16, 0}, 8);
  const std::vector<std::uint8_t> mesh = Words({0x112, 12, 2}, 24);
  for (const auto& [type, payload] : {std::pair{net::kMemblock, block}, {net::kSound, sound}, {net::kMesh, mesh}}) {
    const std::vector<std::uint8_t> packet = net::MakePacket(type, payload.data(), payload.size());
    ASSERT_EQ(peer.command("raw 0 1 " + Hex(packet)), "ok 0");
    ASSERT_TRUE(NextMessage()) << type;
    EXPECT_EQ(NetMessageType(), static_cast<int>(type));
    EXPECT_EQ(net::CurrentPayload(), payload);
    errorSlot = 0;
    if (type == net::kMemblock) {
      NetMessageMemblock(4);
      ASSERT_EQ(GetMemblockSize(4), 12);
      EXPECT_EQ(std::memcmp(GetMemblockPtr(4), block.data(), 12), 0);
    } else if (type == net::kSound) {
      NetMessageSound(5);
      EXPECT_EQ(SoundExist(5), 1);
      // Back into a memblock, the sound gives the same layout: the header words, then the samples.
      MakeMemblockFromSound(6, 5);
      ASSERT_EQ(GetMemblockSize(6), static_cast<std::int64_t>(sound.size()));
      EXPECT_EQ(std::memcmp(GetMemblockPtr(6), sound.data(), sound.size()), 0);
    } else {
      NetMessageMesh(1);
      EXPECT_EQ(errorSlot, 7000);
      continue;
    }
    EXPECT_EQ(errorSlot, 0);
  }
}

// What a program sends of its memblocks and sounds arrives whole at another player.
TEST_F(ExchangeTest, MemblocksAndSoundsSentToAPlayerOfThisProgramArriveWhole) {
  OpenEngine();
  PeerProcess peer;
  ASSERT_GT(HostWithPeer(peer), 0);
  const int second = CreateNetPlayer("second");
  ASSERT_GT(second, 0);
  MakeMemblock(1, 5);
  for (int i = 0; i < 5; ++i) WriteMemblockByte(1, i, 10 * i);
  SendNetMessageMemblock(second, 1, 1);
  const std::vector<std::uint8_t> sound = Words({1, 2, 44100, 176400, 4, 16, 0}, 16);
  MakeMemblock(2, static_cast<std::int64_t>(sound.size()));
  std::memcpy(GetMemblockPtr(2), sound.data(), sound.size());
  MakeSoundFromMemblock(7, 2);
  ASSERT_EQ(SoundExist(7), 1);
  SendNetMessageSound(second, 7, 1);
  EXPECT_EQ(errorSlot, 0);

  ASSERT_TRUE(NextMessage());
  ASSERT_EQ(NetMessageType(), static_cast<int>(net::kMemblock));
  NetMessageMemblock(3);
  ASSERT_EQ(GetMemblockSize(3), 5);
  EXPECT_EQ(MemblockByte(3, 4), 40);
  ASSERT_TRUE(NextMessage());
  ASSERT_EQ(NetMessageType(), static_cast<int>(net::kSound));
  NetMessageSound(8);
  MakeMemblockFromSound(4, 8);
  ASSERT_EQ(GetMemblockSize(4), static_cast<std::int64_t>(sound.size()));
  EXPECT_EQ(std::memcmp(GetMemblockPtr(4), sound.data(), sound.size()), 0);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(ExchangeTest, HostSendsToOnePlayerOrAllAndAnUnmappedNumberReachesNobody) {
  OpenEngine();
  PeerProcess peer;
  const int bob = HostWithPeer(peer);
  ASSERT_GT(bob, 0);
  SendNetMessageInteger(bob, 7);
  EXPECT_EQ(peer.command("recv 3000"), "msg 1 1 2 4 7");  // from the server player, to bob's number there
  SendNetMessageInteger(0, 8);
  EXPECT_EQ(peer.command("recv 3000"), "msg 1 1 2 4 8");
  SendNetMessageInteger(9, 9);
  EXPECT_EQ(net::LastDiscardedCode(), 8514);
  EXPECT_EQ(peer.command("recv 300"), "none");
}

TEST_F(ExchangeTest, ThreeProgramsFormAMeshAndEachKnowsTheOthers) {
  OpenEngine();
  PeerProcess bob, carol;
  ASSERT_GT(HostWithPeer(bob), 0);
  EXPECT_GT(LetJoin(carol, "carol"), 0);
  EXPECT_EQ(bob.command("players"), "players 3");
  EXPECT_EQ(carol.command("players"), "players 3");
  // Carol reaches bob directly: bob is player 2 on carol's side too (host 1, bob, carol).
  ListNetPlayers();
  ASSERT_EQ(core().checklistCount, 3);
  EXPECT_EQ(carol.command("int 0 42"), "ok 0");
  EXPECT_EQ(bob.command("recv 3000").substr(0, 6), "msg 1 ");
  ASSERT_TRUE(NextMessage());
  EXPECT_EQ(NetMessageInteger(), 42);
}

}  // namespace
}  // namespace zarvo::testing
