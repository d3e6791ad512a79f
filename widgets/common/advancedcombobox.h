#pragma once

#include <QComboBox>

// A combo box that can select the item whose data equals a given value.
class AdvancedComboBox : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY(AdvancedComboBox)

public:
    explicit AdvancedComboBox(QWidget *parent = nullptr);
    ~AdvancedComboBox() override;

    // Selects the first item whose data under role equals value and returns true; returns
    // false and keeps the current index when no item carries it.
    bool setCurrentIndexByData(const QVariant &value, int role = Qt::UserRole);
};
