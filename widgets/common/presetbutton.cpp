/*
 * A tool button with a fixed preset index; the three actions of its context menu become signals
 * that carry that index.
 */
#include "presetbutton.h"

#include <QAction>
#include <QContextMenuEvent>

PresetButton::PresetButton(int presetId, QWidget *parent)
    : QToolButton(parent),
      m_presetId(presetId),
      m_menu(this)
{
    // Each action's slot only emits the matching request with m_presetId; the panel checks the
    // index.
    m_menu.addAction(tr("&Rename preset"), this, SLOT(onRenameActionClicked()));
    m_menu.addAction(tr("&Update preset with current values"), this, SLOT(onUpdateActionClicked()));
    m_menu.addSeparator();
    m_menu.addAction(tr("&Delete preset"), this, SLOT(onDeleteActionClicked()));
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

PresetButton::~PresetButton() = default;

int PresetButton::presetId() const
{
    return m_presetId;
}

void PresetButton::contextMenuEvent(QContextMenuEvent *event)
{
    // pos() is relative to the button, so it is mapped to screen coordinates for exec, which
    // blocks until the menu closes.
    m_menu.exec(mapToGlobal(event->pos()));
}

void PresetButton::onRenameActionClicked()
{
    emit renameRequested(m_presetId);
}

void PresetButton::onUpdateActionClicked()
{
    emit updateRequested(m_presetId);
}

void PresetButton::onDeleteActionClicked()
{
    emit deleteRequested(m_presetId);
}
