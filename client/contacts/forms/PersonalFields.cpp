/*
 * Carries the personal fields between a form's controls and a user record. The caller runs Read
 * first, then Check, and WriteTo once no fault is reported, because Check and WriteTo work on the
 * members and never look at the controls.
 */
#include "PersonalFields.h"

#include "CSkinDialog.h"
#include "CTransCheckBox.h"
#include "RegionCombos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

using namespace PersonalFieldIds;

void PersonalFields::Read(const CSkinDialog& form)
{
    // Pairs each one-line edit with the member that receives its text, so a new edit of this kind
    // needs one more row here. The casts below are unchecked: each id must exist in the form's
    // template with the expected control type.
    const std::pair<int, QString PersonalFields::*> edits[] = {
        {IDC_EDIT_NAME, &PersonalFields::name},         {IDC_EDIT_MSN, &PersonalFields::msn},
        {IDC_EDIT_OFFICETEL, &PersonalFields::officeTel}, {IDC_EDIT_OFFICEEXT, &PersonalFields::officeExt},
        {IDC_EDIT_EMAIL, &PersonalFields::email},       {IDC_EDIT_MOBILE, &PersonalFields::mobile},
        {IDC_EDIT_SECTION, &PersonalFields::areaCode},  {IDC_EDIT_QQ, &PersonalFields::qq},
    };
    for (const auto& [id, field] : edits)
        this->*field = static_cast<QLineEdit*>(form.GetDlgItem(id))->text();
    remark = static_cast<QPlainTextEdit*>(form.GetDlgItem(IDC_EDIT_REMARK))->toPlainText();
    faxToMail = static_cast<CTransCheckBox*>(form.GetDlgItem(IDC_CHECK_FAXTOMAIL))->GetCheck() != 0;
    province = SelectedText(static_cast<QComboBox*>(form.GetDlgItem(IDC_COMBO_PROVINCE)));
    city = SelectedText(static_cast<QComboBox*>(form.GetDlgItem(IDC_COMBO_CITY)));
}

FieldFault PersonalFields::Check(unsigned int firstMessageId) const
{
    // The message id follows the position: with firstMessageId 1700, a bad e-mail gives 1704 and a
    // bad area code 1706. Moving a row therefore means moving the form's message texts too. QQ and
    // the remark are not tested.
    return FirstFault({
        {IsNameLength(name), firstMessageId, IDC_EDIT_NAME},
        {IsEmptyOrEmail(msn), firstMessageId + 1, IDC_EDIT_MSN},
        {IsEmptyOrDigits(officeTel), firstMessageId + 2, IDC_EDIT_OFFICETEL},
        {IsEmptyOrDigits(officeExt), firstMessageId + 3, IDC_EDIT_OFFICEEXT},
        {IsEmptyOrEmail(email), firstMessageId + 4, IDC_EDIT_EMAIL},
        {IsEmptyOrDigits(mobile), firstMessageId + 5, IDC_EDIT_MOBILE},
        {IsEmptyOrDigits(areaCode), firstMessageId + 6, IDC_EDIT_SECTION},
    });
}

void PersonalFields::WriteTo(UserInfo_s& user) const
{
    user.SUserName = name;
    user.OfficeTel = officeTel;
    user.OfficeExt = officeExt;
    user.MobileTel = mobile;
    user.Email = email;
    user.MSN = msn;
    user.QQ = qq;
    user.SSection = areaCode;
    user.Remark = remark;
    user.FaxToEMail = faxToMail;
    // Every province and city of the tables has a name: an empty one is none selected.
    if (!province.isEmpty())
        user.Province = province;
    if (!city.isEmpty())
        user.City = city;
}
