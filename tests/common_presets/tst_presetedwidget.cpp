/*
 * Checks PresetedWidget through TestPanel, a small subclass whose only value is a spin box, stored
 * in each preset under "value". Each test feeds preset arrays in with setPresets and a copy tag,
 * or drives the button, menu and dialog paths. It then checks the stored presets, the
 * PresetButtons in the panel's button layout, the panel's value and the presetsChanged emissions
 * caught by QSignalSpy. Dialogs are answered by ModalAnswerer with a callback built by answerText.
 * Context menus are handled by a zero-delay timer posted before the event is sent. cleanup fails
 * any test after which ConnectWarnings has recorded something, and prints its text.
 */
#include "connectwarnings.h"
#include "modalanswerer.h"
#include "presetbutton.h"
#include "presetedwidget.h"
#include "workprofilehandler.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QtTest>

#include <algorithm>

namespace {

// kName is the key that names() and buttonTexts compare against. The panel's own currentPreset
// holds only kValue.
const QString kName = QStringLiteral("name");
const QString kValue = QStringLiteral("value");

// Builds a named preset in the stored form: preset("c", 3) gives {"name":"c","value":3}.
QJsonObject preset(const QString &name, int value)
{
    return QJsonObject{ { kName, name }, { kValue, value } };
}

// A panel with one value: a spin box, kept in its presets under "value".
class TestPanel : public PresetedWidget
{
public:
    // The button layout is nested ahead of the spin box and handed to the base through
    // setPresetButtonsLayout, which is where buttons() looks for them. The range is widened from
    // the spin box default of 0 to 99 so that values the tests use, such as -8, 42 and 99, are
    // held unclamped.
    explicit TestPanel(QWidget *parent = nullptr)
        : PresetedWidget(parent),
          m_buttons(new QHBoxLayout)
    {
        auto *layout = new QHBoxLayout(this);
        layout->addLayout(m_buttons);
        m_spin = new QSpinBox(this);
        m_spin->setRange(-1000, 1000);
        layout->addWidget(m_spin);
        setPresetButtonsLayout(m_buttons);
    }

    // Counted so copyTagDoesNotTouchPresets can check that setCopyTag calls this hook exactly
    // once.
    void onCopyTagChanged() override { ++copyTagChanges; }
    // Only the value key is required; a named object without it, like the noValue row, is dropped
    // during cleaning.
    bool isPresetValid(const QJsonObject &preset) const override { return preset.contains(kValue); }
    void applyPreset(const QJsonObject &preset) override
    {
        m_spin->setValue(preset.value(kValue).toInt());
    }
    // Carries no name; updateKeepsNameAndIndex expects the stored name to survive an update, so
    // the name comes from the stored preset, not from here.
    QJsonObject currentPreset() const override
    {
        return QJsonObject{ { kValue, m_spin->value() } };
    }

    int value() const { return m_spin->value(); }
    void setValue(int value) { m_spin->setValue(value); }

    // Walks the layout items in order and keeps only those whose widget is a PresetButton; items
    // without a widget give null and are skipped. layoutCount, in contrast, counts every item.
    QList<PresetButton *> buttons() const
    {
        QList<PresetButton *> result;
        for (int i = 0; i < m_buttons->count(); ++i) {
            auto *button = qobject_cast<PresetButton *>(m_buttons->itemAt(i)->widget());
            if (button)
                result.append(button);
        }
        return result;
    }
    int layoutCount() const { return m_buttons->count(); }

