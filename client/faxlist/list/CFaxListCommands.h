#pragma once
// The commands of the fax list that act on the selected records: the list's own clipboard, delete
// and restore, copy and move to a folder, marking, the subject, forward and resend, approval,
// cancelling, blocking the sender, taking faxes from the fax hall, the image editor, mail, batch
// processing and the search. Each command changes the local records through the tables, sends the
// request the server needs, and keeps the list and the folder counts current through CFaxManager.
// The enabling rules are a plain function of the list's state, so that they can be checked
// without a window.
#include "RecipientText.h"
#include "Records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

class CToviFaxCView;
class QWidget;

enum FaxListCommand : int {
    ID_EDIT_SELECTALL = 32808,
    ID_EDIT_CUT = 57635,
    ID_EDIT_COPY = 57634,
    ID_EDIT_PASTE = 57637,
    ID_FAX_DELETE = 32809,
    ID_FAX_RESTORE = 32876,
    ID_FAX_COPYTOFOLDER = 32849,
    ID_FAX_MOVETOFOLDER = 32850,
    ID_FAX_MARKREAD = 32797,
    ID_FAX_MARKUNREAD = 32796,
    ID_FAX_CHANGETITLE = 32865,
    ID_FAX_FORWARD = 32847,
    ID_FAX_RESEND = 32848,
    ID_FAX_APPROVE = 32841,
    ID_FAX_CANCELSEND = 32854,
    ID_FAX_BLOCKSENDER = 32804,
    ID_HALL_COPYTOSELF = 32864,
    ID_HALL_CUTTOSELF = 32863,
    ID_FAX_EDIT = 32866,
    ID_FAX_TOMAIL = 32879,
    ID_FAX_BATCH = 32880,
    ID_FAX_SEARCH = 32803,
};

// What the enabling rules look at.
struct FaxListCommandState {
    bool mainFrame = false;       // the main window (its folder tree) exists
    int selectedRows = 0;
    bool firstIsCurrent = false;  // the first selected row is the record selected last
    Record_s current;             // the record selected last
    int selectedFolder = 0;       // the folder selected in the main tree
    int topFolder = 0;            // its top folder
    bool clipboardFilled = false;
    bool connected = false;
    bool previewAudio = false;    // the preview shows a voice message
    bool senderBlocked = false;   // the current record's sender number is on the block list
    // Which windows of later parts exist (FaxListWindows).
    bool folderPicker = false;
    bool subjectDialog = false;
    bool composeWindow = false;
    bool approvalWindow = false;
    bool batchDialog = false;     // the batch list and the new-fax command
    bool searchDialog = false;
    bool imageEditor = false;
};

class CFaxListCommands {
public:
    explicit CFaxListCommands(CToviFaxCView& view);

    // Every command id above.
    static const QList<int>& CommandIds();
    static bool IsEnabled(int id, const FaxListCommandState& state);
    // The state of the list now. What costs a pass over the selection or a query is kept until the
    // selection, the rows or the block list change; the rest is read afresh.
    FaxListCommandState State() const;
    bool IsEnabled(int id) const { return IsEnabled(id, State()); }
    // Runs the command (whatever its enabling rule says: callers check it).
    void Run(int id);

    void OnSelectAll();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnDelete();
    void OnRestore();
    void OnCopyToFolder();
    void OnMoveToFolder();
    void OnMarkRead();
    void OnMarkUnread();
    void OnChangeTitle();
    void OnForward();
    void OnResend();
    void OnApprove();
    void OnCancelSend();
    void OnBlockSender();
    void OnCopyHallFax();
    void OnCutHallFax();
    void OnEditFax();
    void OnFaxToMail();
    void OnBatch();
    void OnSearch();

