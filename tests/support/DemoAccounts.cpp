#include "DemoAccounts.h"

#include "DemoSealFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

DemoAccounts::DemoAccounts()
{
    // Seal names without blanks: a seal flow is read with every blank removed and names its seals
    // exactly, so a seal named with a blank could never be asked for in a seal step.
    m_users.push_back({1, "demo", Md5Hex("demo"), "Demo", "01088888888", 1, "DemoSeal", "demo-seal.ksb"});
    m_users.push_back({2, "demo2", Md5Hex("demo2"), "Demo Two", "01088888889", 2, "Demo2Seal", "demo2-seal.ksb"});
}

const DemoAccounts::User* DemoAccounts::ByLoginId(const std::string& loginId) const
{
    for (const User& user : m_users)
        if (user.loginId == loginId)
            return &user;
    return nullptr;
}

const DemoAccounts::User* DemoAccounts::ById(uint32_t id) const
{
    for (const User& user : m_users)
        if (user.id == id)
            return &user;
    return nullptr;
}

void DemoAccounts::SetDigest(uint32_t id, const std::string& digest)
{
    for (User& user : m_users)
        if (user.id == id)
            user.digest = digest;
}

TestTagRecord DemoAccounts::Record(const User& user)
{
    // Plain ASCII texts: the client reads wire text in the code page of its locale, and ASCII
    // reads the same in every one of them.
    return TestTagRecord()
        .Int(48, user.id)
        .Text(49, user.loginId)
        .Text(50, user.digest)
        .Text(51, user.name)
        .Text(54, user.faxNumber)
        .Text(59, "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29|30")
        .Text(64, std::to_string(user.sealId))
        .Int(76, 1);
}

TestTagRecord DemoAccounts::SealRecord(const User& user)
{
    return TestTagRecord()
        .Int(112, user.sealId)
        .Text(113, user.sealName)
        .Text(114, user.sealFile)
        .Text(115, "")
        .Text(116, "");
}

DemoAccounts::Bytes DemoAccounts::SealFile(const User& user)
{
    // On white, as a stamp on paper: the client makes white transparent where it stamps.
    QImage picture(240, 240, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor red(200, 20, 20);
        painter.setPen(QPen(red, 10));
        painter.drawEllipse(QRectF(8, 8, 224, 224));
        QFont font;
        font.setPixelSize(34);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(8, 8, 224, 224), Qt::AlignCenter, QString::fromStdString(user.sealName));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return DemoSealFile::Write(Md5Hex(kSealPassword), Bytes(png.begin(), png.end()));
}

std::string DemoAccounts::Md5Hex(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}