    int copyTagChanges = 0;

private:
    QHBoxLayout *m_buttons;
    QSpinBox *m_spin = nullptr;
};

// Non-object entries and entries without a string name give an empty string, so a stray entry
// still shows up in comparisons.
QStringList names(const QJsonArray &presets)
{
    QStringList result;
    for (const QJsonValue &value : presets)
        result.append(value.toObject().value(kName).toString());
    return result;
}

// Taken in layout order, so comparing it with names() checks that buttons mirror the presets one
// to one.
QStringList buttonTexts(const TestPanel &panel)
{
    QStringList result;
    for (PresetButton *button : panel.buttons())
        result.append(button->text());
    return result;
}

// A panel holding four presets "a" to "d" with the values 1 to 4.
void fillFour(TestPanel &panel)
{
    // Tag 0 is accepted by a fresh panel, as every test relies on. With four valid entries this
    // emits presetsChanged once.
    panel.setPresets(QJsonArray{ preset(QStringLiteral("a"), 1), preset(QStringLiteral("b"), 2),
                                 preset(QStringLiteral("c"), 3), preset(QStringLiteral("d"), 4) },
                     0);
}

// Answers an input dialog with text (accepted) or rejects it when text is null.
std::function<void(QWidget *)> answerText(const QString &text, QString *label = nullptr,
                                          QString *initial = nullptr)
{
    // The pointers are captured by value and written through later, so they must outlive the
    // answer. A null text rejects and an empty but non-null text is accepted; this is what
    // separates the "cancelled" and "empty name" rows.
    return [text, label, initial](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        // Any other modal is closed so that an unexpected dialog cannot block the test.
        if (!dialog) {
            modal->close();
            return;
        }
        // Read before setTextValue, so initial records what the dialog was pre-filled with.
        if (label)
            *label = dialog->labelText();
        if (initial)
            *initial = dialog->textValue();
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    };
}

} // namespace

class TestPresetedWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void cleansPresets_data();
    void cleansPresets();
    void otherCopyTagIsIgnored();
    void copyTagDoesNotTouchPresets();
    void echoDuringEmissionIsIgnored();
    void throughTheStore();
    void buttonsFollowThePresets();
    void leftClickApplies();
    void contextMenuEntries();
    void menuActionsReachThePanel_data();
    void menuActionsReachThePanel();
    void addPreset_data();
    void addPreset();
    void rename_data();
    void rename();
    void updateKeepsNameAndIndex();
    void deleteOnlyPresetEmitsEmptyArray();
    void invalidIdsChangeNothing();
};

void TestPresetedWidget::initTestCase()
{
    ConnectWarnings::install();
}

void TestPresetedWidget::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// Per the rows, presetsChanged fires only for an all-valid input or an empty array. Any dropped
// entry means no emission, even when the cleaned list differs from the input.
void TestPresetedWidget::cleansPresets_data()
{
    QTest::addColumn<QJsonArray>("input");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<bool>("emitted");

    const QJsonObject a = preset(QStringLiteral("a"), 1);
    const QJsonObject b = preset(QStringLiteral("b"), 2);
    // Each invalid form below breaks one rule: missing name, empty name, name that is not a
    // string, missing value.
    QJsonObject noName{ { kValue, 3 } };
    QJsonObject emptyName = preset(QString(), 4);
    QJsonObject numberName{ { kName, 5 }, { kValue, 5 } };
    QJsonObject noValue{ { kName, QStringLiteral("x") } };

    QTest::newRow("all valid, kept in order")
            << QJsonArray{ a, b } << QStringList{ "a", "b" } << QList<int>{ 1, 2 } << true;
    QTest::newRow("same names kept")
            << QJsonArray{ a, a } << QStringList{ "a", "a" } << QList<int>{ 1, 1 } << true;
    QTest::newRow("no name, empty name, valid")
            << QJsonArray{ noName, emptyName, b } << QStringList{ "b" } << QList<int>{ 2 } << false;
    // Only the trailing object survives; the nested array holding a is not unpacked into the list.
    QTest::newRow("non-objects")
            << QJsonArray{ 1, QStringLiteral("a"), QJsonArray{ a }, QJsonValue(), true, a }
            << QStringList{ "a" } << QList<int>{ 1 } << false;
    QTest::newRow("name that is no string")
            << QJsonArray{ numberName, a } << QStringList{ "a" } << QList<int>{ 1 } << false;
    QTest::newRow("not a valid preset")
            << QJsonArray{ a, noValue } << QStringList{ "a" } << QList<int>{ 1 } << false;
    QTest::newRow("empty object") << QJsonArray{ QJsonObject(), b } << QStringList{ "b" }
                                  << QList<int>{ 2 } << false;
    // The default preset holds the panel's current value, 7.
    QTest::newRow("empty array gives the default preset")
            << QJsonArray() << QStringList{ "Default preset" } << QList<int>{ 7 } << true;
    QTest::newRow("nothing usable gives the default preset, stored array kept")
            << QJsonArray{ noName, 3 } << QStringList{ "Default preset" } << QList<int>{ 7 }
            << false;
}

