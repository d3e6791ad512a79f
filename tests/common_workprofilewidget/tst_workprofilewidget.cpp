/*
 * Tests WorkProfileWidget only through its child widgets, which it finds by object name. Each test
 * builds a window over a store that holds profiles A, B and C. It then drives the list, the name
 * editor and the buttons, and checks the list texts, the selection, which buttons are enabled and
 * what the store holds. Questions the widget asks in modal message boxes are answered by the
 * ModalAnswerer that answerWith installs, and each question is recorded so the tests can count
 * them. The m_ widget pointers are valid only after makeWindow. cleanup fails any test that left
 * connection warnings.
 */
#include "connectwarnings.h"
#include "modalanswerer.h"
#include "workprofilewidget.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QtTest>

#include <memory>

namespace {

// Returns null when no descendant of type T has that name, so callers that use the result at once
// depend on the form providing it.
template <typename T> T *child(WorkProfileWidget &window, const char *name)
{
    return window.findChild<T *>(QLatin1String(name));
}

// Reads every row in order, including the " [current]" suffix the widget adds, so tests compare
// exactly what the user sees.
QStringList listTexts(WorkProfileWidget &window)
{
    QStringList texts;
    auto *list = child<QListWidget>(window, "allProfilesList");
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

} // namespace

class TestWorkProfileWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAndStore();
    void showsProfilesWithTheCurrentMarked();
    void saveFollowsTheNameEditor();
    void rowChangeAsksBeforeLosingAnEdit_data();
    void rowChangeAsksBeforeLosingAnEdit();
    void copyAppendsAndSelectsTheName_data();
    void copyAppendsAndSelectsTheName();
    void deletingTheLastRowSelectsTheNewLast();
    void savingRenames();
    void applyMakesTheRowCurrent();
    void closeAsksAboutAnEdit_data();
    void closeAsksAboutAnEdit();
    void restoredWindowKeepsTheEdit();

private:
    // A window whose store holds A, B and C with B current, shown.
    void makeWindow();
    // Answers the next question with the given button and counts it.
    void answerWith(QMessageBox::StandardButton button);

    // Destroyed in cleanup after the answerer, then recreated by the next makeWindow.
    std::unique_ptr<WorkProfileWidget> m_window;
    std::unique_ptr<ModalAnswerer> m_answerer;
    // Each entry is "title|text" of one answered message box; init clears it, so counts apply to
    // one test or one data row.
    QStringList m_questions;
    // These four point into m_window's children and dangle once m_window is reset.
    QListWidget *m_list = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
};

void TestWorkProfileWidget::initTestCase()
{
    ConnectWarnings::install();
}

void TestWorkProfileWidget::init()
{
    m_questions.clear();
}

