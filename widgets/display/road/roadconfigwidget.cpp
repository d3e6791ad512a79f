/*
 * Lets the operator edit the road document in a form whose widgets are all built once: 23 part
 * rows keyed -11 to 11 and twenty section rows, which the lane and section counts only show or
 * hide. writeAndEmitConfig numbers the shown part rows consecutively from the right roadside,
 * lists the shown sections and emits the document. loadConfig does the reverse from the stored
 * document at each non-spontaneous show, mapping document lane numbers back onto the fixed rows.
 * m_modified tracks unapplied edits for Apply and Close. m_emitting keeps the store's synchronous
 * echo of an emitted document from coming back in through setRoadConfig.
 */
#include "roadconfigwidget.h"
#include "ui_roadconfigwidget.h"

#include "advancedcombobox.h"
#include "discardquestion.h"
#include "roadconfigkeys.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kSpinDecimals = 2;
constexpr double kPartWidthStep = 0.1;
constexpr double kLaneWidth = 3.5;
constexpr double kRoadsideWidth = 2.0;
constexpr double kMedianStripWidth = 0.0;
constexpr double kDefaultRadius = 100.0;
constexpr double kDefaultLength = 100.0;
constexpr double kSectionStep = 1.0;
// Largest lane number on either side of a document; it equals kMaxLanesCount and is one below the
// roadside row key.
constexpr int kMaxLaneKey = 10;

// Grid rows of the parts box: headers and lines around the part rows.
constexpr int kLeftRoadsideRow = 2;
// The left "+" shares the left roadside's row and "‒" sits one below, on the row of key 10. Both
// can stay put because left lanes are hidden from the median side, so key 10 is the last lane to
// go.
constexpr int kLeftLaneButtonsRow = 2;
// No part row uses rows 13 and 15 on either side of the median strip.
constexpr int kMedianStripRow = 14;
constexpr int kButtonColumn = 2;
// Grid rows of the sections box: section i sits in row i + 2.
constexpr int kFirstSectionRow = 2;
constexpr int kSectionButtonColumn = 4;

// The "+" and "‒" buttons' font, as a fraction of the window's.
constexpr int kButtonFontNumerator = 6;
constexpr int kButtonFontDenominator = 5;

// Left keys count down from the roadside at row 2 (key 11 → 2, key 1 → 12), the median strip sits
// at 14, and right keys run from 16 (key -1) to 26 (key -11), so the left roadside is on top and
// the right roadside at the bottom.
int partGridRow(int key)
{
    if (key > 0)
        return kLeftRoadsideRow + RoadConfigWidget::kRoadsideKey - key;
    if (key < 0)
        return kMedianStripRow + 1 - key;
    return kMedianStripRow;
}

void setupSpin(QDoubleSpinBox *spin, double minimum, double maximum, double step, double value)
{
    spin->setDecimals(kSpinDecimals);
    // The range is set before the value: a QDoubleSpinBox starts with a 0 to 99.99 range, so the
    // default length and radius of 100 would otherwise be clamped.
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
}

} // namespace

