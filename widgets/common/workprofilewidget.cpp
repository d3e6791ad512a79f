/*
 * Shows the saved work profiles in a standalone window, marks the current one, and lets the
 * operator add, delete, rename and apply them through the handler the widget owns. m_currentRow is
 * the row whose name is in the edit field, and m_modified says whether that name was edited since
 * it was loaded. Selection changes reach the row-change slot, which asks before an edited name is
 * dropped and otherwise loads the new row's name.
 */
#include "workprofilewidget.h"
#include "ui_workprofilewidget.h"

#include "discardquestion.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFont>
#include <QLayout>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace {

// The two list buttons use a font one fifth larger than the window's.
constexpr int kButtonFontNumerator = 6;
constexpr int kButtonFontDenominator = 5;

} // namespace

WorkProfileWidget::WorkProfileWidget(QWidget *parent)
    : StandaloneWidget(parent, Qt::WindowFlags()),
      m_handler(nullptr),
      ui(new Ui::WorkProfileWidget)
{
    ui->setupUi(this);

    QFont buttonFont = font();
    // Integer arithmetic: a 10-point font gives 10 * 6 / 5 = 12, and a 9-point font gives 54 / 5 =
    // 10.
    buttonFont.setPointSize(buttonFont.pointSize() * kButtonFontNumerator / kButtonFontDenominator);
    ui->appendProfileButton->setFont(buttonFont);
    ui->deleteProfileButton->setFont(buttonFont);
    ui->allProfilesBox->setTitle(tr(" Saved work profiles  "));
    ui->editProfileBox->setTitle(tr(" Edit work profile  "));
    ui->appendProfileButton->setText(QStringLiteral("+"));
    ui->deleteProfileButton->setText(QStringLiteral("\u2012"));
    keepWindowMargins(ui->workProfileWidgetLayout);

    // Only typing by the operator marks the name modified; the setText calls in this widget do not
    // emit textEdited.
    connect(ui->profileNameEdit, SIGNAL(textEdited(QString)), this, SLOT(onProfileChanged()));
}

WorkProfileWidget::~WorkProfileWidget()
{
    delete ui;
}

WorkProfileHandler *WorkProfileWidget::profileHandler()
{
    // The handler is a member, so this pointer stays valid for as long as the widget exists.
    return &m_handler;
}

int WorkProfileWidget::rowCount() const
{
    return ui->allProfilesList->count();
}

void WorkProfileWidget::fillProfilesList()
{
    ui->allProfilesList->clear();
    ui->allProfilesList->addItems(m_handler.profileNames());
    const int current = m_handler.currentId();
    if (current >= 0 && current < rowCount()) {
        QListWidgetItem *item = ui->allProfilesList->item(current);
        item->setText(item->text() + tr(" [current]"));
    }
    // Resetting the row means the next valid selection never equals m_currentRow, so it always
    // loads that row's name.
    m_currentRow = -1;
    m_modified = false;
}

void WorkProfileWidget::selectCurrentProfile()
{
    const int current = m_handler.currentId();
    if (current >= 0 && current < rowCount())
        ui->allProfilesList->setCurrentRow(current);
}

void WorkProfileWidget::updateButtons()
{
    const int selected = ui->allProfilesList->currentRow();
    // Deletion needs a second profile and a selected row that is not the current profile, which
    // matches the check in the delete slot.
    ui->deleteProfileButton->setEnabled(rowCount() > 1 && selected >= 0 && selected < rowCount()
                                        && selected != m_handler.currentId());
    ui->saveProfileButtonBox->button(QDialogButtonBox::Save)
            ->setEnabled(!ui->profileNameEdit->text().isEmpty() && m_modified);
}

bool WorkProfileWidget::askDiscardChanges()
{
    return DiscardQuestion::confirm(this, &m_modified);
}

void WorkProfileWidget::on_allProfilesList_currentRowChanged(int currentRow)
{
    // Skips re-selecting the edited row, including the revert that doRevertCurrentRow makes.
    if (currentRow == m_currentRow)
        return;
    // An empty list or no selection drops the edit and points m_currentRow at the current profile.
    if (currentRow < 0 || currentRow >= rowCount()) {
        m_modified = false;
        m_currentRow = m_handler.currentId();
        return;
    }
    if (askDiscardChanges()) {
        m_currentRow = currentRow;
        ui->profileNameEdit->setText(m_handler.profileNames().value(currentRow));
        m_modified = false;
        updateButtons();
        return;
    }
    // The operator keeps the edit: put the selection back once the list has
    // finished moving it.
    QTimer::singleShot(kRevertRowDelayMs, this, SLOT(doRevertCurrentRow()));
}

void WorkProfileWidget::doRevertCurrentRow()
{
    ui->allProfilesList->setCurrentRow(m_currentRow);
}

void WorkProfileWidget::on_appendProfileButton_clicked()
{
    if (!askDiscardChanges())
        return;
    // With no selection the row is -1, which the handler treats as invalid and answers with a copy
    // of the default profile.
    const int index = m_handler.appendProfile(ui->allProfilesList->currentRow());
    fillProfilesList();
    ui->allProfilesList->setCurrentRow(index);
    ui->profileNameEdit->selectAll();
    ui->profileNameEdit->setFocus(Qt::OtherFocusReason);
}

void WorkProfileWidget::on_deleteProfileButton_clicked()
{
    if (!askDiscardChanges())
        return;
    const int row = ui->allProfilesList->currentRow();
    if (row < 0 || row >= rowCount() || row == m_handler.currentId())
        return;
    m_handler.removeProfile(row);
    fillProfilesList();
    // Keeps the same position after removal; when the last row is deleted, for example row 4 of 5,
    // row 3 is selected.
    ui->allProfilesList->setCurrentRow(qMin(row, rowCount() - 1));
}

void WorkProfileWidget::on_saveProfileButtonBox_clicked(QAbstractButton *button)
{
    const int row = ui->allProfilesList->currentRow();
    // Saving renames the selected row, so nothing is done when no row is selected or another
    // button was pressed.
    if (row < 0 || row >= rowCount()
        || button != ui->saveProfileButtonBox->button(QDialogButtonBox::Save))
        return;
    m_handler.renameProfile(row, ui->profileNameEdit->text());
    m_modified = false;
    fillProfilesList();
    ui->allProfilesList->setCurrentRow(row);
}

void WorkProfileWidget::on_applyProfileButtonBox_clicked(QAbstractButton *button)
{
    if (button == ui->applyProfileButtonBox->button(QDialogButtonBox::Close)) {
        if (askDiscardChanges())
            close();
        return;
    }
    if (button != ui->applyProfileButtonBox->button(QDialogButtonBox::Apply))
        return;
    // A row of -1 makes the handler apply the current profile again; refilling the list then moves
    // the " [current]" mark to the applied profile.
    m_handler.applyProfile(ui->allProfilesList->currentRow());
    fillProfilesList();
    selectCurrentProfile();
    updateButtons();
    // Brings the owning window forward so the operator sees the settings that were just applied.
    if (QWidget *owner = parentWidget()) {
        owner->raise();
        owner->activateWindow();
    }
}

void WorkProfileWidget::onProfileChanged()
{
    m_modified = true;
    updateButtons();
}

void WorkProfileWidget::showEvent(QShowEvent *event)
{
    StandaloneWidget::showEvent(event);
    // Restored from the task bar: the operator's selection and unsaved name
    // stay as they were.
    if (event->spontaneous())
        return;
    fillProfilesList();
    selectCurrentProfile();
    updateButtons();
}
