#pragma once
// An IPv4 address as four fields of 0 to 255 separated by points; typing a point or a third
// digit moves on to the next field.
#include <QWidget>
#include <array>

class QLineEdit;

class CIPAddressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CIPAddressCtrl(QWidget* parent = nullptr);

    void SetAddress(const std::array<int, 4>& fields);
    // An empty field counts as 0.
    std::array<int, 4> GetAddress() const;
    QLineEdit* Field(int index) const { return m_fields[size_t(index)]; }

private:
    std::array<QLineEdit*, 4> m_fields{};
};