void TestWorkProfileWidget::cleanup()
{
    // The answerer goes first, then the window; the warning check runs only after both are
    // destroyed, so warnings raised during teardown are caught too.
    m_answerer.reset();
    m_window.reset();
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

void TestWorkProfileWidget::makeWindow()
{
    m_window = std::make_unique<WorkProfileWidget>(nullptr);
    WorkProfileHandler *store = m_window->profileHandler();
    // The store starts with the single profile 0; two appends make ids 0, 1 and 2, which the
    // renames turn into A, B and C.
    QVERIFY(store->isValidId(0));
    store->appendProfile(0);
    store->appendProfile(0);
    store->renameProfile(0, QStringLiteral("A"));
    store->renameProfile(1, QStringLiteral("B"));
    store->renameProfile(2, QStringLiteral("C"));
    // B becomes current before the window is shown, so the list opens on row 1 marked "[current]".
    store->applyProfile(1);
    // Showing fills the list from the store, as the hide and show at the end of
    // restoredWindowKeepsTheEdit confirm.
    m_window->show();
    m_list = child<QListWidget>(*m_window, "allProfilesList");
    m_edit = child<QLineEdit>(*m_window, "profileNameEdit");
    m_delete = child<QPushButton>(*m_window, "deleteProfileButton");
    // Save is a standard button inside the box and has no object name of its own, so it is reached
    // through the box.
    m_save = child<QDialogButtonBox>(*m_window, "saveProfileButtonBox")
                     ->button(QDialogButtonBox::Save);
}

void TestWorkProfileWidget::answerWith(QMessageBox::StandardButton button)
{
    m_answerer = std::make_unique<ModalAnswerer>([this, button](QWidget *modal) {
        // Modals that are not message boxes are closed without being recorded, so only real
        // questions are counted.
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        m_questions.append(box->windowTitle() + QLatin1Char('|') + box->text());
        // Clicking a standard button ends the box's modal loop with that answer, which the widget
        // then acts on.
        box->button(button)->click();
    });
}

void TestWorkProfileWidget::formAndStore()
{
    WorkProfileWidget window(nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("WorkProfileWidget"));
    QCOMPARE(window.minimumSize(), QSize(480, 320));
    QCOMPARE(window.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(child<QPushButton>(window, "appendProfileButton")->text(), QStringLiteral("+"));
    QCOMPARE(child<QPushButton>(window, "deleteProfileButton")->text(), QStringLiteral("\u2012"));
    // The value uses integer arithmetic, so a 10 pt window font gives 12 pt and a 9 pt font gives
    // 10 pt.
    QCOMPARE(child<QPushButton>(window, "appendProfileButton")->font().pointSize(),
             window.font().pointSize() * 6 / 5);
    QCOMPARE(child<QPushButton>(window, "appendProfileButton")->size(), QSize(32, 32));
    QCOMPARE(child<QGroupBox>(window, "allProfilesBox")->title(),
             QStringLiteral(" Saved work profiles  "));
    QVERIFY(window.profileHandler());
    // The store is created without a QObject parent.
    QVERIFY(!window.profileHandler()->parent());
}

void TestWorkProfileWidget::showsProfilesWithTheCurrentMarked()
{
    makeWindow();
    QCOMPARE(listTexts(*m_window), (QStringList{ "A", "B [current]", "C" }));
    QCOMPARE(m_list->currentRow(), 1);
    QCOMPARE(m_edit->text(), QStringLiteral("B"));
    // Delete stays disabled while the current profile's row is selected, and Save stays disabled
    // until the name is edited.
    QVERIFY(!m_delete->isEnabled());
    QVERIFY(!m_save->isEnabled());
    m_list->setCurrentRow(2);
    QVERIFY(m_delete->isEnabled());
    QCOMPARE(m_edit->text(), QStringLiteral("C"));
}

void TestWorkProfileWidget::saveFollowsTheNameEditor()
{
    makeWindow();
    // Typing makes the window modified and enables Save; clearing the name disables Save again, so
    // Save needs a non-empty name.
    QTest::keyClicks(m_edit, QStringLiteral("x"));
    QVERIFY(m_window->isModified());
    QVERIFY(m_save->isEnabled());
    m_edit->selectAll();
    QTest::keyClick(m_edit, Qt::Key_Delete);
    QVERIFY(m_edit->text().isEmpty());
    QVERIFY(!m_save->isEnabled());
}

void TestWorkProfileWidget::rowChangeAsksBeforeLosingAnEdit_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("no keeps the row and the edit") << int(QMessageBox::No) << 1 << "Bx";
    QTest::newRow("yes shows the new row") << int(QMessageBox::Yes) << 0 << "A";
}

void TestWorkProfileWidget::rowChangeAsksBeforeLosingAnEdit()
{
    QFETCH(int, answer);
    QFETCH(int, row);
    QFETCH(QString, name);

    makeWindow();
    // The cursor goes after the one letter of "B", so the edit becomes "Bx", the name the No row
    // expects.
    m_edit->setCursorPosition(1);
    QTest::keyClicks(m_edit, QStringLiteral("x"));
    // The answerer must exist before the row change, because the question is asked during
    // setCurrentRow.
    answerWith(QMessageBox::StandardButton(answer));
    m_list->setCurrentRow(0);
    QCOMPARE(m_questions,
             QStringList{ QStringLiteral("Warning|All unsaved data will be lost. Continue?") });
    // The value is polled because on No the list may return to row 1 only after later events run.
    QTRY_COMPARE(m_list->currentRow(), row);
    // The widget's own current row must agree with the list's in both cases.
    QCOMPARE(m_window->currentRow(), row);
    QCOMPARE(m_edit->text(), name);
    QCOMPARE(m_window->isModified(), answer == QMessageBox::No);
    // Putting the selection back asks nothing more.
    QCOMPARE(m_questions.size(), 1);
}

void TestWorkProfileWidget::copyAppendsAndSelectsTheName_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("name");
    // With no row selected (-1) the new profile is named "Default profile"; with row 2 selected it
    // is named after C with " (copy)" added.
    QTest::newRow("no row: the default profile") << -1 << "Default profile";
    QTest::newRow("a row: its copy") << 2 << "C (copy)";
}

void TestWorkProfileWidget::copyAppendsAndSelectsTheName()
{
    QFETCH(int, selected);
    QFETCH(QString, name);

    makeWindow();
    m_list->setCurrentRow(selected);
    child<QPushButton>(*m_window, "appendProfileButton")->click();
    // The new profile lands at row 3 and is selected, with its whole name selected for
    // overwriting; the current profile stays id 1.
    QCOMPARE(m_window->profileHandler()->profileNames().size(), 4);
    QCOMPARE(listTexts(*m_window).constLast(), name);
    QCOMPARE(m_list->currentRow(), 3);
    QCOMPARE(m_edit->text(), name);
    QCOMPARE(m_edit->selectedText(), name);
    QCOMPARE(m_window->profileHandler()->currentId(), 1);
}

