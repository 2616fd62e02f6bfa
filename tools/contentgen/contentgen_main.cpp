// contentgen DATA_DIR: writes the generated binary content into a game folder's data/ tree.
#include <cstdio>
#include <string>

#include "contentgen/game_content.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: contentgen DATA_DIR\n");
        return 2;
    }
    std::string error;
    int written = 0;
    bool ok = content::WriteGameContent(argv[1], &error, &written);
    std::printf("contentgen: %d files written to %s\n", written, argv[1]);
    if (!ok) {
        std::fprintf(stderr, "contentgen: some files could not be written:\n%s", error.c_str());
        return 1;
    }
    return 0;
}
