// Chart sounds: the slots by #WAV id, their cache, the playing list and the
// volume a sound starts at during the end fades.
#include "engine/chart_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/bms.h"
#include "engine/common/records.h"
#include "media/sound_device.h"
#include "media/sound_files.h"
#include "tests/engine/bms_fixture.h"
#include "tests/media/sound_fixtures.h"

namespace kvt::test {
namespace {

// 4410 stereo frames: 100 ms at 44,100 Hz.
std::vector<int16_t> Tone(int16_t level, int frames = 4410) {
  // Each frame holds a left sample that ramps with k % 7 and a constant negated right one. With
  // level 1000 the first frames are 1000,-1000, 1001,-1000, 1002,-1000, so a test can tell the
  // channels apart and see whether playback began at frame 0.
  std::vector<int16_t> s;
  for (int k = 0; k < frames; ++k) {
    s.push_back(static_cast<int16_t>(level + k % 7));
    s.push_back(static_cast<int16_t>(-level));
  }
  return s;
}

// Fixture that runs the sound code on a hand-moved clock. Time stands at 50000 until a test calls
// ClockAdvance, which makes load times come out as 0 ms and start times exact. The sound state is
// global, so TearDown has to empty it or the next test would find these buffers in its slots.
class ChartSoundsTest : public BmsTest {
 protected:
  void SetUp() override {
    BmsTest::SetUp();
    ClockSetManual(true);
    ClockSet(50000);
    settings.RealHiSpeed = 1.0f;
  }
  void TearDown() override {
    chartsounds = ChartSounds();
    // System sounds live in sounddevice, so replacing chartsounds above does not release them.
    for (auto& s : sounddevice.SystemSound) s.reset();
    ClockSetManual(false);
    BmsTest::TearDown();
  }
  std::string Put(const std::string& rel, const std::string& bytes) { return WriteFile(dir_ + "/" + rel, bytes); }
  // Matches a part of any line logged so far. A check that something was not logged therefore
  // means little unless the log file was emptied first.
  bool Logged(const std::string& line) const {
    auto lines = LogLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; });
  }
  // The slot keeps ownership; the pointer is null for an empty slot and must not be used once the
  // slot is reloaded or dropped.
  SoundBuffer* Slot(int id) const { return chartsounds.WavBuffer[static_cast<size_t>(id)].get(); }
};

TEST_F(ChartSoundsTest, KeySoundsLoadByIdThroughTheResolver) {
  Put("Sounds/Kick.WAV", Wav16(Tone(1000)));
  // The name as written wins over its siblings, once case and '\' are matched.
  Put("Sounds/kick.mp3", "not the file the chart names");
  // 2205 frames at 22050 Hz last 100 ms, just like 4410 at 44100 Hz. The equal lengths expected
  // below come out only if each is computed from its own file's rate.
  Put("snare.WAV", Wav16(Tone(2000, 2205), 2, 22050));
  Put("hat.wav", Wav16(Tone(3000)));
  Load("#WAV01 sounds\\kick.wav\r\n#WAV1A SNARE.ogg\r\n#WAVFF hat.wav\r\n#WAV02 missing.wav\r\n#00111:011A\r\n");
  ASSERT_TRUE(Slot(1)) << "'\\' and letter case differ from the disk";
  ASSERT_TRUE(Slot(0x1A)) << "an .ogg name falls back to the .wav beside it, in any case";
  ASSERT_TRUE(Slot(0xFF));
  EXPECT_FALSE(Slot(2));
  EXPECT_EQ(Hear(*Slot(1), 3), (std::vector<int16_t>{1000, -1000, 1001, -1000, 1002, -1000}));
  // The slots stay keyed by the names the chart wrote.
  EXPECT_EQ(chartsounds.WavLoadedPath[1], chart.WavPath[1]);
  EXPECT_EQ(chartsounds.WavLoadedPath[0x1A], dir_ + "/SNARE.ogg");
  for (int id : {1, 0x1A, 0xFF}) EXPECT_EQ(chart.WavLoaded[static_cast<size_t>(id)], 255) << id;
  EXPECT_EQ(chartsounds.WavBaseFrequency[1], 44100);
  EXPECT_EQ(chartsounds.WavBaseFrequency[0x1A], 22050);
  EXPECT_FLOAT_EQ(chartsounds.WavLengthMs[1], 100.0f);
  EXPECT_FLOAT_EQ(chartsounds.WavLengthMs[0x1A], 100.0f);
  // The log writes ids in decimal, so 1A appears as 26, while the message text checked below
  // writes them in hex, as FF.
  EXPECT_TRUE(Logged("loadwav: 26"));
  EXPECT_TRUE(Logged("CreateSndBuf:snare.WAV"));
  EXPECT_TRUE(Logged("> complete in 0 ms"));
  EXPECT_TRUE(Logged("LoadWav:missing.wav - ERROR"));
  EXPECT_TRUE(Logged("> Err[-2147467259]: other error : " + dir_ + "/missing.wav"));
  EXPECT_EQ(logstate.MessageText, "WAV LOAD: FF (in 0ms)");
  EXPECT_EQ(logstate.LogIndent, 0);
}

