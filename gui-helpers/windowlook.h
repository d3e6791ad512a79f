#pragma once

class QWidget;

// The look that the main window and every standalone window share: the
// application icon ("tkv", 256 px, among the helpers' icons) and the font
// family "Segoe UI", the font's size left as it is.
void applyWindowLook(QWidget *window);
