/*
 * Keeps a panel's named presets as a JSON array, with one button per entry. Each operator action
 * (add, rename, update, delete) edits m_presets, then calls rebuildPresetButtons and then
 * emitPresetsChanged. setPresets replaces the array from the store after filtering it. The buttons
 * know only their index, so every change rebuilds all of them, and each request is checked with
 * isValidPresetId first.
 */
#include "presetedwidget.h"

#include "presetbutton.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFont>
#include <QInputDialog>
#include <QJsonValue>
#include <QLayoutItem>
#include <QLineEdit>
#include <QSizePolicy>

namespace {

const QString kNameKey = QStringLiteral("name");
// The add-preset button's font, as a fraction of the panel's.
constexpr int kAddFontNumerator = 6;
constexpr int kAddFontDenominator = 5;

} // namespace

PresetedWidget::PresetedWidget(QWidget *parent)
    : GroupedWidget(parent)
{ }

PresetedWidget::~PresetedWidget() = default;

void PresetedWidget::setCopyTag(int tag)
{
    m_copyTag = tag;
    onCopyTagChanged();
}

int PresetedWidget::copyTag() const
{
    return m_copyTag;
}

QJsonArray PresetedWidget::presets() const
{
    return m_presets;
}

bool PresetedWidget::isValidPresetId(int id) const
{
    return id >= 0 && id < m_presets.size();
}

void PresetedWidget::setPresetButtonsLayout(QBoxLayout *layout)
{
    m_buttonsLayout = layout;
}

void PresetedWidget::addPreset(const QJsonObject &values)
{
    const QString name =
            QInputDialog::getText(window(), tr("Preset name"), tr("Enter new preset name", "add"),
                                  QLineEdit::Normal, tr("New preset"));
    if (name.isEmpty())
        return;
    insertPreset(m_presets.size(), name, values);
    rebuildPresetButtons();
    emitPresetsChanged();
}

void PresetedWidget::onCopyTagChanged() { }

void PresetedWidget::setPresets(const QJsonArray &presets, int copyTag)
{
    // An array sent for another copy tag is ignored, as is any call that arrives from inside this
    // panel's own presetsChanged emission.
    if (m_emitting || copyTag != m_copyTag)
        return;

    m_presets = QJsonArray();
    int dropped = 0;
    for (const QJsonValue &value : presets) {
        // toObject turns a value that is not an object into an empty object, which the isEmpty
        // check then drops.
        const QJsonObject preset = value.toObject();
        const QJsonValue name = preset.value(kNameKey);
        if (preset.isEmpty() || !name.isString() || name.toString().isEmpty()
            || !isPresetValid(preset)) {
            // For three entries of which one has no name, two are kept and dropped is 1. The
            // buttons then show two presets, and nothing is emitted.
            ++dropped;
            continue;
        }
        m_presets.append(preset);
    }
    if (m_presets.isEmpty())
        insertPreset(0, tr("Default preset"), currentPreset());
    rebuildPresetButtons();
    // Writing the cleaned array back would lose the dropped entries from the profile file.
    if (dropped == 0)
        emitPresetsChanged();
}

void PresetedWidget::onPresetButtonClicked()
{
    if (auto *button = qobject_cast<PresetButton *>(sender()))
        applyPresetAt(button->presetId());
}

void PresetedWidget::onPresetRenameRequested(int presetId)
{
    if (!isValidPresetId(presetId))
        return;
    const QJsonObject preset = m_presets.at(presetId).toObject();
    const QString name = QInputDialog::getText(
            window(), tr("Preset name"), tr("Enter new preset name", "rename"), QLineEdit::Normal,
            preset.value(kNameKey).toString());
    // The dialog runs its own event loop: the presets may have changed meanwhile.
    if (name.isEmpty() || !isValidPresetId(presetId))
        return;
    // Removing and then inserting at the same index keeps the preset's position; insertPreset
    // overwrites the old name that the copied object still carries.
    removePresetAt(presetId);
    insertPreset(presetId, name, preset);
    rebuildPresetButtons();
    emitPresetsChanged();
}

void PresetedWidget::onPresetUpdateRequested(int presetId)
{
    if (!isValidPresetId(presetId))
        return;
    const QString name = m_presets.at(presetId).toObject().value(kNameKey).toString();
    removePresetAt(presetId);
    // Only the values change: the name read before the removal goes back onto the current values
    // at the same index.
    insertPreset(presetId, name, currentPreset());
    rebuildPresetButtons();
    emitPresetsChanged();
}

void PresetedWidget::onPresetDeleteRequested(int presetId)
{
    if (!isValidPresetId(presetId))
        return;
    removePresetAt(presetId);
    rebuildPresetButtons();
    emitPresetsChanged();
}

void PresetedWidget::applyPresetAt(int index)
{
    if (isValidPresetId(index))
        applyPreset(m_presets.at(index).toObject());
}

void PresetedWidget::insertPreset(int index, const QString &name, const QJsonObject &preset)
{
    QJsonObject named = preset;
    named.insert(kNameKey, name);
    m_presets.insert(index, named);
}

void PresetedWidget::removePresetAt(int index)
{
    if (isValidPresetId(index))
        m_presets.removeAt(index);
}

void PresetedWidget::rebuildPresetButtons()
{
    if (!m_buttonsLayout)
        return;

    setUpdatesEnabled(false);
    while (QLayoutItem *item = m_buttonsLayout->takeAt(0)) {
        // deleteLater is used instead of delete because a rename, update or delete request is
        // emitted by one of these buttons, and that button is still inside its own slot while the
        // rebuild runs.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_presets.size(); ++i) {
        auto *button = new PresetButton(i, this);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        button->setText(m_presets.at(i).toObject().value(kNameKey).toString());
        connect(button, SIGNAL(clicked()), this, SLOT(onPresetButtonClicked()));
        connect(button, SIGNAL(renameRequested(int)), this, SLOT(onPresetRenameRequested(int)));
        connect(button, SIGNAL(updateRequested(int)), this, SLOT(onPresetUpdateRequested(int)));
        connect(button, SIGNAL(deleteRequested(int)), this, SLOT(onPresetDeleteRequested(int)));
        m_buttonsLayout->addWidget(button);
    }
    setUpdatesEnabled(true);
}

void PresetedWidget::emitPresetsChanged()
{
    // With direct connections, receivers run before emit returns, so the flag covers exactly the
    // time in which a setPresets echo could arrive.
    m_emitting = true;
    emit presetsChanged(m_presets, m_copyTag);
    m_emitting = false;
}

void PresetedWidget::fitAddPresetButton(QAbstractButton *button, int side)
{
    if (side < 0)
        return;
    // The minimum is reset first so that the new maximum never falls below an older minimum; then
    // both are set to side.
    button->setMinimumSize(0, 0);
    button->setMaximumSize(side, side);
    button->setMinimumSize(side, side);
    QFont addFont = font();
    // A font sized in pixels reports a point size of -1 and keeps the default font. Otherwise 10
    // pt becomes 10 * 6 / 5 = 12 pt, and 9 pt becomes 10 pt by integer division.
    if (addFont.pointSize() > 0) {
        addFont.setPointSize(addFont.pointSize() * kAddFontNumerator / kAddFontDenominator);
        button->setFont(addFont);
    }
}
