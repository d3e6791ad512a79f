#pragma once

#include "roadbuilder.h"
#include "standalonewidget.h"

#include <QJsonObject>
#include <QMap>

class AdvancedComboBox;
class QAbstractButton;
class QDoubleSpinBox;
class QLabel;
class QToolButton;

namespace Ui {
class RoadConfigWidget;
}

// The window in which the operator describes the road of the traffic scheme:
// the parts across it (two roadsides, up to ten lanes each side, the median
// strip) with their widths, up to twenty straight or curved sections along it,
// and the lateral offset of its axis. Apply turns the form into a road
// document and emits it; the work-profile store keeps it and hands it to the
// road builder and back to this window, which shows it at its next show.
class RoadConfigWidget : public StandaloneWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(RoadConfigWidget)

public:
    enum RoadPartType { MedianStrip = 0, Lane = 1, Roadside = 2 };
    enum SectionType { Straight = 0, LeftCurve = 1, RightCurve = 2 };

    static constexpr int kMaxLanesCount = 10;
    static constexpr int kMaxSectionsCount = RoadBuilder::kMaxSections;
    // Part rows are keyed -11 (right roadside) to 11 (left roadside).
    static constexpr int kRoadsideKey = 11;

    explicit RoadConfigWidget(QWidget *parent = nullptr);
    ~RoadConfigWidget() override;

    int leftLanesCount() const { return m_leftLanesCount; }
    int rightLanesCount() const { return m_rightLanesCount; }
    int sectionsCount() const { return m_sectionsCount; }
    bool isModified() const { return m_modified; }
    QJsonObject roadConfig() const { return m_roadConfig; }

signals:
    // The document written by Apply or in answer to an empty setRoadConfig.
    void roadConfigChanged(const QJsonObject &config);

public slots:
    // Ignored while this window emits; an empty document is answered with
    // the form's document; any other is shown at the next show.
    void setRoadConfig(const QJsonObject &config);
    void onAppendLeftLaneButtonClicked();
    void onRemoveLeftLaneButtonClicked();
    void onAppendRightLaneButtonClicked();
    void onRemoveRightLaneButtonClicked();
    void onAppendSectionButtonClicked();
    void onRemoveSectionButtonClicked();
    void on_applyConfigButtonBox_clicked(QAbstractButton *button);
    void onConfigChanged();
    void onSectionTypeChanged(int typeId);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct PartRow
    {
        RoadPartType type = Lane;
        QLabel *titleLabel = nullptr;
        QDoubleSpinBox *widthSpin = nullptr;
    };
    struct SectionRow
    {
        QLabel *titleLabel = nullptr;
        AdvancedComboBox *typeCombo = nullptr;
        QDoubleSpinBox *radiusSpin = nullptr;
        QDoubleSpinBox *lengthSpin = nullptr;
    };

    void createPartRows();
    void createSectionRows();
    QToolButton *createToolButton(const QString &name, const QString &text);

    void setLeftLanesCount(int count);
    void setRightLanesCount(int count);
    void setSectionsCount(int count);
    void updateButtons();
    void writeAndEmitConfig();
    void loadConfig();
    bool checkDiscard();

    static double defaultWidth(RoadPartType type);

    int m_leftLanesCount = 1;
    int m_rightLanesCount = 1;
    int m_sectionsCount = 1;
    QJsonObject m_roadConfig;
    bool m_modified = false;
    bool m_emitting = false;
    QMap<int, PartRow> m_partRows;
    QMap<int, SectionRow> m_sectionRows;
    QToolButton *m_appendLeftLaneButton = nullptr;
    QToolButton *m_removeLeftLaneButton = nullptr;
    QToolButton *m_appendRightLaneButton = nullptr;
    QToolButton *m_removeRightLaneButton = nullptr;
    QToolButton *m_appendSectionButton = nullptr;
    QToolButton *m_removeSectionButton = nullptr;
    Ui::RoadConfigWidget *m_ui = nullptr;
};
