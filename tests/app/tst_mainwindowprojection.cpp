// The main window's camera projection: the camera editor and the projection
// window as tool windows, their menu entries, the wiring of the drawer to the
// store, the road builder, the object helper and the client, and the close
// order. Each test runs in its own temporary working directory.

#include "mainwindow.h"

#include "connectwarnings.h"
#include "ivexor17client.h"
#include "testdocuments.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The file name is relative, so it is read and written in the current directory, which init()
// points at a fresh temporary directory for each test.
const QString kProfileFile = QStringLiteral(".vexor17-road-app-gui_config.json");
const QString kEmDash = QStringLiteral("\u2014");
// Used to turn the degree view angles into the radians the drawer reports.
constexpr double kPi = 3.141592653589793;

// Builds one profile document. The camera object goes under view/monitoring_system/xolt_config
// only when it is non-empty, so profile(false) leaves that key out entirely.
QJsonObject profile(bool projectionVisible, const QJsonObject &camera = QJsonObject())
{
    QJsonObject controls;
    for (int id = 0; id <= 14; ++id) {
        // Controls 0 to 9 are visible, 10 to 13 hidden, and 14 follows projectionVisible. For
        // example, id 3 gives true because 3 <= 9, id 12 gives false, and id 14 gives whatever the
        // caller passed.
        const bool visible = id == 14 ? projectionVisible : id <= 9;
        controls.insert(QString::number(id),
                        QJsonObject{ { "visible", visible }, { "collapsed", false } });
    }
    QJsonObject monitoring;
    // An empty camera is not stored as {}; the key is simply absent from the profile.
    if (!camera.isEmpty())
        monitoring.insert("xolt_config", camera);
    return QJsonObject{
        { "name", "Stand" },
        { "connection",
          QJsonObject{ { "radar_protocol", 0 },
                       { "protocol_forcing", true },
                       { "radar_server_url", QString() } } },
        { "view",
          QJsonObject{ { "controls", controls },
                       { "traffic_scheme",
                         QJsonObject{ { "road_config", TestDocuments::defaultRoad() } } },
                       { "monitoring_system", monitoring } } },
    };
}

// Writes a root with current_id 0 and this single profile, truncating any earlier file. Returns
// false if the file cannot be opened or nothing is written.
bool writeProfileFile(const QJsonObject &onlyProfile)
{
    QFile file(kProfileFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QJsonObject root{ { "current_id", 0 }, { "profiles", QJsonArray{ onlyProfile } } };
    // write() returns -1 on failure, and a JSON document with this root is never empty, so > 0
    // means the write went through.
    return file.write(QJsonDocument(root).toJson()) > 0;
}

// Returns an empty object when the file is missing, unreadable or not a JSON object. Callers
// chaining value() calls then get defaults instead of failing.
QJsonObject readProfileFile()
{
    QFile file(kProfileFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Walks the menu bar down the titles in path, each naming a submenu at the current level, then
// returns the plain action whose text equals text. Texts include the & markers. Returns null if
// any title or the final text is missing. For example, {"&View", "Projecting to &video"} finds
// View, then its submenu, then searches that submenu.
QAction *findAction(QMenuBar *bar, const QStringList &path, const QString &text)
{
    QList<QAction *> actions = bar->actions();
    for (const QString &title : path) {
        QMenu *menu = nullptr;
        for (QAction *action : qAsConst(actions)) {
            // If several submenus share a title, the last one wins because the loop keeps
            // overwriting menu.
            if (action->menu() && action->text() == title)
                menu = action->menu();
        }
        if (!menu)
            return nullptr;
        actions = menu->actions();
    }
    for (QAction *action : qAsConst(actions)) {
        // Submenu actions are skipped, since "Projecting to &video" is a submenu under View but a
        // plain entry under Visible controls.
        if (!action->menu() && action->text() == text)
            return action;
    }
    return nullptr;
}

// Answers the next modal window from the event loop.
void answerModal(std::function<void(QWidget *)> answer)
{
    // Reschedules itself every 5 ms until a modal widget is active, then hands it to answer. It
    // must be called before the trigger that opens the modal, because the modal's exec() blocks
    // the caller and only its own event loop reaches this timer. If no modal appears, it keeps
    // polling.
    QTimer::singleShot(5, [answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            answerModal(answer);
            return;
        }
        answer(modal);
    });
}

// Reads the camera from the store's current profile, not from the file, so it reflects changes
// made while the window runs. Missing keys give an empty object.
QJsonObject storedCamera(MainWindow &window)
{
    WorkProfileHandler *store = window.profileHandler();
    return store->profile(store->currentId())
            .value("view")
            .toObject()
            .value("monitoring_system")
            .toObject()
            .value("xolt_config")
            .toObject();
}

// Reads the visible flag of control id from the store's current profile; a missing control or flag
// reads as false.
bool storedVisible(MainWindow &window, int id)
{
    WorkProfileHandler *store = window.profileHandler();
    return store->profile(store->currentId())
            .value("view")
            .toObject()
            .value("controls")
            .toObject()
            .value(QString::number(id))
            .toObject()
            .value("visible")
            .toBool();
}

} // namespace

class tst_MainWindowProjection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyRowConnects();
    void emptyProfileGetsDefaultCamera();
    void storedCameraReachesDrawerAndEditor();
    void videoTogglesReachDrawer();
    void roadReachesDrawer();
    void clientFramesReachDrawer();
    void projectionEntryOpensWindow();
    void cameraEditorOpensModal();
    void pickupEntryOpensWindowAndStarts();
    void closingProjectionEndsMarking_data();
    void closingProjectionEndsMarking();
    void positionReportedWhileMarkingIsKept();
    void closeClosesProjection();

private:
    // Recreated in init() for each test; resetting it in cleanup() deletes the directory along
    // with the profile file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Remembered once so cleanup() can leave the temporary directory before deleting it.
    QString m_startDir;
};

