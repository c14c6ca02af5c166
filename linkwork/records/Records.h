#pragma once

// The records the library keeps and exchanges. Each one is at the same time a row of a local
// table, the payload of a server message and an argument of the exported interface, so members
// keep their declared order and are copied member by member. Members without a stated default
// are zeroed here so that a record never carries garbage into a table or onto the wire.

#include <QString>

// Row selection of the contact, cover and footer reads (bit flags; the reads test 2, 1, 16).
enum QUERY_TYPE
{
    QUERY_PRIVATE = 1,
    QUERY_PUBLIC = 2,
    QUERY_ALL = 16,
};

// A fax or recording record (TCFaxRecord, TCFaxRecordTemp).
struct Record_s
{
    int RecID = 0;
    int RecType = 0;
    int FolderID = 0;
    int LastFolderID = 0;
    int SubType = 0;
    QString TradeID;
    QString SealExp;
    int FaxID = 0;
    QString Type;
    QString OPType;
    QString Title;
    int FaxServerID = 0;
    int UserID = 0;
    QString TargetNum;
    QString CCNum;
    QString CutNum;
    QString CopyNum;
    QString SendNum;
    QString PickupTime;
    QString HangupTime;
    bool SendOnTime = false;
    QString SendTime;
    QString RecTime;
    QString EndTime;
    int PageNum = 0;
    QString StorePath;
    QString CheckExp;
    QString BadgeExp;
    QString Status;
    double Cost = 0.0;
    int ResendTime = 0;
    int SpaceTime = 0;
    QString Priority;
    bool AutoPrint = false;
    bool AuditAlwaysEnable = true;
    QString CostTime;
    QString CheckTime;
    QString SuccessNum;
    QString FailedNum;
    QString SendStatus;
    QString SentTime;
    int RecCh = -1;
    int StepNum = -1;
    int BadgeStepNum = -1;
    QString RecGenDate;
    QString Remark;
    QString Data;
    int SendCh = -1;
    QString OrderNum;
    QString DefaultCC;
    bool MailFax = false;
    QString CardID;
};

// Bit 3 of Record_s::SubType, kept locally and never sent: the server sent the fax's pages but
// they could not be stored (a full disk). The record has no file; it stays unread until read.
constexpr int SUBTYPE_PAGES_NOT_STORED = 8;

// Bit 4 of Record_s::SubType, kept locally and never sent: the fax was handed to the server (set
// before the first byte of its upload leaves) and the server's word about it has not come. Only
// that word ends it: the fax's id (144), a state (145), its end (148), or the history, which the
// client asks for after every accepted log-on while such a fax is held. A connection's end, an
// exit or another upload never does.
constexpr int SUBTYPE_HANDED = 16;


// A user (TCLocalUser); CServer::m_UsrInf holds the logged-on one.
struct UserInfo_s
{
    int SUserID = 0;
    QString LoginID;
    QString SPassWord;
    QString SUserName;
    int OrgID = 0;
    QString SPosition;
    QString FaxTel;
    QString FaxExt;
    QString OfficeTel;
    QString OfficeExt;
    QString MobileTel;
    QString Permission;
    QString Email;
    bool FaxToEMail = false;
    QString MSN;
    QString QQ;
    QString BadgeList;
    QString CC;
    QString SendCC;
    int PersonalChannel = 0;
    QString CheckExp;
    QString BadgeExp;
    QString Province;
    QString City;
    QString SSection;
    bool DefaultNum = false;
    bool Enable = true;
    QString Remark;
    QString Groups;
};

// An address-book contact (TCContact).
struct ContactInfo_s
{
    int ContactID = 0;
    int PublicContactID = 0;
    int Private = 0;
    QString SName;
    QString Department;
    QString SPosition;
    QString Company;
    QString Address;
    QString FaxTel;
    QString FaxExt;
    QString OfficeTel;
    QString OfficeExt;
    QString MobileTel;
    QString Email;
    QString MSN;
    QString QQ;
    QString Website;
    QString Province;
    QString City;
    QString SSection;
    QString Remark;
    QString Groups;
    QString LocalText;
};

// A contact group or one membership of a group (TCGroup).
struct Group_s
{
    int LocalValue1 = 0;
    int LocalValue2 = 0;
    int LocalValue3 = 1;
    int IncID = 0;
    int InID = 0;
    int Belong = 0;
    int IType = 0;
    QString ID;
    QString SName;
    QString SValue;
    int Sort = 0;
    QString Remark;
    int Enable = 0;
    QString Use1;
    QString Use2;
    QString Use3;
};

// A category (Belong 0) or an entry of the properties that classify contacts and users.
struct Property_s
{
    int IncID = 0;
    int InID = 0;
    int Belong = 0;
    QString ID;
    QString SName;
    QString SValue;
    int Sort = 0;
    QString Remark;
    int Enable = 0;
    QString Use1;
    QString Use2;
    QString Use3;
};

