/*
 * Turns the text form of a .x model file into frames, meshes with materials and skin bones, and
 * animation sets. Reader splits the text into tokens and builds a tree of generic XNode objects
 * without knowing their templates. Builder then walks the tree, interprets the object types it
 * knows and takes their numbers in order through Values. The Reader also holds the failure state
 * for all of them: the first failure writes the reason, and ParseXFile returns -1 with an empty
 * result. Materials are gathered before meshes, and frames before bone names are checked, so
 * objects may refer to others that stand later in the file.
 */
#include "models/x_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/os/paths.h"

namespace {

// Used when the file has no AnimTicksPerSecond object with a positive value. At this rate a key at
// tick 2400 lies half a second into the animation.
constexpr double D3DX_DEFAULT_TICKS_PER_SECOND = 4800.0;
constexpr uint32_t X_MAX_BONES = 255;  // a bone index is one byte of the blended vertex

// One data object of the file: its template name, its own name, its values in
// order (separators carry no meaning once the counts are known), its strings,
// its nested objects and its references to other objects by name.
struct XNode {
    std::string type, name;
    // Counts and values sit together in this list: two vertices are held as 2, x, y, z, x, y, z.
    std::vector<double> numbers;
    std::vector<std::string> strings;
    std::vector<XNode> children;
    std::vector<std::string> refs;
};

// End and Bad are ordinary tokens and not failures in themselves. The caller decides: SkipTemplate
// passes over Bad, while ReadObject stops on it.
enum class TokenKind { End, Open, Close, Name, Number, String, Bad };

// The text is filled for names and strings, the number for numbers only.
struct Token {
    TokenKind kind;
    std::string text;
    double number = 0;
};

// A recursive reader that takes one token at a time and never steps back. It borrows the text and
// the reason buffer, so both must outlive it. The text needs no terminating zero, since each read
// is bounded by m_size.
class Reader {
public:
    Reader(const char* text, size_t size, char* reason, size_t reasonSize)
        : m_text(text), m_size(size), m_reason(reason), m_reasonSize(reasonSize) {}

    // Keeps only the first message, which is nearest to the cause; later calls change nothing. It
    // returns false in every case so that callers can write "return Fail(...)". The message is cut
    // to fit the buffer and may be left out by passing a null reason.
    bool Fail(const char* format, ...) {
        if (m_failed) return false;
        m_failed = true;
        if (m_reason && m_reasonSize) {
            va_list args;
            va_start(args, format);
            std::vsnprintf(m_reason, m_reasonSize, format, args);
            va_end(args);
        }
        return false;
    }
    bool Failed() const { return m_failed; }

    // Everything after the 16-byte header, as nodes.
    bool ReadAll(std::vector<XNode>* nodes) {
        // A header looks like "xof 0303txt 0032". The size is tested first so that the comparisons
        // stay inside the text. Bytes 0 to 3 and 8 to 11 are checked; the version and the float
        // size are not.
        if (m_size < 16 || std::strncmp(m_text, "xof ", 4) != 0) return Fail("not a .x file");
        if (std::strncmp(m_text + 8, "txt ", 4) != 0) return Fail("only the text form of .x files is read");
        m_pos = 16;
        for (;;) {
            Token t = Next();
            if (t.kind == TokenKind::End) return true;
            if (t.kind != TokenKind::Name) return Fail("a data object was expected at byte %zu", m_pos);
            // The word is special only at the top level. The template's name and body are consumed
            // by SkipTemplate, which would otherwise be read as a data object.
            if (t.text == "template") {
                if (!SkipTemplate()) return false;
                continue;
            }
            XNode node;
            if (!ReadObject(t.text, &node, 1)) return false;
            nodes->push_back(std::move(node));
        }
    }

private:
    // Called just after the word "template". The first opening brace raises the depth to 1 and its
    // partner brings it back to 0, which ends the skip. Brackets arrive as Bad tokens and are
    // passed over.
    bool SkipTemplate() {
        int depth = 0;
        for (;;) {
            Token t = Next();
            // A template's member lines ("array FLOAT weights[nWeights];", "[...]") carry
            // nothing the game reads: only the braces count.
            if (t.kind == TokenKind::End) return Fail("unfinished template");
            if (t.kind == TokenKind::Open) ++depth;
            if (t.kind == TokenKind::Close && --depth == 0) return true;
        }
    }