TEST_F(ChartSoundsTest, AMissingSoundIsLookedForAsMp3ThenWav) {
  Put("Y.MP3", ToneLayer1(4));  // 1536 samples
  Put("y.wav", Wav16(Tone(1000)));
  Put("z.mp3", ToneLayer1(2));
  Put("w.wav", Wav16(Tone(1000)));
  Load("#WAV01 y.ogg\r\n#WAV02 Z.WAV\r\n#WAV03 w.mp3\r\n");
  ASSERT_TRUE(Slot(1) && Slot(2) && Slot(3));
  EXPECT_EQ(Slot(1)->BufferBytes(), 4u * 384 * 2) << "the mp3 comes before the wav";
  EXPECT_EQ(Slot(2)->BufferBytes(), 2u * 384 * 2);
  EXPECT_EQ(Slot(3)->BufferBytes(), 4410u * 4);
  EXPECT_FLOAT_EQ(chartsounds.WavLengthMs[1], 1536 * 1000.0f / 44100);
  EXPECT_TRUE(Logged("CreateSndBuf:Y.MP3"));
  EXPECT_TRUE(Logged("CreateSndBuf:w.wav"));
}

TEST_F(ChartSoundsTest, TheSlotCacheKeepsABufferWhosePathDidNotChange) {
  Put("a.wav", Wav16(Tone(1000)));
  Put("b.wav", Wav16(Tone(2000)));
  Put("c.wav", Wav16(Tone(3000)));
  Load("#WAV01 a.wav\r\n#WAV02 b.wav\r\n#WAV03 c.ogg\r\n");
  // The addresses are kept to be compared after the next chart: an unchanged pointer means the
  // slot still holds the same buffer and was not filled again.
  SoundBuffer* a = Slot(1);
  SoundBuffer* c = Slot(3);
  ASSERT_TRUE(a && Slot(2) && c);
  // The next chart keeps 01 and 03 (found through its .wav sibling), names
  // another file for 02 and none for the rest.
  WriteFile(DebugLogPath(), "");
  Load("#WAV01 a.wav\r\n#WAV02 c.wav\r\n#WAV03 c.ogg\r\n");
  EXPECT_EQ(Slot(1), a);
  EXPECT_EQ(Slot(3), c);
  ASSERT_TRUE(Slot(2));
  EXPECT_EQ(Hear(*Slot(2), 1), (std::vector<int16_t>{3000, -3000}));
  EXPECT_TRUE(Logged("loadwav: 1 > cancelled"));
  EXPECT_TRUE(Logged("loadwav: 3 > cancelled"));
  EXPECT_FALSE(Logged("loadwav: 2 > cancelled"));
  // A chart without 01 lets the preparation drop it.
  Load("#WAV02 c.wav\r\n");
  EXPECT_FALSE(Slot(1));
  // The path has to go together with the buffer. A path left on an empty slot would match the next
  // chart naming that file, and LoadWav would cancel instead of loading.
  EXPECT_EQ(chartsounds.WavLoadedPath[1], "");
}