void TestWorkProfileWidget::deletingTheLastRowSelectsTheNewLast()
{
    makeWindow();
    m_list->setCurrentRow(2);
    m_delete->click();
    // Deleting C, the last row, moves the selection to the new last row 1. That row is the current
    // B, so Delete disables itself.
    QCOMPARE(m_window->profileHandler()->profileNames(), (QStringList{ "A", "B" }));
    QCOMPARE(listTexts(*m_window), (QStringList{ "A", "B [current]" }));
    QCOMPARE(m_list->currentRow(), 1);
    QVERIFY(!m_delete->isEnabled());

    // The current profile cannot go, even when asked directly.
    m_window->on_deleteProfileButton_clicked();
    QCOMPARE(m_window->profileHandler()->profileNames().size(), 2);
}

void TestWorkProfileWidget::savingRenames()
{
    makeWindow();
    m_list->setCurrentRow(0);
    m_edit->selectAll();
    // Select all and then type replaces "A" with "Lab"; Save renames profile 0 in the store, keeps
    // row 0 selected and clears the modified state.
    QTest::keyClicks(m_edit, QStringLiteral("Lab"));
    m_save->click();
    QCOMPARE(m_window->profileHandler()->profileNames(), (QStringList{ "Lab", "B", "C" }));
    QCOMPARE(listTexts(*m_window).constFirst(), QStringLiteral("Lab"));
    QCOMPARE(m_list->currentRow(), 0);
    QVERIFY(!m_save->isEnabled());
    QVERIFY(!m_window->isModified());
}

void TestWorkProfileWidget::applyMakesTheRowCurrent()
{
    makeWindow();
    QSignalSpy started(m_window->profileHandler(), SIGNAL(applyingProfileStarted(QString)));
    m_list->setCurrentRow(2);
    child<QDialogButtonBox>(*m_window, "applyProfileButtonBox")
            ->button(QDialogButtonBox::Apply)
            ->click();
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toString(), QStringLiteral("C"));
    // Apply moves the current id from 1 to 2 and the "[current]" mark from B to C. Delete then
    // turns off because the selected row is now current.
    QCOMPARE(m_window->profileHandler()->currentId(), 2);
    QCOMPARE(listTexts(*m_window), (QStringList{ "A", "B", "C [current]" }));
    QCOMPARE(m_list->currentRow(), 2);
    QVERIFY(!m_delete->isEnabled());
}

void TestWorkProfileWidget::closeAsksAboutAnEdit_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("visible");
    QTest::newRow("no keeps the window") << int(QMessageBox::No) << true;
    QTest::newRow("yes closes it") << int(QMessageBox::Yes) << false;
}

void TestWorkProfileWidget::closeAsksAboutAnEdit()
{
    QFETCH(int, answer);
    QFETCH(bool, visible);

    makeWindow();
    QTest::keyClicks(m_edit, QStringLiteral("x"));
    answerWith(QMessageBox::StandardButton(answer));
    child<QDialogButtonBox>(*m_window, "applyProfileButtonBox")
            ->button(QDialogButtonBox::Close)
            ->click();
    // Exactly one question is asked either way; No cancels the close and Yes lets the window hide.
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_window->isVisible(), visible);
}

void TestWorkProfileWidget::restoredWindowKeepsTheEdit()
{
    makeWindow();
    m_list->setCurrentRow(2);
    QTest::keyClicks(m_edit, QStringLiteral("x"));

    // What the window system sends when a minimised window comes back.
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    // QWidget::event is protected, but QObject::event is public, so the call goes through a
    // QObject reference; virtual dispatch still reaches the widget's override.
    static_cast<QObject &>(*m_window).event(&restored);
    QVERIFY(restored.spontaneous());
    QCOMPARE(m_edit->text(), QStringLiteral("Cx"));
    QCOMPARE(m_list->currentRow(), 2);
    QVERIFY(m_window->isModified());

    // Shown again by the program: the list is refilled from the store.
    m_window->hide();
    m_window->show();
    // A show from the program discards the unsaved "Cx" and selects the current profile B again.
    QCOMPARE(m_list->currentRow(), 1);
    QCOMPARE(m_edit->text(), QStringLiteral("B"));
    QVERIFY(!m_window->isModified());
}

QTEST_MAIN(TestWorkProfileWidget)
#include "tst_workprofilewidget.moc"
