#pragma once

#include <QColor>
#include <QVector>

// The two 25-colour palettes that give every road object one colour in
// every view: a fill colour and a text colour readable on it. Both are built
// once before main() runs (objectpalettes_init.cpp) and never change.

constexpr int kObjectPaletteSize = 25;

// Fill colours, index 0 to 24.
const QVector<QColor> &objectColors();
// Text colours matching objectColors(), index 0 to 24.
const QVector<QColor> &objectTextColors();

// Palette entries of an object id (or a lane number): index id % 25.
const QColor &objectColor(quint8 id);
const QColor &objectTextColor(quint8 id);