RoadConfigWidget::RoadConfigWidget(QWidget *parent)
    : StandaloneWidget(parent),
      m_ui(new Ui::RoadConfigWidget)
{
    m_ui->setupUi(this);
    keepWindowMargins(m_ui->roadConfigWidgetLayout);

    createPartRows();
    createSectionRows();

    m_appendLeftLaneButton = createToolButton(QStringLiteral("appendLeftLaneButton"), "+");
    m_removeLeftLaneButton = createToolButton(QStringLiteral("removeLeftLaneButton"), u8"\u2012");
    m_appendRightLaneButton = createToolButton(QStringLiteral("appendRightLaneButton"), "+");
    m_removeRightLaneButton = createToolButton(QStringLiteral("removeRightLaneButton"), u8"\u2012");
    m_appendSectionButton = createToolButton(QStringLiteral("appendSectionButton"), "+");
    m_removeSectionButton = createToolButton(QStringLiteral("removeSectionButton"), u8"\u2012");

    // The right-lane buttons are placed later by setRightLanesCount, because their row depends on
    // the right lane count.
    m_ui->roadPartsBoxLayout->addWidget(m_appendLeftLaneButton, kLeftLaneButtonsRow, kButtonColumn);
    m_ui->roadPartsBoxLayout->addWidget(m_removeLeftLaneButton, kLeftLaneButtonsRow + 1,
                                        kButtonColumn);
    m_ui->roadSectionsBoxLayout->addWidget(m_appendSectionButton, kFirstSectionRow,
                                           kSectionButtonColumn);
    m_ui->roadSectionsBoxLayout->addWidget(m_removeSectionButton, kFirstSectionRow + 1,
                                           kSectionButtonColumn);

    connect(m_ui->roadAxisYOffsetSpin, SIGNAL(valueChanged(double)), this, SLOT(onConfigChanged()));
    connect(m_appendLeftLaneButton, SIGNAL(clicked()), this, SLOT(onAppendLeftLaneButtonClicked()));
    connect(m_removeLeftLaneButton, SIGNAL(clicked()), this, SLOT(onRemoveLeftLaneButtonClicked()));
    connect(m_appendRightLaneButton, SIGNAL(clicked()), this,
            SLOT(onAppendRightLaneButtonClicked()));
    connect(m_removeRightLaneButton, SIGNAL(clicked()), this,
            SLOT(onRemoveRightLaneButtonClicked()));
    connect(m_appendSectionButton, SIGNAL(clicked()), this, SLOT(onAppendSectionButtonClicked()));
    connect(m_removeSectionButton, SIGNAL(clicked()), this, SLOT(onRemoveSectionButtonClicked()));

    // Rows are shown and hidden explicitly, so that the form can be written
    // before the window is ever shown.
    m_partRows.value(0).titleLabel->setVisible(true);
    m_partRows.value(0).widthSpin->setVisible(true);
    // Only the median row is shown above; these calls show or hide every other part and section
    // row and put the right-lane buttons into the grid.
    setLeftLanesCount(1);
    setRightLanesCount(1);
    setSectionsCount(1);
    updateButtons();
}

RoadConfigWidget::~RoadConfigWidget()
{
    delete m_ui;
}

void RoadConfigWidget::createPartRows()
{
    for (int key = -kRoadsideKey; key <= kRoadsideKey; ++key) {
        PartRow row;
        QString title;
        if (key == 0) {
            row.type = MedianStrip;
            title = tr("Median strip");
        } else if (std::abs(key) == kRoadsideKey) {
            row.type = Roadside;
            title = tr("Roadside");
        } else {
            row.type = Lane;
            // Lane titles count from the roadside inward: key 10 is "Lane L1", key 1 is "Lane
            // L10", key -10 is "Lane R1".
            title = QStringLiteral("%1 %2%3")
                            .arg(tr("Lane"), key > 0 ? tr("L") : tr("R"))
                            .arg(kRoadsideKey - std::abs(key));
        }
        const int nameKey = row.type == Lane ? key : 0;

        row.titleLabel = new QLabel(title, m_ui->roadPartsBox);
        row.titleLabel->setObjectName(QStringLiteral("part%1TitleLabel").arg(nameKey));
        row.widthSpin = new QDoubleSpinBox(m_ui->roadPartsBox);
        row.widthSpin->setObjectName(QStringLiteral("part%1WidthSpin").arg(nameKey));
        setupSpin(row.widthSpin, RoadBuilder::kMinPartWidth, RoadBuilder::kMaxPartWidth,
                  kPartWidthStep, defaultWidth(row.type));

        m_ui->roadPartsBoxLayout->addWidget(row.titleLabel, partGridRow(key), 0);
        m_ui->roadPartsBoxLayout->addWidget(row.widthSpin, partGridRow(key), 1);
        // Each spin is connected only after setupSpin has given it its value, so building the form
        // does not mark it modified.
        connect(row.widthSpin, SIGNAL(valueChanged(double)), this, SLOT(onConfigChanged()));
        m_partRows.insert(key, row);
    }
}

