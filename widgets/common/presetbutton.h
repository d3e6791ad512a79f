#pragma once

#include <QMenu>
#include <QToolButton>

class QContextMenuEvent;

// One preset of a PresetedWidget: a left click applies it, the context menu asks to rename it,
// update it with the panel's current values or delete it. The button only reports the index
// that it was built with; the panel does the work and rebuilds all buttons afterwards.
class PresetButton : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY(PresetButton)

public:
    explicit PresetButton(int presetId, QWidget *parent = nullptr);
    ~PresetButton() override;

    int presetId() const;

signals:
    void renameRequested(int presetId);
    void updateRequested(int presetId);
    void deleteRequested(int presetId);

public slots:
    void onRenameActionClicked();
    void onUpdateActionClicked();
    void onDeleteActionClicked();

protected:
    // Runs the menu modally at the click.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int m_presetId = 0;
    QMenu m_menu;
};
