/*
 * Turns the text of an effect into an EffectDesc and answers lookups by name on the result.
 * ParseEffect resets its outputs and runs a line-based Parser, which records errors and carries
 * on, so one run can report several. Parameters are laid out one after another in a single range
 * counted in floats, and FindParamSlot turns a name into an offset and size in that range.
 * EffectGlslHeader writes the GLSL declarations for the same description. The remaining functions
 * translate render states and vertex inputs between names and numbers.
 */
#include "platform/gfx/effect_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace gfx {

namespace {

struct NamedValue {
    const char* name;
    uint32_t value;
};

// Indexed by the value of RenderState, so the order must follow the enum: RenderStateFromName
// casts the index straight to a state, and RenderStateName reads the table the other way.
const char* const kStateNames[] = {
    "ZEnable",
    "ZWriteEnable",
    "ZFunc",
    "AlphaTestEnable",
    "AlphaRef",
    "AlphaFunc",
    "AlphaBlendEnable",
    "SrcBlend",
    "DestBlend",
    "BlendOp",
    "CullMode",
    "FillMode",
    "ShadeMode",
    "DitherEnable",
    "Lighting",
    "Ambient",
    "SpecularEnable",
    "NormalizeNormals",
    "ColorVertex",
    "FogEnable",
    "FogColor",
    "FogVertexMode",
    "FogTableMode",
    "FogStart",
    "FogEnd",
    "FogDensity",
    "RangeFogEnable",
    "StencilEnable",
    "StencilFunc",
    "StencilRef",
    "StencilMask",
    "StencilWriteMask",
    "StencilFail",
    "StencilZFail",
    "StencilPass",
    "ColorWriteEnable",
    "ScissorTestEnable",
    "DepthBias",
    "SlopeScaleDepthBias",
    "PointSize",
    "PointSpriteEnable",
    "TextureFactor",
    "SrgbWriteEnable",
};
// Catches a missing or surplus name when the enum changes, but not two names in the wrong order.
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == size_t(RenderState::Count));

// ParseStateValue tries these words for any state that isn't a float, before the state's own
// table, so a word added here hides the same word in the tables below.
const NamedValue kBoolValues[] = {{"true", 1}, {"false", 0}, {"on", 1}, {"off", 0}};
const NamedValue kCullValues[] = {{"none", kCullNone}, {"cw", kCullCW}, {"ccw", kCullCCW}};
const NamedValue kCmpValues[] = {{"never", kCmpNever},
                                 {"less", kCmpLess},
                                 {"equal", kCmpEqual},
                                 {"lessequal", kCmpLessEqual},
                                 {"greater", kCmpGreater},
                                 {"notequal", kCmpNotEqual},
                                 {"greaterequal", kCmpGreaterEqual},
                                 {"always", kCmpAlways}};
const NamedValue kBlendValues[] = {{"zero", kBlendZero},
                                   {"one", kBlendOne},
                                   {"srccolor", kBlendSrcColor},
                                   {"invsrccolor", kBlendInvSrcColor},
                                   {"srcalpha", kBlendSrcAlpha},
                                   {"invsrcalpha", kBlendInvSrcAlpha},
                                   {"destalpha", kBlendDestAlpha},
                                   {"invdestalpha", kBlendInvDestAlpha},
                                   {"destcolor", kBlendDestColor},
                                   {"invdestcolor", kBlendInvDestColor},
                                   {"srcalphasat", kBlendSrcAlphaSat}};
const NamedValue kBlendOpValues[] = {{"add", kBlendOpAdd},
                                     {"subtract", kBlendOpSubtract},
                                     {"revsubtract", kBlendOpRevSubtract},
                                     {"min", kBlendOpMin},
                                     {"max", kBlendOpMax}};