void RoadConfigWidget::createSectionRows()
{
    for (int i = 0; i < kMaxSectionsCount; ++i) {
        SectionRow row;
        QWidget *box = m_ui->roadSectionsBox;
        row.titleLabel = new QLabel(QStringLiteral("%1 %2").arg(tr("Section")).arg(i + 1), box);
        row.titleLabel->setObjectName(QStringLiteral("section%1TitleLabel").arg(i));
        row.typeCombo = new AdvancedComboBox(box);
        row.typeCombo->setObjectName(QStringLiteral("section%1TypeCombo").arg(i));
        // Items go in enum order with the SectionType as data, so a combo's index and its type
        // value coincide.
        row.typeCombo->addItem(tr("straight"), int(Straight));
        row.typeCombo->addItem(tr("left curve"), int(LeftCurve));
        row.typeCombo->addItem(tr("right curve"), int(RightCurve));
        row.radiusSpin = new QDoubleSpinBox(box);
        row.radiusSpin->setObjectName(QStringLiteral("section%1RadiusSpin").arg(i));
        setupSpin(row.radiusSpin, RoadBuilder::kMinRadius, RoadBuilder::kMaxRadius, kSectionStep,
                  kDefaultRadius);
        row.lengthSpin = new QDoubleSpinBox(box);
        row.lengthSpin->setObjectName(QStringLiteral("section%1LengthSpin").arg(i));
        setupSpin(row.lengthSpin, RoadBuilder::kMinSectionLength, RoadBuilder::kMaxSectionLength,
                  kSectionStep, kDefaultLength);

        const int gridRow = kFirstSectionRow + i;
        m_ui->roadSectionsBoxLayout->addWidget(row.titleLabel, gridRow, 0);
        m_ui->roadSectionsBoxLayout->addWidget(row.typeCombo, gridRow, 1);
        m_ui->roadSectionsBoxLayout->addWidget(row.radiusSpin, gridRow, 2);
        m_ui->roadSectionsBoxLayout->addWidget(row.lengthSpin, gridRow, 3);

        connect(row.radiusSpin, SIGNAL(valueChanged(double)), this, SLOT(onConfigChanged()));
        connect(row.lengthSpin, SIGNAL(valueChanged(double)), this, SLOT(onConfigChanged()));
        connect(row.typeCombo, SIGNAL(currentIndexChanged(int)), this,
                SLOT(onSectionTypeChanged(int)));
        connect(row.typeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(onConfigChanged()));
        m_sectionRows.insert(i, row);
    }
}

QToolButton *RoadConfigWidget::createToolButton(const QString &name, const QString &text)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    return button;
}

// These widths are also what loadConfig resets every row to before it reads a document.
double RoadConfigWidget::defaultWidth(RoadPartType type)
{
    switch (type) {
    case Lane: return kLaneWidth;
    case Roadside: return kRoadsideWidth;
    case MedianStrip: break;
    }
    return kMedianStripWidth;
}

void RoadConfigWidget::setRoadConfig(const QJsonObject &config)
{
    // roadConfigChanged may reach this slot synchronously through the store; m_roadConfig already
    // holds that document, so the echo is dropped.
    if (m_emitting)
        return;
    // An empty document is answered with the document the current rows describe.
    if (config.isEmpty()) {
        writeAndEmitConfig();
        return;
    }
    // The form is not touched here; loadConfig shows this document at the next non-spontaneous
    // show, so a document arriving while the window is open leaves the operator's edits alone.
    m_roadConfig = config;
}

void RoadConfigWidget::onAppendLeftLaneButtonClicked()
{
    // The append button is disabled at ten lanes and the remove button hidden at zero, but the
    // bounds are checked again because these public slots can be called directly.
    if (m_leftLanesCount < kMaxLanesCount)
        setLeftLanesCount(m_leftLanesCount + 1);
    updateButtons();
}

void RoadConfigWidget::onRemoveLeftLaneButtonClicked()
{
    if (m_leftLanesCount > 0)
        setLeftLanesCount(m_leftLanesCount - 1);
    updateButtons();
}

void RoadConfigWidget::onAppendRightLaneButtonClicked()
{
    if (m_rightLanesCount < kMaxLanesCount)
        setRightLanesCount(m_rightLanesCount + 1);
    updateButtons();
}

void RoadConfigWidget::onRemoveRightLaneButtonClicked()
{
    if (m_rightLanesCount > 0)
        setRightLanesCount(m_rightLanesCount - 1);
    updateButtons();
}