TEST_F(ChartSoundsTest, LoadWavResetsACachedBufferAndNeverLoadsIdZero) {
  Put("a.wav", Wav16(Tone(1000)));
  Load("#WAV00 a.wav\r\n#WAV01 a.wav\r\n");
  EXPECT_FALSE(Slot(0));
  EXPECT_EQ(chartsounds.WavLoadedPath[0], "");
  ASSERT_TRUE(Slot(1));
  // Volume and position are moved off their defaults so that the reset done by the cached branch
  // of LoadWav can be seen.
  Slot(1)->SetVolume(-700);
  Slot(1)->SetCurrentPosition(400);
  settings.RealHiSpeed = 1.5f;
  LoadWav(1);
  EXPECT_TRUE(Logged("loadwav: 1 > cancelled"));
  // 44100 * 1.5 = 66150: the hi-speed factor applies to the file's own rate, also when the buffer
  // comes from the cache.
  EXPECT_EQ(Slot(1)->GetFrequency(), 66150);
  EXPECT_EQ(Slot(1)->GetVolume(), 0);
  EXPECT_EQ(Slot(1)->GetCurrentPosition(), 0u);
  // A frequency out of range is refused and the old one kept.
  settings.RealHiSpeed = 3.0f;
  // 44100 * 3 = 132300 is the refused value, so the 66150 of the previous call stays.
  LoadWav(1);
  EXPECT_EQ(Slot(1)->GetFrequency(), 66150);
  LoadWav(-1);
  LoadWav(256);
}

TEST_F(ChartSoundsTest, AFailedLoadIsNotRetriedUntilTheSlotIsEmptied) {
  // The file exists and its chunks are well formed, but the samples are 32-bit. The failure thus
  // comes from creating the buffer, not from finding the file.
  Put("deep.wav", Riff(Chunk("fmt ", FmtBody(2, 44100, 32)) + Chunk("data", std::string(64, '\1'))));
  // In this mode reading the chart only records the names, so the LoadWav call below is the first
  // attempt.
  settings.WAVLoadmode = 1;
  Load("#WAV05 deep.wav\r\n");
  LoadWav(5);
  EXPECT_FALSE(Slot(5));
  EXPECT_TRUE(Logged("> Err[-2005401500]: DSERR_BADFORMAT"));
  EXPECT_EQ(chart.WavLoaded[5], 0);
  // The path is recorded although the load failed, and this match is what cancels the second
  // attempt.
  EXPECT_EQ(chartsounds.WavLoadedPath[5], dir_ + "/deep.wav");
  WriteFile(DebugLogPath(), "");
  LoadWav(5);
  EXPECT_TRUE(Logged("loadwav: 5 > cancelled"));
  EXPECT_FALSE(Logged("CreateSndBuf"));
  // The cancelled call marks the id as loaded even though the slot is empty. Code that needs the
  // sound must test the buffer, not this flag.
  EXPECT_EQ(chart.WavLoaded[5], 255);
  PlayWav(5);  // no buffer: nothing to hear, nothing breaks
}

TEST_F(ChartSoundsTest, SoundsStartedDuringTheEndFadesComeInFaded) {
  Put("a.wav", Wav16(Tone(1000)));
  Load("#WAV01 a.wav\r\n");
  ASSERT_TRUE(Slot(1));
  // Volumes are in hundredths of a decibel, 0 being full. The closing shutter takes off 50 per ms:
  // 50 ms gives -2500 and 200 ms the floor of -10000; at 300 ms the sum would be -15000 and the
  // volume is left alone. A failed play takes off 5 per ms after the first 1000 ms, so 1500 ms
  // gives -2500. Real volumes are never positive, which frees 1 as a marker.
  struct Case {
    uint8_t state;
    int32_t msInto;
    int32_t volume;  // what the sound plays at; 1 = the volume it had
  } cases[] = {
      {TRANS_NONE, 0, -500},           {TRANS_SHUTTER_CLOSE, 0, 0},    {TRANS_SHUTTER_CLOSE, 50, -2500},
      {TRANS_SHUTTER_CLOSE, 200, -10000}, {TRANS_SHUTTER_CLOSE, 300, 1}, {TRANS_FAILED, 500, 1},
      {TRANS_FAILED, 1000, 0},         {TRANS_FAILED, 1500, -2500},    {TRANS_FAILED, 2000, -5000},
      {TRANS_SHUTTER_OPEN, 50, -500},  {TRANS_TILE_FALL, 50, -500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.state) << " at " << c.msInto << " ms");
    // No row expects -1234, so a volume that was kept cannot be mistaken for one that was set.
    Slot(1)->SetVolume(-1234);
    play.TransitionState = c.state;
    // The start is read again for each row because the clock is never set back; the time elapsed
    // at PlayWav is then exactly msInto.
    play.TransitionStart = static_cast<int32_t>(timeGetTime());
    ClockAdvance(static_cast<uint32_t>(c.msInto));
    PlayWav(1);
    EXPECT_EQ(Slot(1)->GetVolume(), c.volume == 1 ? -1234 : c.volume);
    EXPECT_EQ(Slot(1)->GetStatus(), DSBSTATUS_PLAYING);
    EXPECT_EQ(Slot(1)->GetCurrentPosition(), 0u);
  }
}

