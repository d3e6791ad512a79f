#pragma once

#include "standalonewidget.h"

#include "displaytable.h"
#include "roadobject.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class QHBoxLayout;
class QHideEvent;
class QPushButton;
class QShowEvent;
class QTableWidget;
class QVBoxLayout;

// The objects history window: every tracked object's measurements frame by
// frame in one table, one row a measurement, the rows of one object kept
// together for as long as it is tracked without a gap. At most 1000 rows;
// the oldest go first. Records while shown and not paused; the operator can
// pause, clear and export the table to a text file.
//
// Export file: "<history folder>/yyyy-MM-dd_hh-mm-ss.txt" (a second export
// in the same second gets "_2", "_3", ... before ".txt"), UTF-8 without
// byte-order mark, one header line and one line per row, each "|" followed
// by " %1 |" per column (right-aligned in 2 characters for the first column,
// 14 for the others), every line ending in CR LF.
class HistoryTableWidget : public StandaloneWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(HistoryTableWidget)

public:
    static constexpr int kMaxRows = 1000;
    static constexpr int kColumnCount = 8;

    explicit HistoryTableWidget(QWidget *parent = nullptr);
    ~HistoryTableWidget() override;

    // The folder the export writes to; empty (the default) means "history"
    // under the application's directory.
    void setExportFolder(const QString &folder);
    QString exportFolder() const;

    bool isPaused() const { return m_paused; }
    // The file the last successful export wrote; empty before.
    QString lastExportFileName() const { return m_lastExportFileName; }

public slots:
    void setPaintObjects(bool value);
    void startFilling();
    void setFrameDateTimeUtc(QDateTime dateTime);
    void addObject(RoadObject object);
    void finishFilling();
    void on_clearTableButton_clicked();
    void on_pauseWorkButton_toggled(bool isChecked);
    void on_saveToFileButton_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // One text line of the export: "|" and " %1 |" per cell.
    static QByteArray exportLine(const QStringList &cells);
    // Writes the table; false with a reason when it could not.
    bool saveHistory(QString *fileName, QString *errorString);
    void fillRow(int row, const RoadObject &object);

    bool m_paintObjects = false;
    QDateTime m_frameTime;
    DisplayTable::TimeTexts m_timeTexts;
    QMap<quint8, int> m_lastRowById;
    QList<quint8> m_frameIds;
    bool m_paused = true;
    bool m_followTail = false;
    QString m_exportFolder;
    QString m_lastExportFileName;
    QVBoxLayout *m_layout = nullptr;
    QTableWidget *m_table = nullptr;
    QHBoxLayout *m_buttonsLayout = nullptr;
    QPushButton *m_clearTableButton = nullptr;
    QPushButton *m_pauseWorkButton = nullptr;
    QPushButton *m_saveToFileButton = nullptr;
};
