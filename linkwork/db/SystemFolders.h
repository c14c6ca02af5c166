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
} // namespace SystemFolder