// The value is set to 7 first so the default preset's value can be told from zero. value() staying
// 7 shows that setPresets applies no preset.
void TestPresetedWidget::cleansPresets()
{
    QFETCH(QJsonArray, input);
    QFETCH(QStringList, kept);
    QFETCH(QList<int>, values);
    QFETCH(bool, emitted);

    TestPanel panel;
    panel.setValue(7);
    QSignalSpy spy(&panel, SIGNAL(presetsChanged(QJsonArray, int)));
    panel.setPresets(input, 0);

    const QJsonArray presets = panel.presets();
    QCOMPARE(names(presets), kept);
    QList<int> actual;
    for (const QJsonValue &value : presets)
        actual.append(value.toObject().value(kValue).toInt());
    QCOMPARE(actual, values);
    QCOMPARE(buttonTexts(panel), kept);
    QCOMPARE(panel.value(), 7);

    // When emitted, the signal carries exactly the cleaned array and tag 0.
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    if (emitted) {
        QCOMPARE(spy.at(0).at(0).toJsonArray(), presets);
        QCOMPARE(spy.at(0).at(1).toInt(), 0);
    }
}

// After setCopyTag(3), calls with tag 0 or 4 are dropped: no signal, same presets, and the very
// same button objects, so nothing is rebuilt.
void TestPresetedWidget::otherCopyTagIsIgnored()
{
    TestPanel panel;
    panel.setCopyTag(3);
    panel.setPresets(QJsonArray{ preset(QStringLiteral("a"), 1) }, 3);
    const QList<PresetButton *> before = panel.buttons();
    QSignalSpy spy(&panel, SIGNAL(presetsChanged(QJsonArray, int)));

    panel.setPresets(QJsonArray{ preset(QStringLiteral("b"), 2) }, 0);
    panel.setPresets(QJsonArray(), 4);

    QCOMPARE(spy.count(), 0);
    QCOMPARE(names(panel.presets()), QStringList{ "a" });
    QCOMPARE(panel.buttons(), before);
}

// Changing the tag calls onCopyTagChanged and re-emits nothing; only later edits carry the new
// tag.
void TestPresetedWidget::copyTagDoesNotTouchPresets()
{
    TestPanel panel;
    panel.setPresets(QJsonArray{ preset(QStringLiteral("a"), 1) }, 0);
    QSignalSpy spy(&panel, SIGNAL(presetsChanged(QJsonArray, int)));

    panel.setCopyTag(5);
    QCOMPARE(panel.copyTag(), 5);
    QCOMPARE(panel.copyTagChanges, 1);
    QCOMPARE(names(panel.presets()), QStringList{ "a" });
    QCOMPARE(spy.count(), 0);

    // Later changes go out under the new tag.
    panel.onPresetDeleteRequested(0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toInt(), 5);
}