    // The type word is already consumed on entry, and the closing brace is consumed on success.
    // The depth starts at 1 for a top-level object. Its limit bounds this recursion and also the
    // one in AddFrame, which walks the same tree.
    bool ReadObject(const std::string& type, XNode* node, int depth) {
        if (depth > X_MAX_NESTING) return Fail("objects nested deeper than %d", X_MAX_NESTING);
        node->type = type;
        Token t = Next();
        // The name is optional: both "Frame Root {" and "Frame {" are accepted, and the second
        // leaves the name empty.
        if (t.kind == TokenKind::Name) {
            node->name = t.text;
            t = Next();
        }
        if (t.kind != TokenKind::Open) return Fail("'{' expected after %s", type.c_str());
        // Each kind of value goes to its own list, so order is kept within numbers or within
        // strings but not between the two.
        for (;;) {
            t = Next();
            switch (t.kind) {
                case TokenKind::End:
                case TokenKind::Bad:
                    return Fail("the file ends inside %s", type.c_str());
                case TokenKind::Close:
                    return true;
                case TokenKind::Number:
                    node->numbers.push_back(t.number);
                    break;
                case TokenKind::String:
                    node->strings.push_back(t.text);
                    break;
                // A brace with no type word before it is a reference such as "{ Skin }". Only the
                // name is stored here; Builder looks it up once the whole file is read.
                case TokenKind::Open: {
                    Token name = Next();
                    if (name.kind != TokenKind::Name) return Fail("a reference names no object");
                    Token close = Next();
                    if (close.kind == TokenKind::Name) close = Next();  // a reference may add a GUID-less id
                    if (close.kind != TokenKind::Close) return Fail("unfinished reference");
                    node->refs.push_back(name.text);
                    break;
                }
                // A word inside a body is the type of a nested object. The child is read
                // completely before it is moved into its parent.
                case TokenKind::Name: {
                    XNode child;
                    if (!ReadObject(t.text, &child, depth + 1)) return false;
                    node->children.push_back(std::move(child));
                    break;
                }
            }
        }
    }

    // Covers numbers as well as names, so "-1.5e+03" comes out as one word and Next decides
    // afterwards which of the two it is.
    static bool NameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '+';
    }

