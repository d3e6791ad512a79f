/*
 * Runs the lane-boundaries read-out window around its own LanesBoundsGetter. The constructor hands
 * the getter the form's result and value labels for the three items and both progress bars, and
 * connects the getter's finished and answerNotRead signals. A show by the program clears the
 * closing note, resets the getter and starts it, and closing aborts it. The getter's finished
 * signal either closes the window or writes a closing note, to which a count of unread answers is
 * added when there are any.
 */
#include "lanesboundswidget.h"
#include "ui_lanesboundswidget.h"

#include "lanesboundsgetter.h"

#include <QCloseEvent>
#include <QFont>
#include <QShowEvent>

namespace {

constexpr int kBoldWeight = 75;

} // namespace

LanesBoundsWidget::LanesBoundsWidget(QWidget *parent)
    : StandaloneWidget(parent),
      m_getter(new LanesBoundsGetter(nullptr)),
      m_ui(new Ui::LanesBoundsWidget)
{
    m_ui->setupUi(this);
    keepWindowMargins(m_ui->lanesBoundsWidgetLayout);
    QFont boldFont = font();
    boldFont.setWeight(kBoldWeight);
    m_ui->gettingFinishedLabel->setFont(boldFont);
    // Texts from the radar and the notes built from them are shown as they are.
    m_ui->gettingFinishedLabel->setTextFormat(Qt::PlainText);
    m_ui->lanesTotalCountValueLabel->setTextFormat(Qt::PlainText);
    m_ui->lanesFoundCountValueLabel->setTextFormat(Qt::PlainText);
    m_ui->lanesStateValueLabel->setTextFormat(Qt::PlainText);

    m_ui->lanesTotalCountTextLabel->setText(tr("Configured number of lanes"));
    m_ui->lanesFoundCountTextLabel->setText(tr("Detected number of lanes"));
    m_ui->lanesStateTextLabel->setText(tr("Lanes state"));

    // Each item gets a result label for its command state and a value label for what the radar
    // answers.
    m_getter->setItemLabels(LanesBoundsGetter::ItemTotalCount, m_ui->lanesTotalCountResultLabel,
                            m_ui->lanesTotalCountValueLabel);
    m_getter->setItemLabels(LanesBoundsGetter::ItemFoundCount, m_ui->lanesFoundCountResultLabel,
                            m_ui->lanesFoundCountValueLabel);
    m_getter->setItemLabels(LanesBoundsGetter::ItemLanesState, m_ui->lanesStateResultLabel,
                            m_ui->lanesStateValueLabel);
    m_getter->setProgressBars(m_ui->marksProgress, m_ui->paramsProgress);
    connect(m_getter.get(), SIGNAL(finished(bool, bool)), this,
            SLOT(onGettingFinished(bool, bool)));
    connect(m_getter.get(), SIGNAL(answerNotRead(QString)), this, SLOT(onAnswerNotRead(QString)));
}

LanesBoundsWidget::~LanesBoundsWidget() = default;

LanesBoundsGetter *LanesBoundsWidget::getter() const
{
    return m_getter.get();
}

void LanesBoundsWidget::showEvent(QShowEvent *event)
{
    // Restored by the window system: the read-out goes on as it was.
    if (event->spontaneous())
        return;
    StandaloneWidget::showEvent(event);
    // The note of a previous run is cleared and the getter reset before it starts again.
    m_ui->gettingFinishedLabel->clear();
    m_getter->reset();
    m_getter->start();
}

void LanesBoundsWidget::closeEvent(QCloseEvent *event)
{
    // The abort comes before the base class handles the close. A close that the getter itself asks
    // for at the end also comes through here.
    m_getter->abort();
    StandaloneWidget::closeEvent(event);
}

void LanesBoundsWidget::onGettingFinished(bool isReadyToClose, bool isSucceeded)
{
    // A finished signal with isReadyToClose closes the window. One without it writes the closing
    // note, which stays until that request comes.
    if (isReadyToClose) {
        close();
        return;
    }
    // For example, success with two unread answers gives "All done. This window will close
    // automatically soon." and a second line "Answers that could not be read: 2".
    QString note = QStringLiteral("%1. %2.").arg(isSucceeded ? tr("All done") : tr("Failed"),
                                                 tr("This window will close automatically soon"));
    if (m_getter->unreadAnswers() > 0)
        note += QLatin1Char('\n')
                + tr("Answers that could not be read: %1").arg(m_getter->unreadAnswers());
    m_ui->gettingFinishedLabel->setText(note);
}

void LanesBoundsWidget::onAnswerNotRead(QString description)
{
    // Each unreadable answer replaces whatever the label showed, and the closing note replaces it
    // in turn.
    m_ui->gettingFinishedLabel->setText(tr("Could not read the answer: %1").arg(description));
}
