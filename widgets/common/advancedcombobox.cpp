/*
 * Selects a combo item by the data it carries rather than by position; items are scanned in order,
 * so the first match wins.
 */
#include "advancedcombobox.h"

AdvancedComboBox::AdvancedComboBox(QWidget *parent)
    : QComboBox(parent)
{ }

AdvancedComboBox::~AdvancedComboBox() = default;

bool AdvancedComboBox::setCurrentIndexByData(const QVariant &value, int role)
{
    for (int index = 0; index < count(); ++index) {
        if (itemData(index, role) == value) {
            setCurrentIndex(index);
            return true;
        }
    }
    return false;
}