    // Loops until it has a token to return: comments and GUIDs only move m_pos forward and start
    // the loop again. Commas and semicolons are skipped like spaces, so ";;," has no effect.
    Token Next() {
        for (;;) {
            while (m_pos < m_size && (std::isspace(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == ',' ||
                                      m_text[m_pos] == ';'))
                ++m_pos;
            if (m_pos >= m_size) return {TokenKind::End, {}, 0};
            const char c = m_text[m_pos];
            // Stops at the line break itself, which the next turn skips as white space.
            if (c == '#' || (c == '/' && m_pos + 1 < m_size && m_text[m_pos + 1] == '/')) {
                while (m_pos < m_size && m_text[m_pos] != '\n') ++m_pos;
                continue;
            }
            if (c == '<') {  // a GUID: carries nothing the game reads
                while (m_pos < m_size && m_text[m_pos] != '>') ++m_pos;
                if (m_pos >= m_size) return {TokenKind::Bad, {}, 0};
                ++m_pos;
                continue;
            }
            if (c == '{') return ++m_pos, Token{TokenKind::Open, {}, 0};
            if (c == '}') return ++m_pos, Token{TokenKind::Close, {}, 0};
            if (c == '"') {
                size_t end = m_pos + 1;
                while (end < m_size && m_text[end] != '"') ++end;
                if (end >= m_size) {
                    // Unfinished: the rest of the file is used up, so a caller that skips bad
                    // tokens (a template) meets the end instead of this token again.
                    m_pos = m_size;
                    return {TokenKind::Bad, {}, 0};
                }
                Token t{TokenKind::String, std::string(m_text + m_pos + 1, end - m_pos - 1), 0};
                m_pos = end + 1;
                return t;
            }
            size_t end = m_pos;
            while (end < m_size && NameChar(m_text[end])) ++end;
            // No rule accepts this character. It must still be stepped over, or SkipTemplate would
            // receive the same token forever.
            if (end == m_pos) {
                ++m_pos;
                return {TokenKind::Bad, {}, 0};
            }
            // The copy gives strtod a terminated string, which the text itself does not promise.
            std::string word(m_text + m_pos, end - m_pos);
            m_pos = end;
            char* stop = nullptr;
            const double value = std::strtod(word.c_str(), &stop);
            // The whole word must be used up for it to count as a number, so "12abc" is a name.
            // Words such as "inf" or "nan", and values too large for a double, fail the finite
            // test and become names too.
            if (stop && *stop == '\0' && std::isfinite(value)) return {TokenKind::Number, {}, value};
            return {TokenKind::Name, word, 0};
        }
    }

    const char* m_text;
    size_t m_size;
    size_t m_pos = 0;
    char* m_reason;
    size_t m_reasonSize;
    bool m_failed = false;
};

// Reads values from a node's list, refusing counts larger than what is left.
class Values {
public:
    Values(const XNode& node, Reader* reader) : m_node(node), m_reader(reader) {}
    // perItem is the least number of values one item needs. With 3 per vertex, a count of 10 needs
    // 30 values left, and 29 fail. The comparison is made in double before the cast, so a damaged
    // count can neither overflow nor cause a huge allocation in the caller.
    bool Count(uint32_t* out, size_t perItem, const char* what) {
        double v = 0;
        if (!Number(&v, what)) return false;
        if (v < 0 || v != std::floor(v) || v * double(perItem) > double(Left()))
            return m_reader->Fail("%s: count %.0f is more than the values given", what, v);
        *out = static_cast<uint32_t>(v);
        return true;
    }
    // The single place where the position moves forward. A failed read leaves both the position
    // and *out unchanged.
    bool Number(double* out, const char* what) {
        if (m_next >= m_node.numbers.size()) return m_reader->Fail("%s: values missing", what);
        *out = m_node.numbers[m_next++];
        return true;
    }
    bool Float(float* out, const char* what) {
        double v = 0;
        if (!Number(&v, what)) return false;
        *out = static_cast<float>(v);
        return true;
    }
    // The limit is exclusive: with 8 vertices, 0 to 7 pass. A limit of 0 refuses every index, and
    // fractions are refused as well.
    bool Index(uint32_t* out, uint32_t limit, const char* what) {
        double v = 0;
        if (!Number(&v, what)) return false;
        if (v < 0 || v >= double(limit) || v != std::floor(v))
            return m_reader->Fail("%s: index %.0f is past the table of %u", what, v, limit);
        *out = static_cast<uint32_t>(v);
        return true;
    }
    bool Matrix(gfx::Matrix* out, const char* what) {
        // The values come row by row, so the sixth one (i = 5) lands in m[1][1].
        for (int i = 0; i < 16; ++i)
            if (!Float(&out->m[i / 4][i % 4], what)) return false;
        return true;
    }
    size_t Left() const { return m_node.numbers.size() - m_next; }

private:
    // Held by reference, so a Values object must not outlive its node.
    const XNode& m_node;
    Reader* m_reader;
    size_t m_next = 0;
};

// Faces of a mesh as corner lists, each checked against the vertex count.
bool ReadFaces(Values& v, uint32_t vertexCount, std::vector<std::vector<uint32_t>>* faces, const char* what) {
    uint32_t faceCount = 0;
    // One value per face is the least possible, since each face starts with its own corner count.
    // A quad is written as 4, 0, 1, 2, 3.
    if (!v.Count(&faceCount, 1, what)) return false;
    faces->resize(faceCount);
    for (auto& face : *faces) {
        uint32_t corners = 0;
        if (!v.Count(&corners, 1, what)) return false;
        face.resize(corners);
        for (uint32_t& index : face)
            if (!v.Index(&index, vertexCount, what)) return false;
        // The entry is emptied but not removed, so face numbers still match the material list and
        // the normal faces.
        if (corners < 3) face.clear();  // a point or a line draws nothing
    }
    return true;
}

// Takes eleven numbers in a fixed order: four for diffuse, one for power, three each for specular
// and emissive. The results of Float are not tested here: a missing value keeps its default and
// marks the Reader as failed, which Build checks at its end. If several texture names are given,
// the last one stays.
XMaterial ReadMaterial(const XNode& node, Reader* reader) {
    XMaterial m{{0.5f, 0.5f, 0.5f, 1.0f}, 0.0f, {0, 0, 0}, {0, 0, 0}, {}};
    Values v(node, reader);
    for (float& f : m.diffuse) v.Float(&f, "Material");
    v.Float(&m.power, "Material");
    for (float& f : m.specular) v.Float(&f, "Material");
    for (float& f : m.emissive) v.Float(&f, "Material");
    for (const XNode& child : node.children)
        if (child.type == "TextureFilename" && !child.strings.empty()) m.texture = child.strings[0];
    return m;
}

// Frames go into one flat list and are linked by index. The output and the Reader are borrowed,
// and the tick rate and named materials collected here serve the later passes of Build.
class Builder {
public:
    Builder(XFileData* out, Reader* reader) : m_out(out), m_reader(reader) {}

