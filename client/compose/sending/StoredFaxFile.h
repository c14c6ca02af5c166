#pragma once
// The stored copy of a composed fax or voice message: a new file under the user's send folder,
// enciphered with the user's log-on id, which the outbox, the fax list and the image editor read.
#include <QString>

// Stores an enciphered copy of source under a fresh time-stamped name (".tif", or ".wav" for a
// voice message) and tells whether it is audio. The source is never changed, so storing the
// same file twice never enciphers it twice. An empty source gives true, an empty path and
// isAudio left alone. False, with nothing left behind, when the copy or the cipher fails; reason,
// when given, then says why in the system's words (a full disk, say).
bool StoreFaxFile(const QString& source, QString& stored, bool& isAudio, QString* reason = nullptr);