void RoadConfigWidget::onAppendSectionButtonClicked()
{
    if (m_sectionsCount < kMaxSectionsCount)
        setSectionsCount(m_sectionsCount + 1);
    updateButtons();
}

void RoadConfigWidget::onRemoveSectionButtonClicked()
{
    // At least one section always remains; the remove button is hidden at one.
    if (m_sectionsCount > 1)
        setSectionsCount(m_sectionsCount - 1);
    updateButtons();
}

// Auto-connected by name through setupUi.
void RoadConfigWidget::on_applyConfigButtonBox_clicked(QAbstractButton *button)
{
    switch (m_ui->applyConfigButtonBox->standardButton(button)) {
    case QDialogButtonBox::Apply:
        writeAndEmitConfig();
        m_modified = false;
        updateButtons();
        break;
    case QDialogButtonBox::Close:
        // The window closes only when checkDiscard returns true.
        if (checkDiscard())
            close();
        break;
    default: break;
    }
}

// Width, offset, radius, length and type changes mark the form modified. Lane and section count
// changes go through their own slots and do not.
void RoadConfigWidget::onConfigChanged()
{
    m_modified = true;
    updateButtons();
}

void RoadConfigWidget::onSectionTypeChanged(int typeId)
{
    for (const SectionRow &row : qAsConst(m_sectionRows)) {
        // currentIndexChanged delivers the index, which equals the SectionType. Only the row that
        // sent it is updated.
        if (row.typeCombo != sender())
            continue;
        row.typeCombo->setCurrentIndexByData(typeId, Qt::UserRole);
        // This can show the radius spin of a hidden row; setSectionsCount, which loadConfig calls
        // after setting the types, hides it again.
        row.radiusSpin->setHidden(typeId == Straight);
        break;
    }
}

void RoadConfigWidget::showEvent(QShowEvent *event)
{
    StandaloneWidget::showEvent(event);
    // A window restored from the task bar gets a spontaneous show event;
    // it keeps the operator's unapplied edits.
    if (event->spontaneous())
        return;
    // The setValue and type changes in loadConfig fire onConfigChanged, so the flag is cleared
    // only afterwards.
    loadConfig();
    m_modified = false;
    updateButtons();
}

void RoadConfigWidget::resizeEvent(QResizeEvent *event)
{
    StandaloneWidget::resizeEvent(event);
    // Buttons become squares as tall as a width spin's minimum height. Their font is 6/5 of the
    // window's: 10 pt becomes 12 pt, and 9 pt becomes 10 pt by integer division. A pixel-sized
    // font reports a point size of -1 and is left as it is.
    const int side = m_partRows.value(0).widthSpin->minimumSizeHint().height();
    QFont buttonFont = font();
    if (buttonFont.pointSize() > 0)
        buttonFont.setPointSize(buttonFont.pointSize() * kButtonFontNumerator
                                / kButtonFontDenominator);
    for (QToolButton *button :
         { m_appendLeftLaneButton, m_removeLeftLaneButton, m_appendRightLaneButton,
           m_removeRightLaneButton, m_appendSectionButton, m_removeSectionButton }) {
        button->setFixedSize(side, side);
        button->setFont(buttonFont);
    }
}

void RoadConfigWidget::setLeftLanesCount(int count)
{
    m_leftLanesCount = count;
    m_ui->roadPartsBox->setUpdatesEnabled(false);
    for (auto it = m_partRows.cbegin(); it != m_partRows.cend(); ++it) {
        if (it.key() <= 0)
            continue;
        // Lanes are shown from the roadside inward: with count 3, keys 8 to 11 (three lanes and
        // the left roadside) are shown and keys 1 to 7 are hidden.
        const bool shown = it.key() >= kRoadsideKey - count;
        it->titleLabel->setVisible(shown);
        it->widthSpin->setVisible(shown);
    }
    m_ui->roadPartsBox->setUpdatesEnabled(true);
}