    // What the reading window shares with the list. The read bit of the record set or cleared
    // (the other bits stay), the record saved, its folder recounted and its row rewritten. When
    // the database refuses it, the record, its row and the count stay as stored, the reason is
    // told over owner (the main window when null) and the result is false.
    static bool MarkRecord(Record_s& rec, bool read, QWidget* owner = nullptr);
    // Whether the fax has pages to forward; a fax whose pages could not be stored when it arrived
    // has none, and that is said over owner (message 40504) with the way to fetch it again.
    static bool HasPagesToForward(QWidget* owner, const Record_s& rec);
    // Whether the number of a sender (without its extension) is on the block list.
    static bool IsSenderBlocked(const QString& sendNum);
    // Blocks the number of a sender after asking, messages owned by owner: needs a connection
    // (message 1758); the number without its extension goes to the block list and then to the
    // server, the remark naming the user who blocked it. A block list that refuses it is told
    // with the reason, and the server is not asked.
    static void BlockSenderNumber(QWidget* owner, const QString& sendNum);

    // The rows of a batch (the list's command, the batch dialog's export): for each row, its
    // order's fax deciphered into a file of its own in the private temporary folder (a fresh name
    // ending in "-<order>.tif") with the pages not listed deleted, as (order number, file) in row
    // order; an order listed twice gives two files. Order numbers that cannot be file names
    // (anything but letters, digits, '-' and '_') are left out; the orders of the other rows that
    // gave no file are failed, in row order. The caller removes the files once they have served.
    static std::vector<StringPair> ProcessBatch(const std::vector<StringPair>& orders, QStringList& failed);
    // Names the orders in message 40381, owned by owner; false, without a message, for none.
    static bool ReportOrdersWithoutPages(QWidget* owner, const QStringList& orderNums);
    // Names the orders whose numbers cannot be file names in message 40380, owned by owner;
    // false, without a message, when every number can be one.
    static bool RefuseUnsafeOrders(QWidget* owner, const std::vector<StringPair>& orders);
    // The pages 1..pageCount whose decimal text is not an item of the '|' list; none when an item
    // is "0".
    static std::vector<int32_t> PagesToDelete(const QString& pageList, int pageCount);
    // Order numbers become file names only when they are letters, digits, '-' and '_'.
    static bool IsSafeOrderNumber(const QString& orderNum);
    // The record of an order: the fax table first, then the order table.
    static bool FindOrder(const QString& orderNum, Record_s& rec);
    // The record's fax deciphered into target with the pages the list does not select deleted;
    // false, with nothing left at target, when either fails or the list keeps none of its pages.
    static bool MakeOrderCopy(const Record_s& rec, const QString& pageList, const QString& target);

    const QVector<int>& ClipRecIDs() const { return m_arrClipRecIDs; }
    bool ClipCopy() const { return m_bClipCopy; }

private:
    // One row's file as ProcessBatch makes it; empty (and nothing left behind) when the order is
    // unsafe or not found, does not decipher or keeps no page.
    static QString MakeBatchFile(const QString& orderNum, const QString& pageList);
    void PutAside(bool copy);
    void CopyOrMoveToFolder(bool copy);
    void Mark(bool read);
    // MarkRecord without the telling: false when the database refused the mark.
    static bool StoreMark(Record_s& rec, bool read);
    void TakeFromHall(bool cut);
    // The record of the one selected row; false with no row, several rows or an unreadable record.
    bool ReadSingleRecord(Record_s& rec) const;
    // The fax as its row names it: the subject, else the sender, else the recipients.
    QString ShownFaxName(const Record_s& rec) const;
    void RemoveFromClipboard(int recId);
    QWidget* Owner() const;

    CToviFaxCView& m_view;
    // Record ids put aside by cut or copy, and whether it was a copy.
    QVector<int> m_arrClipRecIDs;
    bool m_bClipCopy = true;
    // The put-aside records that a copy's paste into m_nClipPastedTo had copied before the database
    // refused the next one: pasted there again, only the others are copied, so no fax is there twice.
    QVector<int> m_arrClipPasted;
    int m_nClipPastedTo = 0;
    // The block list's last answer for a sender, with the list's change count it was read at: the
    // rules are asked for every command of every menu and at every tick of the preview's toolbar.
    struct BlockedAnswer {
        bool known = false;
        QString sendNum;
        quint64 changes = 0;
        bool blocked = false;
    };
    mutable BlockedAnswer m_blocked;
};