    bool Build(const std::vector<XNode>& nodes) {
        // Runs before any mesh is read so that a material list can name a material standing later
        // in the file. When a name occurs twice, the later material replaces the earlier.
        for (const XNode& node : nodes)
            if (node.type == "Material" && !node.name.empty())
                m_namedMaterials[node.name] = ReadMaterial(node, m_reader);
        // Chains the top-level frames as siblings. With roots at indices 0, 4 and 7, frame 0 gets
        // sibling 4 and frame 4 gets sibling 7.
        int32_t lastTop = -1;
        for (const XNode& node : nodes) {
            if (node.type == "Frame") {
                int32_t index = -1;
                if (!AddFrame(node, -1, &index)) return false;
                if (lastTop >= 0) m_out->frames[size_t(lastTop)].sibling = index;
                lastTop = index;
            } else if (node.type == "Mesh") {
                if (!AddMesh(node, -1)) return false;
            } else if (node.type == "AnimTicksPerSecond") {
                // Zero or negative rates are ignored and leave the earlier value in force.
                if (!node.numbers.empty() && node.numbers[0] > 0) m_ticksPerSecond = node.numbers[0];
            }
        }
        // A separate pass, because each set copies the tick rate and the object giving it may
        // follow the set in the file.
        for (const XNode& node : nodes)
            if (node.type == "AnimationSet" && !AddSet(node)) return false;
        // Checked last because a mesh may stand before the frames that its bones name.
        for (const XMesh& mesh : m_out->meshes)
            for (const XSkinBone& bone : mesh.bones)
                if (m_out->FindFrame(bone.name.c_str()) < 0)
                    return m_reader->Fail("the bone \"%s\" of mesh %s names no frame", bone.name.c_str(),
                                          mesh.name.c_str());
        // Picks up failures recorded by ReadMaterial, which does not report them itself.
        return !m_reader->Failed();
    }

private:
    // Adds the frame before its children, so a parent's index is lower than those of its
    // descendants. A parent of -1 marks a top-level frame.
    bool AddFrame(const XNode& node, int32_t parent, int32_t* indexOut) {
        if (m_out->frames.size() >= size_t(X_MAX_FRAMES)) return m_reader->Fail("more than %d frames", X_MAX_FRAMES);
        // The frame is reached through its index from here on. A reference would dangle, since the
        // nested calls add to the same vector and may move it.
        const int32_t index = static_cast<int32_t>(m_out->frames.size());
        *indexOut = index;
        m_out->frames.push_back(
            XFrame{node.name.empty() ? "<no_name>" : node.name, gfx::MatrixIdentity(), parent, -1, -1});
        int32_t lastChild = -1;
        for (const XNode& child : node.children) {
            if (child.type == "FrameTransformMatrix") {
                Values v(child, m_reader);
                gfx::Matrix m;
                if (!v.Matrix(&m, "FrameTransformMatrix")) return false;
                m_out->frames[size_t(index)].transform = m;
            } else if (child.type == "Frame") {
                int32_t childIndex = -1;
                if (!AddFrame(child, index, &childIndex)) return false;
                // The first child hangs on the parent and later ones on the child before them.
                // Children at 1 and 3 give firstChild 1, and frame 1 gets sibling 3.
                if (lastChild < 0)
                    m_out->frames[size_t(index)].firstChild = childIndex;
                else
                    m_out->frames[size_t(lastChild)].sibling = childIndex;
                lastChild = childIndex;
            } else if (child.type == "Mesh") {
                if (!AddMesh(child, index)) return false;
            }
        }
        return true;
    }

