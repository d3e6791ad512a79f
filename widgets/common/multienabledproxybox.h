#pragma once

#include <QMap>
#include <QWidget>

class QGroupBox;

// A container shared by several panels (the polygon tabs): it and its enclosing group box are
// enabled only while the latest vote of every panel that has voted is "enabled".
class MultiEnabledProxyBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MultiEnabledProxyBox)

public:
    // The enclosing group box is the parent, or else the parent's parent, if it is a QGroupBox.
    explicit MultiEnabledProxyBox(QWidget *parent = nullptr);
    ~MultiEnabledProxyBox() override;

    void setGroupBox(QGroupBox *groupBox);
    QGroupBox *groupBox() const;

    // The widget itself or its parent when it is a QGroupBox, else null.
    static QGroupBox *enclosingGroupBox(QWidget *widget);

public slots:
    // Switches the group box and the proxy box directly; the votes are left alone.
    void setEnabled(bool value);
    // Records the initiator's vote; enables the boxes only when every recorded vote is true.
    void setEnabled(bool value, QWidget *initiator);

private:
    QMap<QWidget *, bool> m_votes;
    QGroupBox *m_groupBox = nullptr;
};
