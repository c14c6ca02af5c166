#pragma once
// The ids of the system folders that the client's rules name; the folders themselves are made by
// CDBFolder. Ids above Last are the user's own folders.
namespace SystemFolder {
constexpr int Inbox = 1;
constexpr int VoiceMessages = 3;
constexpr int FaxHall = 6;
constexpr int Outbox = 7;
constexpr int ApprovalFlow = 10;
constexpr int WaitingForYourApproval = 11;
constexpr int Agreed = 12;
constexpr int Disagreed = 13;
constexpr int PendingApproval = 15;
constexpr int Failure = 20;
constexpr int Drafts = 21;
constexpr int Junk = 22;
constexpr int Deleted = 23;
constexpr int Last = 23;

// The branches whose faxes the server keeps (by their top folder): the fax hall, the outbox and the
// approval flow. The user files no fax into them, nor takes faxes out of them into his folders.
constexpr bool IsServerBranch(int topFolderId)
{
    return topFolderId == FaxHall || topFolderId == Outbox || topFolderId == ApprovalFlow;
}

// Whether a move or copy may file faxes into the folder (of that top folder): not into a branch
// the server keeps, nor among the voice messages.
constexpr bool TakesFiledFaxes(int folderId, int topFolderId)
{
    return !IsServerBranch(topFolderId) && folderId != VoiceMessages;
}
} // namespace SystemFolder
