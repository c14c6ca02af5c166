#pragma once
// A pop-up that slides in above the notification area for a while: built from a dialog
// template, without caption, drawn in its style's gradient. Its link labels and its close button
// tell their clicks; the pop-up does not hide itself on a click, its owner decides.
#include "CAlertStyle.h"

#include <QDialog>
#include <QPointer>
#include <memory>

struct DialogTemplate;
class QAbstractAnimation;
class QLabel;
class QTimer;

class CAlertDialog : public QDialog {
    Q_OBJECT
public:
    CAlertDialog(const DialogTemplate& tmpl, QWidget* parent);
    ~CAlertDialog() override;

    void SetStyle(std::unique_ptr<CAlertStyle> style);
    const CAlertStyle& Style() const { return *m_style; }

    // Makes the label of that id a link: drawn in the style's link colour, it tells a click.
    void SetLink(int id);
    QWidget* GetDlgItem(int id) const;

    // Slides in at the bottom right of the work area while fading in to opacity (0-255) for
    // fadeInMs, stays shownMs, then fades out and hides. A pop-up already shown starts over.
    void ShowAlert(int fadeInMs, int shownMs, int opacity);
    // Hides at once and stops whatever runs.
    void HideAlert();

signals:
    // A link label (its id) or the close button (id 2) was clicked.
    void LinkClicked(int id);
    void CloseClicked(int id);

protected:
    // The style changed: cached drawing objects of the controls are made again.
    virtual void OnStyleChanged() {}
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyStyle();
    void StopAnimation();

    std::unique_ptr<CAlertStyle> m_style;
    QPointer<QAbstractAnimation> m_animation;
    QTimer* m_shownTimer;
    int m_nFadeMs = 0;
};
