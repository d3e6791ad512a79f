/*
 * Provides the object colour palettes: one fixed table pairs every fill colour with a text colour,
 * and two lazily built vectors copy out its fill or text halves; the id lookups wrap any id onto
 * the table.
 */
#include "objectpalettes.h"

namespace {

// One palette row: a fill colour and the text colour drawn on it, each as red, green and blue from
// 0 to 255.
struct PaletteEntry
{
    int fill[3];
    int text[3];
};

// Half tones are 127; a dark fill carries white text, a light one black.
constexpr PaletteEntry kPalette[kObjectPaletteSize] = {
    { { 255, 255, 255 }, { 0, 0, 0 } },       { { 255, 255, 0 }, { 0, 0, 0 } },
    { { 255, 0, 255 }, { 0, 0, 0 } },         { { 0, 255, 255 }, { 0, 0, 0 } },
    { { 255, 0, 0 }, { 255, 255, 255 } },     { { 0, 255, 0 }, { 0, 0, 0 } },
    { { 0, 0, 255 }, { 255, 255, 255 } },     { { 255, 255, 127 }, { 0, 0, 0 } },
    { { 255, 127, 255 }, { 0, 0, 0 } },       { { 127, 255, 255 }, { 0, 0, 0 } },
    { { 255, 127, 127 }, { 0, 0, 0 } },       { { 127, 255, 127 }, { 0, 0, 0 } },
    { { 127, 127, 255 }, { 255, 255, 255 } }, { { 255, 127, 0 }, { 0, 0, 0 } },
    { { 255, 0, 127 }, { 255, 255, 255 } },   { { 0, 255, 127 }, { 0, 0, 0 } },
    { { 0, 127, 255 }, { 255, 255, 255 } },   { { 127, 0, 255 }, { 255, 255, 255 } },
    { { 127, 255, 0 }, { 0, 0, 0 } },         { { 159, 159, 159 }, { 0, 0, 0 } },
    { { 127, 127, 0 }, { 255, 255, 255 } },   { { 127, 0, 127 }, { 255, 255, 255 } },
    { { 0, 127, 127 }, { 255, 255, 255 } },   { { 127, 0, 0 }, { 255, 255, 255 } },
    { { 0, 127, 0 }, { 255, 255, 255 } },
};

// Copies one half of every row, in table order, so index k of both vectors names the same row.
QVector<QColor> buildPalette(bool text)
{
    QVector<QColor> colors;
    colors.reserve(kObjectPaletteSize);
    for (const PaletteEntry &entry : kPalette) {
        // text picks the second triple of the row; otherwise the fill triple.
        const int *rgb = text ? entry.text : entry.fill;
        colors.append(QColor(rgb[0], rgb[1], rgb[2]));
    }
    return colors;
}

} // namespace

// Built on first use, which objectpalettes_init.cpp makes happen before
// main(); destroyed at exit.
const QVector<QColor> &objectColors()
{
    // A function-local static is initialised once, on the first call, with the C++ guarantee
    // against concurrent first calls.
    static const QVector<QColor> colors = buildPalette(false);
    return colors;
}

const QVector<QColor> &objectTextColors()
{
    static const QVector<QColor> colors = buildPalette(true);
    return colors;
}

const QColor &objectColor(quint8 id)
{
    // The modulo wraps ids past the table: id 30 gives entry 5, and id 255 gives entry 5 as well
    // (255 = 10 × 25 + 5).
    return objectColors().at(id % kObjectPaletteSize);
}

const QColor &objectTextColor(quint8 id)
{
    return objectTextColors().at(id % kObjectPaletteSize);
}
