// The bytes of every battle message and session frame, and the frame
// decoder's refusals.
#include <gtest/gtest.h>

#include "net/messages.h"
#include "net/wire.h"

namespace kvt {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds the wire form of a string by hand, so the expected bytes don't depend on the writer being
// tested: a two-byte length, low byte first, then the bytes with no terminator. "ab" becomes 2, 0,
// 'a', 'b', and an empty string is just 0, 0.
Bytes str(const std::string& s) {
  Bytes b{static_cast<uint8_t>(s.size()), static_cast<uint8_t>(s.size() >> 8)};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}
// Joins the parts in list order. A brace list such as {44} is one byte of value 44, not 44 zero
// bytes, so each part can be written out as literal bytes.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Compares against bytes written out by hand, because an encoder and decoder that changed together
// would still pass a round trip. Each message opens with its kind as four bytes, low byte first.
TEST(NetMessages, EveryMessageHasItsFieldsInOrderAndWidth) {
  InitMsg init;
  // The second id has four different bytes, so a wrong byte order shows: it must come out as 4, 3,
  // 2, 1. The player count before the entries takes one byte.
  init.players = {{1, "ab"}, {0x01020304, ""}};
  init.screenMode = 3;
  // The three numbers have different widths: 44 takes one byte, 0x00012345 takes four (0x45, 0x23,
  // 1, 0) and -2 takes two (0xFE, 0xFF).
  SongMsg song{"G", "T", "A", 44, 0x00012345, -2};
  GaugeMsg gauge;
  gauge.progress = 100;
  gauge.gauge = 80;
  gauge.judgePoints = 1.0f;  // 0x3F800000
  gauge.score = -2.0f;       // 0xC0000000
  // Each count takes two bytes, so 0x0102 is sent as 2, 1 and -1 as 0xFF, 0xFF. The two zero bytes
  // in front of the counts belong to nothing set here. The whole message is 26 bytes.
  gauge.judgeCounts = {1, 2, 3, 0x0102, -1};
  struct Case {
    const char* what;
    Bytes got, want;
  } cases[] = {
      {"init", EncodeInit(init),
       cat({{0, 0, 0, 0, 2}, {1, 0, 0, 0}, str("ab"), {4, 3, 2, 1}, str(""), {3, 0, 0, 0}})},
      {"current song", EncodeSong(NetMsgCurSong, song),
       cat({{2, 0, 0, 0}, str("G"), str("T"), str("A"), {44}, {0x45, 0x23, 1, 0}, {0xFE, 0xFF}})},
      {"decided song", EncodeSong(NetMsgDecideSong, song),
       cat({{3, 0, 0, 0}, str("G"), str("T"), str("A"), {44}, {0x45, 0x23, 1, 0}, {0xFE, 0xFF}})},
      {"song ready", EncodeBare(NetMsgSongReady), {4, 0, 0, 0}},
      {"standby", EncodeBare(NetMsgStandby), {5, 0, 0, 0}},
      {"song start", EncodeBare(NetMsgSongStart), {6, 0, 0, 0}},
      {"end", EncodeBare(NetMsgEnd), {7, 0, 0, 0}},
      {"all end", EncodeBare(NetMsgAllEnd), {8, 0, 0, 0}},
      {"gauge", EncodeGauge(gauge),
       {9, 0, 0, 0, 100, 80, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 1, 0, 2, 0, 3, 0, 2, 1, 0xFF, 0xFF}},
      {"attack", EncodeAttack(5), {13, 0, 0, 0, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(NetMessages, DecodersReadBackWhatWasWrittenAndRefuseTheRest) {
  SongMsg song{"ジャンル", "Title", "Artist", 7, 90000, 1234};
  SongMsg back;
  ASSERT_TRUE(DecodeSong(EncodeSong(NetMsgDecideSong, song), back));
  EXPECT_EQ(back.genre, "ジャンル");
  EXPECT_EQ(back.noteCount, 1234);
  // A decoder must use up the message exactly. One spare byte is enough for a refusal, even though
  // every field before it reads correctly.
  Bytes extra = EncodeSong(NetMsgCurSong, song);
  extra.push_back(0);
  EXPECT_FALSE(DecodeSong(extra, back)) << "a byte left over";
  // Dropping the last byte halves the two-byte note count: 1234 is sent as 0xD2, 0x04, and only
  // 0xD2 is left.
  Bytes cut = EncodeSong(NetMsgCurSong, song);
  cut.pop_back();
  EXPECT_FALSE(DecodeSong(cut, back)) << "a field cut short";

  GaugeMsg g;
  g.progress = 42;
  g.judgeCounts = {5, 4, 3, 2, 1};
  GaugeMsg gb;
  ASSERT_TRUE(DecodeGauge(EncodeGauge(g), gb));
  EXPECT_EQ(gb.progress, 42);
  EXPECT_EQ(gb.judgeCounts[4], 1);
}

// Screen modes 0 and 12 are the two ends of the accepted range; -1 and 13 are the nearest values
// outside it.
TEST(NetMessages, InitRefusesTooManyPlayersAndScreenModesOutOfRange) {
  InitMsg m;
  m.players = {{1, "a"}};
  InitMsg out;
  for (int32_t mode : {0, 12}) {
    m.screenMode = mode;
    EXPECT_TRUE(DecodeInit(EncodeInit(m), out)) << mode;
  }
  for (int32_t mode : {-1, 13, 1000000}) {
    m.screenMode = mode;
    EXPECT_FALSE(DecodeInit(EncodeInit(m), out)) << mode;
  }
  // A count byte of 255 with nothing behind it, and six real players.
  EXPECT_FALSE(DecodeInit({0, 0, 0, 0, 255, 0, 0, 0, 0}, out));
  // The loop above leaves the mode at 1000000. Without this reset the message would be refused for
  // its mode, and the player count would go untested.
  m.screenMode = 0;
  m.players.assign(6, {2, "x"});
  EXPECT_FALSE(DecodeInit(EncodeInit(m), out));
}

TEST(NetStrings, LongStringsAreCutWhenSentAndRefusedWhenReceived) {
  // 60,000 bytes of a three-byte character: cut to whole characters.
  std::string huge;
  while (huge.size() < 60000) huge += "あ";
  NetWriter w;
  w.Str(huge);
  Bytes b = w.Take();
  // The length prefix is read by hand, low byte first. It must be a multiple of 3 because a cut
  // inside a character would leave one or two stray bytes.
  const size_t len = b[0] | (b[1] << 8);
  EXPECT_LE(len, kMaxPeerString);
  EXPECT_EQ(len % 3, 0u);
  // A peer that claims more than the limit is refused, also when the bytes
  // are there.
  Bytes claim{0x00, 0x01};
  // Supplies all 256 bytes that the prefix 0x00, 0x01 claims, so the refusal can only come from
  // the length limit and not from missing data.
  claim.resize(2 + 256, 'x');
  NetReader r(claim);
  std::string s;
  EXPECT_FALSE(r.Str(s));
  Bytes big{0x60, 0xEA};  // 60,000
  NetReader r2(big);
  EXPECT_FALSE(r2.Str(s));
}

// Carriage returns and line feeds vanish without a blank in their place. The text goes through
// both writer and reader, so the test holds whichever of the two removes them.
TEST(NetStrings, LineBreaksArePulledOutOfPeerText) {
  NetWriter w;
  w.Str("one\r\ntwo\nthree\r");
  NetReader r(w.Data());
  std::string s;
  ASSERT_TRUE(r.Str(s));
  EXPECT_EQ(s, "onetwothree");
}

TEST(NetFrames, GoldenDataFrame) {
  // A gauge report from player 2 to everybody, as it crosses the wire.
  GaugeMsg g;
  g.progress = 1;
  const Bytes frame = FrameData(2, 0, EncodeGauge(g));
  // The length counts everything after itself: 1 byte of kind, 4 of sender, 4 of receiver and the
  // 26-byte gauge message make 35.
  const Bytes want = {35, 0, 0, 0,  // length of what follows
                      4,            // data
                      2, 0, 0, 0,   // from
                      0, 0, 0, 0,   // to everybody
                      9, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(frame, want);
  FrameDecoder d;
  d.Feed(frame.data(), frame.size());
  Bytes body;
  ASSERT_EQ(d.Next(body), FrameDecoder::Frame);
  DataFrame df;
  ASSERT_TRUE(DecodeData(body, df));
  EXPECT_EQ(df.from, 2);
  EXPECT_EQ(df.payload, EncodeGauge(g));
}

TEST(NetFrames, DecoderReassemblesAndRefuses) {
  const Bytes a = FrameHeartbeat(), b = FrameLeft(7);
  Bytes both = cat({a, b});
  FrameDecoder d;
  Bytes body;
  // One byte at a time.
  int frames = 0;
  // Next is called until it stops giving frames, since one Feed may complete a frame or none. The
  // last call returns NeedMore and must leave body alone: the checks below still read the second
  // frame from it.
  for (uint8_t x : both) {
    d.Feed(&x, 1);
    while (d.Next(body) == FrameDecoder::Frame) frames++;
  }
  EXPECT_EQ(frames, 2);
  int32_t id = 0;
  EXPECT_TRUE(DecodeLeft(body, id));
  EXPECT_EQ(id, 7);

  // The 4 KiB limit includes the four length bytes: 0x0FFC is 4092, which makes 4096 and is
  // accepted, while 0x0FFD makes 4097. A bad length is refused before any body arrives. For
  // 0xFFFFFFFF, adding 4 in 32 bits would wrap round to 3 and look small.
  struct Case {
    const char* what;
    Bytes bytes;
    FrameDecoder::Result want;
  } cases[] = {
      {"a zero length", {0, 0, 0, 0}, FrameDecoder::Bad},
      {"just over 4 KiB", {0xFD, 0x0F, 0, 0}, FrameDecoder::Bad},
      {"exactly 4 KiB waits for its body", {0xFC, 0x0F, 0, 0}, FrameDecoder::NeedMore},
      {"a length of 4 GiB", {0xFF, 0xFF, 0xFF, 0xFF}, FrameDecoder::Bad},
      {"a truncated length", {5, 0}, FrameDecoder::NeedMore},
      {"a truncated body", {5, 0, 0, 0, 4, 1}, FrameDecoder::NeedMore},
  };
  for (const Case& c : cases) {
    // Each case needs its own decoder, because a Bad result sticks and would spoil the cases after
    // it.
    FrameDecoder dc;
    dc.Feed(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(dc.Next(body), c.want) << c.what;
  }
  // Once bad, always bad.
  FrameDecoder bad;
  Bytes zero{0, 0, 0, 0};
  bad.Feed(zero.data(), zero.size());
  // This call makes the decoder meet the zero length. The heartbeat fed next is a whole, valid
  // frame that a fresh decoder would accept.
  bad.Next(body);
  bad.Feed(a.data(), a.size());
  EXPECT_EQ(bad.Next(body), FrameDecoder::Bad);
}

TEST(NetFrames, SessionFramesRoundTripAndStayWithin4KiB) {
  Welcome w{3, 1, {}};
  for (int i = 1; i <= 5; i++) w.members.push_back({i, std::string(300, 'n'), std::string(300, 'a')});
  Bytes f = FrameWelcome(w);
  // An empty result is how the frame builders report that something doesn't fit, so it is ruled
  // out before the size check, which an empty frame would pass.
  ASSERT_FALSE(f.empty());
  EXPECT_LE(f.size(), kMaxFrameBytes);
  FrameDecoder d;
  d.Feed(f.data(), f.size());
  Bytes body;
  ASSERT_EQ(d.Next(body), FrameDecoder::Frame);
  Welcome back;
  ASSERT_TRUE(DecodeWelcome(body, back));
  EXPECT_EQ(back.members.size(), 5u);
  EXPECT_EQ(back.members[0].name.size(), kMaxPeerString);

  EXPECT_TRUE(FrameData(1, 0, Bytes(kMaxFrameBytes, 0)).empty()) << "a payload too big for a frame";

  Hello h;
  h.name = "me";
  f = FrameHello(h);
  Hello hb;
  // The decoders take a frame without its four length bytes. FrameDecoder strips them in normal
  // use; here they are skipped by hand.
  EXPECT_TRUE(DecodeHello(Bytes(f.begin() + 4, f.end()), hb));
  EXPECT_FALSE(DecodeWelcome(Bytes(f.begin() + 4, f.end()), back)) << "another kind";
}

}  // namespace
}  // namespace kvt
