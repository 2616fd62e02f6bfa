// Unpacking archive entries into a folder.
#pragma once

#include <string>

class CPackage;

// The file an entry unpacks to under `folder`, its backslashes turned into
// slashes; empty when the name could leave the folder (an absolute name, a
// ".." component) or names no file.
std::string ExtractPathFor(const std::string& folder, const char* entryName);

// Unpacks one entry (by slot) to its path under `folder`, making its folders;
// the file appears only once complete. False with a message on stderr.
bool ExtractEntry(const CPackage& package, int slot, const std::string& folder);
