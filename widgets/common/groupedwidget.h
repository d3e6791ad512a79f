#pragma once

#include <QWidget>

class QGroupBox;
class QLayout;
class MultiEnabledProxyBox;

// Base of every panel that sits in a group box of the main window. Enabling or disabling the
// panel also enables or disables the group box around it, or, when a proxy box is set, casts
// this panel's vote in that box.
class GroupedWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(GroupedWidget)

public:
    // Spacing and margins of a panel's layout, px.
    static constexpr int kPanelSpacing = 8;
    static constexpr int kPanelMargin = 8;

    // The enclosing group box is the parent, or else the parent's parent, if it is a QGroupBox.
    explicit GroupedWidget(QWidget *parent = nullptr);
    ~GroupedWidget() override;

    // Sets the group box and clears the proxy box.
    void setGroupBox(QGroupBox *groupBox);
    // Sets the proxy box and clears the group box.
    void setProxyBox(MultiEnabledProxyBox *proxyBox);

    QGroupBox *groupBox() const;
    MultiEnabledProxyBox *proxyBox() const;

public slots:
    // Hides QWidget::setEnabled: votes in the proxy box, or switches the group box, then
    // switches the panel itself.
    void setEnabled(bool value);

protected:
    // What every panel's constructor does first: names the panel unless it has a name, and
    // names its layout, with spacing kPanelSpacing and margins kPanelMargin, or none when the
    // panel is built into another widget.
    void setUpPanel(const QString &name, QLayout *layout, const QString &layoutName);

private:
    QGroupBox *m_groupBox = nullptr;
    MultiEnabledProxyBox *m_proxyBox = nullptr;
};
