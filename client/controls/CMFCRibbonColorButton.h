#pragma once
// A ribbon button that holds a colour and opens a palette: an automatic colour on top, groups of
// colour boxes (each with its name as tool tip), and a button for any other colour. Choosing one
// sets the colour and reports the button's command.
#include <QColor>
#include <QToolButton>

#include <utility>
#include <vector>

class QVBoxLayout;

class CMFCRibbonColorButton : public QToolButton {
    Q_OBJECT
public:
    using NamedColor = std::pair<QColor, QString>;

    CMFCRibbonColorButton(int nID, const QString& text, const QColor& color, QWidget* parent = nullptr);

    QColor GetColor() const { return m_color; }
    void SetColor(const QColor& color);

    void SetColumns(int nColumns) { m_nColumns = nColumns; }
    void SetColorBoxSize(const QSize& size) { m_boxSize = size; }
    void EnableAutomaticButton(const QString& text, const QColor& color);
    void EnableOtherButton(const QString& text, const QString& toolTip);
    // A group of colours under its title (no title line when the title is empty).
    void AddColorsGroup(const QString& title, const std::vector<NamedColor>& colors);

signals:
    void ColorChosen(const QColor& color);

private:
    void Choose(const QColor& color);
    void OnOther();

    QColor m_color;
    int m_nColumns = 10;
    QSize m_boxSize{17, 17};
    // The palette's parts, top to bottom: the automatic button, the groups, the other-colour button.
    QVBoxLayout* m_pTop;
    QVBoxLayout* m_pGroups;
    QVBoxLayout* m_pBottom;
};
