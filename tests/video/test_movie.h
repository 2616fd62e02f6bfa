// Short movies made by the tests: MPEG-1 video in an MPEG program stream, the
// kind of file the game plays.
#pragma once

#include <string>

// Writes `frames` pictures of `width` × `height`: the upper half red and the
// lower half blue. False when the movie could not be written.
bool WriteRedOverBlueMovie(const std::string& path, int width, int height, int frames);
