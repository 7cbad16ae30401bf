// Makes the house's surface textures: each a tiling colour picture and a normal map worked out from
// a height field of the same pattern, plus the flashlight's beam picture. Deterministic: the same
// program writes the same files, so the committed PNGs can be made again and compared.
//
//   nighthouse-textures DIR    writes DIR/<name>.png and DIR/<name>_normal.png

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace {

// Patterns below divide this by 4 and repeat every 8, 32, 64 or 128 pixels, so another size should
// stay a multiple of those for the pattern to meet itself at the edge.
constexpr int Size = 256;
constexpr float Pi = 3.14159265f;

// Channels are nominally 0..1 but may run over while a pattern is scaled; Byte clamps them at the
// end.
struct Rgb {
    float r, g, b;
};

// Linear blend, a at t = 0 and b at t = 1; t is not clamped, so callers keep it in range.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }

// Unsigned arithmetic wraps on overflow by definition, which makes the result the same on every
// run. The shifts fold high bits into the low ones, and Random takes the low ones.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps 24 bits, which a float holds exactly, and divides by their largest value, so both 0 and 1
// can occur.
float Random(int x, int y, uint32_t seed) { return static_cast<float>(Hash(x, y, seed) & 0xFFFFFF) / 16777215.0f; }

// Eases 0..1 with a flat slope at both ends (0.25 becomes about 0.16, 0.5 stays), so neighbouring
// noise cells join without a visible crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise that repeats every `period` lattice cells, so a picture made of it tiles.
float Noise(float x, float y, int period, uint32_t seed) {
    // floor rather than a plain cast, so that a negative coordinate would still fall in the cell
    // to its left.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
    auto at = [&](int cx, int cy) {
        // The second remainder handles negatives, for which % gives a negative result: with period
        // 4, cell -1 becomes 3 and cell 4 becomes 0. The lattice points on opposite edges are thus
        // the same.
        return Random(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
    };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    // Bilinear blend of the four corners, multiplied out: with fx = fy = 1 the terms cancel down
    // to d.
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Several octaves over a picture of Size pixels; u and v in 0..1.
float Fbm(float u, float v, int cells, int octaves, uint32_t seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling the cell count per octave (4, 8, 16) keeps it a whole number, so the octaves
        // all repeat over the same 0..1 span.
        const int period = cells << o;
        // The seed moves on with the octave; otherwise the finer layers would reuse the coarse
        // one's lattice values.
        sum += amplitude * Noise(u * static_cast<float>(period), v * static_cast<float>(period), period, seed + o);
        total += amplitude;
        amplitude *= 0.5f;
    }
    // The amplitudes add up to less than 1, for three octaves 0.875, so dividing brings the sum
    // back to 0..1. At least one octave is required, or this divides zero by zero.
    return sum / total;
}

// One surface: its colour and its height (0..1) at a pixel.
struct Surface {
    // Becomes the stem of both file names.
    std::string name;
    // Multiplies the slopes before the normal is normalised: larger values tilt it further, and 0
    // would make the surface flat.
    float bumpiness;
    // Called once per pixel and answers through the two references. It should depend on x and y
    // alone, so that the files come out the same each time.
    std::function<void(int x, int y, Rgb& colour, float& height)> pixel;
};

// Expects four bytes per pixel, size x size of them. A failure is printed here and handed back as
// false, which ends the program with an error.
bool Write(const std::string& path, const std::vector<uint8_t>& rgba, int size) {
    std::string error;
    if (!nh::Texture2D::WritePng(path, size, size, rgba, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// Rounds to the nearest step after clamping: 0.5 gives 128, and anything from 1 up gives 255.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Needs two passes: the slope at a pixel looks at its eight neighbours, so the whole height field
// has to be filled before the first normal is worked out.
bool Make(const Surface& surface, const std::string& folder) {
    std::vector<uint8_t> colour(Size * Size * 4), normal(Size * Size * 4);
    std::vector<float> height(Size * Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            Rgb c{};
            float h = 0;
            surface.pixel(x, y, c, h);
            const size_t i = static_cast<size_t>(y * Size + x);
            height[i] = h;
            colour[i * 4] = Byte(c.r), colour[i * 4 + 1] = Byte(c.g), colour[i * 4 + 2] = Byte(c.b);
            colour[i * 4 + 3] = 255;
        }
    // Wraps the coordinates, so h(-1, 0) reads column 255. Adding Size once is enough, because the
    // slopes reach just one pixel beyond the edge.
    auto h = [&](int x, int y) { return height[static_cast<size_t>(((y + Size) % Size) * Size + (x + Size) % Size)]; };
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            // Sobel slopes, wrapping at the edges like the picture does.
            const float dx = (h(x + 1, y - 1) + 2 * h(x + 1, y) + h(x + 1, y + 1)) -
                             (h(x - 1, y - 1) + 2 * h(x - 1, y) + h(x - 1, y + 1));
            const float dy = (h(x - 1, y + 1) + 2 * h(x, y + 1) + h(x + 1, y + 1)) -
                             (h(x - 1, y - 1) + 2 * h(x, y - 1) + h(x + 1, y - 1));
            // The normal leans away from rising ground, hence the minus signs. With nz at 1 the
            // length is at least 1, so the division is sound, and flat ground is stored as 128,
            // 128, 255.
            float nx = -dx * surface.bumpiness, ny = -dy * surface.bumpiness, nz = 1.0f;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= length, ny /= length, nz /= length;
            const size_t i = static_cast<size_t>(y * Size + x) * 4;
            normal[i] = Byte(nx * 0.5f + 0.5f), normal[i + 1] = Byte(ny * 0.5f + 0.5f);
            normal[i + 2] = Byte(nz * 0.5f + 0.5f), normal[i + 3] = 255;
        }
    // If the colour picture fails, the normal map is not attempted.
    return Write(folder + "/" + surface.name + ".png", colour, Size) &&
           Write(folder + "/" + surface.name + "_normal.png", normal, Size);
}

// Samples the pixel's centre, so the first and last columns lie half a pixel inside 0 and 1 and
// are not the same point of a repeating pattern.
float U(int x) { return (static_cast<float>(x) + 0.5f) / Size; }

// Surfaces use separate noise seeds, so no two share the same blotches. Changing a seed or a
// constant changes the generated pictures.
std::vector<Surface> Surfaces() {
    std::vector<Surface> list;
    // Floor boards: four planks across, staggered joints, grain along the plank.
    list.push_back({"wood_floor", 2.0f, [](int x, int y, Rgb& c, float& h) {
                        const int plank = x / (Size / 4);
                        // Shifts each plank by a different amount (0, 97, 194 and 35 pixels), so
                        // cross joints in neighbouring planks do not line up.
                        const int offset = (plank * 97) % Size;
                        const int along = (y + offset) % Size;
                        // Two-pixel gaps, lengthwise every 64 pixels and crosswise every 128 along
                        // the shifted plank, which makes two boards per plank.
                        const bool joint = x % (Size / 4) < 2 || along % (Size / 2) < 2;
                        const float grain =
                            Fbm(U(x) * 0.25f, U(y), 4, 4, 11 + plank) * 0.6f +
                            0.4f * (0.5f + 0.5f * std::sin(U(x) * 80.0f + Fbm(U(x), U(y), 4, 3, 7) * 9.0f));
                        // One brightness per board, 0.8 to 1.15. At x = 70, y = 40 the plank is 1
                        // and along is 137, so the pixel lies on its second board.
                        const float tone = 0.8f + 0.35f * Random(plank, along / (Size / 2), 5);
                        c = Scale(Mix(Rgb{0.30f, 0.17f, 0.09f}, Rgb{0.52f, 0.33f, 0.18f}, grain), tone);
                        h = joint ? 0.0f : 0.6f + 0.2f * grain;
                        if (joint) c = Scale(c, 0.35f);
                    }});
    // Wallpaper: faded vertical stripes with a small damask-like motif and stains.
    list.push_back({"wallpaper", 0.8f, [](int x, int y, Rgb& c, float& h) {
                        const float u = U(x), v = U(y);
                        // Eight whole waves across the picture, so the stripes meet at the edge.
                        const float stripe = 0.5f + 0.5f * std::cos(u * 2.0f * Pi * 8.0f);
                        const float mx = std::fmod(u * 8.0f, 1.0f) - 0.5f, my = std::fmod(v * 8.0f, 1.0f) - 0.5f;
                        // A diamond in each 32-pixel cell: 1 at the centre, falling to 0 once the
                        // two distances add up to a quarter cell, 8 pixels.
                        const float motif = std::clamp(1.0f - (std::abs(mx) + std::abs(my)) * 4.0f, 0.0f, 1.0f);
                        const float stain = Fbm(u, v, 3, 4, 21);
                        c = Mix(Rgb{0.42f, 0.36f, 0.27f}, Rgb{0.55f, 0.48f, 0.36f}, stripe * 0.6f);
                        c = Mix(c, Rgb{0.30f, 0.22f, 0.16f}, motif * 0.45f);
                        c = Scale(c, 0.75f + 0.35f * stain);
                        h = 0.5f + 0.2f * motif + 0.1f * Fbm(u, v, 32, 2, 22);
                    }});
    // Square tiles with grout lines.
    list.push_back({"tiles", 3.0f, [](int x, int y, Rgb& c, float& h) {
                        const int cell = Size / 4, gx = x % cell, gy = y % cell;
                        // Grout runs along the left and top of a cell only; the next cell's grout
                        // closes the other two sides.
                        const bool grout = gx < 3 || gy < 3;
                        const float tone = 0.9f + 0.12f * Random(x / cell, y / cell, 31);
                        const float dirt = Fbm(U(x), U(y), 8, 3, 32);
                        c = grout ? Rgb{0.33f, 0.32f, 0.29f} : Scale(Rgb{0.78f, 0.80f, 0.76f}, tone);
                        c = Scale(c, 0.85f + 0.2f * dirt);
                        // Pixels to the nearest cell border. The height climbs from 0.5 by 0.08 a
                        // pixel and levels off at 1 from the seventh, which gives the tile a
                        // rounded rim.
                        const float edge = std::min({gx, gy, cell - 1 - gx, cell - 1 - gy});
                        h = grout ? 0.0f : std::min(1.0f, 0.5f + edge * 0.08f);
                    }});
    // Plaster: soft, blotchy, slightly rough.
    list.push_back({"plaster", 1.2f, [](int x, int y, Rgb& c, float& h) {
                        const float n = Fbm(U(x), U(y), 4, 5, 41), fine = Fbm(U(x), U(y), 64, 2, 42);
                        c = Scale(Rgb{0.72f, 0.69f, 0.62f}, 0.82f + 0.25f * n);
                        h = 0.6f * n + 0.4f * fine;
                    }});
    // Concrete: grey with pores and darker patches.
    list.push_back({"concrete", 2.5f, [](int x, int y, Rgb& c, float& h) {
                        const float n = Fbm(U(x), U(y), 4, 5, 51), fine = Fbm(U(x), U(y), 64, 2, 52);
                        // About one and a half pixels in a hundred become pores.
                        const bool pore = Random(x, y, 53) > 0.985f;
                        c = Scale(Rgb{0.45f, 0.45f, 0.43f}, 0.7f + 0.45f * n);
                        // A pore can push the height below 0. That still works, because the normal
                        // map uses only height differences.
                        h = 0.5f * n + 0.5f * fine - (pore ? 0.5f : 0.0f);
                        if (pore) c = Scale(c, 0.5f);
                    }});
    // Woven fabric: a fine over-under weave (carpets, beds, chairs).
    list.push_back({"fabric", 1.5f, [](int x, int y, Rgb& c, float& h) {
                        const int weave = 4;
                        // A checkerboard of 4-pixel squares decides which thread lies on top.
                        const bool warp = ((x / weave) + (y / weave)) % 2 == 0;
                        // The sine crosses zero every 4 pixels, so its absolute value swells once
                        // per square. Across the four pixels the height runs about 0.65, 0.87,
                        // 0.87, 0.65.
                        const float along =
                            warp ? std::sin(U(y) * Pi * Size / weave) : std::sin(U(x) * Pi * Size / weave);
                        const float n = Fbm(U(x), U(y), 8, 3, 61);
                        c = Scale(warp ? Rgb{0.42f, 0.12f, 0.12f} : Rgb{0.35f, 0.10f, 0.11f}, 0.8f + 0.3f * n);
                        h = 0.5f + 0.4f * std::abs(along);
                    }});
    // Brushed metal with scratches.
    list.push_back({"metal", 0.6f, [](int x, int y, Rgb& c, float& h) {
                        const float brushed =
                            Fbm(U(x) * 0.05f, U(y), 2, 1, 71) * 0.3f + Fbm(U(x), U(y), 128, 1, 72) * 0.2f;
                        // Dividing x by 3 gives three neighbouring pixels in a row the same draw,
                        // so a scratch is a short horizontal dash.
                        const bool scratch = Random(x / 3, y, 73) > 0.995f;
                        // Noise below 0.55 gives no rust at all; above that it grows to at most
                        // 0.9, leaving separate patches.
                        const float rust = std::clamp(Fbm(U(x), U(y), 4, 4, 74) * 2.0f - 1.1f, 0.0f, 1.0f);
                        c = Scale(Rgb{0.56f, 0.57f, 0.58f}, 0.8f + brushed);
                        c = Mix(c, Rgb{0.35f, 0.19f, 0.09f}, rust);
                        if (scratch) c = Scale(c, 1.25f);
                        h = 0.5f + brushed - (scratch ? 0.3f : 0.0f) + rust * 0.2f;
                    }});
    // Dark varnished wood for furniture: fine straight grain.
    list.push_back({"dark_wood", 1.2f, [](int x, int y, Rgb& c, float& h) {
                        // About 19 dark and light lines across the picture. The noise shifts their
                        // phase by up to 12 radians, so they waver instead of running
                        // ruler-straight.
                        const float grain = 0.5f + 0.5f * std::sin(U(x) * 120.0f + Fbm(U(x), U(y), 4, 4, 81) * 12.0f);
                        const float n = Fbm(U(x), U(y), 8, 3, 82);
                        c = Scale(Mix(Rgb{0.16f, 0.09f, 0.05f}, Rgb{0.30f, 0.18f, 0.10f}, grain), 0.85f + 0.3f * n);
                        h = 0.4f + 0.3f * grain + 0.2f * n;
                    }});
    return list;
}

// The flashlight's beam as it lands on a wall: a bright core, a darker ring, a wide faint spill and
// the smudges of a dirty lens; black at the picture's rim, so the cone has an edge.
bool MakeBeam(const std::string& folder) {
    constexpr int BeamSize = 128;
    std::vector<uint8_t> rgba(BeamSize * BeamSize * 4);
    for (int y = 0; y < BeamSize; ++y)
        for (int x = 0; x < BeamSize; ++x) {
            // Coordinates run from -1 to 1 with the beam's centre at 0, so r is 1 at the middle of
            // each side.
            const float u = (static_cast<float>(x) + 0.5f) / BeamSize * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / BeamSize * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            const float core = std::exp(-r * r * 18.0f);
            // A bump of light 0.55 high at r = 0.42; the dip between it and the core is the darker
            // ring.
            const float ring = 0.55f * std::exp(-std::pow((r - 0.42f) * 9.0f, 2.0f));
            const float spill = 0.35f * std::clamp(1.0f - r, 0.0f, 1.0f);
            // Moves the coordinates back to 0..1 for the noise and dims the light by a tenth at
            // the utmost.
            const float smudge = 0.9f + 0.1f * Fbm((u + 1) * 0.5f, (v + 1) * 0.5f, 4, 3, 91);
            // Full strength up to r of about 0.9, then down to zero at 0.98, which lies inside the
            // outermost pixels.
            const float edge = std::clamp((0.98f - r) * 12.0f, 0.0f, 1.0f);
            // Core and spill alone add up to about 1.35 at the centre, so the middle is cut off to
            // an even full white before tinting.
            const float value = std::clamp((core + ring + spill) * smudge * edge, 0.0f, 1.0f);
            const size_t i = static_cast<size_t>(y * BeamSize + x) * 4;
            // Slightly less green and blue warms the light: full value becomes 255, 250, 235.
            rgba[i] = Byte(value), rgba[i + 1] = Byte(value * 0.98f), rgba[i + 2] = Byte(value * 0.92f);
            rgba[i + 3] = 255;
        }
    return Write(folder + "/flashlight_beam.png", rgba, BeamSize);
}

} // namespace

// Returns 2 for a wrong call, 1 when a folder or picture cannot be made and 0 on success, so a
// build script can tell them apart.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    // Makes missing parent folders too, and a folder that is already there is no error. Passing
    // the error code keeps a failure from throwing.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "Cannot make the folder '%s': %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    // Stops at the first surface that cannot be written; pictures finished before it stay on disk.
    for (const Surface& surface : Surfaces())
        if (!Make(surface, folder)) return 1;
    if (!MakeBeam(folder)) return 1;
    std::printf("Textures written to %s\n", folder.c_str());
    return 0;
}