// The handler runs directly inside the emission (same thread) and calls setPresets with the same
// tag. echoes staying 1 and the presets staying a to d show the nested call is dropped rather than
// recursing.
void TestPresetedWidget::echoDuringEmissionIsIgnored()
{
    TestPanel panel;
    int echoes = 0;
    connect(&panel, &PresetedWidget::presetsChanged, &panel, [&](const QJsonArray &, int tag) {
        ++echoes;
        panel.setPresets(QJsonArray{ preset(QStringLiteral("echo"), 9) }, tag);
    });
    fillFour(panel);

    QCOMPARE(echoes, 1);
    QCOMPARE(names(panel.presets()), (QStringList{ "a", "b", "c", "d" }));

    // Outside the emission the same call is taken.
    panel.setPresets(QJsonArray{ preset(QStringLiteral("later"), 9) }, 0);
    QCOMPARE(names(panel.presets()), QStringList{ "later" });
}

// The store is wired both ways with direct connections, so each signal is handled before the
// emitting call returns. connect returns false on a bad signature, which QVERIFY catches.
void TestPresetedWidget::throughTheStore()
{
    WorkProfileHandler store;
    TestPanel panel;
    QVERIFY(connect(&panel, SIGNAL(presetsChanged(QJsonArray, int)), &store,
                    SLOT(setPositionPresets(QJsonArray, int)), Qt::DirectConnection));
    QVERIFY(connect(&store, SIGNAL(positionPresetsChanged(QJsonArray, int)), &panel,
                    SLOT(setPresets(QJsonArray, int)), Qt::DirectConnection));
    QSignalSpy storeSpy(&store, SIGNAL(positionPresetsChanged(QJsonArray, int)));
    QSignalSpy panelSpy(&panel, SIGNAL(presetsChanged(QJsonArray, int)));

    store.setPositionPresets(QJsonArray{ preset(QStringLiteral("a"), 1) }, 0);
    // The store's signal, the panel's cleaned answer, the store's echo of it.
    QCOMPARE(storeSpy.count(), 2);
    QCOMPARE(panelSpy.count(), 1);
    QCOMPARE(names(panel.presets()), QStringList{ "a" });

    panel.setValue(5);
    panel.onPresetUpdateRequested(0);
    // The update goes out once and the store passes it on once. The store's echo reaches the panel
    // during the panel's own emission and is dropped, so each count rises by one.
    QCOMPARE(panelSpy.count(), 2);
    QCOMPARE(storeSpy.count(), 3);
    QCOMPARE(storeSpy.last().at(0).toJsonArray(), panel.presets());
    QCOMPARE(panel.presets().at(0).toObject().value(kValue).toInt(), 5);
}

