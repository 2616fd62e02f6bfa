// Our cue bank: plain text naming the categories, global variables, wave files
// and cues of the sound engine. One syntax serves the three bank files the
// game loads (global settings, wave bank, sound bank); each line is one record:
//
//   category NAME [volume=V]
//   variable NAME [value=V]
//   wave NAME file=RELATIVE/PATH.wav
//   cue NAME category=CAT waves=W1[,W2...] [loop=yes|no] [3d=yes|no] [volume=V]
//   curve CUE VARIABLE volume|pitch X:Y [X:Y ...]
//
// '#' starts a comment. A cue names waves and a category defined before it
// (in the same file or an earlier one); several waves are played in turn.
// A curve maps a cue variable to a volume or pitch factor, piecewise linear
// and held flat beyond its first and last points. A bad line is logged with
// its file and line number and skipped; the rest of the file still loads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace audio {

constexpr size_t kMaxBankFileBytes = 1 << 20;
constexpr size_t kMaxBankName = 63;
constexpr size_t kMaxBankEntries = 1024;
constexpr size_t kMaxCurvePoints = 16;
constexpr size_t kMaxCueWaves = 16;

enum class CurveTarget { kVolume, kPitch };

struct CurvePoint {
    float x;
    float y;
};

struct Curve {
    std::string variable;
    CurveTarget target = CurveTarget::kVolume;
    std::vector<CurvePoint> points;
};

struct Category {
    std::string name;
    float volume = 1.0f;
};

struct GlobalVariable {
    std::string name;
    float value = 0.0f;
};

struct Wave {
    std::string name;
    std::string path;  // full path of the WAV file
};

struct CueDefinition {
    std::string name;
    int category = 0;
    std::vector<int> waves;
    bool loop = false;
    bool positional = false;
    float volume = 1.0f;
    std::vector<Curve> curves;
};

struct CueBank {
    std::vector<Category> categories;
    std::vector<GlobalVariable> variables;
    std::vector<Wave> waves;
    std::vector<CueDefinition> cues;
    int rejectedLines = 0;
};

// Parses bank text into `bank`, adding to what it already holds. `fileName`
// names the source in error lines; wave paths are taken relative to `baseDir`.
void ParseBankText(const char* text, size_t length, const char* fileName, const char* baseDir, CueBank* bank);

// Reads one bank file and parses it; false (logged) when it can't be read.
bool LoadBankFile(const char* path, CueBank* bank);

int FindCategory(const CueBank& bank, const char* name);
int FindWave(const CueBank& bank, const char* name);
int FindCueDefinition(const CueBank& bank, const char* name);

// The curve's factor at x.
float EvaluateCurve(const Curve& curve, float x);

}  // namespace audio