    // The vertices and faces come from the mesh's own numbers and must be read first, because the
    // nested objects are checked against them. Triangles are made only after the nested objects
    // have supplied the face materials. A frame of -1 means the mesh stands outside any frame.
    bool AddMesh(const XNode& node, int32_t frame) {
        XMesh mesh;
        mesh.name = node.name.empty() ? "<no_name>" : node.name;
        mesh.frame = frame;
        mesh.normalsRead = false;
        Values v(node, m_reader);
        uint32_t vertexCount = 0;
        if (!v.Count(&vertexCount, 3, "Mesh vertices")) return false;
        mesh.positions.resize(vertexCount);
        for (Vec3& p : mesh.positions)
            if (!v.Float(&p.x, "Mesh") || !v.Float(&p.y, "Mesh") || !v.Float(&p.z, "Mesh")) return false;
        std::vector<std::vector<uint32_t>> faces;
        if (!ReadFaces(v, vertexCount, &faces, "Mesh faces")) return false;
        // Sized before the nested objects are read, so a mesh without texture coordinates still
        // has one pair per vertex.
        mesh.uvs.assign(vertexCount, Vec2{0, 0});
        mesh.normals.assign(vertexCount, Vec3{0, 0, 0});
        std::vector<uint32_t> faceMaterial(faces.size(), 0);
        for (const XNode& child : node.children) {
            if (child.type == "MeshNormals") {
                if (!ReadNormals(child, faces, &mesh)) return false;
            } else if (child.type == "MeshTextureCoords") {
                Values t(child, m_reader);
                uint32_t count = 0;
                if (!t.Count(&count, 2, "MeshTextureCoords")) return false;
                // Texture coordinates are matched to vertices by position in the list, so the two
                // counts must be equal.
                if (count != vertexCount)
                    return m_reader->Fail("MeshTextureCoords: %u for %u vertices", count, vertexCount);
                for (Vec2& uv : mesh.uvs)
                    if (!t.Float(&uv.x, "MeshTextureCoords") || !t.Float(&uv.y, "MeshTextureCoords")) return false;
            } else if (child.type == "MeshMaterialList") {
                if (!ReadMaterials(child, &faceMaterial, &mesh)) return false;
            } else if (child.type == "SkinWeights") {
                if (!ReadSkinWeights(child, vertexCount, &mesh)) return false;
            }
        }
        if (mesh.bones.size() > X_MAX_BONES)
            return m_reader->Fail("mesh %s has more than %u bones", mesh.name.c_str(), X_MAX_BONES);
        // Faces without a material list carry index 0, and this default gives that index something
        // to point to.
        if (mesh.materials.empty())
            mesh.materials.push_back(XMaterial{{0.5f, 0.5f, 0.5f, 1.0f}, 0, {0, 0, 0}, {0, 0, 0}, {}});
        // Splits each face into a fan around its first corner: a quad 0, 1, 2, 3 becomes 0, 1, 2
        // and 0, 2, 3. The face's material is repeated per triangle, so faceMaterial has one entry
        // for every three indices. Emptied faces add nothing.
        for (size_t f = 0; f < faces.size(); ++f)
            for (size_t c = 2; c < faces[f].size(); ++c) {
                mesh.indices.insert(mesh.indices.end(), {faces[f][0], faces[f][c - 1], faces[f][c]});
                mesh.faceMaterial.push_back(faceMaterial[f]);
            }
        // Has to follow the fan above, since the normals are computed from its triangles.
        if (!mesh.normalsRead) ComputeNormals(&mesh);
        m_out->meshes.push_back(std::move(mesh));
        return true;
    }