// Each button's presetId is its index in the list, and its parent is the panel. The default
// context menu policy lets the button handle context menu events itself.
void TestPresetedWidget::buttonsFollowThePresets()
{
    TestPanel panel;
    fillFour(panel);
    const QList<PresetButton *> old = panel.buttons();
    QCOMPARE(old.size(), 4);
    for (int i = 0; i < old.size(); ++i) {
        QCOMPARE(old.at(i)->presetId(), i);
        QCOMPARE(old.at(i)->parent(), &panel);
        QCOMPARE(old.at(i)->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        QCOMPARE(old.at(i)->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(old.at(i)->contextMenuPolicy(), Qt::DefaultContextMenu);
    }

    // QPointer goes null once a button is destroyed. After the delete, the layout already holds
    // three new buttons numbered 0 to 2, while the old ones are destroyed only later.
    QList<QPointer<PresetButton>> guarded;
    for (PresetButton *button : old)
        guarded.append(button);
    panel.onPresetDeleteRequested(1);
    QCOMPARE(panel.layoutCount(), 3);
    QCOMPARE(buttonTexts(panel), (QStringList{ "a", "c", "d" }));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(panel.buttons().at(i)->presetId(), i);
    // The old buttons go with the next event loop turn.
    QTRY_VERIFY(std::all_of(guarded.cbegin(), guarded.cend(),
                            [](const QPointer<PresetButton> &button) { return button.isNull(); }));
}

// Mouse clicks need a shown, exposed window. Clicking index 2 applies c, whose value is 3.
void TestPresetedWidget::leftClickApplies()
{
    TestPanel panel;
    fillFour(panel);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QTest::mouseClick(panel.buttons().at(2), Qt::LeftButton);
    QCOMPARE(panel.value(), 3);
    QTest::mouseClick(panel.buttons().at(0), Qt::LeftButton);
    QCOMPARE(panel.value(), 1);
}

// The menu runs inside sendEvent, so the timer fires while the popup is open. It records each
// entry, with "-" for separators, checks that none has a shortcut and closes the menu. If no popup
// is found, shown stays false and the test fails.
void TestPresetedWidget::contextMenuEntries()
{
    TestPanel panel;
    fillFour(panel);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    PresetButton *button = panel.buttons().at(1);

    QStringList entries;
    bool shown = false;
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown = true;
        for (QAction *action : menu->actions()) {
            entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!action->isSeparator())
                QVERIFY(action->shortcut().isEmpty());
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                            button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &event);

    QVERIFY(shown);
    QCOMPARE(entries,
             (QStringList{ "&Rename preset", "&Update preset with current values", "-",
                           "&Delete preset" }));
}

// Indexes count the separator: 0 rename, 1 update, 2 separator, 3 delete. Rename is left out
// because it opens a dialog.
void TestPresetedWidget::menuActionsReachThePanel_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("update") << 1 << QStringList{ "a", "b", "c", "d" };
    QTest::newRow("delete") << 3 << QStringList{ "a", "c", "d" };
}

void TestPresetedWidget::menuActionsReachThePanel()
{
    QFETCH(int, action);
    QFETCH(QStringList, expected);

    TestPanel panel;
    fillFour(panel);
    // 42 differs from every stored value, so an update of preset b is visible at index 1.
    panel.setValue(42);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    PresetButton *button = panel.buttons().at(1);
    QSignalSpy spy(&panel, SIGNAL(presetsChanged(QJsonArray, int)));

    QTimer::singleShot(0, this, [action] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            menu->actions().at(action)->trigger();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                            button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &event);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(names(panel.presets()), expected);
    if (action == 1)
        QCOMPARE(panel.presets().at(1).toObject().value(kValue).toInt(), 42);
}

// Duplicate names are allowed. An empty name and a cancelled dialog both add nothing.
void TestPresetedWidget::addPreset_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("named") << QStringLiteral("mine") << QStringList{ "a", "b", "c", "d", "mine" };
    QTest::newRow("duplicate name")
            << QStringLiteral("b") << QStringList{ "a", "b", "c", "d", "b" };
    QTest::newRow("empty name") << QString("") << QStringList{ "a", "b", "c", "d" };
    QTest::newRow("cancelled") << QString() << QStringList{ "a", "b", "c", "d" };
}

// The answerer handles the name dialog that addPreset opens and records its label and pre-filled
// text.
void TestPresetedWidget::addPreset()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);

    TestPanel panel;
    fillFour(panel);
    QSignalSpy spy(&panel, SIGNAL(presetsChanged(QJsonArray, int)));
    QString label;
    QString initial;
    ModalAnswerer answerer(answerText(answer, &label, &initial));

    // The values passed in, 11, differ from the panel's value, so the test shows addPreset stores
    // what it is given.
    panel.addPreset(QJsonObject{ { kValue, 11 } });

    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(label, QStringLiteral("Enter new preset name"));
    QCOMPARE(initial, QStringLiteral("New preset"));
    QCOMPARE(names(panel.presets()), expected);
    QCOMPARE(buttonTexts(panel), expected);
    // Five names means one preset was appended at index 4, holding the typed name and the given
    // value.
    const bool added = expected.size() == 5;
    QCOMPARE(spy.count(), added ? 1 : 0);
    if (added) {
        QCOMPARE(panel.presets().at(4).toObject(),
                 (QJsonObject{ { kName, answer }, { kValue, 11 } }));
        QCOMPARE(spy.at(0).at(0).toJsonArray(), panel.presets());
    }
}

