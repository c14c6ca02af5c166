#pragma once
// The dialogs and windows of later parts of the client that the fax list's commands open, as the
// list reaches them (the compose window through FaxComposeServices): each part fills in its entry
// when it is built. An entry left empty means that
// part does not exist in this build, and the commands that need it stay disabled.
#include "RecipientText.h"
#include "Records.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

// What the batch list dialog hands back after OK: (order number, page list) pairs in list order,
// where a page list holds 1-based numbers joined by '|' and "0" means all pages, and whether the
// results go to a new fax, by mail, or both.
struct FaxBatchRequest {
    std::vector<StringPair> orders;
    bool send = false;
    bool mail = false;
};

// One approval step as the approval-step dialog shows it.
struct AuditStepText {
    QString strUserName;
    QString strKind;         // 1954 "签章" for a seal step, else 1955 "签审"
    int nStep = 0;           // counted from 1
    bool bAgree = false;
    bool bSealAgree = false; // the step has a seal and agreed
    QString strSeal;
    QString strData;
    QString strRemark;
};

struct FaxListWindows {
    // The folder picker: false when cancelled; otherwise the chosen folder and its top folder.
    std::function<bool(QWidget* owner, int& folderId, int& topFolderId)> selectFolder;
    // The subject dialog on the current subject: false when cancelled; otherwise the new subject.
    std::function<bool(QWidget* owner, const QString& current, QString& subject)> askSubject;
    // A new reading window, shown, on a copy of the record; canReply: whether it offers to reply.
    std::function<void(const Record_s& rec, bool canReply)> openReading;
    // The approval-step dialog on one step of a fax's history, modal (the reading window's).
    std::function<void(QWidget* owner, const AuditStepText& step)> showAuditStep;
    // A new approval window, shown and loaded with the record.
    std::function<void(const Record_s& rec)> openApproval;
    // The batch list dialog: false when cancelled.
    std::function<bool(QWidget* owner, FaxBatchRequest& request)> askBatch;
    // The fax search: false when cancelled; otherwise the chosen record's folder and id.
    std::function<bool(QWidget* owner, int& folderId, int& recId)> searchFax;
    // Starts the image editor program with these arguments; false when it cannot be started.
    std::function<bool(const QStringList& arguments)> startImageEditor;
    // Runs the new-fax command with these files as the documents of the new fax.
    std::function<void(const QStringList& files)> newFaxWithFiles;
};

FaxListWindows& GetFaxListWindows();