void RoadConfigWidget::setRightLanesCount(int count)
{
    m_rightLanesCount = count;
    m_ui->roadPartsBox->setUpdatesEnabled(false);
    // The right buttons follow the top of the shown right lanes.
    QGridLayout *grid = m_ui->roadPartsBoxLayout;
    // The buttons are placed relative to the grid's last row: remove sits count rows above it and
    // append one row higher, so with count 0 they take the last two rows.
    const int rowCount = grid->rowCount();
    grid->removeWidget(m_appendRightLaneButton);
    grid->removeWidget(m_removeRightLaneButton);
    grid->addWidget(m_appendRightLaneButton, rowCount - count - 2, kButtonColumn);
    grid->addWidget(m_removeRightLaneButton, rowCount - count - 1, kButtonColumn);
    for (auto it = m_partRows.cbegin(); it != m_partRows.cend(); ++it) {
        if (it.key() >= 0)
            continue;
        // With count 2, keys -9 and -10 are shown together with -11; the right roadside passes
        // this test for any count of 0 or more.
        const bool shown = -it.key() >= kRoadsideKey - count;
        it->titleLabel->setVisible(shown);
        it->widthSpin->setVisible(shown);
    }
    m_ui->roadPartsBox->setUpdatesEnabled(true);
}

void RoadConfigWidget::setSectionsCount(int count)
{
    m_sectionsCount = count;
    m_ui->roadSectionsBox->setUpdatesEnabled(false);
    for (auto it = m_sectionRows.cbegin(); it != m_sectionRows.cend(); ++it) {
        const bool shown = it.key() < count;
        it->titleLabel->setVisible(shown);
        it->typeCombo->setVisible(shown);
        it->lengthSpin->setVisible(shown);
        // The radius spin is shown only for a shown, curved section.
        it->radiusSpin->setVisible(shown && it->typeCombo->currentData().toInt() != Straight);
    }
    m_ui->roadSectionsBox->setUpdatesEnabled(true);
}

void RoadConfigWidget::updateButtons()
{
    m_appendLeftLaneButton->setEnabled(m_leftLanesCount < kMaxLanesCount);
    m_removeLeftLaneButton->setVisible(m_leftLanesCount > 0);
    m_appendRightLaneButton->setEnabled(m_rightLanesCount < kMaxLanesCount);
    m_removeRightLaneButton->setVisible(m_rightLanesCount > 0);
    m_appendSectionButton->setEnabled(m_sectionsCount < kMaxSectionsCount);
    m_removeSectionButton->setVisible(m_sectionsCount > 1);
    if (QPushButton *apply = m_ui->applyConfigButtonBox->button(QDialogButtonBox::Apply))
        apply->setEnabled(true);
}

void RoadConfigWidget::writeAndEmitConfig()
{
    // Hidden rows are left out; what the window shows is what it writes,
    // whether or not it has been shown yet.
    QJsonObject parts;
    // Shown part rows are numbered in ascending key order starting at the right roadside. With one
    // lane each side this gives right roadside -2, lane -1, median 0, lane 1 and left roadside 2,
    // so the left roadside always gets left lane count + 1.
    int number = -(m_rightLanesCount + 1);
    for (const PartRow &row : qAsConst(m_partRows)) {
        if (row.titleLabel->isHidden())
            continue;
        parts.insert(QString::number(number),
                     QJsonObject{ { RoadConfigKeys::isLane, row.type == Lane },
                                  { RoadConfigKeys::width, row.widthSpin->value() } });
        ++number;
    }

    QJsonArray sections;
    for (const SectionRow &row : qAsConst(m_sectionRows)) {
        if (row.titleLabel->isHidden())
            continue;
        const int type = row.typeCombo->currentData().toInt();
        double radius = 0.0;
        // Left curves are written with a positive radius, right curves with a negative one, and
        // straight sections with 0.
        if (type == LeftCurve)
            radius = row.radiusSpin->value();
        else if (type == RightCurve)
            radius = -row.radiusSpin->value();
        sections.append(QJsonObject{ { RoadConfigKeys::isCurved, type != Straight },
                                     { RoadConfigKeys::radius, radius },
                                     { RoadConfigKeys::length, row.lengthSpin->value() } });
    }

    const QJsonObject config{ { RoadConfigKeys::originOffset, m_ui->roadAxisYOffsetSpin->value() },
                              { RoadConfigKeys::parts, parts },
                              { RoadConfigKeys::sections, sections } };
    // The flag covers the synchronous emit so that setRoadConfig ignores the echo; m_roadConfig is
    // set first, so the next show loads this same document.
    m_emitting = true;
    m_roadConfig = config;
    emit roadConfigChanged(config);
    m_emitting = false;
}

