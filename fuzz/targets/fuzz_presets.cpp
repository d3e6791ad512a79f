// Preset arrays as the work profile holds them, given to the preset panels:
// a small panel with one value, and the radar-position panel with its six.
// Every preset left after the panel's cleaning is applied, and the panel's
// own announcement of its presets must be an array that it takes back
// unchanged.
//
// Input: the array's JSON text (anything that is no array reads as []); the
// first byte, taken before the text, is the copy tag given with it (0 to 2;
// the panels have tag 0).

#include "fuzzapplication.h"

#include "presetedwidget.h"
#include "setpositionwidget.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kCopyTags = 3;
const QString kValueKey = QStringLiteral("value");

// A panel whose preset is one number.
class OneValuePanel final : public PresetedWidget
{
public:
    OneValuePanel()
        : PresetedWidget(nullptr)
    {
        setPresetButtonsLayout(new QHBoxLayout(this));
    }
    bool isPresetValid(const QJsonObject &preset) const override
    {
        return preset.value(kValueKey).isDouble();
    }
    void applyPreset(const QJsonObject &preset) override
    {
        m_value = preset.value(kValueKey).toDouble();
    }
    QJsonObject currentPreset() const override { return QJsonObject{ { kValueKey, m_value } }; }

private:
    double m_value = 0.0;
};

void exercise(PresetedWidget &panel, const QJsonArray &presets, int copyTag)
{
    QJsonArray announced;
    bool wasAnnounced = false;
    QObject::connect(&panel, &PresetedWidget::presetsChanged, &panel,
                     [&](const QJsonArray &array, int) {
                         announced = array;
                         wasAnnounced = true;
                     });
    panel.setPresets(presets, copyTag);
    const QJsonArray kept = panel.presets();
    for (int i = 0; i < kept.size(); ++i)
        panel.applyPresetAt(i);
    if (wasAnnounced) {
        // What the panel announced is what the store would keep and send back.
        panel.setPresets(announced, panel.copyTag());
        if (panel.presets() != announced) {
            std::fprintf(stderr, "presets: an announced array does not come back whole\n");
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::instance();
    if (size == 0)
        return 0;
    const int copyTag = data[0] % kCopyTags;
    const QJsonArray presets =
            QJsonDocument::fromJson(FuzzApplication::bytes(data + 1, size - 1)).array();
    {
        OneValuePanel panel;
        exercise(panel, presets, copyTag);
        SetPositionWidget position(nullptr);
        exercise(position, presets, copyTag);
    }
    FuzzApplication::settle();
    return 0;
}
