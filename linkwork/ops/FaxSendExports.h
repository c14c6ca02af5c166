#pragma once
// The work behind the exported SendFax and GetFaxSendResult, for programs that drive the library
// without the client's windows.
#include <QString>

// Copies the TIFF file into the user's send folder, enciphers it and queues it for sending (the
// outbox is started). The new record's id; 0 when the file is missing, is not an image the page
// library can read, cannot be enciphered or the record is not stored (no copy is left then).
int QueueFaxForSending(const QString& title, const QString& numbers, const QString& tiffPath, bool sendOnTime,
                       const QString& sendTime, int sendChannel, const QString& tradeId);
// Asks the server about the fax with the caller's trade id (opcode 191 with its server fax id);
// 0 and nothing sent while the fax has no server id yet.
int RequestFaxSendResult(const QString& tradeId);