void tst_MainWindowProjection::initTestCase()
{
    // Installed once for the run; cleanup() takes the recorded warnings after each test and fails
    // the test if any exist.
    ConnectWarnings::install();
    m_startDir = QDir::currentPath();
}

void tst_MainWindowProjection::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void tst_MainWindowProjection::cleanup()
{
    // Runs pending deleteLater() deletions before the directory changes and the warnings are
    // taken, so their effects fall inside this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(m_startDir);
    m_dir.reset();
    const QStringList warnings = ConnectWarnings::take();
    // Every recorded warning goes into the failure message, one per line.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_MainWindowProjection::everyRowConnects()
{
    // profile(false) hides the projection window and stores no camera.
    QVERIFY(writeProfileFile(profile(false)));
    MainWindow window(nullptr);
    QVERIFY(window.client());
    QCOMPARE(window.failedConnections(), 0);
}

void tst_MainWindowProjection::emptyProfileGetsDefaultCamera()
{
    // No profile file: the default profile holds an empty camera document,
    // which the editor answers with its own.
    MainWindow window(nullptr);
    // The store and the editor must hold the same document, so the editor's default is written
    // back to the store.
    QCOMPARE(storedCamera(window), TestDocuments::defaultCamera());
    QCOMPARE(window.xoltConfigWidget()->xoltConfig(), TestDocuments::defaultCamera());
    ProjectionDrawer *drawer = window.projectionWidget()->drawer();
    // Compared in radians with a 1e-12 tolerance rather than exactly.
    QVERIFY(qAbs(drawer->halfViewAngle() - 6.0 * kPi / 180.0) < 1e-12);
}

void tst_MainWindowProjection::storedCameraReachesDrawerAndEditor()
{
    // Only three keys. The editor must return this object unchanged, so it adds nothing to a
    // non-empty camera document.
    const QJsonObject camera{ { "z_offset", 0.5 },
                              { "horizontal_view_angle", 30 },
                              { "video_delay", 250 } };
    QVERIFY(writeProfileFile(profile(false, camera)));
    MainWindow window(nullptr);
    ProjectionDrawer *drawer = window.projectionWidget()->drawer();
    QCOMPARE(drawer->videoDelay(), 250);
    QCOMPARE(window.xoltConfigWidget()->xoltConfig(), camera);

    // Apply in the editor: the store keeps it, the drawer uses it.
    XoltConfigWidget *editor = window.xoltConfigWidget();
    // Emits the editor's signal directly instead of using its controls; the window's connections
    // to that signal are what is checked.
    emit editor->xoltConfigChanged(QJsonObject{ { "horizontal_view_angle", 50 } });
    // A horizontal angle of 50 degrees gives a half angle of 25 degrees, which is 25 * pi / 180,
    // about 0.4363 radians.
    QVERIFY(qAbs(drawer->halfViewAngle() - 25.0 * kPi / 180.0) < 1e-12);
    // The store keeps exactly the emitted object, so z_offset and video_delay are replaced, not
    // merged.
    QCOMPARE(storedCamera(window), QJsonObject({ { "horizontal_view_angle", 50 } }));
}

void tst_MainWindowProjection::videoTogglesReachDrawer()
{
    QVERIFY(writeProfileFile(profile(false)));
    MainWindow window(nullptr);
    ProjectionDrawer *drawer = window.projectionWidget()->drawer();
    const QStringList video{ "&View", "Projecting to &video" };
    // Each pair is an entry text and a drawer getter that must follow that entry's checked state.
    const QList<QPair<QString, std::function<bool()>>> toggles{
        { "Draw lane &boundaries", [drawer] { return drawer->showLaneBounds(); } },
        { "Draw lane &markings", [drawer] { return drawer->showLaneLines(); } },
        { "Draw &distance lines", [drawer] { return drawer->showDistLines(); } },
        { "Draw &object dimensions", [drawer] { return drawer->showObjectDimensions(); } },
        { "Draw &current tracks", [drawer] { return drawer->showCurrentTracks(); } },
        { "Draw &average tracks", [drawer] { return drawer->showAverageTracks(); } },
    };
    for (const auto &toggle : toggles) {
        QAction *action = findAction(window.menuBar(), video, toggle.first);
        QVERIFY2(action, qPrintable(toggle.first));
        // With this profile each flag starts off, so one trigger must turn it on.
        QVERIFY(!toggle.second());
        action->trigger();
        QVERIFY2(toggle.second(), qPrintable(toggle.first));
        QVERIFY(action->isChecked());
    }
    // This entry sits directly in View, not in the submenu.
    QAction *paint =
            findAction(window.menuBar(), { "&View" }, "&Paint objects in different colors");
    QVERIFY(paint);
    // Compared with the starting value, since the test does not fix whether painting starts on or
    // off.
    const bool before = drawer->paintObjects();
    paint->trigger();
    QCOMPARE(drawer->paintObjects(), !before);
}

void tst_MainWindowProjection::roadReachesDrawer()
{
    QVERIFY(writeProfileFile(profile(false)));
    MainWindow window(nullptr);
    ProjectionDrawer *drawer = window.projectionWidget()->drawer();
    // A camera that sees the road: the road was applied at start-up and is
    // projected once the model is valid.
    drawer->showPosition(RadarPosition(0, 0, 6, 0, 8, 0, true));
    // The road came from the profile's traffic_scheme at start-up. Both projected lists must be
    // filled as soon as the model becomes valid.
    QVERIFY(drawer->isValid());
    QVERIFY(!drawer->screenRoadBorders().isEmpty());
    QVERIFY(!drawer->screenDistanceLines().isEmpty());
}

void tst_MainWindowProjection::clientFramesReachDrawer()
{
    // profile(true) opens the projection window at start-up, and the drawer is expected to be
    // enabled with it.
    QVERIFY(writeProfileFile(profile(true)));
    MainWindow window(nullptr);
    IVexor17Client *client = window.client();
    QVERIFY(client);
    ProjectionWidget *projection = window.projectionWidget();
    QVERIFY(projection->isVisible());
    ProjectionDrawer *drawer = projection->drawer();
    QVERIFY(drawer->isEnabled());
    // The string signature must match the drawer's sight signal exactly, or the spy records
    // nothing.
    QSignalSpy sight(drawer, SIGNAL(sight(QPointF, QPointF, QPolygonF)));

    // The working state is sent first. The position that follows must make the model valid and
    // emit sight exactly once.
    emit client->radarStateChanged(IVexor17Client::RadarWorking);
    emit client->radarPosition(RadarPosition(0, -4, 6, 0, 10, 0, true));
    QCOMPARE(drawer->radarPosition().yOffset, -4.0);
    QVERIFY(drawer->isValid());
    QCOMPARE(sight.size(), 1);

    // A frame: the drawer queues it from the client and shows it when the
    // object helper has sorted it (the editor's default delay is 0).
    const QDateTime time = QDateTime::currentDateTimeUtc();
    // Objects between frameStarted and frameFinished are collected into one frame.
    emit client->frameStarted();
    emit client->frameDateTimeUtc(time);
    emit client->roadObject(RoadObject(5, 10, 0, 30, -1.75, 4, time));
    // The object waits in a pending frame until frameFinished closes it.
    QCOMPARE(int(drawer->pendingFrames().size()), 1);
    emit client->frameFinished();
    // With a zero delay, the finished frame is shown at once and leaves the queue empty. The
    // RoadObject's first argument, 5, is the id used for keys, draw order and tracks.
    QVERIFY(drawer->pendingFrames().empty());
    QCOMPARE(drawer->shownFrame().objects.keys(), QList<quint8>({ 5 }));
    QCOMPARE(drawer->shownFrame().drawOrder, QVector<quint8>({ 5 }));
    // One shown frame adds one point to track 5.
    QCOMPARE(drawer->roadTracks().value(5).size(), 1);

    // A radar that is no longer ready drops everything.
    emit client->radarStateChanged(IVexor17Client::RadarNoMessages);
    QVERIFY(drawer->shownFrame().objects.isEmpty());
    QVERIFY(!drawer->isValid());
}

void tst_MainWindowProjection::projectionEntryOpensWindow()
{
    QVERIFY(writeProfileFile(profile(false)));
    MainWindow window(nullptr);
    ProjectionWidget *projection = window.projectionWidget();
    // profile(false) stored the projection control as hidden.
    QVERIFY(!projection->isVisible());
    QAction *entry =
            findAction(window.menuBar(), { "&View", "Visible &controls" }, "Projecting to &video");
    QVERIFY(entry);
    QVERIFY(entry->isEnabled());
    // The entry and the window are tied through the window's control registry; its visibility
    // lands in the store under key 14.
    QCOMPARE(window.controlWidget(MainWindow::ControlProjection), projection);

    entry->trigger();
    QVERIFY(projection->isVisible());
    // The title joins the window name and the profile name with an em dash.
    QCOMPARE(projection->windowTitle(),
             QStringLiteral("Projecting to video %1 Stand").arg(kEmDash));
    QVERIFY(storedVisible(window, 14));
    // The drawer is enabled only while the window is shown; the close step below checks the
    // reverse.
    QVERIFY(projection->drawer()->isEnabled());

    // Closing the window unchecks the entry and stores it invisible.
    projection->close();
    QVERIFY(!projection->isVisible());
    QVERIFY(!entry->isChecked());
    QVERIFY(!storedVisible(window, 14));
    QVERIFY(!projection->drawer()->isEnabled());
}

void tst_MainWindowProjection::cameraEditorOpensModal()
{
    QVERIFY(writeProfileFile(profile(false)));
    MainWindow window(nullptr);
    window.show();
    QAction *entry = findAction(window.menuBar(), { "&View", "Projecting to &video" },
                                "Customize &projecting to video");
    QVERIFY(entry);
    XoltConfigWidget *editor = window.xoltConfigWidget();
    // The test continues right after trigger() with the editor visible, so the entry opens it
    // without a blocking exec().
    entry->trigger();
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->windowTitle(),
             QStringLiteral("Projecting to video customization %1 Stand").arg(kEmDash));
    // Either kind of modality passes.
    QVERIFY(editor->isModal() || editor->windowModality() != Qt::NonModal);
    editor->close();
    QVERIFY(!editor->isVisible());
}

