// Draws the program's icon and writes it as a Windows icon file:
//
//   make_icon <out.ico>
//
// The icon is a folder in amber with two sheets of paper in it and a blue
// badge with a double arrow (many files, moved in one go). It is drawn from
// the shapes below at every size Windows asks for (16, 32, 48 and 256 pixels),
// each pixel the average of a grid of samples, so that the small sizes are
// drawn for their size rather than shrunk from the large one. The three small
// sizes are 32-bit bitmaps with an alpha channel (and the AND mask older
// systems read); the 256-pixel one is a PNG, as Windows expects from Vista on.
//
// The output depends on nothing but this file: only exact arithmetic (+, -,
// *, /, sqrt) goes into the pixels, and the PNG's compressor is written out
// here, so the committed src/app/res/quorvane.ico is this program's output
// byte for byte (a native test regenerates it and compares).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Color {
    double r, g, b, a;
};

Color rgb(int hex) {
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, 1.0};
}

Color mix(Color a, Color b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// "Source over" of an opaque colour with coverage 1 onto a sample: the shapes
// are drawn with hard edges per sample; the averaging smooths them.
struct Sample {
    Color c{0, 0, 0, 0};
    void paint(Color top) { c = top; }
};

// Inside a rectangle with rounded corners (coordinates in icon units 0..1).
bool inRoundRect(double x, double y, double x0, double y0, double x1, double y1, double r) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    double cx = std::min(std::max(x, x0 + r), x1 - r);
    double cy = std::min(std::max(y, y0 + r), y1 - r);
    double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

bool inCircle(double x, double y, double cx, double cy, double r) {
    double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

// A chevron ">" with its tip at (tx, ty), arms of half-height h and stroke w.
bool inChevron(double x, double y, double tx, double ty, double h, double w) {
    double dy = std::fabs(y - ty);
    if (dy > h) return false;
    double edge = tx - dy;  // the arm's centre line at this height, 45 degrees
    // Distance across a 45-degree line is the horizontal distance / sqrt(2).
    return std::fabs(x - edge) * (1.0 / std::sqrt(2.0)) <= w / 2 && x <= tx + w * 0.2;
}

// The drawing. px is the size of one pixel in icon units, so that lines stay
// at least a pixel wide at the small sizes.
Color drawSample(double x, double y, double px) {
    Sample s;
    const double line = std::max(px, 1.0 / 40);  // outline width
    const Color outline = rgb(0x9A6A12);

    // The folder's back with its tab.
    if (inRoundRect(x, y, 0.06, 0.14, 0.46, 0.34, 0.05) ||
        inRoundRect(x, y, 0.06, 0.22, 0.94, 0.86, 0.06)) {
        s.paint(outline);
        if (inRoundRect(x, y, 0.06 + line, 0.14 + line, 0.46 - line, 0.34, 0.05 - line / 2) ||
            inRoundRect(x, y, 0.06 + line, 0.22 + line, 0.94 - line, 0.86 - line, 0.06 - line / 2))
            s.paint(rgb(0xE0A526));
    }
    // Two sheets of paper standing in the folder.
    const double sheets[2][2] = {{0.18, 0.20}, {0.28, 0.27}};
    for (int k = px > 1.0 / 20 ? 1 : 0; k < 2; ++k) {  // one sheet at 16 pixels
        const double* sh = sheets[k];
        double x0 = sh[0], y0 = sh[1], x1 = x0 + 0.56, y1 = y0 + 0.50;
        if (inRoundRect(x, y, x0, y0, x1, y1, 0.02)) {
            s.paint(rgb(0x8C8C8C));
            if (inRoundRect(x, y, x0 + line, y0 + line, x1 - line, y1 - line, 0.01)) {
                s.paint(rgb(0xFBFBFB));
                // Lines of text, only where there is room for them.
                if (px < 0.05) {
                    double row = (y - y0 - 0.08) / 0.07;
                    double frac = row - std::floor(row);
                    if (row >= 0 && row < 4 && frac < 0.35 && x > x0 + 0.07 && x < x1 - 0.09)
                        s.paint(rgb(0xB8C4D6));
                }
            }
        }
    }
    // The folder's front, lighter at its top edge.
    if (inRoundRect(x, y, 0.04, 0.44, 0.96, 0.88, 0.06)) {
        s.paint(outline);
        if (inRoundRect(x, y, 0.04 + line, 0.44 + line, 0.96 - line, 0.88 - line,
                        0.06 - line / 2)) {
            double t = (y - 0.44) / 0.44;
            s.paint(mix(rgb(0xFFD766), rgb(0xF2B52E), t));
        }
    }
    // The badge: a blue disc with a white double arrow.
    const double bx = 0.70, by = 0.70, br = 0.25;
    if (inCircle(x, y, bx, by, br)) {
        s.paint(rgb(0x1D4F9C));
        if (inCircle(x, y, bx, by, br - line)) {
            double t = (y - (by - br)) / (2 * br);
            s.paint(mix(rgb(0x4C8DF0), rgb(0x2464C8), t));
            // Two chevrons; at 16 pixels one, drawn larger, so that it stays one.
            bool tiny = px > 1.0 / 20;
            double w = tiny ? px * 1.6 : std::max(px * 1.5, 0.06);
            if (tiny ? inChevron(x, y, bx + 0.08, by, 0.14, w)
                     : inChevron(x, y, bx - 0.01, by, 0.10, w) ||
                           inChevron(x, y, bx + 0.10, by, 0.10, w))
                s.paint(rgb(0xFFFFFF));
        }
    }
    return s.c;
}

// One image of size n: RGBA, top row first, straight (not premultiplied) alpha.
Bytes render(int n) {
    const int grid = n <= 48 ? 8 : 4;  // samples per pixel along each axis
    const double px = 1.0 / n;
    Bytes rgba(static_cast<size_t>(n) * n * 4);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sj = 0; sj < grid; ++sj) {
                for (int si = 0; si < grid; ++si) {
                    double x = (i + (si + 0.5) / grid) * px;
                    double y = (j + (sj + 0.5) / grid) * px;
                    Color c = drawSample(x, y, px);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            uint8_t* p = &rgba[(static_cast<size_t>(j) * n + i) * 4];
            if (a > 0) {
                p[0] = static_cast<uint8_t>(std::lround(r / a * 255));
                p[1] = static_cast<uint8_t>(std::lround(g / a * 255));
                p[2] = static_cast<uint8_t>(std::lround(b / a * 255));
            }
            p[3] = static_cast<uint8_t>(std::lround(a / (grid * grid) * 255));
        }
    }
    return rgba;
}

void put16(Bytes& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put32be(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back((v >> s) & 0xFF);
}

// An icon image as Windows stores it: BITMAPINFOHEADER (height doubled for the
// mask), BGRA rows bottom-up, then the AND mask (1 = transparent), rows padded
// to four bytes.
Bytes iconBitmap(const Bytes& rgba, int n) {
    Bytes out;
    put32(out, 40);
    put32(out, n);
    put32(out, 2 * n);
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, 0);   // BI_RGB
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int j = n - 1; j >= 0; --j) {
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = &rgba[(static_cast<size_t>(j) * n + i) * 4];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    const int stride = ((n + 31) / 32) * 4;
    for (int j = n - 1; j >= 0; --j) {
        Bytes row(stride, 0);
        for (int i = 0; i < n; ++i) {
            if (rgba[(static_cast<size_t>(j) * n + i) * 4 + 3] < 128) row[i / 8] |= 0x80 >> (i % 8);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// ---- PNG: zlib stream of one deflate block with the fixed Huffman codes. ----

class BitWriter {
  public:
    void bits(uint32_t value, int count) {  // least significant bit first
        for (int k = 0; k < count; ++k) {
            acc_ |= ((value >> k) & 1u) << n_;
            if (++n_ == 8) flush();
        }
    }
    void huffman(uint32_t code, int length) {  // most significant bit first
        for (int k = length - 1; k >= 0; --k) bits((code >> k) & 1u, 1);
    }
    Bytes finish() {
        if (n_ > 0) flush();
        return out_;
    }

  private:
    void flush() {
        out_.push_back(static_cast<uint8_t>(acc_));
        acc_ = 0;
        n_ = 0;
    }
    Bytes out_;
    uint32_t acc_ = 0;
    int n_ = 0;
};

void literalOrLength(BitWriter& w, int v) {
    if (v < 144)
        w.huffman(0x30 + v, 8);
    else if (v < 256)
        w.huffman(0x190 + (v - 144), 9);
    else if (v < 280)
        w.huffman(v - 256, 7);
    else
        w.huffman(0xC0 + (v - 280), 8);
}

void match(BitWriter& w, int length, int distance) {
    static const int lenBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lenExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int distExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    int li = 28;
    while (lenBase[li] > length) --li;
    literalOrLength(w, 257 + li);
    w.bits(length - lenBase[li], lenExtra[li]);
    int di = 29;
    while (distBase[di] > distance) --di;
    w.huffman(di, 5);
    w.bits(distance - distBase[di], distExtra[di]);
}

Bytes deflateFixed(const Bytes& data) {
    BitWriter w;
    w.bits(1, 1);  // last block
    w.bits(1, 2);  // fixed Huffman codes
    const int window = 32768, maxLen = 258, tries = 128;
    std::vector<int> head(1 << 15, -1), prev(data.size(), -1);
    auto hashAt = [&](size_t i) {
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & 0x7FFF;
    };
    auto insert = [&](size_t i) {
        if (i + 2 >= data.size()) return;
        int h = hashAt(i);
        prev[i] = head[h];
        head[h] = static_cast<int>(i);
    };
    size_t i = 0;
    while (i < data.size()) {
        int bestLen = 0, bestDist = 0;
        if (i + 2 < data.size()) {
            int cand = head[hashAt(i)];
            for (int t = 0; t < tries && cand >= 0 && static_cast<int>(i) - cand <= window; ++t) {
                int len = 0;
                while (len < maxLen && i + len < data.size() && data[cand + len] == data[i + len])
                    ++len;
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = static_cast<int>(i) - cand;
                }
                cand = prev[cand];
            }
        }
        if (bestLen >= 3) {
            match(w, bestLen, bestDist);
            for (int k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            literalOrLength(w, data[i]);
            insert(i);
            ++i;
        }
    }
    literalOrLength(w, 256);
    return w.finish();
}

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void chunk(Bytes& png, const char* type, const Bytes& body) {
    put32be(png, static_cast<uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put32be(png, crc32(typed.data(), typed.size()));
}

Bytes png(const Bytes& rgba, int n) {
    // Each row with the filter (none, sub, up) whose bytes sum smallest.
    const size_t stride = static_cast<size_t>(n) * 4;
    Bytes raw;
    for (int j = 0; j < n; ++j) {
        const uint8_t* row = &rgba[j * stride];
        const uint8_t* up = j > 0 ? &rgba[(j - 1) * stride] : nullptr;
        Bytes best;
        long bestCost = -1;
        for (int f = 0; f < 3; ++f) {
            Bytes line(1, static_cast<uint8_t>(f));
            long cost = 0;
            for (size_t k = 0; k < stride; ++k) {
                int pred = 0;
                if (f == 1 && k >= 4) pred = row[k - 4];
                if (f == 2 && up) pred = up[k];
                uint8_t v = static_cast<uint8_t>(row[k] - pred);
                line.push_back(v);
                cost += v < 128 ? v : 256 - v;
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best.swap(line);
            }
        }
        raw.insert(raw.end(), best.begin(), best.end());
    }
    Bytes z = {0x78, 0x01};
    Bytes d = deflateFixed(raw);
    z.insert(z.end(), d.begin(), d.end());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32be(z, (b << 16) | a);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put32be(ihdr, n);
    put32be(ihdr, n);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", Bytes());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <out.ico>\n");
        return 2;
    }
    const int sizes[] = {16, 32, 48, 256};
    std::vector<Bytes> images;
    for (int n : sizes) {
        Bytes rgba = render(n);
        images.push_back(n >= 256 ? png(rgba, n) : iconBitmap(rgba, n));
    }
    Bytes ico;
    put16(ico, 0);
    put16(ico, 1);  // icon
    put16(ico, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t k = 0; k < images.size(); ++k) {
        int n = sizes[k];
        ico.push_back(n >= 256 ? 0 : n);  // 0 stands for 256
        ico.push_back(n >= 256 ? 0 : n);
        ico.push_back(0);  // no palette
        ico.push_back(0);
        put16(ico, 1);   // planes
        put16(ico, 32);  // bits per pixel
        put32(ico, static_cast<uint32_t>(images[k].size()));
        put32(ico, offset);
        offset += static_cast<uint32_t>(images[k].size());
    }
    for (const Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());

    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(ico.data(), 1, ico.size(), f) != ico.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
