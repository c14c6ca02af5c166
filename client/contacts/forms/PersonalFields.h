#pragma once
// The personal fields of the account forms (the user's information and the registration): the
// same controls under the same ids in both templates, checked in the same order, each form with
// its own messages, and written into the same fields of the user record.
#include "FieldChecks.h"
#include "Records.h"

#include <QString>

class CSkinDialog;

// The controls of the personal fields in both templates; a form's source takes the names in.
namespace PersonalFieldIds {
enum : int {
    IDC_EDIT_REMARK = 1057, IDC_EDIT_NAME = 1059, IDC_EDIT_OFFICETEL = 1064, IDC_EDIT_OFFICEEXT = 1065,
    IDC_EDIT_MOBILE = 1066, IDC_EDIT_EMAIL = 1068, IDC_EDIT_MSN = 1070, IDC_EDIT_QQ = 1071,
    IDC_EDIT_SECTION = 1078, IDC_CHECK_FAXTOMAIL = 1139, IDC_COMBO_PROVINCE = 1161, IDC_COMBO_CITY = 1162,
};
} // namespace PersonalFieldIds

class PersonalFields {
public:
    QString name, msn, officeTel, officeExt, email, mobile, areaCode, qq, remark;
    bool faxToMail = false;
    // The selected province and city; empty when none is selected.
    QString province, city;

    // The texts as typed, the box as it shows, the region as selected.
    void Read(const CSkinDialog& form);
    // The first field that fails, in the forms' order: name, MSN, office telephone, office
    // extension, e-mail, mobile, area code. Their messages are the seven ids from firstMessageId.
    FieldFault Check(unsigned int firstMessageId) const;
    // Sets the user's personal fields; a region not selected keeps what the record holds.
    void WriteTo(UserInfo_s& user) const;
};