void RoadConfigWidget::loadConfig()
{
    // Every width is reset first, so rows the document does not mention show defaults instead of
    // old values.
    for (const PartRow &row : qAsConst(m_partRows))
        row.widthSpin->setValue(defaultWidth(row.type));

    // A document without an offset is drawn without one, so show 0.
    m_ui->roadAxisYOffsetSpin->setValue(
            m_roadConfig.value(RoadConfigKeys::originOffset).toDouble());

    const QJsonObject parts = m_roadConfig.value(RoadConfigKeys::parts).toObject();
    int left = 0;
    int right = 0;
    // First pass: the highest lane number on each side within ±10 sets the lane counts. With lanes
    // 1 and 3 only, the side still gets three lanes, and lane 2 keeps its default width.
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
        // A damaged document may hold any int as a key: compare it with the
        // range as it is (negating the smallest int would overflow).
        const int key = it.key().toInt();
        if (key == 0 || key < -kMaxLaneKey || key > kMaxLaneKey)
            continue;
        if (!it.value().toObject().value(RoadConfigKeys::isLane).toBool())
            continue;
        if (key > 0)
            left = qMax(left, key);
        else
            right = qMax(right, -key);
    }

    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
        const int key = it.key().toInt();
        const QJsonObject part = it.value().toObject();
        const double width = part.value(RoadConfigKeys::width).toDouble();
        int rowKey = 0;
        // Example with left = 3: document lane 1 goes to row key 8 and lane 3 to row key 10.
        // Non-lane parts go to the roadside of their sign, or to the median strip at key 0; where
        // several land on one row, the last one read sets its width.
        if (key != 0 && part.value(RoadConfigKeys::isLane).toBool()) {
            if (key < -right || key > left)
                continue;
            // Lane -1 lands next to the median strip, lane -R next to the
            // right roadside; likewise on the left.
            rowKey = key < 0 ? key + right - kMaxLaneKey : key + kMaxLaneKey - left;
        } else if (key > 0) {
            rowKey = kRoadsideKey;
        } else if (key < 0) {
            rowKey = -kRoadsideKey;
        }
        if (std::isfinite(width))
            m_partRows.value(rowKey).widthSpin->setValue(width);
    }
    setLeftLanesCount(left);
    setRightLanesCount(right);

    // Rows past the document's sections fall back to straight 100 m sections.
    for (const SectionRow &row : qAsConst(m_sectionRows)) {
        row.radiusSpin->setValue(kDefaultRadius);
        row.lengthSpin->setValue(kDefaultLength);
        row.typeCombo->setCurrentIndexByData(int(Straight), Qt::UserRole);
    }
    const QJsonArray sections = m_roadConfig.value(RoadConfigKeys::sections).toArray();
    // Sections beyond the twentieth are dropped.
    for (int i = 0; i < sections.size() && m_sectionRows.contains(i); ++i) {
        const QJsonObject section = sections.at(i).toObject();
        const SectionRow &row = m_sectionRows[i];
        // A missing length reads as 0, which the spin clamps to 0.1.
        row.lengthSpin->setValue(section.value(RoadConfigKeys::length).toDouble());
        SectionType type = Straight;
        if (section.value(RoadConfigKeys::isCurved).toBool()) {
            const double radius = section.value(RoadConfigKeys::radius).toDouble();
            row.radiusSpin->setValue(std::abs(radius));
            // A curved section with radius 0 or no radius loads as a right curve, and the spin
            // clamps its radius to 10.
            type = radius > 0 ? LeftCurve : RightCurve;
        }
        row.typeCombo->setCurrentIndexByData(int(type), Qt::UserRole);
    }
    // An empty or missing array still shows one section; the call also fixes radius visibility
    // after the type changes above.
    setSectionsCount(qBound(1, sections.size(), kMaxSectionsCount));
}

bool RoadConfigWidget::checkDiscard()
{
    return DiscardQuestion::confirm(this, &m_modified);
}
