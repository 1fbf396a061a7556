#pragma once

#include <QColor>
#include <QWidget>

// A plain rectangle filled with one colour, like the presence bar of the winner panel.
class TColourRectangle : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor fill READ Fill WRITE SetFill)

public:
    explicit TColourRectangle(QWidget *aParent = nullptr);

    QColor Fill() const { return FFill; }
    void SetFill(const QColor &aColour);

protected:
    void paintEvent(QPaintEvent *aEvent) override;

private:
    QColor FFill = Qt::white;
};
