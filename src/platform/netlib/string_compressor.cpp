/*
 * Turns text into Huffman bits and back. One tree is built on first use and then shared: the
 * encoder looks up a code and its length per byte, while the decoder follows the child links one
 * bit at a time. The tree itself is not sent, so both ends must derive the same one from the
 * weights and the tie rule.
 */
#include "platform/netlib/string_compressor.h"

#include <cstdint>
#include <cstring>

namespace netlib {

namespace {

// Relative weights of the characters in the texts the game sends (names,
// rule keys, chat, addresses). Every other byte has weight 1.
struct Weight {
    char ch;
    uint32_t weight;
};
// Changing a weight can change many codes, and peers with different tables would misread each
// other's texts. The order of the entries does not matter.
constexpr Weight kWeights[] = {
    {' ', 1800}, {'e', 1100}, {'t', 800}, {'a', 780}, {'o', 720}, {'i', 660}, {'n', 650}, {'s', 600}, {'r', 580},
    {'h', 500},  {'l', 400},  {'d', 380}, {'c', 300}, {'u', 270}, {'m', 250}, {'p', 200}, {'g', 190}, {'f', 190},
    {'y', 180},  {'w', 170},  {'b', 140}, {'v', 100}, {'k', 80},  {'x', 20},  {'j', 15},  {'q', 10},  {'z', 10},
    {'.', 300},  {'0', 200},  {'1', 200}, {'2', 150}, {'3', 130}, {'4', 120}, {'5', 120}, {'6', 110}, {'7', 110},
    {'8', 110},  {'9', 110},  {':', 60},  {',', 60},  {'!', 40},  {'?', 40},  {'\'', 40}, {'-', 40},  {'_', 40},
    {'/', 30},   {'(', 20},   {')', 20},  {'S', 80},  {'T', 70},  {'A', 70},  {'M', 60},  {'C', 60},  {'B', 50},
    {'P', 50},   {'G', 60},   {'I', 50},  {'R', 50},  {'D', 40},  {'N', 40},  {'L', 40},  {'H', 40},  {'E', 40},
    {'W', 40},   {'F', 30},   {'O', 30},  {'K', 25},  {'J', 20},  {'U', 20},  {'V', 20},  {'Y', 20},  {'X', 10},
    {'Q', 8},    {'Z', 8},
};

constexpr int kSymbols = 256;
// Joining 256 leaves takes 255 inner nodes, 511 in all: indices 0 to 255 are the byte values, 256
// to 510 the joins.
constexpr int kNodes = kSymbols * 2 - 1;

struct Tree {
    int child[kNodes][2];  // -1 for a leaf
    // Right-aligned, with the branch taken at the root in the highest used bit. The weights total
    // under 15000 and none is below 1, which keeps Huffman codes under 20 bits.
    uint32_t code[kSymbols];
    uint8_t codeLength[kSymbols];
    int root;
};

Tree BuildTree() {
    Tree tree{};
    uint64_t weight[kNodes];
    bool taken[kNodes] = {};
    for (int s = 0; s < kSymbols; ++s) weight[s] = 1;
    // The cast keeps a negative char from indexing before the array.
    for (const Weight& w : kWeights) weight[static_cast<uint8_t>(w.ch)] = w.weight;
    for (int n = 0; n < kNodes; ++n) tree.child[n][0] = tree.child[n][1] = -1;
    // Join the two lightest free nodes until one is left; ties go to the lower
    // index, so every peer builds the same tree.
    int count = kSymbols;
    while (count < kNodes) {
        int pick[2] = {-1, -1};
        for (int k = 0; k < 2; ++k) {
            for (int n = 0; n < count; ++n) {
                if (taken[n] || n == pick[0]) continue;
                if (pick[k] < 0 || weight[n] < weight[pick[k]]) pick[k] = n;
            }
            taken[pick[k]] = true;
        }
        // The lighter pick becomes branch 0. The first pass joins bytes 0 and 1, each of weight 1,
        // into node 256 with weight 2.
        tree.child[count][0] = pick[0];
        tree.child[count][1] = pick[1];
        weight[count] = weight[pick[0]] + weight[pick[1]];
        ++count;
    }
    tree.root = kNodes - 1;
    // Codes by walking down from the root: 0 to the first child, 1 to the second.
    struct Item {
        int node;
        uint32_t code;
        uint8_t length;
    };
    Item stack[kNodes];
    int top = 0;
    stack[top++] = {tree.root, 0, 0};
    while (top > 0) {
        Item item = stack[--top];
        if (item.node < kSymbols) {
            tree.code[item.node] = item.code;
            tree.codeLength[item.node] = item.length;
            continue;
        }
        stack[top++] = {tree.child[item.node][0], item.code << 1, static_cast<uint8_t>(item.length + 1)};
        stack[top++] = {tree.child[item.node][1], (item.code << 1) | 1u, static_cast<uint8_t>(item.length + 1)};
    }
    return tree;
}

const Tree& GetTree() {
    // Initialised once, even when several threads make the first call together.
    static const Tree tree = BuildTree();
    return tree;
}

}  // namespace

// A null text or a maxChars of 0 still writes a count of 0, so the reader finds a valid empty
// text.
void EncodeString(const char* text, size_t maxChars, BitStream* out) {
    size_t length = 0;
    if (text && maxChars > 0) {
        size_t limit = maxChars - 1;
        if (limit > 0xFFFF) limit = 0xFFFF;
        while (length < limit && text[length] != '\0') ++length;
    }
    out->WriteCompressed(static_cast<uint16_t>(length));
    const Tree& tree = GetTree();
    for (size_t i = 0; i < length; ++i) {
        uint8_t symbol = static_cast<uint8_t>(text[i]);
        // Highest bit first, because the decoder starts at the root.
        for (int bit = tree.codeLength[symbol] - 1; bit >= 0; --bit) out->WriteBit((tree.code[symbol] >> bit) & 1u);
    }
}

bool DecodeString(char* out, size_t maxChars, BitStream* in) {
    if (maxChars == 0) return false;
    out[0] = '\0';
    uint16_t length = 0;
    if (!in->ReadCompressed(&length)) return false;
    const Tree& tree = GetTree();
    size_t stored = 0;
    for (uint16_t i = 0; i < length; ++i) {
        int node = tree.root;
        while (node >= kSymbols) {
            bool bit = false;
            if (!in->ReadBit(&bit)) {
                out[0] = '\0';
                return false;
            }
            node = tree.child[node][bit ? 1 : 0];
        }
        // Characters that do not fit are still decoded, which leaves the stream just after the
        // text for the next read. With maxChars 4 and a count of 6, three are stored and three
        // dropped.
        if (stored + 1 < maxChars) out[stored++] = static_cast<char>(node);
    }
    out[stored] = '\0';
    return true;
}

}  // namespace netlib
