#pragma once
// Lists held in one text, number texts and the two-digit state codes of fax records.
#include <QString>
#include <QStringList>

// Empties out, then appends the pieces of text between delimiters (empty pieces only with
// keepEmpty). An empty text gives no piece, or one empty piece with keepEmpty.
void SplitString(const QString& text, QStringList& out, QChar delimiter, bool keepEmpty);
// The same, splitting at any character of the zero-terminated set; a null set only empties out.
void SplitStringBy(const QString& text, QStringList& out, const char16_t* delimiters, bool keepEmpty);
// A copy without U+0020 spaces; tabs and other blanks stay.
QString RemoveSpaces(const QString& text);
// Empties out, then appends each trimmed item of from that equals no trimmed item of except
// (case-sensitive), keeping the order and the duplicates of from.
void SubtractStrings(QStringList& out, const QStringList& from, const QStringList& except);
// Whether text reads as a decimal number: an optional leading sign, digits, at most one point,
// an exponent letter neither first nor last, after which only signs and digits follow. Characters
// of extra count as digits (fax numbers allow "#,*" for dialling pauses and tone keys).
bool IsNumberText(const QString& text, const QString& extra = QString());
// The items in order, a '|' before each one that follows a non-empty text: an empty first item
// leaves no '|' behind, an empty item later gives two '|' in a row.
QString JoinWithBar(const QStringList& items);
// The number a text starts with, read as the C library's atoi reads it: leading white space, an
// optional sign, digits up to the first other character; 0 without digits. Values beyond the int
// range stop at its limits instead of overflowing.
int ReadLeadingInt(const QString& text);
// "00" ... "15" for 0 ... 15; empty for any other number.
QString TypeToCode(int n);
// 0 ... 15 for exactly "00" ... "15"; -1 for any other text.
int CodeToType(const QString& code);
