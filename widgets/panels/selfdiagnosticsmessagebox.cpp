/*
 * Turns the radar's 16-bit self-diagnosis word into a report title and text, and shows them as an
 * information box or a warning box. Bit 0 alone picks the box and the verdict line. Only a faulty
 * radar's report gets one extra line per block, in the table's order.
 */
#include "selfdiagnosticsmessagebox.h"

#include <QtGlobal>

namespace {

struct Block
{
    ushort bit;
    const char *name;
};

// In the order of the report.
constexpr Block kBlocks[] = {
    { SelfDiagnosticsBits::Amp1InOrder, QT_TRANSLATE_NOOP("SelfDiagnosticsMessageBox", "AMP1") },
    { SelfDiagnosticsBits::Amp2InOrder, QT_TRANSLATE_NOOP("SelfDiagnosticsMessageBox", "AMP2") },
    { SelfDiagnosticsBits::PadcInOrder, QT_TRANSLATE_NOOP("SelfDiagnosticsMessageBox", "PADC") },
    { SelfDiagnosticsBits::TrscInOrder, QT_TRANSLATE_NOOP("SelfDiagnosticsMessageBox", "TRSC") },
    { SelfDiagnosticsBits::PllcInOrder, QT_TRANSLATE_NOOP("SelfDiagnosticsMessageBox", "PLLC") },
};

} // namespace

SelfDiagnosticsMessageBox::SelfDiagnosticsMessageBox(QWidget *parent)
    : QMessageBox(parent)
{ }

SelfDiagnosticsMessageBox::~SelfDiagnosticsMessageBox() = default;

bool SelfDiagnosticsMessageBox::isNormal(ushort data)
{
    // Only bit 0 counts here. A word of 0x003E, with every block bit set but bit 0 clear, still
    // reads as not normal.
    return (data & SelfDiagnosticsBits::RadarFunctionsNormally) != 0;
}

QString SelfDiagnosticsMessageBox::resultTitle()
{
    return tr("Radar self-diagnosis");
}

QString SelfDiagnosticsMessageBox::resultText(ushort data)
{
    const bool normal = isNormal(data);
    QString text = QStringLiteral("%1\n%2 %3.\n")
                           .arg(tr("Self-diagnosis completed."), tr("Radar is functioning"),
                                normal ? tr("normally") : tr("wrong"));
    if (normal)
        return text;
    // For a word of 0x0006 the lines read AMP1 ok, AMP2 ok, then PADC, TRSC and PLLC bad.
    // tr(block.name) finds the translation because the names were marked with QT_TRANSLATE_NOOP in
    // this class's context.
    for (const Block &block : kBlocks) {
        text += QStringLiteral("\n%1\t%2")
                        .arg(tr(block.name), (data & block.bit) ? tr("ok") : tr("bad"));
    }
    return text;
}

void SelfDiagnosticsMessageBox::showResult(QWidget *parent, ushort data)
{
    if (isNormal(data))
        QMessageBox::information(parent, resultTitle(), resultText(data), QMessageBox::Ok,
                                 QMessageBox::NoButton);
    else
        QMessageBox::warning(parent, resultTitle(), resultText(data), QMessageBox::Ok,
                             QMessageBox::NoButton);
}