    // The file gives normals per face corner through a face list of their own, while the mesh
    // holds one per vertex. They are copied across corner by corner, so a vertex shared by several
    // faces ends with the normal of the last one.
    bool ReadNormals(const XNode& node, const std::vector<std::vector<uint32_t>>& faces, XMesh* mesh) {
        Values v(node, m_reader);
        uint32_t count = 0;
        if (!v.Count(&count, 3, "MeshNormals")) return false;
        std::vector<Vec3> normals(count);
        for (Vec3& n : normals)
            if (!v.Float(&n.x, "MeshNormals") || !v.Float(&n.y, "MeshNormals") || !v.Float(&n.z, "MeshNormals"))
                return false;
        std::vector<std::vector<uint32_t>> normalFaces;
        if (!ReadFaces(v, count, &normalFaces, "MeshNormals faces")) return false;
        if (normalFaces.size() != faces.size())
            return m_reader->Fail("MeshNormals: face count differs from the mesh's");
        for (size_t f = 0; f < faces.size(); ++f) {
            // Equal corner counts keep the copy inside both lists. Faces with fewer than three
            // corners are empty on both sides and pass.
            if (normalFaces[f].size() != faces[f].size()) return m_reader->Fail("MeshNormals: face %zu differs", f);
            for (size_t c = 0; c < faces[f].size(); ++c) mesh->normals[faces[f][c]] = normals[normalFaces[f][c]];
        }
        mesh->normalsRead = true;
        return true;
    }

    bool ReadMaterials(const XNode& node, std::vector<uint32_t>* faceMaterial, XMesh* mesh) {
        Values v(node, m_reader);
        uint32_t materialCount = 0, indexCount = 0;
        if (!v.Number(&m_scratch, "MeshMaterialList")) return false;
        // Count() does not fit here: the materials are nested objects or references and take up no
        // numbers in this node. A fixed ceiling of 4096 is used instead.
        if (m_scratch < 0 || m_scratch > 4096 || m_scratch != std::floor(m_scratch))
            return m_reader->Fail("MeshMaterialList: bad material count");
        materialCount = static_cast<uint32_t>(m_scratch);
        if (!v.Count(&indexCount, 1, "MeshMaterialList")) return false;
        if (materialCount == 0 && indexCount > 0) return m_reader->Fail("MeshMaterialList: faces but no materials");
        // Indices beyond the mesh's faces are still read and range-checked, but not stored.
        for (uint32_t i = 0; i < indexCount; ++i) {
            uint32_t index = 0;
            if (!v.Index(&index, materialCount, "MeshMaterialList")) return false;
            if (i < faceMaterial->size()) (*faceMaterial)[i] = index;
        }
        // A shorter list gives its last material to the remaining faces.
        for (size_t i = indexCount; indexCount > 0 && i < faceMaterial->size(); ++i)
            (*faceMaterial)[i] = (*faceMaterial)[indexCount - 1];
        for (const XNode& child : node.children)
            if (child.type == "Material") mesh->materials.push_back(ReadMaterial(child, m_reader));
        for (const std::string& ref : node.refs) {
            auto found = m_namedMaterials.find(ref);
            if (found == m_namedMaterials.end())
                return m_reader->Fail("MeshMaterialList: no material \"%s\"", ref.c_str());
            mesh->materials.push_back(found->second);
        }
        // The face indices were checked against the announced count, so at least that many
        // materials must exist for them to stay in range.
        if (mesh->materials.size() < materialCount)
            return m_reader->Fail("MeshMaterialList: %u materials named, %zu given", materialCount,
                                  mesh->materials.size());
        return true;
    }

    // The numbers are a count, that many vertex indices, that many weights, then a 4x4 offset
    // matrix. Each influence takes one index and one weight, hence 2 per item. The two arrays run
    // in parallel, and the bone name is matched to a frame at the end of Build.
    bool ReadSkinWeights(const XNode& node, uint32_t vertexCount, XMesh* mesh) {
        XSkinBone bone;
        if (node.strings.empty()) return m_reader->Fail("SkinWeights without a bone name");
        bone.name = node.strings[0];
        Values v(node, m_reader);
        uint32_t count = 0;
        if (!v.Count(&count, 2, "SkinWeights")) return false;
        bone.vertices.resize(count);
        bone.weights.resize(count);
        for (uint32_t& index : bone.vertices)
            if (!v.Index(&index, vertexCount, "SkinWeights")) return false;
        for (float& w : bone.weights)
            if (!v.Float(&w, "SkinWeights")) return false;
        if (!v.Matrix(&bone.offset, "SkinWeights")) return false;
        mesh->bones.push_back(std::move(bone));
        return true;
    }

