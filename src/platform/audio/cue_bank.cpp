/*
 * Turns bank text into the tables of a CueBank, one record per line. ParseBankText cuts the text
 * into lines and tokens and hands each line to the parser for its first word, which appends a
 * finished row or rejects the whole line through Reject. Cues refer to categories and waves by
 * index, and curves are stored inside their cue, so the named rows must already be in the bank;
 * several texts can be parsed into one bank in turn. EvaluateCurve later reads the points and
 * relies on the order checked during parsing.
 */
#include "platform/audio/cue_bank.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/file_bytes.h"
#include "platform/os/log_sink.h"
#include "platform/os/paths.h"

namespace audio {

namespace {

// Where the current line came from, for error messages; line numbers start at 1.
struct LineContext {
    const char* fileName;
    int line;
};

// Logs the reason and counts the line. The parsers return its void result directly, so rejecting
// and leaving are one statement.
void Reject(CueBank* bank, const LineContext& at, const char* why, const std::string& detail) {
    os::Log("audio: %s:%d: %s%s%s (line skipped)", at.fileName, at.line, why, detail.empty() ? "" : " ",
            detail.c_str());
    bank->rejectedLines++;
}

// Cuts at spaces, tabs and carriage returns, so files with Windows line ends parse alike. A '#'
// ends the line even inside a word: "volume=0.5#loud" gives the single token "volume=0.5". A blank
// or comment-only line gives no tokens.
std::vector<std::string> SplitTokens(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
        if (i >= line.size() || line[i] == '#') break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') i++;
        tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

bool ParseFloat(const std::string& text, float* out) {
    if (text.empty()) return false;
    // strtof reports a range error only through errno and never clears it, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    float value = strtof(text.c_str(), &end);
    // The whole text must be used up, so "1.5x" fails, and so do "inf" and "nan", which strtof
    // itself accepts. On failure *out is left alone.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

// Case matters: "Yes" and "true" are refused.
bool ParseYesNo(const std::string& text, bool* out) {
    if (text == "yes" || text == "1") {
        *out = true;
        return true;
    }
    if (text == "no" || text == "0") {
        *out = false;
        return true;
    }
    return false;
}

bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > kMaxBankName) return false;
    for (char c : name) {
        // '=', ',' and ':' separate options, wave lists and curve points, so a name can't contain
        // them. The cast keeps bytes of 128 and up, as in UTF-8 names, from turning negative where
        // char is signed and being taken for control characters.
        if (c == '=' || c == ',' || c == ':' || static_cast<unsigned char>(c) < 33) return false;
    }
    return true;
}

// Splits "key=value"; false when there is no '='.
bool SplitOption(const std::string& token, std::string* key, std::string* value) {
    size_t eq = token.find('=');
    // An empty key fails as well. Only the first '=' splits, so "file=a=b.wav" gives the value
    // "a=b.wav".
    if (eq == std::string::npos || eq == 0) return false;
    *key = token.substr(0, eq);
    *value = token.substr(eq + 1);
    return true;
}

// Works for any row type with a name member; names need to be unique only within their own table.
template <typename T>
bool HasName(const std::vector<T>& rows, const std::string& name) {
    for (const T& row : rows) {
        if (row.name == name) return true;
    }
    return false;
}

// Builds the row locally and appends it after every option has passed, so a rejected line leaves
// nothing behind. The other row parsers work the same way. Without an option the volume stays 1.
void ParseCategory(const std::vector<std::string>& t, const LineContext& at, CueBank* bank) {
    if (t.size() < 2 || !ValidName(t[1])) return Reject(bank, at, "category needs a name", "");
    if (HasName(bank->categories, t[1])) return Reject(bank, at, "category defined twice:", t[1]);
    if (bank->categories.size() >= kMaxBankEntries) return Reject(bank, at, "too many categories", "");
    Category category;
    category.name = t[1];
    for (size_t i = 2; i < t.size(); i++) {
        std::string key, value;
        if (!SplitOption(t[i], &key, &value) || key != "volume" || !ParseFloat(value, &category.volume) ||
            category.volume < 0.0f)
            return Reject(bank, at, "bad category option", t[i]);
    }
    bank->categories.push_back(category);
}

// Unlike a volume, the starting value may be negative; without an option it is 0.
void ParseVariable(const std::vector<std::string>& t, const LineContext& at, CueBank* bank) {
    if (t.size() < 2 || !ValidName(t[1])) return Reject(bank, at, "variable needs a name", "");
    if (HasName(bank->variables, t[1])) return Reject(bank, at, "variable defined twice:", t[1]);
    if (bank->variables.size() >= kMaxBankEntries) return Reject(bank, at, "too many variables", "");
    GlobalVariable variable;
    variable.name = t[1];
    for (size_t i = 2; i < t.size(); i++) {
        std::string key, value;
        if (!SplitOption(t[i], &key, &value) || key != "value" || !ParseFloat(value, &variable.value))
            return Reject(bank, at, "bad variable option", t[i]);
    }
    bank->variables.push_back(variable);
}

void ParseWave(const std::vector<std::string>& t, const LineContext& at, const char* baseDir, CueBank* bank) {
    if (t.size() != 3 || !ValidName(t[1])) return Reject(bank, at, "wave needs a name and file=PATH", "");
    if (HasName(bank->waves, t[1])) return Reject(bank, at, "wave defined twice:", t[1]);
    if (bank->waves.size() >= kMaxBankEntries) return Reject(bank, at, "too many waves", "");
    std::string key, value;
    // The path is checked as written in the file, before the base folder is put in front of it.
    if (!SplitOption(t[2], &key, &value) || key != "file" || !os::IsInsideGameFolder(value.c_str()))
        return Reject(bank, at, "wave file must be a relative path inside the bank folder:", t[2]);
    Wave wave;
    wave.name = t[1];
    // An empty or null baseDir leaves the path as given. The file isn't opened here, so a missing
    // WAV doesn't reject the line.
    wave.path = os::ResolvePath(((baseDir && *baseDir) ? std::string(baseDir) + "/" + value : value).c_str());
    bank->waves.push_back(wave);
}

void ParseCue(const std::vector<std::string>& t, const LineContext& at, CueBank* bank) {
    if (t.size() < 2 || !ValidName(t[1])) return Reject(bank, at, "cue needs a name", "");
    if (HasName(bank->cues, t[1])) return Reject(bank, at, "cue defined twice:", t[1]);
    if (bank->cues.size() >= kMaxBankEntries) return Reject(bank, at, "too many cues", "");
    CueDefinition cue;
    cue.name = t[1];
    // The struct's default of 0 would be a valid index; -1 lets the check after the loop notice
    // that no category was given.
    cue.category = -1;
    for (size_t i = 2; i < t.size(); i++) {
        std::string key, value;
        if (!SplitOption(t[i], &key, &value)) return Reject(bank, at, "bad cue option", t[i]);
        if (key == "category") {
            cue.category = FindCategory(*bank, value.c_str());
            if (cue.category < 0) return Reject(bank, at, "unknown category", value);
        } else if (key == "waves") {
            size_t start = 0;
            // The <= lets an empty last name through to the lookup, so a trailing comma is
            // rejected. For "a,b" start goes 0, 2, 4 and the loop ends; for "a," it reaches 2,
            // equal to the size, and the empty name matches no wave.
            while (start <= value.size()) {
                size_t end = value.find(',', start);
                if (end == std::string::npos) end = value.size();
                std::string name = value.substr(start, end - start);
                int wave = FindWave(*bank, name.c_str());
                if (wave < 0) return Reject(bank, at, "unknown wave", name);
                if (cue.waves.size() >= kMaxCueWaves) return Reject(bank, at, "too many waves in cue", cue.name);
                // Stores an index, which stays right because the bank's tables are only ever
                // appended to here. A wave may be listed twice, and a second waves= option adds to
                // the list, with the limit of 16 applying to the total.
                cue.waves.push_back(wave);
                start = end + 1;
            }
        } else if (key == "loop") {
            if (!ParseYesNo(value, &cue.loop)) return Reject(bank, at, "bad cue option", t[i]);
        } else if (key == "3d") {
            if (!ParseYesNo(value, &cue.positional)) return Reject(bank, at, "bad cue option", t[i]);
        } else if (key == "volume") {
            if (!ParseFloat(value, &cue.volume) || cue.volume < 0.0f) return Reject(bank, at, "bad cue option", t[i]);
        } else {
            return Reject(bank, at, "bad cue option", t[i]);
        }
    }
    if (cue.category < 0) return Reject(bank, at, "cue needs category=NAME:", cue.name);
    if (cue.waves.empty()) return Reject(bank, at, "cue needs waves=NAME[,NAME...]:", cue.name);
    bank->cues.push_back(cue);
}

// Adds a curve to a cue that is already in the bank. The variable's name is checked for form only,
// not looked up among the bank's variables.
void ParseCurve(const std::vector<std::string>& t, const LineContext& at, CueBank* bank) {
    if (t.size() < 5) return Reject(bank, at, "curve needs CUE VARIABLE volume|pitch and points", "");
    int cueIndex = FindCueDefinition(*bank, t[1].c_str());
    if (cueIndex < 0) return Reject(bank, at, "curve for an unknown cue:", t[1]);
    if (!ValidName(t[2])) return Reject(bank, at, "bad curve variable", t[2]);
    Curve curve;
    curve.variable = t[2];
    if (t[3] == "volume") {
        curve.target = CurveTarget::kVolume;
    } else if (t[3] == "pitch") {
        curve.target = CurveTarget::kPitch;
    } else {
        return Reject(bank, at, "curve target must be volume or pitch:", t[3]);
    }
    // The first four tokens are the record word, cue, variable and target; the rest are points.
    if (t.size() - 4 > kMaxCurvePoints) return Reject(bank, at, "too many curve points", "");
    for (size_t i = 4; i < t.size(); i++) {
        size_t colon = t[i].find(':');
        CurvePoint point;
        if (colon == std::string::npos || !ParseFloat(t[i].substr(0, colon), &point.x) ||
            !ParseFloat(t[i].substr(colon + 1), &point.y) || point.y < 0.0f)
            return Reject(bank, at, "bad curve point", t[i]);
        // Strictly growing x keeps EvaluateCurve from dividing by zero between two points.
        if (!curve.points.empty() && point.x <= curve.points.back().x)
            return Reject(bank, at, "curve points must grow in x:", t[i]);
        curve.points.push_back(point);
    }
    // The reference stays good because nothing is added to bank->cues while it is in use.
    CueDefinition& cue = bank->cues[cueIndex];
    for (const Curve& existing : cue.curves) {
        // A cue can have one volume curve and one pitch curve for the same variable, but not two
        // of either.
        if (existing.variable == curve.variable && existing.target == curve.target)
            return Reject(bank, at, "curve defined twice for", curve.variable);
    }
    cue.curves.push_back(curve);
}

}  // namespace

// Works on length rather than a terminator, so the text needs no closing zero or final newline.
// Blank lines are counted too, which keeps reported line numbers in step with the file.
void ParseBankText(const char* text, size_t length, const char* fileName, const char* baseDir, CueBank* bank) {
    LineContext at{fileName ? fileName : "(bank)", 0};
    size_t pos = 0;
    while (pos < length) {
        size_t end = pos;
        while (end < length && text[end] != '\n') end++;
        at.line++;
        std::string line(text + pos, end - pos);
        pos = end + 1;
        // A zero byte would cut a name or path short wherever it is passed on as a C string, so
        // the line is refused before it is split.
        if (line.find('\0') != std::string::npos) {
            Reject(bank, at, "line holds a zero byte", "");
            continue;
        }
        std::vector<std::string> tokens = SplitTokens(line);
        if (tokens.empty()) continue;
        const std::string& kind = tokens[0];
        if (kind == "category") {
            ParseCategory(tokens, at, bank);
        } else if (kind == "variable") {
            ParseVariable(tokens, at, bank);
        } else if (kind == "wave") {
            ParseWave(tokens, at, baseDir, bank);
        } else if (kind == "cue") {
            ParseCue(tokens, at, bank);
        } else if (kind == "curve") {
            ParseCurve(tokens, at, bank);
        } else {
            Reject(bank, at, "unknown record", kind);
        }
    }
}

// True means that the file was read, not that each line was accepted; rejectedLines tells how many
// were skipped.
bool LoadBankFile(const char* path, CueBank* bank) {
    std::vector<uint8_t> text;
    if (!ReadFileBytes(path, kMaxBankFileBytes, "bank file", &text)) return false;
    std::string dir(path);
    size_t slash = dir.find_last_of('/');
    // Wave paths are relative to the bank file's own folder: "sound/main.txt" gives "sound", and a
    // bare file name gives an empty folder.
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
    ParseBankText(reinterpret_cast<const char*>(text.data()), text.size(), path, dir.c_str(), bank);
    return true;
}

// Linear search with exact, case-sensitive comparison; -1 when no row matches. FindWave and
// FindCueDefinition do the same for their tables.
int FindCategory(const CueBank& bank, const char* name) {
    for (size_t i = 0; i < bank.categories.size(); i++) {
        if (bank.categories[i].name == name) return int(i);
    }
    return -1;
}

int FindWave(const CueBank& bank, const char* name) {
    for (size_t i = 0; i < bank.waves.size(); i++) {
        if (bank.waves[i].name == name) return int(i);
    }
    return -1;
}

int FindCueDefinition(const CueBank& bank, const char* name) {
    for (size_t i = 0; i < bank.cues.size(); i++) {
        if (bank.cues[i].name == name) return int(i);
    }
    return -1;
}

// Expects points sorted by growing x, as ParseCurve ensures. With points 0:0 and 10:1, x = 5 gives
// t = 0.5 and a factor of 0.5, while x = 20 gives 1.
float EvaluateCurve(const Curve& curve, float x) {
    const std::vector<CurvePoint>& p = curve.points;
    // No points means a factor of 1, which leaves the volume or pitch unchanged.
    if (p.empty()) return 1.0f;
    if (!(x > p.front().x)) return p.front().y;  // NaN falls here too
    if (x >= p.back().x) return p.back().y;
    for (size_t i = 1; i < p.size(); i++) {
        if (x <= p[i].x) {
            float t = (x - p[i - 1].x) / (p[i].x - p[i - 1].x);
            return p[i - 1].y + (p[i].y - p[i - 1].y) * t;
        }
    }
    // With sorted points the loop has already returned, since x is below the last point's x by the
    // time it starts.
    return p.back().y;
}

}  // namespace audio