// A fax folder (TCFolderInf).
struct FolderInf_s
{
    int FolderID = 0;
    int ParentID = 0;
    bool CanModi = false;
    QString FolderName;
    QString Remark;
    int LocalValue = 0;
};

// One of the user's seals (TCBadgeList).
struct BadgeList_s
{
    int BadgeID = 0;
    QString BadgeName;
    QString Path;
    QString Type;
    QString Remark;
    QString LocalText1;
    int LocalValue = 0;
    QString LocalText2;
};

// One approval or seal step on a fax (TCAudit).
struct Audit_s
{
    int RecID = 0;
    int FaxID = 0;
    int UserID = 0;
    int BadgeID = 0;
    bool Agree = false;
    int Angle = 0;
    int StartX = 0;
    int StartY = 0;
    float Factor = 0.0f;
    int Page = 0;
    int StepNum = 0;
    QString Remark;
    QString Data;
    bool DateBadge = false;
    QString BadeFile;
};

// One seal placed on a page during approval; never stored.
struct SealBadge_s
{
    int BadgeID = 0;
    int Angle = 0;
    int StartX = 0;
    int StartY = 0;
    float Factor = 0.0f;
    int Page = 0;
    bool DateBadge = false;
    QString BadeFile;
};

// One seal-use history entry; only ever sent.
struct SealHis_s
{
    int HisID = 0;
    int FaxID = 0;
    QString UserBadge;
    QString Kind;
    QString Remark;
    QString Data;
};

// The decoded content of a seal file. Data is owned by the caller once a reader filled it
// (allocated with new[], DataLen + 1 bytes).
struct BadgeFile_s
{
    int PwdLen = 0;
    char Password[256] = {};
    int DataLen = 0;
    unsigned char* Data = nullptr;
};

// A cover-page template (TCCoverList); Type "1" public, "2" private.
struct CoverListInf_s
{
    int CoverID = 0;
    int LocalValue = 0;
    QString CoverName;
    QString CoverSubject;
    QString CoverPath;
    QString Type;
    QString Remark;
    QString LocalText;
};

// A header and footer template (TCFooterList), laid out like CoverListInf_s.
struct FooterListInf_s
{
    int FooterID = 0;
    int LocalValue = 0;
    QString FooterName;
    QString FooterSubject;
    QString FooterPath;
    QString Type;
    QString Remark;
    QString LocalText;
};

// An advertisement (TCAdvertisement).
struct AdvInf_s
{
    int ID = 0;
    int Type = 0;
    QString Content;
    QString Remark;
    QString Data;
};

// A blocked fax number (TCBlacklist).
struct BlackInf_s
{
    int BlackID = 0;
    QString BlackNum;
    QString Remark;
};

// The configuration of one fax channel (TCChannelConfig).
struct ChannelConfig_s
{
    QString CardID;
    int Channel = 0;
    QString ChannelName;
    QString TelNum;
    QString PreNum;
    QString FavourableNumInland;
    QString FavourableNumIntern;
    QString Type;
    int RingTime = 0;
    QString Category;
    QString OrgID;
    QString Remark;
    QString Data;
};

// The state of one fax channel (TCChStatus); only received.
struct ChStatus_s
{
    int RecordID = 0;
    int ChID = 0;
    int chType = 0;
    QString CardID;
    QString ChStatus;
    QString ChNumber;
    QString DTMF;
};

// A user's page allowance (TCFaxPageCfg).
struct FaxPageCfg_s
{
    int UserID = 0;
    int TotalPage = 0;
    int SentPage = 0;
    QString Remark;
    QString Data;
};

// Three flags set by the server (TCGlobalCfg).
struct GlobalCfg_s
{
    bool HideCC = false;
    bool CheckExpLast = false;
    bool BadgeExpLast = false;
};

// The user's preferences row (TCUsrCfg); CServer::m_UsrPref holds the logged-on user's.
struct UsrCfg_s
{
    int bInterval = 1;
    int nIntervalMin = 10;
    QString strDBSyncData;
    int bPrintDir = 0;
    int bPrintInner = 0;
    int bPrintHall = 0;
    QString strPrinter;
    QString strFaxHallUpdate;
};

// An organisation unit (TCOrganization).
struct OrgInf_s
{
    int OrgID = 0;
    QString OrgTree;
    QString OrgName;
    QString Remark;
};

// A domestic area code (TCInternalCode).
struct InternalCode_s
{
    int RecID = 0;
    QString Code;
    QString Province;
    QString Remark;
    QString Data;
};

// An international dialling code (TCInternationalCode).
struct InternationalCode_s
{
    int RecID = 0;
    QString Code;
    QString Remark;
    QString Data;
};

// One part of a file being uploaded; Data is null until read and freed with delete[].
struct PackData_s
{
    char* Data = nullptr;
    int Offset = 0;
    int Length = 0;
};
