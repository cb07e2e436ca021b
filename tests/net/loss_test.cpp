// Pictures over a link that loses a fifth of its datagrams each way: guaranteed ones all
// arrive, in order and whole; unguaranteed ones may go missing but never arrive twice, out of
// order or damaged.
#include <chrono>
#include <cstring>
#include <utility>

#include "bitmap/bitmap_internal.h"
#include "image/image_internal.h"
#include "tests/net/net_fixture.h"
#include "tests/support/net_patterns.h"

namespace zarvo::testing {
namespace {

constexpr int kPictures = 1000;

class LossTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    setenv("ZARVO_NET_LOSS", "20", 1);  // this program and the peer it starts
  }
  void TearDown() override {
    unsetenv("ZARVO_NET_LOSS");
    NetTest::TearDown();
  }
  // A lossy link is slow, not silent: only a long silence counts as a peer gone.
  const char* timeoutMs() const override { return "30000"; }

  // The current message made into image or bitmap 2 and checked against the picture the peer
  // made for its sequence number (images at even numbers, bitmaps at odd ones); that number,
  // or -1 when anything differs.
  static int WholePicture() {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    if (NetMessageType() == 5) {
      NetMessageImage(2);
      image::ImageData image;
      if (!image::GetImageData(2, image)) return -1;
      width = image.width;
      height = image.height;
      pixels = std::move(image.pixels);
    } else if (NetMessageType() == 6) {
      NetMessageBitmap(2);
      bitmap::BitmapPixels bitmap;
      if (!bitmap::GetBitmapData(2, bitmap)) return -1;
      width = bitmap.width;
      height = bitmap.height;
      pixels = std::move(bitmap.bytes);
    }
    if (pixels.size() < 4) return -1;
    std::uint32_t seq = 0;
    std::memcpy(&seq, pixels.data(), 4);
    const int s = static_cast<int>(seq);
    if (s < 0 || s >= kPictures || NetMessageType() != (s % 2 == 0 ? 5 : 6)) return -1;
    if (std::pair(width, height) != SeqSize(s) || pixels != PatternPixels(s, width, height)) return -1;
    return s;
  }
};

TEST_F(LossTest, GuaranteedPicturesAllArriveInOrderAndWhole) {
  OpenEngine();
  PeerProcess peer;
  ASSERT_GT(HostWithPeer(peer), 0);
  peer.command("burst 0 1 " + std::to_string(kPictures) + " mixed", 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  int next = 0;
  while (next < kPictures && std::chrono::steady_clock::now() < deadline) {
    if (!NextMessage(100)) continue;
    ASSERT_EQ(WholePicture(), next);
    ++next;
  }
  EXPECT_EQ(next, kPictures) << "the peer " << (NetPlayerDestroyed() != 0 ? "was cut off" : "stayed");
  EXPECT_EQ(peer.readLine(10000), "ok 0");
  EXPECT_EQ(errorSlot, 0);
  EXPECT_GT(net::DroppedOnPurpose(), 0u);  // the link really was lossy
  GetNetMessage();
  EXPECT_EQ(NetMessageExists(), 0);  // nothing twice
}

TEST_F(LossTest, UnguaranteedPicturesArriveAsASubsetNeverTwiceNorDamaged) {
  OpenEngine();
  PeerProcess peer;
  ASSERT_GT(HostWithPeer(peer), 0);
  peer.command("burst 0 0 " + std::to_string(kPictures) + " mixed", 0);
  int last = -1, arrived = 0;
  std::string reply;
  auto quietSince = std::chrono::steady_clock::now();
  // Until the peer has sent them all and nothing more came for a while.
  while (reply.empty() || std::chrono::steady_clock::now() - quietSince < std::chrono::seconds(3)) {
    if (reply.empty()) reply = peer.readLine(0);
    if (!NextMessage(50)) continue;
    quietSince = std::chrono::steady_clock::now();
    const int seq = WholePicture();
    ASSERT_GT(seq, last);  // whole, in order, never twice
    last = seq;
    ++arrived;
  }
  EXPECT_EQ(reply, "ok 0");
  EXPECT_GT(arrived, 0);
  EXPECT_LE(arrived, kPictures);
  EXPECT_GT(net::DroppedOnPurpose(), 0u);
  EXPECT_EQ(errorSlot, 0);
}

}  // namespace
}  // namespace zarvo::testing
