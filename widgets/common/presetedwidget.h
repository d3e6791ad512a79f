#pragma once

#include "groupedwidget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class QAbstractButton;
class QBoxLayout;

// Base of the panels that keep named presets of their values. The presets are a JSON array of
// objects, each with a non-empty "name" and whatever values the subclass keeps; one
// PresetButton per preset sits in the subclass's buttons layout. Every change of the array is
// announced with presetsChanged and the copy tag, which tells the instances of one panel class
// apart; the main window stores it in the work profile, and the store sends it back through
// setPresets when a profile is applied. While presetsChanged is being emitted, setPresets is
// ignored, so the store's echo does not come back in.
class PresetedWidget : public GroupedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(PresetedWidget)

public:
    explicit PresetedWidget(QWidget *parent = nullptr);
    ~PresetedWidget() override;

    // Stores the tag, then calls onCopyTagChanged; the presets are not touched.
    void setCopyTag(int tag);
    int copyTag() const;

    QJsonArray presets() const;
    bool isValidPresetId(int id) const;

    // The layout that receives the preset buttons; it must hold nothing else.
    void setPresetButtonsLayout(QBoxLayout *layout);

    // Asks a name and appends the values under it; a cancelled or empty name adds nothing.
    void addPreset(const QJsonObject &values);

    // Called by setCopyTag after the tag was stored; empty here.
    virtual void onCopyTagChanged();
    // True when the object holds everything that applyPreset needs.
    virtual bool isPresetValid(const QJsonObject &preset) const = 0;
    // Loads the preset's values into the panel.
    virtual void applyPreset(const QJsonObject &preset) = 0;
    // The panel's current values as a preset object without "name".
    virtual QJsonObject currentPreset() const = 0;

    void applyPresetAt(int index);
    // Inserts a copy of preset with "name" set to name.
    void insertPreset(int index, const QString &name, const QJsonObject &preset);
    void removePresetAt(int index);
    void rebuildPresetButtons();
    void emitPresetsChanged();

signals:
    void presetsChanged(const QJsonArray &presets, int copyTag);

public slots:
    // Takes the array stored for copyTag: entries that are no object, have no non-empty
    // "name" or are not valid presets are dropped; when nothing is left, the panel's current
    // values become the one "Default preset". The result is announced with presetsChanged,
    // except when entries were dropped: then the stored array stays as it is until the
    // operator changes the presets.
    void setPresets(const QJsonArray &presets, int copyTag);
    void onPresetButtonClicked();
    void onPresetRenameRequested(int presetId);
    void onPresetUpdateRequested(int presetId);
    void onPresetDeleteRequested(int presetId);

protected:
    // Makes the add-preset button a square of the given side (a negative side leaves it as it
    // is) with the panel's font enlarged, for a resizeEvent to call with the height of a
    // neighbouring push button.
    void fitAddPresetButton(QAbstractButton *button, int side);

private:
    int m_copyTag = 0;
    QJsonArray m_presets;
    bool m_emitting = false;
    QBoxLayout *m_buttonsLayout = nullptr;
};
