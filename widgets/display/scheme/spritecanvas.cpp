/*
 * Decides once, in the constructor, whether a painter's pixels can be written directly. If so, it
 * keeps the device's pixel pointer, stride, whole-pixel offset and clip rectangles. drawPicture
 * clips each picture against those rectangles and blends the overlapping rows with blendRows. It
 * falls back to QPainter::drawImage when direct writing is off or the picture is not premultiplied
 * ARGB32. blendRows takes the AVX2 routine when it is built, enabled and supported by the
 * processor, else the per-pixel loop. Both use the same integer arithmetic.
 */
#include "spritecanvas.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SPRITECANVAS_AVX2 1
#endif

namespace {

// These are atomics, so a switch set on one thread while another paints is not a data race.
std::atomic<bool> directEnabled{ true };
std::atomic<bool> vectorsEnabled{ true };

// x * a / 255 in each channel, rounded as Qt's raster engine rounds it.
inline quint32 byteMul(quint32 x, quint32 a)
{
    // Red and blue, in alternate bytes, are multiplied in one word, then alpha and green. Adding t
    // >> 8 and 0x80 before the shift divides by 255 with rounding. Example: channel 255 with a =
    // 128 gives 32640, plus 127 plus 128 is 32895, shifted to 128.
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

inline void blendPixel(quint32 *target, quint32 source)
{
    // Adding the premultiplied source to the target scaled by 255 - alpha is source-over. For
    // alpha 255 and 0 the shortcuts give what the arithmetic would for valid premultiplied pixels.
    const quint32 alpha = source >> 24;
    if (alpha == 255)
        *target = source;
    else if (alpha != 0)
        *target = source + byteMul(*target, 255 - alpha);
}

void blendRowPlain(quint32 *target, const quint32 *source, int count)
{
    for (int i = 0; i < count; ++i)
        blendPixel(target + i, source[i]);
}

#ifdef SPRITECANVAS_AVX2
// Eight pixels of source over eight of target.
__attribute__((target("avx2"))) inline __m256i blendAvx2(__m256i source, __m256i target)
{
    const __m256i redBlueMask = _mm256_set1_epi32(0x00ff00ff);
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i full = _mm256_set1_epi16(0xff);
    // The alpha of each pixel into both of its 16-bit halves.
    const __m256i alphaSpread =
            _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3,
                             -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    // inverse holds 255 - alpha in each 16-bit lane, one lane per channel.
    const __m256i inverse = _mm256_sub_epi16(full, _mm256_shuffle_epi8(source, alphaSpread));
    // After the mask, red and blue are in the low byte of each 16-bit lane. Alpha and green,
    // shifted down by eight, are in the same lanes. Each multiply thus handles two channels of all
    // eight pixels.
    __m256i redBlue = _mm256_mullo_epi16(_mm256_and_si256(target, redBlueMask), inverse);
    __m256i alphaGreen = _mm256_mullo_epi16(_mm256_srli_epi16(target, 8), inverse);
    redBlue = _mm256_add_epi16(_mm256_add_epi16(redBlue, _mm256_srli_epi16(redBlue, 8)), half);
    redBlue = _mm256_srli_epi16(redBlue, 8);
    alphaGreen =
            _mm256_add_epi16(_mm256_add_epi16(alphaGreen, _mm256_srli_epi16(alphaGreen, 8)), half);
    // alphaGreen's results are already in the high bytes, where alpha and green belong. redBlue's
    // were shifted into the low bytes, so OR joins them without overlap.
    alphaGreen = _mm256_andnot_si256(redBlueMask, alphaGreen);
    // A bytewise add of source and scaled target, as blendPixel adds. For valid premultiplied
    // pixels no channel carries into the next.
    return _mm256_add_epi8(source, _mm256_or_si256(redBlue, alphaGreen));
}

// Eight pixels at a time, by the same integer steps as blendPixel: each
// channel's product fits in 16 bits, and so does the rounding sum. The last
// pixels of a row, fewer than eight, are read and written under a mask.
__attribute__((target("avx2"))) void blendRowsAvx2(uchar *target, qsizetype targetLine,
                                                   const uchar *source, qsizetype sourceLine,
                                                   int width, int height)
{
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000));
    // Example: width 13 gives 8 pixels in the loop and a rest of 5, whose lanes 0 to 4 the mask
    // enables.
    const int whole = width & ~7;
    const int rest = width - whole;
    const __m256i restMask =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i restOutside = _mm256_andnot_si256(restMask, alphaMask);
    for (int y = 0; y < height; ++y) {
        const auto *from = reinterpret_cast<const int *>(source);
        auto *to = reinterpret_cast<int *>(target);
        for (int x = 0; x < whole; x += 8) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + x));
            // testz means all eight alphas are zero, so nothing changes. testc means all eight are
            // 255, so the source is stored as is.
            if (_mm256_testz_si256(s, alphaMask))
                continue;
            __m256i *d = reinterpret_cast<__m256i *>(to + x);
            if (_mm256_testc_si256(s, alphaMask))
                _mm256_storeu_si256(d, s);
            else
                _mm256_storeu_si256(d, blendAvx2(s, _mm256_loadu_si256(d)));
        }
        if (rest != 0) {
            const __m256i s = _mm256_maskload_epi32(from + whole, restMask);
            // The pixels past the row count as opaque for the test.
            if (_mm256_testc_si256(_mm256_or_si256(s, restOutside), alphaMask)) {
                _mm256_maskstore_epi32(to + whole, restMask, s);
            } else if (!_mm256_testz_si256(s, alphaMask)) {
                const __m256i t = _mm256_maskload_epi32(to + whole, restMask);
                _mm256_maskstore_epi32(to + whole, restMask, blendAvx2(s, t));
            }
        }
        source += sourceLine;
        target += targetLine;
    }
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

