/*
 * Checks the two parsers that feed the sound engine: bank texts into categories, variables, waves,
 * cues and curves, and WAV images into samples. Bank tests put their own lines after a shared base
 * text and look at the resulting CueBank, while the log is captured to see that each bad line is
 * reported. WAV tests build their input in memory with the fixture's MakeWav and damage it a byte
 * or a cut at a time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "platform/audio/cue_bank.h"
#include "platform/audio/wav_file.h"
#include "platform/os/log_sink.h"

namespace {

// Lives outside the tests because Capture is a plain function and has no other place to put the
// lines.
std::vector<std::string> g_log;
void Capture(const char* line) { g_log.emplace_back(line); }

// Five lines, which the line number expected below depends on. Default is category 0, tone is wave
// 0 and tone2 is wave 1.
const char* kBase =
    "category Default volume=1\n"
    "category Music volume=0.5\n"
    "variable SpeedOfSound value=343.5\n"
    "wave tone file=tone.wav\n"
    "wave tone2 file=sub/tone2.wav\n";

// The name test.xsb appears in logged messages, and /banks is the folder put in front of each
// wave's file.
audio::CueBank Parse(const std::string& text) {
    audio::CueBank bank;
    audio::ParseBankText(text.data(), text.size(), "test.xsb", "/banks", &bank);
    return bank;
}

TEST(CueBank, ReadsEveryRecordKind) {
    // Besides the records, the text holds a full-line comment, a blank line, a comment after a
    // record and a CRLF ending, none of which may count as a rejected line.
    audio::CueBank bank = Parse(std::string(kBase) +
                                "# a comment line\n"
                                "\n"
                                "cue Engine category=Default waves=tone,tone2 loop=yes 3d=yes volume=0.8  # tail\n"
                                "curve Engine Engine_RPM pitch 0:0.5 1000:2\r\n");
    EXPECT_EQ(bank.rejectedLines, 0);
    ASSERT_EQ(bank.categories.size(), 2u);
    EXPECT_FLOAT_EQ(bank.categories[1].volume, 0.5f);
    ASSERT_EQ(bank.variables.size(), 1u);
    EXPECT_FLOAT_EQ(bank.variables[0].value, 343.5f);
    ASSERT_EQ(bank.waves.size(), 2u);
    EXPECT_EQ(bank.waves[1].path, "/banks/sub/tone2.wav");
    ASSERT_EQ(bank.cues.size(), 1u);
    const audio::CueDefinition& cue = bank.cues[0];
    EXPECT_EQ(cue.category, 0);
    // Wave names are turned into indexes into bank.waves, in the order the cue lists them.
    EXPECT_EQ(cue.waves, (std::vector<int>{0, 1}));
    EXPECT_TRUE(cue.loop);
    EXPECT_TRUE(cue.positional);
    EXPECT_FLOAT_EQ(cue.volume, 0.8f);
    ASSERT_EQ(cue.curves.size(), 1u);
    EXPECT_EQ(cue.curves[0].target, audio::CurveTarget::kPitch);
    EXPECT_EQ(cue.curves[0].points.size(), 2u);
}

TEST(CueBank, BadLinesAreLoggedAndSkippedWithoutLosingTheRest) {
    // Each entry breaks a rule on one line. The curve entries, apart from the one for Nobody, name
    // the cue Good, which does exist, so they fail for their own mistake; category Default fails
    // because the base text has already declared it.
    const char* badLines[] = {
        "cue Missing category=Nope waves=tone",
        "cue NoWaves category=Default",
        "cue NoCategory waves=tone",
        "cue Unknown category=Default waves=absent",
        "cue BadLoop category=Default waves=tone loop=maybe",
        "cue BadVolume category=Default waves=tone volume=-1",
        "cue BadOption category=Default waves=tone colour=red",
        "wave escape file=../../etc/passwd",
        "wave absolute file=/etc/passwd",
        "wave nofile",
        "category",
        "category Default",
        "category Loud volume=abc",
        "variable Speed value=1e99",
        "curve Nobody Distance volume 0:1",
        "curve Good Distance loudness 0:1",
        "curve Good Distance volume 5:1 2:0",
        "curve Good Distance volume 0:-1",
        "curve Good Distance volume 0",
        "sound Good",
        "cue ThisNameIsFarTooLongForTheBankBecauseItRunsPastSixtyThreeCharactersXX category=Default waves=tone",
    };
    for (const char* bad : badLines) {
        g_log.clear();
        // The sink is set only around the parse and taken away again, so later tests do not write
        // into g_log.
        os::SetLogSink(Capture);
        audio::CueBank bank = Parse(std::string(kBase) + "cue Good category=Default waves=tone\n" + bad +
                                    "\ncue After category=Default waves=tone\n");
        os::SetLogSink(nullptr);
        EXPECT_EQ(bank.rejectedLines, 1) << bad;
        // Good and After must both remain: a bad curve does not take its cue along, and parsing
        // goes on after the bad line.
        EXPECT_EQ(bank.cues.size(), 2u) << bad;
        EXPECT_EQ(bank.cues.back().name, "After") << bad;
        // This has to be an ASSERT, since the next line reads g_log[0].
        ASSERT_EQ(g_log.size(), 1u) << bad;
        EXPECT_NE(g_log[0].find("test.xsb:7:"), std::string::npos) << g_log[0];
    }
}

TEST(CueBank, CurvesInterpolateAndHoldBeyondTheirEnds) {
    audio::Curve curve;
    curve.points = {{0, 1}, {100, 0.5f}, {200, 0}};
    // At 50, halfway from 1 to 0.5, the value is 0.75; at 150 it is 0.25. Inputs before the first
    // point or after the last keep the end values, and NaN gives the first point's value.
    struct {
        float x, y;
    } cases[] = {{-50, 1}, {0, 1}, {50, 0.75f}, {100, 0.5f}, {150, 0.25f}, {200, 0}, {1e9f, 0}, {NAN, 1}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(audio::EvaluateCurve(curve, c.x), c.y) << c.x;
}

TEST(CueBank, MissingFileIsReportedNotFatal) {
    audio::CueBank bank;
    EXPECT_FALSE(audio::LoadBankFile("/nonexistent/dir/Brontax.xsb", &bank));
    EXPECT_TRUE(bank.cues.empty());
}

TEST(WavFile, ReadsEightAndSixteenBitMonoAndStereo) {
    struct {
        int channels, bits;
    } cases[] = {{1, 16}, {2, 16}, {1, 8}, {2, 8}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = audiotest::MakeWav(c.channels, 22050, 100, c.bits);
        audio::Pcm pcm;
        ASSERT_TRUE(audio::ParseWav(bytes.data(), bytes.size(), "mem", &pcm));
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.sampleRate, 22050);
        // Samples are counted over all channels, so 100 stereo frames give 200; the mono mix has
        // one for each frame.
        EXPECT_EQ(pcm.samples.size(), size_t(100 * c.channels));
        audio::Pcm mono = audio::MixToMono(pcm);
        EXPECT_EQ(mono.samples.size(), 100u);
    }
}

TEST(WavFile, MalformedFilesAreRefused) {
    std::vector<uint8_t> good = audiotest::MakeWav(1, 22050, 50);
    // Works on a copy, so each case differs from the valid file in one byte only.
    auto withByte = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    // The offsets follow MakeWav's 44-byte header. Byte 43 is the top byte of the data length, so
    // 0x7F turns 100 into 0x7F000064, far past the end. The cut at 36 ends right after the fmt
    // chunk.
    std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 11),
        withByte(0, 'X'),                                       // not RIFF
        withByte(20, 3),                                        // float format
        withByte(22, 6),                                        // six channels
        withByte(34, 24),                                       // 24-bit
        withByte(43, 0x7F),                                     // data chunk larger than the file
        std::vector<uint8_t>(good.begin(), good.begin() + 36),  // no data chunk
        withByte(16, 2),                                        // fmt chunk too short
    };
    for (size_t i = 0; i < bad.size(); i++) {
        audio::Pcm pcm;
        EXPECT_FALSE(audio::ParseWav(bad[i].data(), bad[i].size(), "mem", &pcm)) << "case " << i;
    }
}

}  // namespace
