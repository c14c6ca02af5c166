// The personal fields written into a user record: every field as read, the region only where one
// is chosen.
#include "PersonalFields.h"

#include <gtest/gtest.h>

namespace {

// Checks WriteTo against a user whose fields are already filled, so that a value replaced, a value
// emptied and a value kept can be told apart.
UserInfo_s StoredUser()
{
    UserInfo_s user;
    user.SUserName = QStringLiteral("旧名");
    user.Email = QStringLiteral("old@example.cn");
    user.FaxToEMail = true;
    user.Province = QStringLiteral("四川省");
    user.City = QStringLiteral("泸州市");
    return user;
}

TEST(PersonalFields, WrittenIntoTheUserKeepingARegionNotChosen)
{
    struct Case {
        const char* name;
        const char16_t* province;
        const char16_t* city;
        const char16_t* storedProvince;
        const char16_t* storedCity;
    };
    // Province and city are decided separately, and an empty text keeps the stored one: 广东省 with
    // no city gives 广东省 beside the old 泸州市.
    const Case cases[] = {
        {"both chosen", u"广东省", u"深圳市", u"广东省", u"深圳市"},
        {"a province without a city", u"广东省", u"", u"广东省", u"泸州市"},
        {"neither", u"", u"", u"四川省", u"泸州市"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PersonalFields fields;
        fields.name = QStringLiteral("新名");
        fields.email = QString();
        fields.faxToMail = false;
        fields.province = QString::fromUtf16(c.province);
        fields.city = QString::fromUtf16(c.city);
        // Each case starts from a fresh user, or a region written by one case could pass for a
        // kept one in the next.
        UserInfo_s user = StoredUser();
        fields.WriteTo(user);
        EXPECT_EQ(user.SUserName, QStringLiteral("新名"));
        EXPECT_TRUE(user.Email.isEmpty()) << "an emptied field is written empty";
        EXPECT_FALSE(user.FaxToEMail);
        EXPECT_EQ(user.Province, QString::fromUtf16(c.storedProvince));
        EXPECT_EQ(user.City, QString::fromUtf16(c.storedCity));
    }
}

} // namespace
