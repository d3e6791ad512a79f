// The self-diagnosis report: the box, its icon and its text for words with
// and without the "functions normally" bit; every word gives a report.

#include "connectwarnings.h"
#include "modalanswerer.h"
#include "selfdiagnosticsmessagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {

const QString kNormal =
        QStringLiteral("Self-diagnosis completed.\nRadar is functioning normally.\n");
const QString kWrong = QStringLiteral("Self-diagnosis completed.\nRadar is functioning wrong.\n");

// Builds the five tab-separated block lines that follow kWrong, in the order AMP1, AMP2, PADC,
// TRSC, PLLC.
QString blocks(const char *amp1, const char *amp2, const char *padc, const char *trsc,
               const char *pllc)
{
    return QStringLiteral("\nAMP1\t%1\nAMP2\t%2\nPADC\t%3\nTRSC\t%4\nPLLC\t%5")
            .arg(QLatin1String(amp1), QLatin1String(amp2), QLatin1String(padc), QLatin1String(trsc),
                 QLatin1String(pllc));
}

} // namespace

class TestSelfDiagnosticsMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void report_data();
    void report();
    void everyWordGivesAReport();
    void constructsAsPlainMessageBox();
};

void TestSelfDiagnosticsMessageBox::initTestCase()
{
    ConnectWarnings::install();
}

void TestSelfDiagnosticsMessageBox::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestSelfDiagnosticsMessageBox::report_data()
{
    QTest::addColumn<int>("data");
    QTest::addColumn<bool>("normal");
    QTest::addColumn<QString>("text");
    QTest::newRow("1: normal") << 1 << true << kNormal;
    // Only bit 0 decides normal. When it is set, no block lines are added, whatever the other bits
    // hold.
    QTest::newRow("0x3F: normal, blocks not listed") << 0x3F << true << kNormal;
    // 0x3C is binary 111100: bit 1 is clear, so AMP1 is bad, while bits 2 to 5 mark AMP2, PADC,
    // TRSC and PLLC ok.
    QTest::newRow("0x3C: AMP1 bad")
            << 0x3C << false << kWrong + blocks("bad", "ok", "ok", "ok", "ok");
    QTest::newRow("0: all bad") << 0 << false << kWrong + blocks("bad", "bad", "bad", "bad", "bad");
    // Only bits 6 to 15 are set, and those are ignored, so the word reads like 0.
    QTest::newRow("0xFFC0: high bits only")
            << 0xFFC0 << false << kWrong + blocks("bad", "bad", "bad", "bad", "bad");
    QTest::newRow("0x2A: AMP1, PADC, PLLC ok")
            << 0x2A << false << kWrong + blocks("ok", "bad", "ok", "bad", "ok");
    // Every block bit is set but bit 0 is clear, so the report warns while listing every block as
    // ok.
    QTest::newRow("0xFFFE: every block ok")
            << 0xFFFE << false << kWrong + blocks("ok", "ok", "ok", "ok", "ok");
}

void TestSelfDiagnosticsMessageBox::report()
{
    QFETCH(int, data);
    QFETCH(bool, normal);
    QFETCH(QString, text);

    QWidget window;
    // Handles the box that showResult opens and records what it showed; answered() counts the
    // boxes it handled.
    MessageBoxAnswerer answerer;
    SelfDiagnosticsMessageBox::showResult(&window, ushort(data));
    QCOMPARE(answerer.answered(), 1);
    const ShownMessageBox shown = answerer.last();
    QCOMPARE(shown.title, QStringLiteral("Radar self-diagnosis"));
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.icon, normal ? QMessageBox::Information : QMessageBox::Warning);
    QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(shown.parent.data(), &window);
    QCOMPARE(SelfDiagnosticsMessageBox::isNormal(ushort(data)), normal);
}

void TestSelfDiagnosticsMessageBox::everyWordGivesAReport()
{
    // Covers all 65536 words; ushort(data) keeps each value in range.
    for (int data = 0; data <= 0xFFFF; ++data) {
        const QString text = SelfDiagnosticsMessageBox::resultText(ushort(data));
        const bool normal = data & 1;
        QVERIFY(text.startsWith(normal ? kNormal : kWrong));
        // Bits 6 to 15 change nothing.
        QCOMPARE(text, SelfDiagnosticsMessageBox::resultText(ushort(data & 0x3F)));
        // One tab per block line, and block lines appear only in the report that is not normal.
        QCOMPARE(text.count(QLatin1Char('\t')), normal ? 0 : 5);
    }
}

void TestSelfDiagnosticsMessageBox::constructsAsPlainMessageBox()
{
    QWidget window;
    SelfDiagnosticsMessageBox box(&window);
    QCOMPARE(box.parentWidget(), &window);
    // The constructor leaves the text empty; showResult is what fills it in.
    QVERIFY(box.text().isEmpty());
}

QTEST_MAIN(TestSelfDiagnosticsMessageBox)
#include "tst_selfdiagnosticsmessagebox.moc"
