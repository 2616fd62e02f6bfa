// Texts on the wire: a Huffman code with a fixed table of character weights,
// the same on every peer, so common letters take fewer bits than raw bytes.
// A text is its character count (compressed uint16) followed by the codes.
#pragma once

#include <cstddef>

#include "platform/netlib/bit_stream.h"

namespace netlib {

// Writes at most maxChars - 1 characters of `text` (the rest is cut), so that
// the receiver's buffer of maxChars bytes holds them with the terminating zero.
void EncodeString(const char* text, size_t maxChars, BitStream* out);

// Reads one text into `out` (maxChars bytes, always zero-terminated). A text
// longer than the buffer is read whole and cut to maxChars - 1 characters.
// Returns false, with `out` empty, when the stream ends inside the text.
bool DecodeString(char* out, size_t maxChars, BitStream* in);

}  // namespace netlib