    static void ComputeNormals(XMesh* mesh) {
        for (Vec3& n : mesh->normals) n = Vec3{0, 0, 0};
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const Vec3& a = mesh->positions[mesh->indices[i]];
            const Vec3& b = mesh->positions[mesh->indices[i + 1]];
            const Vec3& c = mesh->positions[mesh->indices[i + 2]];
            // The cross product is left at its full length, which is twice the triangle's area, so
            // larger triangles weigh more in the sum at a shared vertex.
            const Vec3 n = gfx::Vec3Cross(b - a, c - a);
            for (int k = 0; k < 3; ++k)
                mesh->normals[mesh->indices[i + size_t(k)]] = mesh->normals[mesh->indices[i + size_t(k)]] + n;
        }
        // A vertex used by no triangle, or only by flat ones, keeps a zero normal instead of being
        // divided by a zero length.
        for (Vec3& n : mesh->normals)
            if (gfx::Vec3Length(n) > 0.0f) n = gfx::Vec3Normalize(n);
    }

    // The period starts at 0 and ReadKeys raises it to the latest key time found in the set's
    // animations.
    bool AddSet(const XNode& node) {
        XAnimationSet set;
        set.name = node.name;
        set.ticksPerSecond = m_ticksPerSecond;
        set.periodTicks = 0.0;
        for (const XNode& animation : node.children) {
            if (animation.type != "Animation") continue;
            XAnimationTrack track;
            // The target frame is normally a reference. Failing that, the name of a Frame nested
            // in the animation is used; that nested frame is not added to the frame list.
            if (!animation.refs.empty()) track.frameName = animation.refs[0];
            for (const XNode& key : animation.children) {
                if (key.type == "Frame" && track.frameName.empty()) track.frameName = key.name;
                if (key.type == "AnimationKey" && !ReadKeys(key, &track, &set.periodTicks)) return false;
            }
            // A track without a frame name has nothing to move and is dropped, though its key
            // times have already counted towards the period.
            if (!track.frameName.empty()) set.tracks.push_back(std::move(track));
        }
        m_out->sets.push_back(std::move(set));
        return true;
    }