const NamedValue kFillValues[] = {{"point", kFillPoint}, {"wireframe", kFillWireframe}, {"solid", kFillSolid}};
const NamedValue kShadeValues[] = {{"flat", kShadeFlat}, {"gouraud", kShadeGouraud}};
const NamedValue kFogValues[] = {{"none", kFogNone}, {"exp", kFogExp}, {"exp2", kFogExp2}, {"linear", kFogLinear}};
const NamedValue kStencilOpValues[] = {{"keep", kStencilKeep},       {"zero", kStencilZero},
                                       {"replace", kStencilReplace}, {"incrsat", kStencilIncrSat},
                                       {"decrsat", kStencilDecrSat}, {"invert", kStencilInvert},
                                       {"incr", kStencilIncr},       {"decr", kStencilDecr}};
const NamedValue kAddressValues[] = {
    {"wrap", kAddressWrap}, {"mirror", kAddressMirror}, {"clamp", kAddressClamp}, {"border", kAddressBorder}};
const NamedValue kFilterValues[] = {
    {"none", kFilterNone}, {"point", kFilterPoint}, {"linear", kFilterLinear}, {"anisotropic", kFilterAnisotropic}};

// Ignores case and writes *out only on a match, so a caller can try one table after another with
// the same output.
template <size_t N>
bool LookUp(const NamedValue (&table)[N], const std::string& word, uint32_t* out) {
    for (const NamedValue& v : table) {
        if (strcasecmp(v.name, word.c_str()) == 0) {
            *out = v.value;
            return true;
        }
    }
    return false;
}

// States whose 32-bit value carries a float. ParseStateValue reads their word as a float and
// nothing else, so "true" or "0x10u" is refused for them.
bool IsFloatState(RenderState s) {
    return s == RenderState::FogStart || s == RenderState::FogEnd || s == RenderState::FogDensity ||
           s == RenderState::DepthBias || s == RenderState::SlopeScaleDepthBias || s == RenderState::PointSize;
}

