#pragma once

#include "backlightedgroupbox.h"

#include <QSizePolicy>

class QLabel;
class QMouseEvent;
class QShowEvent;
class QVBoxLayout;

// A backlighted group box that collapses to a one-line hint when its title is clicked. At its
// first show it moves everything the form put into it into a content widget, which it hides
// while collapsed. The main window's control columns are made of these boxes; the collapsed
// state itself is kept in the work profile.
class CollapsibleGroupBox : public BacklightedGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY(CollapsibleGroupBox)
    Q_PROPERTY(bool collapsed READ isCollapsed WRITE setCollapsed)

public:
    explicit CollapsibleGroupBox(QWidget *parent = nullptr);
    ~CollapsibleGroupBox() override;

    bool isCollapsed() const;

    // Hides QGroupBox::setTitle: stores the plain title and shows it behind the collapse sign.
    void setTitle(const QString &title);
    // The plain title, without the collapse sign.
    QString title() const;
    // Shows title behind " >  " when collapsed, behind " V  " when expanded.
    void updateTitle(const QString &title, bool collapsed);

    // Moves the form's layout and child widgets into the content widget.
    void arrangeContent();
    QLabel *hintLabel();
    QWidget *contentWidget();

public slots:
    void setCollapsed(bool value);

signals:
    // The user clicked the title; carries the state the box is about to take.
    void clicked(bool collapsed);
    // The collapsed state changed; carries the new state.
    void toggled(bool collapsed);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_title;
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_hintLabel = nullptr;
    QWidget *m_contentWidget = nullptr;
    bool m_collapsed = false;
    QSizePolicy m_savedSizePolicy;
    bool m_pressed = false;
};