void TestPresetedWidget::rename_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("renamed") << QStringLiteral("new c") << QStringList{ "a", "b", "new c", "d" };
    QTest::newRow("empty name") << QString("") << QStringList{ "a", "b", "c", "d" };
    QTest::newRow("cancelled") << QString() << QStringList{ "a", "b", "c", "d" };
}

// Emitting the button's renameRequested drives the same path a menu choice would. The dialog is
// pre-filled with the current name "c".
void TestPresetedWidget::rename()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);

    TestPanel panel;
    fillFour(panel);
    panel.setValue(99);
    QSignalSpy spy(&panel, SIGNAL(presetsChanged(QJsonArray, int)));
    QString initial;
    ModalAnswerer answerer(answerText(answer, nullptr, &initial));

    emit panel.buttons().at(2)->renameRequested(2);

    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(initial, QStringLiteral("c"));
    QCOMPARE(names(panel.presets()), expected);
    QCOMPARE(buttonTexts(panel), expected);
    // The values stay, whatever the panel shows now.
    QCOMPARE(panel.presets().at(2).toObject().value(kValue).toInt(), 3);
    // isEmpty is true for both the null and the empty answer, so both rows expect no emission.
    QCOMPARE(spy.count(), answer.isEmpty() ? 0 : 1);
}

// Only preset c takes the current value -8; its name, its index and the other presets stay. No
// modal is left open, so an update asks nothing.
void TestPresetedWidget::updateKeepsNameAndIndex()
{
    TestPanel panel;
    fillFour(panel);
    panel.setValue(-8);
    QSignalSpy spy(&panel, SIGNAL(presetsChanged(QJsonArray, int)));

    panel.onPresetUpdateRequested(2);

    QCOMPARE(names(panel.presets()), (QStringList{ "a", "b", "c", "d" }));
    QCOMPARE(panel.presets().at(2).toObject(), preset(QStringLiteral("c"), -8));
    QCOMPARE(panel.presets().at(1).toObject(), preset(QStringLiteral("b"), 2));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// An empty array leaves one default preset. Deleting it emits an empty array and leaves no layout
// items, so no default is put back on delete.
void TestPresetedWidget::deleteOnlyPresetEmitsEmptyArray()
{
    TestPanel panel;
    panel.setPresets(QJsonArray(), 0);
    QCOMPARE(panel.presets().size(), 1);
    QSignalSpy spy(&panel, SIGNAL(presetsChanged(QJsonArray, int)));

    panel.onPresetDeleteRequested(0);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toJsonArray(), QJsonArray());
    QVERIFY(panel.presets().isEmpty());
    QCOMPARE(panel.layoutCount(), 0);
}

// For four presets, -1 and 4 lie one below and one past the valid range. Every entry point must
// ignore them: no dialog, no signal, no value change. "never" would only be typed if a dialog
// opened.
void TestPresetedWidget::invalidIdsChangeNothing()
{
    TestPanel panel;
    fillFour(panel);
    panel.setValue(50);
    QSignalSpy spy(&panel, SIGNAL(presetsChanged(QJsonArray, int)));
    ModalAnswerer answerer(answerText(QStringLiteral("never")));

    for (int id : { -1, 4 }) {
        panel.onPresetRenameRequested(id);
        panel.onPresetUpdateRequested(id);
        panel.onPresetDeleteRequested(id);
        panel.applyPresetAt(id);
        panel.removePresetAt(id);
    }

    QCOMPARE(answerer.answered(), 0);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(panel.value(), 50);
    QCOMPARE(names(panel.presets()), (QStringList{ "a", "b", "c", "d" }));
}

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestPresetedWidget)
#include "tst_presetedwidget.moc"
