/*
 * Draws the pictures from one seeded generator, so equal arguments give equal frames. Later layers
 * paint over earlier ones, and their index ranges are kept apart: gradient 0..119, corner
 * 120..127, noise 128..255.
 */
#include "PaletteFrames.h"

#include <algorithm>
#include <random>

std::vector<TPaletteFrame> PaletteTestFrames(int width, int height, int frames, uint32_t seed)
{
    std::mt19937 random(seed);
    std::array<uint8_t, 768> palette;
    for (uint8_t& c : palette) c = (uint8_t)(random() % 64);
    const int side = std::max(1, std::min(width, height) / 3);
    std::vector<uint8_t> noise((size_t)side * side);
    for (uint8_t& c : noise) c = (uint8_t)(128 + random() % 128);
    std::vector<TPaletteFrame> result;
    for (int f = 0; f < frames; ++f) {
        // Redraws 24 single channels, not whole colours, and may pick one twice. The changes carry
        // over to later frames.
        if (f % 2 == 1)
            for (int i = 0; i < 24; ++i) palette[random() % palette.size()] = (uint8_t)(random() % 64);
        TPaletteFrame frame;
        frame.Palette = palette;
        frame.Indices.resize((size_t)width * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) frame.Indices[(size_t)y * width + x] = (uint8_t)((x + y + f) % 120);
        // Wraps so that the square stays inside the picture: at 64×48 the side is 16, and frame 17
        // gives 51 % 49 = 2.
        const int left = (3 * f) % std::max(1, width - side + 1);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                frame.Indices[(size_t)(height - side + y) * width + left + x] = noise[(size_t)y * side + x];
        for (int y = 0; y < std::min(4, height); ++y)
            for (int x = 0; x < std::min(4, width); ++x) frame.Indices[(size_t)y * width + x] = (uint8_t)(120 + f % 8);
        result.push_back(std::move(frame));
    }
    return result;
}
