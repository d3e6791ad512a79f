#pragma once

#include <QApplication>
#include <QString>
#include <QStyle>
#include <QStyleFactory>

// The application's widget style for a test, the one before it again
// afterwards. Header only: the tests that take it link QtWidgets.
class StyleInUse
{
public:
    explicit StyleInUse(const QString &name)
        : m_name(QApplication::style()->objectName())
    {
        if (QStyle *style = QStyleFactory::create(name))
            QApplication::setStyle(style);
    }
    ~StyleInUse() { QApplication::setStyle(QStyleFactory::create(m_name)); }
    StyleInUse(const StyleInUse &) = delete;
    StyleInUse &operator=(const StyleInUse &) = delete;

private:
    QString m_name;
};
