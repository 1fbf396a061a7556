#pragma once

#include <QTimer>
#include <QWidget>

// The busy display's spinner: a ring of spokes that turns while the indicator is visible.
class TActivityIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit TActivityIndicator(QWidget *aParent = nullptr);

    QSize sizeHint() const override { return {48, 48}; }
    bool IsSpinning() const { return FTimer.isActive(); }

protected:
    void paintEvent(QPaintEvent *aEvent) override;
    void showEvent(QShowEvent *aEvent) override;
    void hideEvent(QHideEvent *aEvent) override;

private:
    static constexpr int SpokeCount = 12;
    QTimer FTimer;
    int FStep = 0;
};
