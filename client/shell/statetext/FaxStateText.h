#pragma once
// Display texts of the states of fax records: state -1 "未知", 0 to 14 their texts, state 2 by
// its folder ("发送成功" in the success folder 19, "发送失败" in the failure folder 20, nothing
// elsewhere), 15 none. Texts come from the user-interface strings, so a language module may
// replace them. The codes are "00" to "15" (TypeToCode and CodeToType of the library).
#include <QString>

// The text of a state number in a folder; empty for a number without one.
QString GetFaxStateText(int state, int folderId);
// The same for a state code; a code that is not "00" to "15" reads as state -1.
QString GetFaxStateTextByCode(const QString& code, int folderId);
// The code of the first state 0 to 14 (2 excepted) whose text equals text ignoring case, so
// "发送成功" gives "13"; empty when none does.
QString GetFaxStateCode(const QString& text);