    bool ReadKeys(const XNode& node, XAnimationTrack* track, double* period) {
        Values v(node, m_reader);
        double type = 0;
        uint32_t count = 0;
        if (!v.Number(&type, "AnimationKey")) return false;
        // The key type sets the number of values: 0 is a rotation with 4, 1 a scale and 2 a
        // position with 3 each, and 4 a matrix with 16. Any other type gives 0 and is refused.
        const uint32_t width = type == 0 ? 4 : type == 1 || type == 2 ? 3 : type == 4 ? 16 : 0;
        if (width == 0) return m_reader->Fail("AnimationKey: unknown key type %.0f", type);
        // Each key also carries its time and its own value count, so a rotation key takes 6
        // numbers in all.
        if (!v.Count(&count, 2 + width, "AnimationKey")) return false;
        double lastTime = 0.0;
        for (uint32_t k = 0; k < count; ++k) {
            double time = 0, values = 0;
            if (!v.Number(&time, "AnimationKey") || !v.Number(&values, "AnimationKey")) return false;
            if (values != double(width))
                return m_reader->Fail("AnimationKey: %.0f values in a key of %u", values, width);
            if (time < 0) return m_reader->Fail("AnimationKey: negative time");
            // Equal times are accepted; only a step backwards is refused. The comparison uses the
            // double values, before they are narrowed to float.
            if (time < lastTime) return m_reader->Fail("AnimationKey: key times out of order");
            lastTime = time;
            float f[16];
            for (uint32_t i = 0; i < width; ++i)
                if (!v.Float(&f[i], "AnimationKey")) return false;
            *period = std::max(*period, time);
            const float t = static_cast<float>(time);
            if (type == 0) {
                track->rotationTimes.push_back(t);
                // The file writes w first, while Quat takes it last: 1, 0, 0, 0 in the file
                // becomes 0, 0, 0, 1, the identity.
                track->rotations.push_back(gfx::QuatNormalize(gfx::Quat{f[1], f[2], f[3], f[0]}));
            } else if (type == 1) {
                track->scaleTimes.push_back(t);
                track->scales.push_back(Vec3{f[0], f[1], f[2]});
            } else if (type == 2) {
                track->positionTimes.push_back(t);
                track->positions.push_back(Vec3{f[0], f[1], f[2]});
            } else {
                // A matrix key as its scale, rotation and translation.
                gfx::Matrix m;
                std::memcpy(m.m, f, sizeof m.m);
                Vec3 scale{0, 0, 0};
                // The length of each of the first three rows is the scale on that axis, and
                // dividing by it leaves the rotation. A row 0, 2, 0 gives scale 2 and becomes 0,
                // 1, 0. A row of zero length stays zero to avoid the division.
                for (int r = 0; r < 3; ++r) {
                    const float len = gfx::Vec3Length(Vec3{m.m[r][0], m.m[r][1], m.m[r][2]});
                    (&scale.x)[r] = len;
                    for (int c = 0; c < 3; ++c) m.m[r][c] = len > 0 ? m.m[r][c] / len : 0.0f;
                }
                // One matrix key adds an entry to all three lists at the same time, which keeps
                // each time list as long as its value list.
                track->scaleTimes.push_back(t);
                track->scales.push_back(scale);
                track->rotationTimes.push_back(t);
                track->rotations.push_back(gfx::QuatNormalize(gfx::QuatRotationMatrix(m)));
                track->positionTimes.push_back(t);
                track->positions.push_back(Vec3{m.m[3][0], m.m[3][1], m.m[3][2]});
            }
        }
        return true;
    }

    XFileData* m_out;
    Reader* m_reader;
    double m_ticksPerSecond = D3DX_DEFAULT_TICKS_PER_SECOND;
    double m_scratch = 0;
    std::map<std::string, XMaterial> m_namedMaterials;
};

}  // namespace

// Exact, case-sensitive search from the front: the first of several equal names is returned, and
// -1 if there is none. Unnamed frames are all stored as "<no_name>".
int32_t XFileData::FindFrame(const char* name) const {
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// Returns 0 on success and -1 on failure. Whatever *out held before is lost in both cases.
int32_t ParseXFile(const char* text, size_t size, XFileData* out, char* reason, size_t reasonSize) {
    *out = XFileData{};
    if (reason && reasonSize) reason[0] = '\0';
    Reader reader(text, size, reason, reasonSize);
    // Tested before any token is read, so an oversized text costs no parsing time or memory.
    if (size > X_MAX_FILE_BYTES) {
        reader.Fail("file of %zu bytes is larger than %zu", size, X_MAX_FILE_BYTES);
        return -1;
    }
    std::vector<XNode> nodes;
    if (!text || !reader.ReadAll(&nodes)) return -1;
    Builder builder(out, &reader);
    // Build may have added frames or meshes before it failed, so the output is emptied again and
    // the caller never sees half a model.
    if (!builder.Build(nodes)) {
        *out = XFileData{};
        return -1;
    }
    return 0;
}

// Loads the whole file into memory and hands it to ParseXFile, whose result and reason it passes
// on. A file that cannot be opened gives -1 with its path in the reason.
int32_t ReadXFile(const char* path, XFileData* out, char* reason, size_t reasonSize) {
    *out = XFileData{};
    FILE* file = os::OpenFile(path, "rb");
    if (!file) {
        if (reason && reasonSize) std::snprintf(reason, reasonSize, "cannot open %s", path);
        return -1;
    }
    std::vector<char> bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
        // Stops at the first block past the limit, so no more than one block too many is held.
        // ParseXFile then refuses the size and writes the message.
        if (bytes.size() > X_MAX_FILE_BYTES) break;
    }
    std::fclose(file);
    return ParseXFile(bytes.data(), bytes.size(), out, reason, reasonSize);
}
