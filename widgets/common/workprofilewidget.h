#pragma once

#include "standalonewidget.h"
#include "workprofilehandler.h"

class QAbstractButton;
class QShowEvent;

namespace Ui {
class WorkProfileWidget;
}

// The tool window in which the operator lists the saved work profiles,
// copies, deletes and renames them and switches to another one. It owns the
// work-profile store, which the main window takes through profileHandler()
// and wires to everything else. Every edit stays in memory; the main window
// writes the file when it closes.
class WorkProfileWidget : public StandaloneWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(WorkProfileWidget)

public:
    // The delay after which a refused row change is put back.
    static constexpr int kRevertRowDelayMs = 1;

    explicit WorkProfileWidget(QWidget *parent = nullptr);
    ~WorkProfileWidget() override;

    WorkProfileHandler *profileHandler();

    // The list row whose profile the name editor shows, -1 for none.
    int currentRow() const { return m_currentRow; }
    // The name editor holds an edit that was not saved.
    bool isModified() const { return m_modified; }

public slots:
    void on_allProfilesList_currentRowChanged(int currentRow);
    void on_appendProfileButton_clicked();
    void on_deleteProfileButton_clicked();
    void on_saveProfileButtonBox_clicked(QAbstractButton *button);
    void on_applyProfileButtonBox_clicked(QAbstractButton *button);
    void onProfileChanged();
    void doRevertCurrentRow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillProfilesList();
    void selectCurrentProfile();
    void updateButtons();
    bool askDiscardChanges();
    int rowCount() const;

    WorkProfileHandler m_handler;
    int m_currentRow = -1;
    bool m_modified = false;
    Ui::WorkProfileWidget *ui = nullptr;
};
