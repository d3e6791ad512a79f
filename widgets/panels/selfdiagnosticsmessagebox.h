#pragma once

#include <QMessageBox>
#include <QString>

// SelfDiagnosticsBits: the bits of the radar's self-diagnosis word (bit 0 the
// least significant); bits 6 to 15 carry nothing.
namespace SelfDiagnosticsBits {
enum : ushort {
    RadarFunctionsNormally = 0x0001,
    Amp1InOrder = 0x0002,
    Amp2InOrder = 0x0004,
    PadcInOrder = 0x0008,
    TrscInOrder = 0x0010,
    PllcInOrder = 0x0020
};
} // namespace SelfDiagnosticsBits

// The report of the radar's self-diagnosis: turns the 16-bit word that the
// radar answers into a modal message box over the main window, an
// information box when the radar functions normally, otherwise a warning
// with the verdict on each of its five blocks.
class SelfDiagnosticsMessageBox : public QMessageBox
{
    Q_OBJECT
    Q_DISABLE_COPY(SelfDiagnosticsMessageBox)

public:
    explicit SelfDiagnosticsMessageBox(QWidget *parent = nullptr);
    ~SelfDiagnosticsMessageBox() override;

    // Shows the report modally over the parent; returns when it is closed.
    static void showResult(QWidget *parent, ushort data);

    // The report's title and text, and whether the radar functions normally.
    static QString resultTitle();
    static QString resultText(ushort data);
    static bool isNormal(ushort data);
};