bool isWhole(double value)
{
    // A translation used as a pixel offset must be an exact integer. The bound keeps it well
    // within int.
    return std::isfinite(value) && value == std::floor(value) && std::abs(value) < (1 << 24);
}

} // namespace

void SpriteCanvas::setDirectEnabled(bool enabled)
{
    directEnabled = enabled;
}

void SpriteCanvas::setVectorsEnabled(bool enabled)
{
    vectorsEnabled = enabled;
}

void SpriteCanvas::blendRows(uchar *target, qsizetype targetLine, const uchar *source,
                             qsizetype sourceLine, int width, int height)
{
#ifdef SPRITECANVAS_AVX2
    // The vector path also needs AVX2 on the running processor, checked once and kept in a static.
    if (vectorsEnabled && hasAvx2()) {
        blendRowsAvx2(target, targetLine, source, sourceLine, width, height);
        return;
    }
#endif
    for (int y = 0; y < height; ++y) {
        blendRowPlain(reinterpret_cast<quint32 *>(target),
                      reinterpret_cast<const quint32 *>(source), width);
        source += sourceLine;
        target += targetLine;
    }
}

SpriteCanvas::SpriteCanvas(QPainter &painter, const QRect &clip)
    : m_painter(painter)
{
    // Each early return leaves m_bits null, so every picture then goes through the painter.
    if (!directEnabled || !painter.isActive())
        return;
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    QImage *image = static_cast<QImage *>(device);
    if (image->format() != QImage::Format_RGB32
        && image->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    if (painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    const QTransform &transform = painter.deviceTransform();
    // Only a translation by whole pixels puts picture pixels one to one on device pixels. Scaling,
    // rotation or a fractional offset would need resampling.
    if (transform.type() > QTransform::TxTranslate || !isWhole(transform.dx())
        || !isWhole(transform.dy()))
        return;
    m_offset = QPoint(int(transform.dx()), int(transform.dy()));

    // The raster engine clips to its device, to its system clip when it has
    // one (in the device's coordinates), and to the painter's clip.
    QRegion region(image->rect());
    const QRegion systemClip = engine->systemClip();
    if (!systemClip.isEmpty())
        region &= systemClip;
    // A painter clipping without a rectangle passed, or to anything other than exactly clip, is
    // left to the painter. Only a clip equal to clip is reproduced here.
    if (clip.isNull()) {
        if (painter.hasClipping())
            return;
    } else {
        if (!painter.hasClipping() || painter.clipRegion() != QRegion(clip))
            return;
        // clip is in the painter's coordinates, and the offset moves it into the device's, like
        // the rest of region.
        region &= clip.translated(m_offset);
    }
    m_clip.reserve(region.rectCount());
    for (const QRect &rect : region)
        m_clip.append(rect);
    // The bounds let drawPicture reject a picture outside every rectangle without walking them.
    m_clipBounds = region.boundingRect();
    m_bytesPerLine = image->bytesPerLine();
    // The engine writes through the pointer it took when the painter began
    // (detaching the image then): the same pixels, whatever shares the
    // image since.
    m_bits = const_cast<uchar *>(image->constBits());
}

SpriteCanvas::Picture SpriteCanvas::picture(const QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return Picture();
    return Picture{ image.constBits(), image.bytesPerLine(), image.width(), image.height() };
}

void SpriteCanvas::drawImage(const QPoint &point, const QImage &image)
{
    drawPicture(point, image, picture(image));
}

void SpriteCanvas::drawPicture(const QPoint &point, const QImage &image, const Picture &picture)
{
    if (!m_bits || picture.isNull()) {
        m_painter.drawImage(point, image);
        return;
    }
    // Many small pictures: the sums of their rectangles are worked out
    // here, on edges past the last pixel.
    const int left = point.x() + m_offset.x();
    const int top = point.y() + m_offset.y();
    const int right = left + picture.width;
    const int bottom = top + picture.height;
    // Edges are exclusive here, hence right() + 1 and bottom() + 1 on QRect's inclusive ones.
    if (left >= m_clipBounds.right() + 1 || right <= m_clipBounds.left()
        || top >= m_clipBounds.bottom() + 1 || bottom <= m_clipBounds.top())
        return;
    for (const QRect &rect : qAsConst(m_clip)) {
        const int partLeft = std::max(left, rect.left());
        const int partTop = std::max(top, rect.top());
        const int partRight = std::min(right, rect.right() + 1);
        const int partBottom = std::min(bottom, rect.bottom() + 1);
        if (partLeft >= partRight || partTop >= partBottom)
            continue;
        // Four bytes per pixel, each row at its own stride. A picture at left -3 clipped at 0
        // starts reading at its fourth pixel, byte 12.
        const uchar *from =
                picture.bits + (partTop - top) * picture.bytesPerLine + (partLeft - left) * 4;
        uchar *to = m_bits + partTop * m_bytesPerLine + partLeft * 4;
        blendRows(to, m_bytesPerLine, from, picture.bytesPerLine, partRight - partLeft,
                  partBottom - partTop);
    }
}