void tst_MainWindowProjection::pickupEntryOpensWindowAndStarts()
{
    QVERIFY(writeProfileFile(profile(false)));
    MainWindow window(nullptr);
    ProjectionWidget *projection = window.projectionWidget();
    QAction *entry = findAction(window.menuBar(), { "&Data", "&Pick up parameters" },
                                "Radar position (including height) and camera &view angle");
    QVERIFY(entry);
    QString title;
    // Set up before trigger(). The entry shows a message box with exec(), and only this callback,
    // running in that box's event loop, can close it.
    answerModal([&title](QWidget *modal) {
        title = modal->windowTitle();
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
    });
    // Returns only after the callback has clicked OK, so title is already set when it is compared.
    entry->trigger();
    QVERIFY(projection->isVisible());
    QVERIFY(storedVisible(window, 14));
    QCOMPARE(title, QString("Picking up parameters"));
    QVERIFY(projection->isMarking());
    // This entry marks in mode 3; the entry without height uses mode 1, as
    // closingProjectionEndsMarking shows.
    QCOMPARE(projection->pickupMode(), 3);

    // A right click cancels the marking.
    const QPoint point(100, 100);
    // A right-button release with no buttons still held afterwards.
    QMouseEvent up(QEvent::MouseButtonRelease, point, projection->mapToGlobal(point),
                   Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(projection, &up);
    QVERIFY(!projection->isMarking());
}

void tst_MainWindowProjection::closingProjectionEndsMarking_data()
{
    QTest::addColumn<bool>("byMenu");
    // Both rows hide the projection window while marking: one by closing it, one by unchecking its
    // menu entry.
    QTest::newRow("window closed") << false;
    QTest::newRow("menu entry unchecked") << true;
}

void tst_MainWindowProjection::closingProjectionEndsMarking()
{
    QFETCH(bool, byMenu);
    QVERIFY(writeProfileFile(profile(false)));
    MainWindow window(nullptr);
    ProjectionWidget *projection = window.projectionWidget();
    const QStringList pickupMenu{ "&Data", "&Pick up parameters" };
    QAction *withAngle = findAction(window.menuBar(), pickupMenu,
                                    "Radar position (including height) and camera &view angle");
    QAction *withoutHeight =
            findAction(window.menuBar(), pickupMenu, "Radar position (&excluding height)");
    QAction *projectionEntry =
            findAction(window.menuBar(), { "&View", "Visible &controls" }, "Projecting to &video");
    QVERIFY(withAngle && withoutHeight && projectionEntry);
    auto pressOk = [](QWidget *modal) {
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
    };
    answerModal(pressOk);
    withAngle->trigger();
    QVERIFY(projection->isMarking());
    QCOMPARE(projection->pickupMode(), 3);

    // The pickup opened the window, so the entry is checked here and triggering it unchecks the
    // entry and hides the window.
    if (byMenu)
        projectionEntry->trigger();
    else
        projection->close();
    QVERIFY(!projection->isVisible());
    QVERIFY(!storedVisible(window, 14));
    QVERIFY(!projection->isMarking());

    // The next entry opens the window again and marks in its own mode.
    QString text;
    answerModal([&text](QWidget *modal) {
        text = qobject_cast<QMessageBox *>(modal)->text();
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
    });
    withoutHeight->trigger();
    QVERIFY(projection->isVisible());
    QVERIFY(text.contains("radar position (excluding height)"));
    QVERIFY(projection->isMarking());
    QCOMPARE(projection->pickupMode(), 1);
    // No checkpoints carry over from the ended marking.
    QVERIFY(projection->checkpoints().isEmpty());
}

void tst_MainWindowProjection::positionReportedWhileMarkingIsKept()
{
    // Starts with the projection window open.
    QVERIFY(writeProfileFile(profile(true)));
    MainWindow window(nullptr);
    IVexor17Client *client = window.client();
    QVERIFY(client);
    ProjectionWidget *projection = window.projectionWidget();
    ProjectionDrawer *drawer = projection->drawer();
    emit client->radarStateChanged(IVexor17Client::RadarWorking);
    emit client->radarPosition(RadarPosition(0, -4, 6, 0, 10, 0, true));

    QAction *entry = findAction(window.menuBar(), { "&Data", "&Pick up parameters" },
                                "Radar position (&including height)");
    QVERIFY(entry);
    answerModal([](QWidget *modal) {
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
    });
    entry->trigger();
    QVERIFY(projection->isMarking());
    // The radar reported height 6, but starting this pickup leaves the drawer at height 0.
    QCOMPARE(drawer->radarPosition().height, 0.0);

    // The radar reports a new mounting while the operator marks; the
    // cancelled marking leaves it in place.
    emit client->radarPosition(RadarPosition(0.5, -2, 7, 3, 12, 0, true));
    // A reported position replaces the drawer's position even while marking.
    QCOMPARE(drawer->radarPosition().height, 7.0);
    const QPoint point(100, 100);
    QMouseEvent up(QEvent::MouseButtonRelease, point, projection->mapToGlobal(point),
                   Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(projection, &up);
    QVERIFY(!projection->isMarking());
    // Cancelling keeps the latest reported position, not the one from before the marking.
    QCOMPARE(drawer->radarPosition().xOffset, 0.5);
    QCOMPARE(drawer->radarPosition().yOffset, -2.0);
    QCOMPARE(drawer->radarPosition().height, 7.0);
    QVERIFY(drawer->isValid());
}

void tst_MainWindowProjection::closeClosesProjection()
{
    QVERIFY(writeProfileFile(profile(true)));
    MainWindow window(nullptr);
    window.show();
    ProjectionWidget *projection = window.projectionWidget();
    QVERIFY(projection->isVisible());
    // The close saves the profile file before the projection window is hidden.
    window.close();
    QVERIFY(!projection->isVisible());
    // Saved before the window closed: it opens again at the next start.
    const QJsonObject saved = readProfileFile();
    const QJsonObject controls = saved.value("profiles")
                                         .toArray()
                                         .at(0)
                                         .toObject()
                                         .value("view")
                                         .toObject()
                                         .value("controls")
                                         .toObject();
    // The file was written while the projection was still open, so it stores it as visible.
    QVERIFY(controls.value("14").toObject().value("visible").toBool());
    // The store in memory now holds the projection as invisible, while the file keeps the earlier
    // value, so the next start opens it again.
    QVERIFY(!storedVisible(window, 14));
}

QTEST_MAIN(tst_MainWindowProjection)
#include "tst_mainwindowprojection.moc"
