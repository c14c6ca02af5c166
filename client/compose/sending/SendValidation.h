#pragma once
// The checks a composed fax passes before it is sent, in their order: the first that fails tells
// its message and stops. Everything the checks read is handed in, so they run without a window.
#include "CPermission.h"
#include "Records.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct SendCheckInput {
    CPermission permission;
    QString recipients;   // display lists of the pane
    QString cc;
    QString subject;
    int fileCount = 0;    // entries of the pane's fax list
    int pages = 0;        // pages of the fax file that is sent
    bool voice = false;   // that file is a voice message, which has no pages
    int userId = 0;       // whose page allowance counts
    const std::vector<UserInfo_s>* users = nullptr;
    const std::vector<InternalCode_s>* internalCodes = nullptr;
    const std::vector<InternationalCode_s>* internationalCodes = nullptr;
    // The times are checked only when the window has its two time elements.
    bool haveTimes = false;
    bool auditTime = false;   // the approval expires
    bool hasFlow = false;
    bool sendTime = false;    // scheduled sending
    int64_t auditAt = 0;      // seconds since the epoch
    int64_t sendAt = 0;
    int64_t serverNow = 0;
};

// Shows a message (text, MB_ flags) and gives the button chosen.
using SendMessageBox = std::function<int(const QString& text, unsigned int flags)>;

// True when every check passes; otherwise the failing check's message was shown.
bool CheckSend(const SendCheckInput& input, const SendMessageBox& show);

// The user's page allowance: -1 no limit (no row, or a negative total), 0 nothing allowed, else
// the total number of pages.
int GetTotalPageAllowance(int userId);
// Pages still allowed: the total less the pages sent, 0 without a row.
int GetRemainingPages(int userId);
// Whether an address ("number" or "number:ext") is a local user's fax line.
bool IsInternalNumber(const std::vector<UserInfo_s>& users, const QString& address);