TEST_F(ChartSoundsTest, PlayWavRestartsTheSoundAndKeepsOneEntryPerId) {
  Put("a.wav", Wav16(Tone(1000)));
  Put("b.wav", Wav16(Tone(2000, 8820)));
  settings.WAVLoadmode = 1;  // loaded on demand by PlayWav
  Load("#WAV01 a.wav\r\n#WAV02 b.wav\r\n");
  EXPECT_FALSE(Slot(1));
  PlayWav(1);
  ASSERT_TRUE(Slot(1));
  std::vector<int16_t> out(2 * 2000);
  // Mixing 2000 of the 4410 frames moves sound 1 away from its start, without which the position
  // check after the second play would prove nothing.
  MixForTest(out.data(), 2000);
  ClockAdvance(10);
  PlayWav(2);
  ClockAdvance(10);
  PlayWav(1);
  EXPECT_EQ(Slot(1)->GetCurrentPosition(), 0u) << "restarted from its start";
  EXPECT_EQ(PlayingVoiceCount(), 2);
  // Playing an id again moves it to the end of the list instead of adding a second entry, so the
  // order is that of the latest starts. The start times are indexed by id, not by place in the
  // list.
  EXPECT_EQ(chartsounds.PlayingSounds, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(chartsounds.PlayingSoundCount, 2);
  EXPECT_EQ(chartsounds.PlayingSoundStart[1], 50020);
  EXPECT_EQ(chartsounds.PlayingSoundStart[2], 50010);
  // Restarting cut the first play: the mix is the two sounds from their
  // starts at -5 dB, not three plays.
  MixForTest(out.data(), 1);
  // The gain is 10^(-500/2000), about 0.562, so the left sample is near 3000 * 0.562 = 1687. A
  // surviving first play would add roughly another 565.
  const double g = std::pow(10.0, -500 / 2000.0);
  EXPECT_NEAR(out[0], (1000 + 2000) * g, 1.0);
  EXPECT_NEAR(out[1], (-1000 - 2000) * g, 1.0);
}

TEST_F(ChartSoundsTest, ThePlayingListExpiresByLength) {
  Put("short.wav", Wav16(Tone(1000, 4410)));   // 100 ms
  Put("long.wav", Wav16(Tone(1000, 22050)));   // 500 ms
  Load("#WAV01 short.wav\r\n#WAV02 long.wav\r\n");
  AddPlayingSound(1);
  AddPlayingSound(2);
  // With length 0 its end is its start, 50000, so the first expiry at 50100 already removes it.
  AddPlayingSound(7);  // no sound: length 0
  ClockAdvance(100);
  ExpirePlayingSounds();
  // Earlier than now, strictly: the 100 ms sound is still counted at 100 ms.
  EXPECT_EQ(chartsounds.PlayingSounds, (std::vector<int32_t>{1, 2}));
  ClockAdvance(1);
  ExpirePlayingSounds();
  EXPECT_EQ(chartsounds.PlayingSounds, (std::vector<int32_t>{2}));
  EXPECT_EQ(chartsounds.PlayingSoundStart[1], 0);
  EXPECT_EQ(chartsounds.PlayingSoundCount, 1);
  RemovePlayingSound(5);  // absent: nothing
  RemovePlayingSound(2);
  EXPECT_TRUE(chartsounds.PlayingSounds.empty());
  EXPECT_EQ(chartsounds.PlayingSoundCount, 0);
  // The chart reset empties the list by its count alone.
  AddPlayingSound(1);
  AddPlayingSound(2);
  // The vector still holds 1 and 2 here. The next add has to discard them, so the count decides
  // what is in the list, not the vector's size.
  chartsounds.PlayingSoundCount = 0;
  AddPlayingSound(3);
  EXPECT_EQ(chartsounds.PlayingSounds, (std::vector<int32_t>{3}));
  AddPlayingSound(300);
  RemovePlayingSound(-1);
  EXPECT_EQ(chartsounds.PlayingSoundCount, 1);
}

TEST_F(ChartSoundsTest, CourseStagesUseTheirOwnTables) {
  Put("s0.wav", Wav16(Tone(1000)));
  Put("s1.wav", Wav16(Tone(2000)));
  options.CourseMode = true;
  screenstate.ScreenMode = ModePlay;
  chart.CourseWavPath.assign(MAX_COURSE_STAGES, {});
  chart.CourseWavLoaded.assign(MAX_COURSE_STAGES, {});
  // Both stages define id 4 with different files, so the path found in the slot shows which
  // stage's table was read.
  chart.CourseWavPath[0][4] = dir_ + "/s0.wav";
  chart.CourseWavPath[1][4] = dir_ + "/s1.wav";
  chart.CourseStage = 1;
  PlayWav(4);
  EXPECT_TRUE(chart.CourseWavLoaded[1][4]);
  EXPECT_FALSE(chart.CourseWavLoaded[0][4]);
  ASSERT_TRUE(Slot(4));
  EXPECT_EQ(chartsounds.WavLoadedPath[4], dir_ + "/s1.wav");
  LoadWav(4);
  EXPECT_TRUE(Logged("loadwav2: 4 > cancelled"));
  // Loaded ahead (CourseLoadMode 2), the stage's own buffers play.
  settings.CourseLoadMode = 2;
  chartsounds.CourseWavBuffer.resize(MAX_COURSE_STAGES);
  chartsounds.CourseWavBuffer[1][4] = CreateSndBuf(dir_ + "/s0.wav", DSBCAPS_CTRLVOLUME);
  // The earlier PlayWav started this slot; unless it is stopped, the check that it stays silent
  // could not tell the two buffers apart.
  Slot(4)->Stop();
  PlayWav(4);
  EXPECT_EQ(chartsounds.CourseWavBuffer[1][4]->GetStatus(), DSBSTATUS_PLAYING);
  EXPECT_EQ(Slot(4)->GetStatus(), 0u);
  chartsounds.CourseWavBuffer[1][4]->Stop();
  // A stage number the tables do not hold loads nothing.
  chart.CourseStage = 500;
  PlayWav(9);
  LoadWav(9);
  EXPECT_FALSE(Slot(9));
}

TEST_F(ChartSoundsTest, SystemSoundsPlayFromTheStartOnceOrLooped) {
  std::string p = Put("sys.wav", Wav16(Tone(1000)));
  sounddevice.SystemSound[1] = CreateSndBuf(p, DSBCAPS_CTRLVOLUME);
  SoundBuffer* s = sounddevice.SystemSound[1].get();
  ASSERT_TRUE(s);
  s->SetCurrentPosition(800);
  PlaySystemSound(1, true);
  EXPECT_EQ(s->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(s->GetCurrentPosition(), 0u);
  std::vector<int16_t> out(2 * 10000);
  // 10000 frames run through the 4410-frame sound twice and into a third pass.
  MixForTest(out.data(), 10000);  // past its end: still looping
  EXPECT_EQ(s->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  StopSystemSound(1);
  EXPECT_EQ(s->GetStatus(), 0u);
  PlaySystemSound(1, false);
  EXPECT_EQ(s->GetStatus(), DSBSTATUS_PLAYING);
  StopSystemSound(1);
  for (int id : {-1, 0, 16, 1000}) {
    PlaySystemSound(id, true);  // empty or out of range: nothing
    StopSystemSound(id);
  }
}

}  // namespace
}  // namespace kvt::test
