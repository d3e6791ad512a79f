#pragma once

#include "standalonewidget.h"

#include <QJsonObject>

class QAbstractButton;
class QShowEvent;

namespace Ui {
class XoltConfigWidget;
}

// The window in which the operator says where the video camera sits and how
// it is turned relative to the radar, its horizontal view angle and the delay
// of its video. Apply turns the form into a camera document and emits it; the
// work-profile store keeps it and hands it to the projection and back to this
// window, which shows it at its next show.
class XoltConfigWidget : public StandaloneWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(XoltConfigWidget)

public:
    explicit XoltConfigWidget(QWidget *parent = nullptr);
    ~XoltConfigWidget() override;

    bool isModified() const { return m_modified; }
    QJsonObject xoltConfig() const { return m_xoltConfig; }

signals:
    // The document written by Apply or in answer to an empty setXoltConfig.
    void xoltConfigChanged(const QJsonObject &config);

public slots:
    // Ignored while this window emits; an empty document is answered with
    // the form's document; any other is shown at the next show.
    void setXoltConfig(const QJsonObject &config);
    void on_applyConfigButtonBox_clicked(QAbstractButton *button);
    void onConfigChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void writeConfig();
    void readConfig();
    void updateButtons();
    bool confirmDiscard();

    QJsonObject m_xoltConfig;
    bool m_modified = false;
    bool m_emitting = false;
    Ui::XoltConfigWidget *m_ui = nullptr;
};
