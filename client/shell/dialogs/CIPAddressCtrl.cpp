/*
 * Edits an IPv4 address in four line edits that share one byte pattern. The constructor creates
 * the fields and then links each of the first three to its successor, so that typing carries the
 * focus along; SetAddress and GetAddress convert between the texts and numbers.
 */
#include "CIPAddressCtrl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// 0 to 255, so that no field can hold more than a byte.
const QRegularExpression& ByteText()
{
    // The optional outer group lets a field be empty. Leading zeros do not match: after "0" a
    // second "0" is rejected.
    static const QRegularExpression byte(QStringLiteral("^(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?$"));
    return byte;
}

} // namespace

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field%1").arg(i));
        field->setAlignment(Qt::AlignCenter);
        field->setValidator(new QRegularExpressionValidator(ByteText(), field));
        field->setMaxLength(3);
        m_fields[i] = field;
        layout->addWidget(field, 1);
    }
    for (size_t i = 0; i + 1 < m_fields.size(); ++i) {
        QLineEdit* next = m_fields[i + 1];
        // textEdited fires for typing but not for setText, so SetAddress does not move the focus.
        connect(m_fields[i], &QLineEdit::textEdited, this, [next](const QString& text) {
            if (text.size() == 3) {
                next->setFocus();
                next->selectAll();
            }
        });
        // A point never matches the byte pattern, so it arrives here as rejected input; so does a
        // digit that would make the number exceed 255, such as the 6 of "256".
        connect(m_fields[i], &QLineEdit::inputRejected, this, [this, i, next] {
            if (m_fields[i]->hasFocus()) {
                next->setFocus();
                next->selectAll();
            }
        });
    }
}

void CIPAddressCtrl::SetAddress(const std::array<int, 4>& fields)
{
    // Only the low byte is shown: 256 appears as 0 and -1 as 255.
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(QString::number(fields[i] & 0xFF));
}

std::array<int, 4> CIPAddressCtrl::GetAddress() const
{
    std::array<int, 4> fields{};
    for (size_t i = 0; i < m_fields.size(); ++i)
        fields[i] = m_fields[i]->text().toInt();
    return fields;
}
