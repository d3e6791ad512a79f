/*
 * Keeps the camera document and the form in step. Each spin box change marks the form modified.
 * Apply writes the form into a new document, stores it and emits it. A show that is not
 * spontaneous reads the stored document back into the form and clears the modified mark.
 * setXoltConfig only stores what it gets, except that it answers an empty document by writing the
 * current form, and it ignores documents handed in while writeConfig is emitting. The Close button
 * closes the window only after confirmDiscard agrees.
 */
#include "xoltconfigwidget.h"
#include "ui_xoltconfigwidget.h"

#include "discardquestion.h"
#include "xoltconfigkeys.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

XoltConfigWidget::XoltConfigWidget(QWidget *parent)
    : StandaloneWidget(parent),
      m_ui(new Ui::XoltConfigWidget)
{
    m_ui->setupUi(this);
    keepWindowMargins(m_ui->xoltConfigWidgetLayout);

    // Each of the six double spin boxes marks the form modified. The delay box needs its own
    // connect because its signal carries an int.
    const QDoubleSpinBox *spins[] = { m_ui->cameraXoffsetSpin,  m_ui->cameraYoffsetSpin,
                                      m_ui->cameraZoffsetSpin,  m_ui->cameraAzimuthSpin,
                                      m_ui->cameraAltitudeSpin, m_ui->cameraHorzAngleSpin };
    for (const QDoubleSpinBox *spin : spins)
        connect(spin, SIGNAL(valueChanged(double)), this, SLOT(onConfigChanged()));
    connect(m_ui->cameraVideoDelaySpin, SIGNAL(valueChanged(int)), this, SLOT(onConfigChanged()));
    updateButtons();
}

XoltConfigWidget::~XoltConfigWidget()
{
    delete m_ui;
}

void XoltConfigWidget::setXoltConfig(const QJsonObject &config)
{
    // m_emitting is set only inside writeConfig, so this drops a document handed back while that
    // emit runs. m_xoltConfig already holds that document.
    if (m_emitting)
        return;
    // An empty document is answered with the form's current values, written and emitted as Apply
    // would do. m_modified is left as it is.
    if (config.isEmpty()) {
        writeConfig();
        return;
    }
    // The document is only stored here. The spin boxes pick it up at the next show that is not
    // spontaneous, so an open window's edits are not overwritten.
    m_xoltConfig = config;
}

void XoltConfigWidget::on_applyConfigButtonBox_clicked(QAbstractButton *button)
{
    switch (m_ui->applyConfigButtonBox->standardButton(button)) {
    case QDialogButtonBox::Apply:
        // The document is emitted first; only then is the modified mark cleared.
        writeConfig();
        m_modified = false;
        updateButtons();
        break;
    case QDialogButtonBox::Close:
        if (confirmDiscard())
            close();
        break;
    default: break;
    }
}

void XoltConfigWidget::onConfigChanged()
{
    m_modified = true;
    updateButtons();
}

void XoltConfigWidget::showEvent(QShowEvent *event)
{
    StandaloneWidget::showEvent(event);
    // A window restored from the task bar gets a spontaneous show event;
    // it keeps the operator's unapplied edits.
    if (event->spontaneous())
        return;
    // readConfig changes the spin boxes through setValue. Each change fires valueChanged and sets
    // m_modified, so the flag has to be cleared after the read, not before it.
    readConfig();
    m_modified = false;
    updateButtons();
}

void XoltConfigWidget::writeConfig()
{
    using namespace XoltConfigKeys;
    const QJsonObject config{
        { xOffset, m_ui->cameraXoffsetSpin->value() },
        { yOffset, m_ui->cameraYoffsetSpin->value() },
        { zOffset, m_ui->cameraZoffsetSpin->value() },
        { azimuthMisalignment, m_ui->cameraAzimuthSpin->value() },
        { altitudeMisalignment, m_ui->cameraAltitudeSpin->value() },
        { horizontalViewAngle, m_ui->cameraHorzAngleSpin->value() },
        { videoDelay, m_ui->cameraVideoDelaySpin->value() },
    };
    // The flag spans the emit, so a setXoltConfig made during the emit returns early. m_xoltConfig
    // is set before the emit, so a receiver that calls xoltConfig() sees the new document.
    m_emitting = true;
    m_xoltConfig = config;
    emit xoltConfigChanged(config);
    m_emitting = false;
}

void XoltConfigWidget::readConfig()
{
    using namespace XoltConfigKeys;
    // A key that the document lacks leaves its spin box as it is; a value
    // that is not a number reads as 0; the spin boxes clip to their range.
    auto readDouble = [this](const QString &key, QDoubleSpinBox *spin) {
        const auto found = m_xoltConfig.constFind(key);
        if (found == m_xoltConfig.constEnd())
            return;
        const double value = found.value().toDouble();
        // A non-finite value becomes the box's minimum. A finite value is clipped by the spin box
        // itself.
        spin->setValue(std::isfinite(value) ? value : spin->minimum());
    };
    readDouble(xOffset, m_ui->cameraXoffsetSpin);
    readDouble(yOffset, m_ui->cameraYoffsetSpin);
    readDouble(zOffset, m_ui->cameraZoffsetSpin);
    readDouble(azimuthMisalignment, m_ui->cameraAzimuthSpin);
    readDouble(altitudeMisalignment, m_ui->cameraAltitudeSpin);
    readDouble(horizontalViewAngle, m_ui->cameraHorzAngleSpin);
    // The delay is read as a double and clamped to the integer box's range before rounding, so a
    // huge value cannot overflow the int conversion. Within range, 12.6 becomes 13 and 12.4
    // becomes 12.
    const auto delay = m_xoltConfig.constFind(videoDelay);
    if (delay != m_xoltConfig.constEnd()) {
        QSpinBox *spin = m_ui->cameraVideoDelaySpin;
        const double value = delay.value().toDouble();
        const double clipped = std::isfinite(value)
                ? std::clamp(value, double(spin->minimum()), double(spin->maximum()))
                : double(spin->minimum());
        spin->setValue(int(std::lround(clipped)));
    }
}

void XoltConfigWidget::updateButtons()
{
    if (QPushButton *apply = m_ui->applyConfigButtonBox->button(QDialogButtonBox::Apply))
        apply->setEnabled(true);
}

bool XoltConfigWidget::confirmDiscard()
{
    return DiscardQuestion::confirm(this, &m_modified);
}
