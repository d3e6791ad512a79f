// The road document ("origin_offset", "parts", "sections") as the work
// profile holds it: the road builder builds it for the traffic scheme, which
// paints it into an image, and the road editor shows it in its form; Apply
// in the editor writes the form back as a document, which goes through the
// builder and the scheme once more.
//
// Input: the document's JSON text (anything that is no object reads as {},
// which the editor answers with its default road).

#include "displaychain.h"
#include "fuzzapplication.h"

#include "roadbuilder.h"
#include "roadconfigwidget.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::instance();
    const QJsonObject document =
            QJsonDocument::fromJson(FuzzApplication::bytes(data, size)).object();
    {
        DisplayChain chain;
        chain.applyRoad(document);
        chain.paint();

        RoadConfigWidget editor(nullptr);
        editor.setAttribute(Qt::WA_DontShowOnScreen);
        QObject::connect(&editor, SIGNAL(roadConfigChanged(QJsonObject)), chain.roadBuilder(),
                         SLOT(setRoadConfig(QJsonObject)));
        editor.setRoadConfig(document);
        editor.show();
        auto *buttons =
                editor.findChild<QDialogButtonBox *>(QStringLiteral("applyConfigButtonBox"));
        if (buttons && buttons->button(QDialogButtonBox::Apply))
            buttons->button(QDialogButtonBox::Apply)->click();
        chain.paint();
    }
    FuzzApplication::settle();
    return 0;
}
