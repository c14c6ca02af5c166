#pragma once
// The record a send or a save makes of a composed fax. The record's mode (RecType) chooses its
// folder: 0 the inbox (1), 1 a send (15 awaiting approval when the fax carries a flow, else 8
// waiting to send), 2 none, 3 the drafts (21), 4 the junk (22), 5 the deleted faxes (23).
#include "Records.h"

#include <QDateTime>
#include <QString>

#include <vector>

// What the compose pane holds when the record is built (its members, in display form).
struct ComposeRecordInput {
    QString recipients;
    QString cc;
    QString auditExp;
    QString badgeExp;
    QString subject;
    QString remark;
    bool hideCC = false;      // the default copies stand in the CC box, not in DefaultCC
    bool sendTime = false;
    QDateTime sendAt;
    bool auditTime = false;   // the approval expires
    bool hasFlow = false;
    QDateTime auditAt;
    bool setChannel = false;
    int sendCh = -1;
    QString cardID;
    // The pages of the fax file that is stored and sent, whether a preview shows it or not.
    int pages = 0;
    // The compose window's preview, when it has one: the seals stamped on its pages and the seal
    // history since the last record was built.
    bool hasPreview = false;
    QString sealExp;
    QString sealHistory;
};

// The folder a mode files a record in; 0 for none. A send goes to 15 when it carries a flow.
int RecordModeFolder(int mode, bool hasFlow);

// Fills a default-constructed record for mode from the pane's content, the stored path and its
// kind, for the logged-on user. Each item of the seal history is reported to the server
// (opcode 166); the caller empties the preview's history afterwards.
void BuildSendRecord(int mode, const ComposeRecordInput& input, const QString& path, bool isAudio,
                     const std::vector<UserInfo_s>& users, const std::vector<BadgeList_s>& badges, Record_s& record);
