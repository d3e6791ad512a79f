#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMargins>
#include <QString>

// A label whose text colour and font size are set in one call. Base of the
// command and parameter state labels and of the status-bar labels.
class StateLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(StateLabel)

public:
    explicit StateLabel(QWidget *parent = nullptr);
    ~StateLabel() override;

    // Sets a solid brush of the colour for WindowText and ButtonText in the
    // Active, Inactive and Disabled groups; leaves the palette alone when all
    // six already hold it.
    void setTextColor(const QColor &color);
    void setFontPixelSize(int size);
    void setFontPointSize(int size);
    // Grows the minimum width to the size hint; never shrinks it.
    void adjustWidth();
    // While on, a plain text wider than the label shows elided in its middle, and the tool
    // tip of a label without one of its own shows the whole text; the label then asks for
    // its whole text but makes do with an ellipsis. Off at construction.
    void setElidesText(bool value);
    bool elidesText() const { return m_elidesText; }
    // The text as the label shows it: elided when it elides and the text is too wide.
    QString shownText() const;

    QSize minimumSizeHint() const override;

    // The colours of state and status texts.
    static QColor greenTextColor(); // done, working, connected
    static QColor magentaTextColor(); // in progress, waiting, connecting, busy
    static QColor tealTextColor(); // queued
    static QColor redTextColor(); // errors, not connected, no messages
    static QColor darkBlueTextColor(); // value changed

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What a text's size hint depends on besides the text.
    struct Look
    {
        QFont font;
        QMargins contentsMargins;
        int margin = 0;
        int indent = 0;
        int frameWidth = 0;
        bool wordWrap = false;
        int textFormat = 0;
        bool operator==(const Look &other) const
        {
            return font == other.font && contentsMargins == other.contentsMargins
                    && margin == other.margin && indent == other.indent
                    && frameWidth == other.frameWidth && wordWrap == other.wordWrap
                    && textFormat == other.textFormat;
        }
    };
    Look look() const;
    // Where the text is drawn: the contents less the margin and the indent.
    QRect textRect() const;
    // Whether the text may show elided.
    bool mayElide() const;

    // The size hint's width of each text adjustWidth met, in m_measuredLook:
    // a state label shows a few texts again and again, and laying one out
    // costs far more than the lookup.
    QHash<QString, int> m_hintWidths;
    Look m_measuredLook;
    bool m_elidesText = false;
};
