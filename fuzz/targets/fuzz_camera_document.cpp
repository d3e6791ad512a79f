// The camera document ("x_offset", "y_offset", "z_offset",
// "azimuth_misalignment", "altitude_misalignment", "horizontal_view_angle",
// "video_delay") as the work profile holds it: the projection reads it and
// paints a frame of two objects over the default road into an image, and
// the camera editor shows it in its form; Apply in the editor writes the
// form back as a document, which goes through the projection once more.
// The written document, shown again and applied again, must come back the
// same: the editor's form holds what it wrote.
//
// Input: the document's JSON text (anything that is no object reads as {},
// which the editor answers with its form's document).

#include "displaychain.h"
#include "fuzzapplication.h"

#include "projectiondrawer.h"
#include "radarposition.h"
#include "roadobject.h"
#include "xoltconfigwidget.h"

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPushButton>
#include <QTime>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr double kMountingHeight = 6.0;
constexpr double kMountingAltitude = 10.0;
constexpr qint64 kFrameMs = 50;

void applyEditor(XoltConfigWidget &editor)
{
    auto *buttons = editor.findChild<QDialogButtonBox *>(QStringLiteral("applyConfigButtonBox"));
    if (buttons && buttons->button(QDialogButtonBox::Apply))
        buttons->button(QDialogButtonBox::Apply)->click();
}

// One frame of two objects on the lanes of the default road.
void showFrame(DisplayChain &chain, int number)
{
    ProjectionDrawer *drawer = chain.projection();
    chain.advanceClock(kFrameMs);
    const QDateTime time =
            QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).addMSecs(number * kFrameMs);
    drawer->startFilling();
    drawer->setFrameDateTimeUtc(time);
    drawer->addObject(RoadObject(1, 10.0, 0.0, 30.0, 1.75, 4.0, time));
    drawer->addObject(RoadObject(2, -15.0, 0.0, 60.0, -1.75, 12.0, time));
    drawer->finishFilling(QVector<quint8>{ 2, 1 });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::instance();
    const QJsonObject document =
            QJsonDocument::fromJson(FuzzApplication::bytes(data, size)).object();
    {
        DisplayChain chain(DisplayChain::kDefaultWidth, DisplayChain::kDefaultHeight,
                           DisplayChain::Projection);
        DisplayChain::View view;
        view.videoLaneBounds = true;
        view.videoObjectDimensions = true;
        view.paintObjects = true;
        chain.applyView(view);
        chain.showPosition(
                RadarPosition(0.0, 0.0, kMountingHeight, 0.0, kMountingAltitude, 0.0, true));
        chain.applyRoad(DisplayChain::defaultRoad());
        chain.applyCamera(document);
        showFrame(chain, 1);
        chain.paintProjection();

        XoltConfigWidget editor(nullptr);
        editor.setAttribute(Qt::WA_DontShowOnScreen);
        QObject::connect(&editor, SIGNAL(xoltConfigChanged(QJsonObject)), chain.projection(),
                         SLOT(setXoltConfig(QJsonObject)));
        editor.setXoltConfig(document);
        editor.show();
        applyEditor(editor);
        const QJsonObject written = editor.xoltConfig();
        showFrame(chain, 2);
        chain.paintProjection();

        editor.hide();
        editor.setXoltConfig(written);
        editor.show();
        applyEditor(editor);
        if (editor.xoltConfig() != written)
            std::abort();
    }
    FuzzApplication::settle();
    return 0;
}