// The whole word must be a number that fits 32 bits. Base 0 lets the prefix choose the notation:
// "16" is 16, "0x10" is 16 and "010" is 8. *out is untouched on failure.
bool ParseNumber(const std::string& word, uint32_t* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtoull reports overflow through errno but doesn't clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    unsigned long long v = std::strtoull(word.c_str(), &end, 0);
    // A word such as "-1" is negated by strtoull into a huge unsigned value without an error, and
    // the 32-bit limit is what turns it away.
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// The word has to be consumed to its end, so "0.5" is accepted while "0.5f" fails. The empty check
// is needed because strtof would stop at the terminator and look successful.
bool ParseFloat(const std::string& word, float* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(word.c_str(), &end);
    if (*end != '\0') return false;
    *out = v;
    return true;
}

// Goes from the special to the general: float states first, then the boolean words, then the words
// of the state's own enum, and last a plain number. "CullMode ccw" is found in kCullValues, while
// "AlphaRef 128" matches no table and ends in ParseNumber.
bool ParseStateValue(RenderState s, const std::string& word, uint32_t* out) {
    if (IsFloatState(s)) {
        float f;
        if (!ParseFloat(word, &f)) return false;
        *out = FloatBits(f);
        return true;
    }
    if (LookUp(kBoolValues, word, out)) return true;
    switch (s) {
        case RenderState::CullMode:
            if (LookUp(kCullValues, word, out)) return true;
            break;
        case RenderState::ZFunc:
        case RenderState::AlphaFunc:
        case RenderState::StencilFunc:
            if (LookUp(kCmpValues, word, out)) return true;
            break;
        case RenderState::SrcBlend:
        case RenderState::DestBlend:
            if (LookUp(kBlendValues, word, out)) return true;
            break;
        case RenderState::BlendOp:
            if (LookUp(kBlendOpValues, word, out)) return true;
            break;
        case RenderState::FillMode:
            if (LookUp(kFillValues, word, out)) return true;
            break;
        case RenderState::ShadeMode:
            if (LookUp(kShadeValues, word, out)) return true;
            break;
        case RenderState::FogVertexMode:
        case RenderState::FogTableMode:
            if (LookUp(kFogValues, word, out)) return true;
            break;
        case RenderState::StencilFail:
        case RenderState::StencilZFail:
        case RenderState::StencilPass:
            if (LookUp(kStencilOpValues, word, out)) return true;
            break;
        default:
            break;
    }
    // Also the end for a misspelt word: it matched no table, isn't a number either, and so the
    // function returns false.
    return ParseNumber(word, out);
}

// Built-in types are tried first and give a structIndex of -1; otherwise the index points into
// structs. Names are case-sensitive. The parser also calls this to find out whether a new struct's
// name is already taken.
bool ParseType(const std::string& word, const std::vector<EffectStruct>& structs, ParamType* type, int* structIndex) {
    static const struct {
        const char* name;
        ParamType type;
    } kTypes[] = {{"float", ParamType::Float},   {"float2", ParamType::Float2},     {"float3", ParamType::Float3},
                  {"float4", ParamType::Float4}, {"float3x3", ParamType::Float3x3}, {"float4x4", ParamType::Float4x4},
                  {"int", ParamType::Int},       {"bool", ParamType::Bool}};
    for (const auto& t : kTypes) {
        if (word == t.name) {
            *type = t.type;
            *structIndex = -1;
            return true;
        }
    }
    for (size_t i = 0; i < structs.size(); ++i) {
        if (structs[i].name == word) {
            *type = ParamType::Struct;
            *structIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// Struct, parameter and sampler names are copied into GLSL declarations, so they are held to
// letters, digits and underscores with no leading digit. The casts matter because isalpha and
// isalnum are undefined for negative char values.
bool IsIdentifier(const std::string& s) {
    if (s.empty() || !(isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// "name" or "name[N]" with 1 <= N <= 4096.
bool SplitArrayName(const std::string& word, std::string* name, int* size) {
    // A size of 0 marks a parameter that isn't an array, which keeps "x" distinct from "x[1]".
    size_t open = word.find('[');
    if (open == std::string::npos) {
        *name = word;
        *size = 0;
        return IsIdentifier(word);
    }
    if (word.back() != ']') return false;
    *name = word.substr(0, open);
    // For "lights[4]" the bracket is at 6 and the length is 9, so this takes one character from
    // position 7. "lights[]" gives an empty string, which ParseNumber refuses.
    std::string digits = word.substr(open + 1, word.size() - open - 2);
    uint32_t n;
    if (!IsIdentifier(*name) || !ParseNumber(digits, &n) || n < 1 || n > 4096) return false;
    *size = static_cast<int>(n);
    return true;
}

// Reads the text line by line, with words_ holding the words of the current line. out and errors
// are written through plain pointers and must outlive the parser. Run is meant for one call, since
// line_ isn't rewound.
class Parser {
public:
    // The text is split up front so that PeekBlock can look ahead and ReadBlock can take raw
    // lines. Dropping a trailing '\r' makes text with Windows line ends parse the same way.
    Parser(const char* text, size_t length, const char* name, EffectDesc* out, std::string* errors)
        : name_(name ? name : "effect"), out_(out), errors_(errors) {
        std::string all(text, length);
        std::stringstream ss(all);
        std::string line;
        while (std::getline(ss, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines_.push_back(line);
        }
    }

    // The open block decides how a line is read. The innermost is tested first, because technique
    // stays set while one of its passes is open; a struct is never open together with either.
    // Returns true only if no error was recorded.
    bool Run() {
        struct Code {
            std::string name, text;
        };
        // Shared shader text by name. A pass can use only blocks that stand before it, as names
        // are resolved when the vertex or fragment line is read.
        std::vector<Code> codes;
        // These three point at the last element of a vector. They stay valid because nothing is
        // added to that vector until the block is closed and the pointer is null again.
        EffectTechnique* technique = nullptr;
        EffectPass* pass = nullptr;
        EffectStruct* structure = nullptr;
        while (Next()) {
            // Refers into words_, which Next refills. Reading a block moves only line_, so k can
            // still be used after ReadBlock.
            const std::string& k = words_[0];
            if (structure) {
                if (k == "end") {
                    if (structure->members.empty()) Error("struct '" + structure->name + "' has no members");
                    structure = nullptr;
                    continue;
                }
                ParamType type;
                int si;
                // A struct can't contain a struct, which keeps FindParamSlot to a single member
                // level and gives a member a size from ParamTypeFloats alone. The order of the
                // tests matters: type is set only once ParseType has succeeded.
                if (words_.size() != 2 || !ParseType(k, out_->structs, &type, &si) || type == ParamType::Struct ||
                    !IsIdentifier(words_[1])) {
                    Error("expected a member: <type> <name>");
                    continue;
                }
                // The size so far is the new member's offset, in floats and without padding.
                // "float3 color" followed by "float range" gives offsets 0 and 3 and a struct size
                // of 4.
                structure->members.push_back({words_[1], type, structure->size});
                structure->size += ParamTypeFloats(type);
            } else if (pass) {
                if (k == "end") {
                    if (pass->vertexSource.empty() || pass->fragmentSource.empty())
                        Error("pass '" + pass->name + "' needs a vertex and a fragment shader");
                    pass = nullptr;
                } else if (k == "vertex" || k == "fragment") {
                    // Named blocks are joined in the order listed, then an inline block follows if
                    // there is one. The result replaces the earlier source, so a second vertex
                    // line in a pass overrides the first.
                    std::string source;
                    for (size_t i = 1; i < words_.size(); ++i) {
                        bool found = false;
                        // The search doesn't stop at the first hit: code blocks that share a name
                        // are all added, in file order.
                        for (const Code& c : codes) {
                            if (c.name == words_[i]) {
                                source += c.text;
                                found = true;
                            }
                        }
                        if (!found) Error("unknown code block '" + words_[i] + "'");
                    }
                    if (PeekBlock()) source += ReadBlock();
                    (k == "vertex" ? pass->vertexSource : pass->fragmentSource) = source;
                } else if (k == "state") {
                    RenderState s;
                    uint32_t v;
                    if (words_.size() != 3 || !RenderStateFromName(words_[1].c_str(), &s)) {
                        Error("expected: state <render state> <value>");
                    } else if (!ParseStateValue(s, words_[2], &v)) {
                        Error("bad value '" + words_[2] + "' for " + words_[1]);
                    } else {
                        // States are kept in file order and repeats aren't merged.
                        pass->states.push_back({s, v});
                    }
                } else {
                    Error("unexpected '" + k + "' in a pass");
                }
            } else if (technique) {
                if (k == "end") {
                    if (technique->passes.empty()) Error("technique '" + technique->name + "' has no passes");
                    technique = nullptr;
                } else if (k == "pass" && words_.size() == 2) {
                    technique->passes.push_back({words_[1], {}, {}, {}});
                    pass = &technique->passes.back();
                } else {
                    Error("expected: pass <name> or end");
                }
            } else if (k == "struct" && words_.size() == 2 && IsIdentifier(words_[1])) {
                ParamType t;
                int si;
                // The struct is opened even when its name is taken, so that its members are still
                // read as members and don't each raise an error of their own. A repeated technique
                // is treated the same way below.
                if (ParseType(words_[1], out_->structs, &t, &si)) Error("type '" + words_[1] + "' already exists");
                out_->structs.push_back({words_[1], {}, 0});
                structure = &out_->structs.back();
            } else if (k == "param") {
                ParseParam();
            } else if (k == "texture" || k == "cubetexture") {
                // Stage -1 marks a sampler that carries its own address and filter settings, and
                // its options start at the third word.
                ParseSampler(k == "cubetexture", -1, 2);
            } else if (k == "stage") {
                uint32_t stage;
                if (words_.size() < 3 || !ParseNumber(words_[2], &stage) || stage >= kMaxTextureStages) {
                    Error("expected: stage <name> <0-7> [cube]");
                } else {
                    // With "cube" present the options start one word later. ParseSampler rejects
                    // any that follow, so extra words on a stage line are reported.
                    bool cube = words_.size() > 3 && words_[3] == "cube";
                    ParseSampler(cube, static_cast<int>(stage), cube ? 4 : 3);
                }
            } else if (k == "code" && words_.size() == 2) {
                if (!PeekBlock()) {
                    Error("code '" + words_[1] + "' needs a <<< block");
                } else {
                    codes.push_back({words_[1], ReadBlock()});
                }
            } else if (k == "technique" && words_.size() == 2) {
                if (FindTechnique(*out_, words_[1].c_str()) >= 0) Error("technique '" + words_[1] + "' defined twice");
                out_->techniques.push_back({words_[1], {}});
                technique = &out_->techniques.back();
            } else {
                Error("unexpected '" + k + "'");
            }
        }
        // A block still open at the end is reported once, on the last line, however many levels
        // are open.
        if (structure || technique || pass) {
            line_ = lines_.size();
            Error("unexpected end of file");
        }
        // Said only when nothing else went wrong, since an earlier error may be the reason why no
        // technique was found.
        if (out_->techniques.empty() && errors_->empty()) Error("no techniques");
        return errors_->empty();
    }

private:
    // Moves to the next line with words; false at the end.
    bool Next() {
        while (line_ < lines_.size()) {
            std::string text = lines_[line_++];
            // Comments are cut only from lines read here. ReadBlock takes its lines untouched, so
            // "#define" and the like survive in shader code.
            size_t hash = text.find('#');
            if (hash != std::string::npos) text.resize(hash);
            words_.clear();
            std::stringstream ws(text);
            std::string w;
            while (ws >> w) words_.push_back(w);
            if (!words_.empty()) return true;
        }
        return false;
    }

    // Skips blank lines without moving line_, so if no block follows, Next still reads that line
    // as a statement. A comment line isn't blank here and therefore separates a statement from its
    // block.
    bool PeekBlock() {
        size_t i = line_;
        while (i < lines_.size() && lines_[i].find_first_not_of(" \t") == std::string::npos) ++i;
        if (i >= lines_.size()) return false;
        size_t start = lines_[i].find_first_not_of(" \t");
        // Only the first three characters count; ReadBlock skips the opening line as a whole, with
        // anything after "<<<".
        return lines_[i].compare(start, 3, "<<<") == 0;
    }

    // Call only after PeekBlock has returned true: the loop that skips blank lines relies on a
    // block being there and has no end check.
    std::string ReadBlock() {
        while (lines_[line_].find_first_not_of(" \t") == std::string::npos) ++line_;
        // After the increment this is both the index of the block's first line and the opening
        // line's number counted from 1.
        size_t opened = ++line_;
        std::string text;
        while (line_ < lines_.size()) {
            const std::string& l = lines_[line_++];
            size_t start = l.find_first_not_of(" \t");
            if (start != std::string::npos && l.compare(start, 3, ">>>") == 0) return text;
            // getline removed the line ends, so they are put back to keep the shader's lines
            // apart.
            text += l;
            text += '\n';
        }
        // The error is reported at the opening line. Then line_ goes to the end, so shader text
        // isn't parsed as statements.
        line_ = opened;
        Error("block without closing >>>");
        line_ = lines_.size();
        return text;
    }

    // Each error returns before valueCount and params are touched, so a rejected parameter takes
    // up no room in the value range.
    void ParseParam() {
        if (words_.size() < 3) {
            Error("expected: param <type> <name> [= values]");
            return;
        }
        EffectParam p{};
        if (!ParseType(words_[1], out_->structs, &p.type, &p.structIndex)) {
            Error("unknown type '" + words_[1] + "'");
            return;
        }
        if (!SplitArrayName(words_[2], &p.name, &p.arraySize)) {
            Error("bad parameter name '" + words_[2] + "'");
            return;
        }
        // Parameters and samplers share one set of names, because both become uniforms in the same
        // GLSL header.
        if (FindParamSlot(*out_, p.name.c_str(), nullptr) || FindSampler(*out_, p.name.c_str()) >= 0) {
            Error("name '" + p.name + "' defined twice");
            return;
        }
        p.elementSize = p.type == ParamType::Struct ? out_->structs[p.structIndex].size : ParamTypeFloats(p.type);
        p.offset = out_->valueCount;
        // Counted in floats. An array of 4 structs of 4 floats has elementSize 4 and total 16; a
        // parameter that isn't an array counts as one element.
        int total = p.elementSize * (p.arraySize ? p.arraySize : 1);
        if (words_.size() > 3) {
            // "=" must be a word of its own with at least one value after it, so "x=1" without
            // spaces is already refused as a name.
            if (words_[3] != "=" || words_.size() == 4) {
                Error("expected '= values' after the name");
                return;
            }
            for (size_t i = 4; i < words_.size(); ++i) {
                float f;
                // Defaults are held as floats whatever the type, so a bool becomes 1 or 0 and an
                // int of 3 becomes 3.0.
                if (words_[i] == "true" || words_[i] == "false") {
                    f = words_[i] == "true" ? 1.0f : 0.0f;
                } else if (!ParseFloat(words_[i], &f)) {
                    Error("bad default value '" + words_[i] + "'");
                    return;
                }
                p.defaults.push_back(f);
            }
            // Fewer values than the parameter holds are accepted, and the list then stays shorter
            // than total.
            if (static_cast<int>(p.defaults.size()) > total) {
                Error("too many default values for '" + p.name + "'");
                return;
            }
        }
        // p.offset was taken before this step, so the next parameter starts right after this one.
        out_->valueCount += total;
        out_->params.push_back(p);
    }

    // firstOption is the index of the first option word, which depends on the statement. A stage
    // of 0 or more ties the sampler to a device texture stage, and it then accepts no options.
    void ParseSampler(bool cube, int stage, size_t firstOption) {
        if (words_.size() < 2 || !IsIdentifier(words_[1])) {
            Error("expected a sampler name");
            return;
        }
        if (FindParamSlot(*out_, words_[1].c_str(), nullptr) || FindSampler(*out_, words_[1].c_str()) >= 0) {
            Error("name '" + words_[1] + "' defined twice");
            return;
        }
        if (out_->samplers.size() >= kMaxEffectSamplers) {
            Error("more than " + std::to_string(kMaxEffectSamplers) + " samplers");
            return;
        }
        // Without options a sampler wraps in three directions and filters linearly, mip levels
        // included.
        EffectSampler s{words_[1],    cube,          stage,         kAddressWrap, kAddressWrap,
                        kAddressWrap, kFilterLinear, kFilterLinear, kFilterLinear};
        for (size_t i = firstOption; i < words_.size(); ++i) {
            // A word without '=' gets an empty key, matches neither group and ends up as a bad
            // option.
            size_t eq = words_[i].find('=');
            std::string key = words_[i].substr(0, eq == std::string::npos ? 0 : eq);
            std::string value = eq == std::string::npos ? "" : words_[i].substr(eq + 1);
            uint32_t v;
            if (stage >= 0) {
                // The stage's own sampler states apply, so settings written here would have no
                // effect; they are reported instead of dropped silently.
                Error("a stage sampler takes the device's sampler states");
            } else if ((key == "address" || key == "addressu" || key == "addressv" || key == "addressw") &&
                       LookUp(kAddressValues, value, &v)) {
                if (key == "address" || key == "addressu") s.addressU = v;
                if (key == "address" || key == "addressv") s.addressV = v;
                if (key == "address" || key == "addressw") s.addressW = v;
            } else if ((key == "filter" || key == "minfilter" || key == "magfilter" || key == "mip") &&
                       LookUp(kFilterValues, value, &v)) {
                if (key == "filter" || key == "minfilter") s.minFilter = v;
                if (key == "filter" || key == "magfilter") s.magFilter = v;
                if (key == "mip") s.mipFilter = v;
            } else {
                Error("bad sampler option '" + words_[i] + "'");
            }
        }
        out_->samplers.push_back(s);
    }

    // Produces lines like "effect(12): message". Recording one is also what makes the parse fail,
    // because Run tests whether the string is empty.
    void Error(const std::string& message) { *errors_ += name_ + "(" + std::to_string(line_) + "): " + message + "\n"; }

    std::string name_;
    EffectDesc* out_;
    std::string* errors_;
    std::vector<std::string> lines_;
    std::vector<std::string> words_;
    // Index of the next line to read, which is also the number, counted from 1, of the line read
    // last. Error depends on this.
    size_t line_ = 0;
};

}  // namespace

bool ParseEffect(const char* text, size_t length, const char* name, EffectDesc* out, std::string* errors) {
    *out = EffectDesc{};
    errors->clear();
    if (!text) {
        *errors = std::string(name ? name : "effect") + "(0): no text\n";
        return false;
    }
    Parser parser(text, length, name, out, errors);
    return parser.Run();
}

// Sizes are tightly packed, with int and bool taking one float each. A struct gives 0 because its
// size is in EffectStruct, so callers handle that case themselves.
int ParamTypeFloats(ParamType t) {
    switch (t) {
        case ParamType::Float:
        case ParamType::Int:
        case ParamType::Bool:
            return 1;
        case ParamType::Float2:
            return 2;
        case ParamType::Float3:
            return 3;
        case ParamType::Float4:
            return 4;
        case ParamType::Float3x3:
            return 9;
        case ParamType::Float4x4:
            return 16;
        case ParamType::Struct:
            return 0;
    }
    return 0;
}

// A struct has no fixed GLSL name; EffectGlslHeader uses the struct's own name instead.
const char* ParamTypeGlsl(ParamType t) {
    switch (t) {
        case ParamType::Float:
            return "float";
        case ParamType::Float2:
            return "vec2";
        case ParamType::Float3:
            return "vec3";
        case ParamType::Float4:
            return "vec4";
        case ParamType::Float3x3:
            return "mat3";
        case ParamType::Float4x4:
            return "mat4";
        case ParamType::Int:
            return "int";
        case ParamType::Bool:
            return "bool";
        case ParamType::Struct:
            return "";
    }
    return "";
}

// With a struct of float3 color and float range, and an array lights at offset 10,
// "lights[1].range" gives 10 + 1 * 4 + 3 = 17 and size 1. The slot covers the whole parameter
// unless an index or member narrows it. out may be null to test only whether the name exists, and
// it is written only on success.
bool FindParamSlot(const EffectDesc& desc, const char* fullName, ParamSlot* out) {
    if (!fullName) return false;
    std::string name = fullName, member;
    // The member is split off first, so that what remains of "lights[1].range" ends in ']' and can
    // be checked for an index.
    size_t dot = name.find('.');
    if (dot != std::string::npos) {
        member = name.substr(dot + 1);
        name.resize(dot);
    }
    int index = -1;
    size_t open = name.find('[');
    if (open != std::string::npos) {
        if (name.back() != ']') return false;
        uint32_t n;
        // The upper limit keeps the cast from going negative, as -1 stands for no index.
        if (!ParseNumber(name.substr(open + 1, name.size() - open - 2), &n) || n > 0x7FFFFFFF) return false;
        index = static_cast<int>(n);
        name.resize(open);
    }
    for (size_t i = 0; i < desc.params.size(); ++i) {
        const EffectParam& p = desc.params[i];
        if (p.name != name) continue;
        ParamSlot slot{static_cast<int>(i), p.offset, p.elementSize * (p.arraySize ? p.arraySize : 1), p.type, true};
        if (index >= 0) {
            // An index is valid only on an array, so "x[0]" fails for a plain "x".
            if (p.arraySize == 0 || index >= p.arraySize) return false;
            slot.offset += index * p.elementSize;
            slot.size = p.elementSize;
            slot.whole = false;
        } else if (!member.empty() && p.arraySize != 0) {
            return false;  // a member of an array needs an element index
        }
        if (!member.empty()) {
            if (p.type != ParamType::Struct) return false;
            bool found = false;
            for (const EffectStructMember& m : desc.structs[p.structIndex].members) {
                if (m.name == member) {
                    slot.offset += m.offset;
                    slot.size = ParamTypeFloats(m.type);
                    slot.type = m.type;
                    found = true;
                }
            }
            // The parser keeps parameter names unique, so a failed check can end the search here.
            if (!found) return false;
            slot.whole = false;
        }
        if (out) *out = slot;
        return true;
    }
    return false;
}

// Compares case-sensitively; a null name skips the loop and gives -1. FindTechnique works the same
// way.
int FindSampler(const EffectDesc& desc, const char* name) {
    for (size_t i = 0; name && i < desc.samplers.size(); ++i)
        if (desc.samplers[i].name == name) return static_cast<int>(i);
    return -1;
}

int FindTechnique(const EffectDesc& desc, const char* name) {
    for (size_t i = 0; name && i < desc.techniques.size(); ++i)
        if (desc.techniques[i].name == name) return static_cast<int>(i);
    return -1;
}

// GLSL wants #version ahead of other code, so this text belongs before a pass's source. Structs
// are written before the uniforms that use them, giving for example "uniform Light lights[4];".
std::string EffectGlslHeader(const EffectDesc& desc) {
    // Built by appending in place: no temporary strings per declaration.
    std::string h = "#version 330 core\n";
    for (const EffectStruct& s : desc.structs) {
        h.append("struct ").append(s.name).append(" {\n");
        for (const EffectStructMember& m : s.members)
            h.append("  ").append(ParamTypeGlsl(m.type)).append(" ").append(m.name).append(";\n");
        h += "};\n";
    }
    for (const EffectParam& p : desc.params) {
        h += "uniform ";
        h += p.type == ParamType::Struct ? desc.structs[p.structIndex].name : ParamTypeGlsl(p.type);
        h.append(" ").append(p.name);
        if (p.arraySize) h.append("[").append(std::to_string(p.arraySize)).append("]");
        h += ";\n";
    }
    for (const EffectSampler& s : desc.samplers)
        h.append("uniform ").append(s.cube ? "samplerCube " : "sampler2D ").append(s.name).append(";\n");
    return h;
}

// Ignores case, so "zenable" finds the first entry. A null or unknown name returns false and
// leaves *out alone.
bool RenderStateFromName(const char* name, RenderState* out) {
    for (size_t i = 0; name && i < size_t(RenderState::Count); ++i) {
        if (strcasecmp(kStateNames[i], name) == 0) {
            *out = static_cast<RenderState>(i);
            return true;
        }
    }
    return false;
}

// The bounds check covers Count itself and any value cast from outside the enum.
const char* RenderStateName(RenderState state) {
    size_t i = static_cast<size_t>(state);
    return i < size_t(RenderState::Count) ? kStateNames[i] : "?";
}

// The order must agree with the numbers in VertexInputLocation: position 0, normal 1, colours 2
// and 3, texture coordinates 4 to 11, then the last four.
const char* VertexInputName(int location) {
    static const char* const kNames[kVertexInputCount] = {
        "inPosition",    "inNormal",       "inColor0",    "inColor1",    "inTexCoord0", "inTexCoord1",
        "inTexCoord2",   "inTexCoord3",    "inTexCoord4", "inTexCoord5", "inTexCoord6", "inTexCoord7",
        "inBlendWeight", "inBlendIndices", "inTangent",   "inBinormal"};
    return location >= 0 && location < kVertexInputCount ? kNames[location] : "";
}

// Returns -1 for a usage or index that has no shader input. TexCoord with index 3 gives 4 + 3 = 7,
// which VertexInputName calls "inTexCoord3". Position and PositionT share location 0.
int VertexInputLocation(DeclUsage usage, int usageIndex) {
    switch (usage) {
        case DeclUsage::Position:
        case DeclUsage::PositionT:
            return usageIndex == 0 ? 0 : -1;
        case DeclUsage::Normal:
            return usageIndex == 0 ? 1 : -1;
        case DeclUsage::Color:
            return usageIndex < 2 ? 2 + usageIndex : -1;
        case DeclUsage::TexCoord:
            return usageIndex < 8 ? 4 + usageIndex : -1;
        case DeclUsage::BlendWeight:
            return usageIndex == 0 ? 12 : -1;
        case DeclUsage::BlendIndices:
            return usageIndex == 0 ? 13 : -1;
        case DeclUsage::Tangent:
            return usageIndex == 0 ? 14 : -1;
        case DeclUsage::Binormal:
            return usageIndex == 0 ? 15 : -1;
        default:
            return -1;
    }
}

}  // namespace gfx
