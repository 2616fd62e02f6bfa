// Image files for the DevIL tests: written and measured with DevIL itself.
#pragma once

#include <IL/il.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Writes a width × height RGB image in the format its extension names.
inline void WriteTestImage(const std::string& path, int width, int height) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (unsigned char)(i * 37);
    ASSERT_TRUE(ilTexImage(width, height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, pixels.data()));
    ilEnable(IL_FILE_OVERWRITE);
    ASSERT_TRUE(ilSaveImage(path.c_str())) << path;
    ilDeleteImages(1, &image);
}

// The size of an image file, or (-1, -1) when it can't be read.
inline std::pair<int, int> TestImageSize(const std::string& path) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    std::pair<int, int> size{-1, -1};
    if (ilLoadImage(path.c_str())) size = {ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT)};
    ilDeleteImages(1, &image);
    return size;
}
