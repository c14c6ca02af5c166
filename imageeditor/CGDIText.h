#pragma once
// The text tool's box: its text, laid out character by character and wrapped inside the box,
// drawn over the page with its frame and, while selected, its eight handles.
#include "CGDIObject.h"

#include <QColor>
#include <QString>

class QFont;

class CGDIText : public CGDIObject {
public:
    static constexpr int kMaxText = 4095;

    void Draw(QPainter& painter) override;
    bool IsText() const override { return true; }

    // Lays the text out in the box with the font (done by Draw); false when a character is wider
    // or taller than the box, and the wrapped text and line count then keep their values.
    bool Layout(const QFont& font, std::vector<std::pair<QPoint, QChar>>* placed = nullptr);
    QFont Font() const;

    QString m_strText;
    QString m_strFace = QStringLiteral("Arial");
    uint32_t m_nColor = 0; // 0x00BBGGRR
    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    int m_nSize = 24;
    QString m_strWrapped;
    int m_nLines = 0;
};
