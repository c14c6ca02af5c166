#pragma once
// The main window's tooltip: a blue gradient box with rounded corners, the program's icon (215)
// and, as its text, the short tip of the command under the mouse (the part of the command's
// user-interface string after its first newline, without ampersands).
#include <QPixmap>
#include <QWidget>

class CToviToolTipCtrl : public QWidget {
    Q_OBJECT
public:
    CToviToolTipCtrl();

    // The command of the item under the mouse; 0 or -1 for none (separators, plain items).
    void SetHotItem(int commandId) { m_nHotCommand = commandId; }
    // The text handed in is not used: the description is the hot command's short tip. Without a
    // command, or when its tip is empty, the description stays as it was.
    void SetDescription(const QString& ignored);
    QString GetDescription() const { return m_strDescription; }
    QSize GetIconSize() const;

    // Shows the tip for the command at a screen point.
    void ShowTip(const QPoint& globalPos, int commandId);
    // Shows a text of its own, without the icon, for a button that has no command.
    void ShowText(const QPoint& globalPos, const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool HasCommand() const { return m_nHotCommand != 0 && m_nHotCommand != -1; }

    QPixmap m_hIcon;
    int m_nHotCommand = 0;
    QString m_strDescription;
};
