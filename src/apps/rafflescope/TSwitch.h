#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a round thumb, on to the right. A click turns
// it over.
class TSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TSwitch(QWidget *aParent = nullptr);

    QSize sizeHint() const override { return {78, 32}; }

protected:
    void paintEvent(QPaintEvent *aEvent) override;
};
